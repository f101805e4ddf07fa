// The soak: more than a thousand whole games on the headless machine, of
// every skill and every starting level, each one a fresh run of the real
// program that starts up, plays, goes through the game-over screens and the
// hall of fame and leaves through EXIT. A scripted player types at random:
// hits, wrong keys, stray keys, Esc, Ctrl-S and Alt-S, and races the bonus
// rounds. At every wait the invariants of a game are checked; after every
// EXIT the two files are read back and compared with a model of the hall of
// fame kept by the test itself.
//
// FF_SOAK_SEED=<n> plays another set of games; FF_SOAK_ROUNDS=<n> sets how
// many games are played for each skill and starting level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "harness.h"
#include "keyboard/key_table.h"
#include "records/data_files.h"
#include "records/mbf.h"
#include "state/colors.h"
#include "state/globals.h"
#include "shell/program.h"

using namespace fft;
using ff::FALSE;
using ff::G;

namespace {

// Sanitizer builds run the suite several times slower: there one game of
// each kind is enough to find a memory fault, and the full count runs in the
// ordinary build.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultRounds = 1;
#else
constexpr int kDefaultRounds = 11;
#endif

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The soak reads the screen at every one of millions of waits: plain ASCII
// texts are compared with the screen's bytes directly, without the UTF-8
// rendering the other tests read.
bool AsciiAt(const HeadlessPlatform& h, int row, int col, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (h.CharAt(row, col + static_cast<int>(i)) != static_cast<uint8_t>(text[i])) return false;
  return true;
}

bool RowHas(const HeadlessPlatform& h, int row, std::string_view text) {
  const auto& cells = h.Screen().cells[row - 1];
  std::string line(80, ' ');
  for (int c = 0; c < 80; ++c) line[c] = static_cast<char>(cells[c].ch);
  return line.find(text) != std::string::npos;
}

int16_t Int16At(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

// The hall of fame as the test expects it: the rules of insertion applied to
// what the games scored, independently of the program's lists.
struct Entry {
  float value = 0;
  std::string name;    // 16 characters; empty for a slot never filled
  char letter = 0;     // score list only
};

struct HallModel {
  std::vector<Entry> scores = std::vector<Entry>(8);
  std::vector<Entry> speeds = std::vector<Entry>(8);

  static bool Qualifies(const std::vector<Entry>& list, float value) { return value > 0 && list[7].value <= value; }
  static void Insert(std::vector<Entry>& list, Entry e) {
    size_t place = 7;
    for (size_t r = 0; r < 8; ++r)
      if (list[r].value <= e.value) {
        place = r;
        break;
      }
    list.insert(list.begin() + static_cast<long>(place), std::move(e));
    list.resize(8);
  }
};

struct Profile {
  double typeRate;   // chance of a key at each new row of a bomb's fall
  double hitShare;   // of those keys, the share that is the bomb's character
  double pauseShare;  // Esc
  double soundShare;  // Ctrl-S or Alt-S
  double raceWpm;    // typing speed in the bonus races
  double raceErrors;
  int bombBudget;    // after this many bombs the player gives up and the game ends
};

class SoakPlayer {
 public:
  SoakPlayer(std::mt19937& rng, const Profile& p) : rng_(rng), p_(p) {}

  std::string failure;  // the first broken invariant
  bool gamePlayed = false;
  bool nameEntered = false;
  bool exitChosen = false;
  std::string typedName;
  float finalScore = 0;
  float finalWpm = 0;
  int bombs = 0;
  bool raced = false;
  // Keys typed at falling bombs, by kind, and keys typed in bonus races.
  long hits = 0, wrongKeys = 0, strayKeys = 0, pauses = 0, soundSwitches = 0, raceKeys = 0;

  void OnWait(HeadlessPlatform& h) {
    if (!failure.empty()) return;
    CheckScreen(h);
    const bool inGame = G.PauseAllowed != FALSE;
    if (inGame) {
      if (!gamePlayed) StartGame();
      CheckGame(h);
      Play(h);
      return;
    }
    if (gamePlayed && !gameEnded_) {
      // The game-over screens have begun: the game's score and best speed are
      // final (the next game would reset them).
      gameEnded_ = true;
      finalScore = G.Score;
      finalWpm = G.BestWpm;
    }
    if (h.KeysPending()) return;
    if (!gamePlayed) {
      if (MenuShown(h, 1)) {
        h.KeyAfter(0, kDown);
        h.KeyAfter(0, kEnter);
      }
      return;
    }
    // After the game: the report's prompt, the name entry, then EXIT.
    if (RowHas(h, 23, "press the space bar to continue")) {
      h.KeyAfter(Ms(1, 300), " ");
    } else if (!nameEntered && RowHas(h, 23, "When done, press ENTER")) {
      nameEntered = true;
      const int len = Pick(1, 16);
      Micros at = 0;
      for (int i = 0; i < len; ++i) {
        const std::string key(1, static_cast<char>('A' + Pick(0, 25)));
        typedName += key;
        at += Ms(20, 200);
        h.KeyAfter(at, key);
      }
      typedName.resize(16, ' ');
      h.KeyAfter(at + Ms(20, 200), kEnter);
    } else if (MenuShown(h, 2) && !exitChosen) {
      exitChosen = true;
      h.KeyAfter(0, kPgDn);
      h.KeyAfter(0, kEnter);
    }
  }

  // The panel's frame as first drawn: nothing may ever scroll or draw over it.
  void SnapshotPanel(const HeadlessPlatform& h) {
    panelRule_ = PanelFrame(h);
  }

 private:
  Micros Ms(int lo, int hi) { return static_cast<Micros>(Pick(lo, hi)) * kMs; }
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  // Row 3's rule and the bars of rows 1 and 2, as bytes.
  static std::string PanelFrame(const HeadlessPlatform& h) {
    std::string frame;
    for (int col = 1; col <= 80; ++col) frame += static_cast<char>(h.CharAt(3, col));
    for (int row : {1, 2})
      for (int col : {1, 18, 31, 57, 80}) frame += static_cast<char>(h.CharAt(row, col));
    return frame;
  }

  // Keeps the first broken invariant with the screen, and ends the run.
  void Fail(HeadlessPlatform& h, const std::string& what) {
    if (!failure.empty()) return;
    failure = what + "\n" + h.Dump();
    h.RaiseSignal(SIGTERM);
  }

  void StartGame() {
    gamePlayed = true;
    lastScore_ = 0;
    lastWpm_ = 0;
  }

  void CheckScreen(HeadlessPlatform& h) {
    const auto& cursor = h.Cursor();
    if (cursor.row < 1 || cursor.row > 25 || cursor.col < 1 || cursor.col > 80)
      Fail(h, "cursor outside the screen at " + std::to_string(cursor.row) + "," + std::to_string(cursor.col));
    if (!panelRule_.empty() && PanelFrame(h) != panelRule_) Fail(h, "the status panel's frame was drawn over");
  }

  void CheckGame(HeadlessPlatform& h) {
    if (G.Shields < 0 || G.Shields > 12 || G.Shields > G.MaxShields)
      Fail(h, "shields at " + std::to_string(G.Shields));
    if (G.GameOver != FALSE && G.Shields != 0) Fail(h, "game over with shields at " + std::to_string(G.Shields));
    if (G.Score < lastScore_)
      Fail(h, "score fell from " + std::to_string(lastScore_) + " to " + std::to_string(G.Score));
    if (G.BestWpm < lastWpm_) Fail(h, "best WPM fell");
    lastScore_ = G.Score;
    lastWpm_ = G.BestWpm;
    const int k = G.KeysInPlay;
    if (k < 0 || k > 64 || k % 2 != 0) Fail(h, "KeysInPlay " + std::to_string(k));
    // The pool: two copies of every key when it comes in, four characters a
    // level until every key is in play, never a character of a key that is
    // not in play.
    const int len = G.KeyPoolLength;
    if (static_cast<size_t>(len) != G.KeyPool.size())
      Fail(h, "KeyPoolLength " + std::to_string(len) + " for a pool of " + std::to_string(G.KeyPool.size()));
    const bool grown = G.AllKeysActive != FALSE ? len == 128 : (len == 2 * k || len == 2 * k - 4);
    if (!grown && G.Shields > 0)
      Fail(h, "pool of " + std::to_string(len) + " with " + std::to_string(k) + " keys in play");
    // A pool that has not changed since the last wait was checked then.
    if (G.KeyPool == lastPool_ && k == lastKeys_) return;
    lastPool_ = G.KeyPool;
    lastKeys_ = k;
    for (char c : G.KeyPool) {
      const int idx = ff::keyboard::KeyIndexOfCode(static_cast<unsigned char>(c));
      if (idx < 1 || idx > k || G.KeyActive[idx] == FALSE) {
        Fail(h, std::string("pool holds '") + c + "', which is not in play");
        break;
      }
    }
  }

  struct Bomb {
    int row = 0, col = 0;
    std::string ch;
  };

  static std::optional<Bomb> FindBomb(const HeadlessPlatform& h) {
    const uint8_t lit = ff::console::Attribute(ff::Scheme.KeyLitFg, ff::Scheme.KeyLitBg);
    for (int row = 4; row <= 23; ++row)
      for (int col = 1; col <= 80; ++col) {
        if (h.CharAt(row, col) != 254) continue;
        Bomb b{row, col, ""};
        for (int keyRow = 21; keyRow <= 24; ++keyRow)
          if (h.AttrAt(keyRow, col) == lit && h.CharAt(keyRow, col) != ' ')
            b.ch = std::string(1, static_cast<char>(h.CharAt(keyRow, col)));
        return b;
      }
    return std::nullopt;
  }

  // A character of a key in play other than the bomb's, or "" when none.
  std::string WrongKey(const std::string& bomb) {
    for (int tries = 0; tries < 4; ++tries) {
      const int i = Pick(1, std::max<int>(1, G.KeysInPlay));
      if (G.KeyActive[i] != FALSE && ff::Keys.KeyChars[i] != bomb) return ff::Keys.KeyChars[i];
    }
    return "";
  }

  std::string StrayKey() {
    static const char* const kStray[] = {"~", "`", "\\", "|", " ", "\r", "\x80", "\xe9"};
    switch (Pick(0, 3)) {
      case 0: return kStray[Pick(0, 7)];
      case 1: return Ext(Pick(59, 68));  // F1-F10
      case 2: return Ext(Pick(0, 1) ? 72 : 80);
      default: {
        // A key that is not in play yet.
        const int i = Pick(1, 64);
        return G.KeyActive[i] == FALSE ? ff::Keys.KeyChars[i] : std::string("~");
      }
    }
  }

  void Play(HeadlessPlatform& h) {
    if (h.KeysPending()) return;
    // The pause screen: resume after a moment (any key, Ctrl-S included).
    if (AsciiAt(h, 6, 15, "The game has been halted.")) {
      if (Chance(0.05)) h.KeyAfter(0, Chance(0.2) ? kCtrlS : "x");
      return;
    }
    if (AsciiAt(h, 7, 39, "Go!")) {
      raced = true;
      Race(h);
      return;
    }
    auto bomb = FindBomb(h);
    if (!bomb) {
      lastBombRow_ = 0;
      // Between bombs and during the messages: now and then a key, which the
      // program must throw away or take as cutting a wait short.
      if (Chance(0.002)) h.KeyAfter(0, StrayKey());
      return;
    }
    const bool newBomb = bomb->row == 4 && (lastBombRow_ != 4 || bomb->col != lastBombCol_);
    const bool newRow = newBomb || bomb->row != lastBombRow_ || bomb->col != lastBombCol_;
    if (newBomb) ++bombs;
    lastBombRow_ = bomb->row;
    lastBombCol_ = bomb->col;
    if (!newRow) return;
    const bool givingUp = bombs > p_.bombBudget;
    if (givingUp) {
      // Stray keys cost half a block each: the game ends within a few rows.
      if (Chance(0.6)) h.KeyAfter(0, "~");
      return;
    }
    if (!Chance(p_.typeRate)) return;
    const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    std::string key;
    if (r < p_.hitShare) {
      ++hits;
      key = bomb->ch;
      // A capital letter is destroyed by its lower-case letter as well.
      if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z' && Chance(0.5)) key[0] = static_cast<char>(key[0] + 32);
    } else if (r < p_.hitShare + p_.pauseShare) {
      ++pauses;
      key = kEsc;
    } else if (r < p_.hitShare + p_.pauseShare + p_.soundShare) {
      ++soundSwitches;
      key = Chance(0.5) ? kCtrlS : kAltS;
    } else if (Chance(0.5)) {
      ++wrongKeys;
      key = WrongKey(bomb->ch);
    } else {
      ++strayKeys;
      key = StrayKey();
    }
    if (!key.empty()) h.KeyAfter(0, key);
  }

  // The race: the pointer (code 16) stands left of the next character to type
  // on rows 11-16; past a line's end the cell is blank, and a blank is what
  // ends the line.
  void Race(HeadlessPlatform& h) {
    if (h.VirtualNow() < nextRaceKey_) return;
    // A typist of raceWpm words a minute: a word is five characters, so a
    // key every 12 / raceWpm seconds, give or take half of that.
    const double interval = 12.0 / p_.raceWpm * std::uniform_real_distribution<double>(0.5, 1.5)(rng_);
    nextRaceKey_ = h.VirtualNow() + static_cast<Micros>(interval * kSecond);
    for (int row = 11; row <= 16; ++row)
      for (int col = 14; col < 80; ++col) {
        if (h.CharAt(row, col) != 16) continue;
        std::string key(1, static_cast<char>(h.CharAt(row, col + 1)));
        if (Chance(p_.raceErrors)) key = Chance(0.3) ? std::string("\x08") : std::string("#");
        ++raceKeys;
        h.KeyAfter(0, key);
        return;
      }
  }

  std::mt19937& rng_;
  Profile p_;
  bool gameEnded_ = false;
  float lastScore_ = 0;
  float lastWpm_ = 0;
  Micros nextRaceKey_ = 0;
  std::string lastPool_;
  int lastKeys_ = -1;
  int lastBombRow_ = 0;
  int lastBombCol_ = 0;
  std::string panelRule_;
};

Profile RandomProfile(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  Profile p;
  p.typeRate = 0.15 + 0.6 * u(rng);
  p.hitShare = 0.3 + 0.65 * u(rng);
  p.pauseShare = 0.02 * u(rng);
  p.soundShare = 0.03 * u(rng);
  p.raceWpm = 10 + 140 * u(rng);
  p.raceErrors = 0.2 * u(rng);
  // Most games are short; one in twenty runs long, deep into the levels
  // where every key is in play and each level is a quarter faster.
  p.bombBudget = std::uniform_int_distribution<int>(0, 19)(rng) == 0 ? std::uniform_int_distribution<int>(400, 900)(rng)
                                                                     : std::uniform_int_distribution<int>(5, 120)(rng);
  return p;
}

std::string Describe(int game, int skill, int startKeys, bool sound, bool mono) {
  return "game " + std::to_string(game) + " (skill " + std::to_string(skill) + ", " + std::to_string(startKeys) +
         " starting keys, sound " + (sound ? "on" : "off") + (mono ? ", monochrome" : "") + ")";
}

}  // namespace

TEST(Soak, GamesOfEverySkillAndStartingLevelKeepTheirInvariants) {
  const unsigned seed = static_cast<unsigned>(EnvInt("FF_SOAK_SEED", 20261222));
  const int rounds = EnvInt("FF_SOAK_ROUNDS", kDefaultRounds);
  std::mt19937 rng(seed);
  TempDir dir;
  dir.CopyParagraphs();
  HallModel model;
  int games = 0, raced = 0, namesTaken = 0;
  long bombs = 0, hits = 0, others = 0, pauses = 0, switches = 0, raceKeys = 0;
  const char kLetters[] = {'B', 'I', 'A'};

  for (int round = 0; round < rounds; ++round)
    for (int skill = 1; skill <= 3; ++skill)
      for (int startKeys = 2; startKeys <= 64; startKeys += 2) {
        const bool sound = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
        const bool mono = std::uniform_int_distribution<int>(0, 5)(rng) == 0;
        const std::string what = Describe(games + 1, skill, startKeys, sound, mono);
        SCOPED_TRACE(what + ", seed " + std::to_string(seed));
        dir.Write("FF-C.TYP", Options(skill, sound, startKeys));

        HeadlessPlatform h;
        // Any time of day; now and then just before midnight, so that games
        // and bonus races run across it.
        const int hour = std::uniform_int_distribution<int>(0, 7)(rng) == 0 ? 23 : std::uniform_int_distribution<int>(0, 23)(rng);
        const int minute = hour == 23 ? 59 : std::uniform_int_distribution<int>(0, 59)(rng);
        h.SetLocalTime({2026, 12, 31, hour, minute, std::uniform_int_distribution<int>(0, 59)(rng), 0});
        h.TypeAhead(mono ? "m" : "x");
        // Mostly skip the title; it costs nothing on the virtual clock but
        // its 504 notes add up.
        if (std::uniform_int_distribution<int>(0, 9)(rng) != 0) h.TypeAhead(" ");
        // A game that has not ended after six hours of play is stuck.
        h.StopAt(6LL * 3600 * kSecond);

        SoakPlayer player(rng, RandomProfile(rng));
        bool panelTaken = false;
        h.onWait = [&](HeadlessPlatform& p) {
          if (!panelTaken && AsciiAt(p, 25, 29, "         EXIT         ")) {
            player.SnapshotPanel(p);
            panelTaken = true;
          }
          player.OnWait(p);
        };
        const auto result = ff::shell::RunProgram(h);
        ++games;
        ASSERT_TRUE(player.failure.empty()) << what << ": " << player.failure;
        ASSERT_TRUE(player.gamePlayed) << what << "\n" << h.Dump();
        ASSERT_EQ(result.status, 0) << what << ": " << result.message << "\n" << h.Dump();
        ASSERT_EQ(result.message, "") << what;
        if (player.raced) ++raced;
        bombs += player.bombs;
        hits += player.hits;
        others += player.wrongKeys + player.strayKeys;
        pauses += player.pauses;
        switches += player.soundSwitches;
        raceKeys += player.raceKeys;

        // The hall of fame takes the game exactly when the model says so.
        const bool scoreMade = HallModel::Qualifies(model.scores, player.finalScore);
        const bool wpmMade = HallModel::Qualifies(model.speeds, player.finalWpm);
        ASSERT_EQ(player.nameEntered, scoreMade || wpmMade)
            << what << ": score " << player.finalScore << ", best WPM " << player.finalWpm;
        if (scoreMade) HallModel::Insert(model.scores, {player.finalScore, player.typedName, kLetters[skill - 1]});
        if (wpmMade) HallModel::Insert(model.speeds, {player.finalWpm, player.typedName, 0});
        if (player.nameEntered) ++namesTaken;

        // Both files read back as the model has them, byte by byte where the
        // layout fixes the bytes.
        const std::string options = dir.Read("FF-C.TYP");
        ASSERT_EQ(options.size(), 10u) << what;
        EXPECT_EQ(Int16At(options, 0), 0) << what;
        EXPECT_EQ(Int16At(options, 2), mono ? 0 : 1) << what;
        EXPECT_EQ(Int16At(options, 4), skill) << what;
        EXPECT_EQ(Int16At(options, 6), G.SoundOn) << what;
        EXPECT_EQ(Int16At(options, 8), startKeys) << what;
        const std::string hall = dir.Read("FF-H0.TYP");
        ASSERT_EQ(hall.size(), 432u) << what;
        for (int r = 0; r < 8; ++r) {
          const char* rec = hall.data() + 27 * r;
          const Entry& want = model.scores[r];
          const float points = ff::records::DecodeMbf(reinterpret_cast<const uint8_t*>(rec + 16));
          ASSERT_EQ(points, want.value) << what << ": score place " << r + 1;
          if (!want.name.empty()) {
            ASSERT_EQ(std::string(rec, 16), want.name) << what << ": score place " << r + 1;
            ASSERT_EQ(rec[26], want.letter) << what << ": score place " << r + 1;
          }
          ASSERT_EQ(std::string(rec + 20, 6), std::string(6, ' ')) << what;
          const char* wrec = hall.data() + 27 * (8 + r);
          ASSERT_EQ(Int16At(hall, 27 * (8 + r) + 16), std::lround(model.speeds[r].value)) << what << ": WPM place " << r + 1;
          if (!model.speeds[r].name.empty()) {
            ASSERT_EQ(std::string(wrec, 16), model.speeds[r].name) << what << ": WPM place " << r + 1;
          }
          // The reserved bytes carry what record 8 left in the buffer.
          ASSERT_EQ(std::string(wrec + 21, 6), std::string(hall.data() + 27 * 7 + 21, 6)) << what;
        }
      }
  std::printf(
      "soak: %d games (seed %u), %ld bombs; typed at them %ld hits, %ld wrong or stray keys, %ld Esc, %ld sound "
      "switches; %d games with a bonus race (%ld keys typed there); %d names entered\n",
      games, seed, bombs, hits, others, pauses, switches, raced, raceKeys, namesTaken);
  EXPECT_GE(games, rounds * 96);
}
