// A whole game through the real program: PLAY, a player who shoots three
// bombs and then lets the rest land, the end of the game, the name, EXIT.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "harness.h"
#include "state/globals.h"

using namespace fft;

namespace {

// Layout 0, colour, Beginner, sound off, starting at level 1.
const std::string kOptions("\0\0\1\0\1\0\0\0\2\0", 10);
constexpr uint8_t kLitKey = (1 << 4) | 15;

// Shoots the first `shots` bombs once they have fallen to row 8 or below.
struct Shooter {
  int shots = 3;
  int fired = 0;
  int aimedCol = 0;  // the column of the bomb already shot at
  void OnWait(HeadlessPlatform& h) {
    int row = 0, col = 0;
    for (int r = 4; r <= 19 && !row; ++r)
      for (int c = 1; c <= 80; ++c)
        if (h.CharAt(r, c) == 254) {
          row = r;
          col = c;
          break;
        }
    if (!row) {
      aimedCol = 0;
      return;
    }
    if (fired >= shots || row < 8 || col == aimedCol) return;
    for (int r = 21; r <= 24; ++r)
      if (h.AttrAt(r, col) == kLitKey && h.CharAt(r, col) != ' ') {
        h.KeyAfter(0, std::string(1, static_cast<char>(h.CharAt(r, col) | 0x20)));
        aimedCol = col;
        ++fired;
      }
  }
};

TEST(WholeGame, EndsInTheReportTheNameEntryAndTheMenuAndExitSavesTheName) {
  Session s;
  s.dir.Write("FF-C.TYP", kOptions);
  Shooter shooter;
  HeadlessPlatform report, menu;
  bool atReport = false, gameOverSeen = false;
  s.When([](const HeadlessPlatform& h) { return MenuShown(h, 1); }, {kDown, kEnter})
      .When([&](const HeadlessPlatform& h) {
        if (ShowsAt(h, 12, 35, "GAME  OVER")) gameOverSeen = true;
        if (!ShowsAt(h, 23, 20, "(Please press the space bar to continue.)")) return false;
        report = h;
        atReport = true;
        return true;
      }, {" "})
      .WhenText(23, 9, "Type your name in the space provided.  When done, press ENTER.", {"Z", "e", "d", kEnter})
      .When([&](const HeadlessPlatform& h) {
        if (!MenuShown(h, 2)) return false;
        menu = h;
        return true;
      }, {kPgDn, kEnter});
  auto steps = s.h.onWait;
  s.h.onWait = [&](HeadlessPlatform& h) {
    steps(h);
    if (!atReport) shooter.OnWait(h);
  };
  s.h.StopAt(3600 * kSecond);
  const auto result = s.Run();
  ASSERT_EQ(result.status, 0) << result.message << "\n" << s.h.Dump();
  ASSERT_EQ(s.PendingSteps(), 0u) << s.h.Dump();
  EXPECT_EQ(shooter.fired, 3);
  EXPECT_TRUE(gameOverSeen);

  // The report: F and J were both in play and resolved.
  EXPECT_TRUE(ShowsAt(report, 6, 1, "Better"));
  EXPECT_TRUE(ShowsAt(report, 16, 11, "FJ"));
  EXPECT_TRUE(ShowsAt(report, 15, 11, "██"));
  EXPECT_TRUE(ShowsAt(report, 18, 21, "Your average response time for each key."));
  for (int row = 20; row <= 25; ++row) EXPECT_TRUE(ShowsAt(report, row, 4, " ")) << "gauge row " << row;

  // Back at the menu, the hall of fame above it holds the new name, the
  // three hits' points at level 1 and the Beginner's letter.
  EXPECT_TRUE(ShowsAt(menu, 10, 7, "1  Zed              "));
  EXPECT_TRUE(ShowsAt(menu, 10, 27, "        60   B")) << menu.RowText(10);
  EXPECT_TRUE(ShowsAt(menu, 21, 29, "         PLAY         "));

  const std::string hall = s.dir.Read("FF-H0.TYP");
  ASSERT_EQ(hall.size(), 432u);
  EXPECT_EQ(hall.substr(0, 16), "Zed" + std::string(13, ' '));
  EXPECT_EQ(hall[26], 'B');
  EXPECT_EQ(hall.substr(27, 16), std::string(16, '\0')) << "the second place is still empty";
}

// Closing the terminal in the middle of the name entry ends the run as EXIT
// does, and what was typed so far is saved with the score.
TEST(WholeGame, ASignalDuringTheNameEntryKeepsWhatWasTyped) {
  Session s;
  s.dir.Write("FF-C.TYP", kOptions);
  Shooter shooter;
  bool atReport = false;
  s.When([](const HeadlessPlatform& h) { return MenuShown(h, 1); }, {kDown, kEnter})
      .When([&](const HeadlessPlatform& h) {
        atReport = atReport || ShowsAt(h, 23, 20, "(Please press the space bar to continue.)");
        return atReport;
      }, {" "})
      .WhenText(23, 9, "Type your name in the space provided.  When done, press ENTER.", {"J", "u"})
      .WhenText(10, 10, "Ju", {});
  auto steps = s.h.onWait;
  s.h.onWait = [&](HeadlessPlatform& h) {
    steps(h);
    if (!atReport) shooter.OnWait(h);
    if (s.PendingSteps() == 0) h.RaiseSignal(SIGHUP);
  };
  s.h.StopAt(3600 * kSecond);
  const auto result = s.Run();
  EXPECT_EQ(result.status, 128 + SIGHUP) << s.h.Dump();
  const std::string hall = s.dir.Read("FF-H0.TYP");
  ASSERT_EQ(hall.size(), 432u);
  EXPECT_EQ(hall.substr(0, 16), "Ju" + std::string(14, ' '));
  EXPECT_EQ(hall[26], 'B');
}


// The last shield ends the game and makes its score final, though the landing
// it fell to is still being drawn: an end signal at any wait from there until
// the name entry opens saves the score with a blank name.
TEST(WholeGame, ASignalAtAnyWaitFromTheLastShieldOnKeepsTheScore) {
  const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct Run {
    ff::shell::ProgramResult result;
    std::string hall;
    long lastShield = 0;  // the first wait with the game over
    long nameEntry = 0;   // the first wait with the name entry open
  };
  // Plays the same game each time (the same bombs, the same three hits);
  // signalAt 0 plays it through to the name entry.
  auto play = [&](long signalAt, int signal) {
    Run run;
    Session s;
    s.dir.Write("FF-C.TYP", kOptions);
    Shooter shooter;
    s.When([](const HeadlessPlatform& h) { return MenuShown(h, 1); }, {kDown, kEnter});
    auto steps = s.h.onWait;
    s.h.onWait = [&](HeadlessPlatform& h) {
      steps(h);
      if (ff::G.GameOver == ff::FALSE) {
        shooter.OnWait(h);
      } else {
        if (!run.lastShield) run.lastShield = h.waits;
        if (!run.nameEntry && ShowsAt(h, 23, 9, "Type your name in the space provided.")) run.nameEntry = h.waits;
        if (!h.KeysPending() && ShowsAt(h, 23, 20, "(Please press the space bar to continue.)")) h.KeyAfter(0, " ");
      }
      if (h.waits == signalAt || (signalAt == 0 && run.nameEntry)) h.RaiseSignal(signal);
    };
    s.h.StopAt(3600 * kSecond);
    run.result = s.Run();
    run.hall = s.dir.Read("FF-H0.TYP");
    return run;
  };
  const Run whole = play(0, SIGTERM);
  ASSERT_GT(whole.lastShield, 0) << "the game never ended";
  ASSERT_GT(whole.nameEntry, whole.lastShield) << "the name entry never opened";
  ASSERT_EQ(whole.hall.size(), 432u);
  EXPECT_EQ(whole.hall.substr(0, 16), std::string(16, ' '));
  EXPECT_EQ(whole.hall.substr(16, 4), std::string("\x00\x00\x70\x86", 4)) << "60 points";
  EXPECT_EQ(whole.hall[26], 'B');
  int failures = 0;
  for (long at = whole.lastShield; at <= whole.nameEntry && failures < 5; ++at) {
    const int signal = kSignals[at % 4];
    const Run run = play(at, signal);
    EXPECT_EQ(run.result.status, 128 + signal) << "signal at wait " << at;
    if (run.hall != whole.hall) {
      ++failures;
      ADD_FAILURE() << "signal " << signal << " at wait " << at << " (the game over at " << whole.lastShield
                    << ", the name entry at " << whole.nameEntry << "): the score was not saved";
    }
  }
}

}  // namespace
