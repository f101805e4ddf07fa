// What the benchmarks share: a fresh directory holding the game's files, a
// scripted player that reads the screen as a person would, and a headless run
// of the whole program that records the frames it presented.
//
// The player decides from the screen and the game's own globals (the same
// things a person at the keyboard knows: where the bomb is, which key is lit)
// and answers with abstract keys, so that the headless machine and a real
// terminal can each type them in their own form.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.h"
#include "game/bomb_round.h"
#include "keyboard/key_table.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "state/globals.h"
#include "shell/program.h"

namespace ffbench {

using ff::platform::Cell;
using ff::platform::Micros;
using ff::platform::VideoMemory;

// The source tree: this header lives in its bench/ folder, and CMake hands
// the compiler absolute paths.
inline std::filesystem::path SourceDir() {
  if (const char* env = std::getenv("FF_SOURCE_DIR"); env && *env) return env;
  return std::filesystem::path(__FILE__).parent_path().parent_path();
}

// The options file: layout 0, colour display, a skill (1-3), sound, and the
// starting key count (2 is level 1).
inline std::string OptionsBytes(int skill, bool sound, int startKeys) {
  const int16_t values[5] = {0, 1, static_cast<int16_t>(skill), static_cast<int16_t>(sound ? -1 : 0),
                             static_cast<int16_t>(startKeys)};
  std::string bytes;
  for (int16_t v : values) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  }
  return bytes;
}

// A fresh directory that is the current directory while it lives, holding
// the paragraph file and an options file: the game runs there as a player's
// copy would, and the records it saves are thrown away with it.
class GameDir {
 public:
  explicit GameDir(int skill, bool sound = true) {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "ffbench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::copy_file(SourceDir() / "data" / "FF-P0.TYP", path_ / "FF-P0.TYP");
    std::ofstream(path_ / "FF-C.TYP", std::ios::binary) << OptionsBytes(skill, sound, 2);
    std::filesystem::current_path(path_);
  }
  ~GameDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// ---- Reading the screen ----

inline bool TextAt(const VideoMemory& v, int row, int col, const std::string& cp437) {
  for (size_t i = 0; i < cp437.size(); ++i)
    if (col + static_cast<int>(i) > ff::platform::kCols ||
        v.at(row, col + static_cast<int>(i)).ch != static_cast<uint8_t>(cp437[i]))
      return false;
  return true;
}

// The highlighted item of the main menu (1-6); 0 while the bar moves (no
// item lit), -1 when the menu is not up.
inline int MenuSelection(const VideoMemory& v) {
  if (!TextAt(v, 25, 29, "         EXIT         ")) return -1;
  for (int item = 1; item <= 6; ++item)
    if (v.at(19 + item, 29).attr & 0x80) return item;
  return 0;
}

// The falling bomb (code 254 in the playfield).
struct BombSeen {
  int row = 0;
  int col = 0;
};
inline std::optional<BombSeen> FindBomb(const VideoMemory& v) {
  for (int row = 4; row <= 23; ++row)
    for (int col = 1; col <= ff::platform::kCols; ++col)
      if (v.at(row, col).ch == 254) return BombSeen{row, col};
  return std::nullopt;
}

// Cells that differ between two screens.
inline int ChangedCells(const VideoMemory& a, const VideoMemory& b) {
  int n = 0;
  for (int r = 1; r <= ff::platform::kRows; ++r)
    for (int c = 1; c <= ff::platform::kCols; ++c) n += a.at(r, c) == b.at(r, c) ? 0 : 1;
  return n;
}

// ---- The player ----

enum class Key { kNone, kDown, kPgDn, kEnter, kSpace, kChar };
struct Action {
  Key key = Key::kNone;
  char ch = 0;  // for kChar
};

// Plays games: PLAY from the menu, shoots each bomb once it has fallen to
// `shootRow` (0: never shoots, every bomb lands), walks through the end of a
// game (report, name entry), and at the menu afterwards either plays again
// or leaves through EXIT.
struct Player {
  int shootRow = 12;
  // Every `wrongEvery`-th bomb first gets a wrong active key at `wrongRow`
  // (0: never), whose laser is held inside the fall.
  int wrongRow = 0;
  int wrongEvery = 3;
  int shotsLeft = 1 << 30;  // once spent, the bombs land and the game ends
  bool playAgain = true;

