// The bonus round run directly on the headless machine, set up as start-up
// leaves the program, with a scripted typist that reads the race off the
// screen and types at a set pace on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bonus/bonus_round.h"
#include "console/console.h"
#include "console/music.h"
#include "game/shields.h"
#include "harness.h"
#include "keyboard/key_table.h"
#include "records/data_files.h"
#include "state/colors.h"
#include "state/globals.h"
#include "panel/panel.h"
#include "shell/program.h"

namespace ftbonus {

using namespace fft;
using ff::Bonus;
using ff::G;
using ff::Rec;

inline constexpr uint8_t kPointer = 16;  // ►

// Where the pointer stands during the race: (displayed line, position).
struct Place {
  int line = 0;
  int pos = 0;
};

inline std::optional<Place> FindPointer(const HeadlessPlatform& h) {
  for (int row = 11; row <= 16; ++row)
    for (int col = 14; col <= 80; ++col)
      if (h.CharAt(row, col) == kPointer) return Place{row - 10, col - 13};
  return std::nullopt;
}

inline bool Racing(const HeadlessPlatform& h) { return ShowsAt(h, 7, 36, "   Go!  "); }

// A player who learns the five lines when they appear, then types them from
// the pointer on, one key every `interval` of virtual time.
class Typist {
 public:
  Micros interval = 250 * kMs;
  // The key to type at a place; `due` is what the text asks for there (its
  // character, or "\r" at a line end). "" types nothing more.
  std::function<std::string(const Place&, const std::string& due)> choose =
      [](const Place&, const std::string& due) { return due; };
  // Called at every wait, after the typist.
  std::function<void(HeadlessPlatform&)> watch;

  std::vector<std::string> lines;  // displayed lines 1-5, as read off the screen
  int keysTyped = 0;
  bool raced = false;

  void Attach(HeadlessPlatform& h) {
    h.onWait = [this](HeadlessPlatform& p) {
      OnWait(p);
      if (watch) watch(p);
    };
  }

  // What the text asks for at a place.
  std::string Due(const Place& at) const {
    if (at.line < 1 || at.line > 5) return "";
    const std::string& text = lines[at.line - 1];
    if (at.pos <= static_cast<int>(text.size())) return text.substr(at.pos - 1, 1);
    return "\r";
  }

 private:
  void OnWait(HeadlessPlatform& h) {
    // The pointer has just stopped left of line 1 and the fuse has not yet
    // reached the text: the lines stand there whole.
    if (lines.empty() && h.CharAt(11, 14) == kPointer) {
      for (int row = 11; row <= 15; ++row) {
        std::string text = h.TextAt(row, 15, 66);
        text.erase(text.find_last_not_of(' ') + 1);
        lines.push_back(text);
      }
    }
    if (!raced) {
      if (!Racing(h)) return;
      raced = true;
      next_ = h.VirtualNow() + interval;
    }
    if (stopped_ || h.KeysPending()) return;
    const auto at = FindPointer(h);
    if (!at) {
      stopped_ = true;  // the results have cleared the text
      return;
    }
    const std::string key = choose(*at, Due(*at));
    if (key.empty()) {
      stopped_ = true;
      return;
    }
    const Micros t = std::max(next_, h.VirtualNow());
    h.KeyAt(t, key);
    next_ = t + interval;
    ++keysTyped;
  }

  Micros next_ = 0;
  bool stopped_ = false;
};

// The screen as the player sees it once the results are up (the rating and
// the result line revealed in full, during the four-second wait).
struct ResultsShot {
  std::optional<HeadlessPlatform> shot;
  void Watch(const HeadlessPlatform& h) {
    if (!shot && h.TextAt(13, 1, 80).find("bonus points.") != std::string::npos) shot = h;
  }
};

class RaceTest : public ::testing::Test {
 protected:
  HeadlessPlatform h;
  Typist typist;
  ResultsShot results;

  void SetUp() override {
    ff::shell::ResetProgramState();
    ff::console::Attach(&h);
    // As start-up: all music in the background.
    ff::console::PlayMusic("MBMS");
    ff::keyboard::BuildKeyTable();
    G.ColorDisplay = ff::TRUE;
    ff::state::SetUpDisplay();
    ff::panel::DrawStatusPanel();
    G.SpeedFactor = 1;
    G.KeysInPlay = 8;
    G.SoundOn = ff::FALSE;
    // As a game shows them at its start.
    ff::game::ShowScore();
    ff::game::ShowBestWpm();
    typist.Attach(h);
  }

  // Fills a group with the given lines; lines not given read "g3 line 07"
  // (group 3, line 7).
  static void Group(int group, const std::vector<std::string>& lines = {}) {
    for (int line = 1; line <= 10; ++line)
      Rec.ParagraphLines[group][line] = line <= static_cast<int>(lines.size())
                                            ? lines[line - 1]
                                            : "g" + std::to_string(group) + " line " + (line < 10 ? "0" : "") +
                                                  std::to_string(line);
  }

  // The game's own paragraph file.
  static void RealParagraphs() {
    std::ifstream in(SourceDir() / "data" / "FF-P0.TYP", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ff::records::FillParagraphLines(text.str());
  }

  // Runs one round, taking the results screen on the way.
  void Run() {
    auto own = typist.watch;
    typist.watch = [this, own](HeadlessPlatform& p) {
      results.Watch(p);
      if (own) own(p);
    };
    ff::bonus::BonusRound();
  }

  const HeadlessPlatform& Shot() const { return *results.shot; }
};

}  // namespace ftbonus