  int games = 0;
  int shots = 0;
  int wrongKeys = 0;
  bool inGame = false;

  // Called at every wait with the screen just presented; `busy` is true
  // while keys typed earlier have not been read yet.
  Action Decide(const VideoMemory& v, bool busy) {
    using ff::G;
    const bool playing = G.PauseAllowed != ff::FALSE && G.GameOver == ff::FALSE;
    if (playing && !inGame) {
      inGame = true;
      ++games;
      shotCol_ = 0;
      reported_ = false;
    }
    if (busy) return {};
    if (playing) return Aim(v);
    // A key at the menu acts only once the bar has moved: the screen still
    // shows the old bar for a frame or two after the key was read.
    const int item = MenuSelection(v);
    if (item <= 0) menuActedAt_ = 0;
    if (item > 0) {
      inGame = false;
      if (item == menuActedAt_) return {};
      menuActedAt_ = item;
      const int want = (games == 0 || playAgain) ? 2 : 6;
      if (item == want) return {Key::kEnter};
      return {want == 6 ? Key::kPgDn : Key::kDown};
    }
    if (!reported_ && TextAt(v, 23, 20, "(Please press the space bar to continue.)")) {
      reported_ = true;
      return {Key::kSpace};
    }
    if (TextAt(v, 23, 9, "Type your name in the space provided.")) {
      // One letter, then ENTER once it shows in the name field.
      if (!named_) {
        named_ = true;
        return {Key::kChar, 'A'};
      }
      named_ = false;
      return {Key::kEnter};
    }
    return {};
  }

 private:
  Action Aim(const VideoMemory& v) {
    const auto bomb = FindBomb(v);
    if (!bomb) {
      if (shotCol_ != 0 || wrongCol_ != 0) ++bombs_;
      shotCol_ = 0;
      wrongCol_ = 0;
      return {};
    }
    if (wrongRow > 0 && bomb->row == wrongRow && bomb->col != wrongCol_ && bombs_ % wrongEvery == 0) {
      wrongCol_ = bomb->col;
      for (int k = 1; k <= ff::state::kKeyCount; ++k) {
        const std::string& c = ff::Keys.KeyChars[k];
        if (ff::G.KeyActive[k] == ff::FALSE || c.size() != 1 || c == ff::Round.BombChar) continue;
        if (c[0] < 'A' || c[0] > 'Z') continue;  // a letter, typed in lower case
        ++wrongKeys;
        return {Key::kChar, static_cast<char>(c[0] + 32)};
      }
    }
    if (shootRow <= 0 || shotsLeft <= 0 || bomb->row < shootRow || bomb->col == shotCol_) return {};
    // The lit key under the bomb: its character, in lower case as typed.
    const std::string& ch = ff::Round.BombAltChar;
    if (ch.empty()) return {};
    shotCol_ = bomb->col;
    --shotsLeft;
    ++shots;
    return {Key::kChar, ch[0]};
  }

  int shotCol_ = 0;
  int wrongCol_ = 0;
  int bombs_ = 0;
  int menuActedAt_ = 0;
  bool named_ = false;
  bool reported_ = false;
};

// The key values the headless machine takes for an action.
inline std::string HeadlessKey(const Action& a) {
  switch (a.key) {
    case Key::kDown: return std::string("\0\x50", 2);
    case Key::kPgDn: return std::string("\0\x51", 2);
    case Key::kEnter: return "\r";
    case Key::kSpace: return " ";
    case Key::kChar: return std::string(1, a.ch);
    case Key::kNone: break;
  }
  return "";
}

// The bytes a terminal sends for an action.
inline std::string TerminalBytes(const Action& a) {
  switch (a.key) {
    case Key::kDown: return "\x1b[B";
    case Key::kPgDn: return "\x1b[6~";
    case Key::kEnter: return "\r";
    case Key::kSpace: return " ";
    case Key::kChar: return std::string(1, a.ch);
    case Key::kNone: break;
  }
  return "";
}

}  // namespace ffbench
