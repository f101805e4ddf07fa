// The waits every screen paces itself on.
#include "panel/waits.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "harness.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"
#include "shell/program.h"

using namespace fft;
using ff::G;
namespace panel = ff::panel;

namespace {

// The tests time waits on the platform's virtual clock, in microseconds, so they can demand exact
// durations. G and Scheme are globals that outlive a test, so SetUp puts them back before each
// one.
class WaitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::shell::ResetProgramState();
    ff::console::Attach(&h);
    ff::keyboard::BuildKeyTable();
    // Set before SetUpDisplay runs. The monochrome cases below switch over by setting
    // Scheme.DisplayKind to 0 themselves.
    G.ColorDisplay = ff::TRUE;
    G.SpeedFactor = 1;
    ff::state::SetUpDisplay();
  }
  // GoogleTest builds a new fixture for each test, so the clock and the scheduled keys start
  // afresh every time.
  HeadlessPlatform h;
};

TEST_F(WaitsTest, WaitSecondsEndsAtTheNthChangeOfTheSeconds) {
  h.SetLocalTime({2026, 1, 1, 10, 0, 0, 400000});  // the rounded seconds change at .5
  panel::WaitSeconds(1);
  EXPECT_EQ(h.VirtualNow(), 100000);  // started just before a change: almost at once
  panel::WaitSeconds(2);
  // Two more changes, one second apart, after the one at 100000.
  EXPECT_EQ(h.VirtualNow(), 2100000);
  EXPECT_EQ(G.KeyIn, "");
}

TEST_F(WaitsTest, AKeyTypedBeforeTheWaitIsLostOneTypedDuringItEndsIt) {
  h.TypeAhead("a");
  h.KeyAt(700000, "b");
  panel::WaitSeconds(5);
  EXPECT_EQ(h.VirtualNow(), 700000);
  EXPECT_EQ(G.KeyIn, "b");
  // Nothing is left to read: "a" was dropped when the wait began and "b" was moved into G.KeyIn.
  EXPECT_EQ(ff::console::ReadKey(), "");
}

TEST_F(WaitsTest, AWaitAcrossMidnightStillLastsItsSeconds) {
  h.SetLocalTime({2026, 12, 31, 23, 59, 59, 0});
  panel::WaitSeconds(2);  // 23:59:59 to 00:00:01
  EXPECT_EQ(ff::console::TimeOfDay(), "00:00:01");
  // The rounded seconds change 0.5 s and 1.5 s after the start, so the second change comes when
  // 00:00:00.5 already reads as 00:00:01. Hence a wait between one and two seconds.
  EXPECT_LE(h.VirtualNow(), 2000000);
  EXPECT_GT(h.VirtualNow(), 1000000);
}

TEST_F(WaitsTest, EscPausesOnlyDuringAGameAndSoundKeysAlwaysSwitch) {
  G.PauseAllowed = ff::FALSE;
  h.KeyAt(100000, kEsc);
  panel::WaitSeconds(3);
  EXPECT_EQ(G.KeyIn, kEsc) << "outside a game Esc is left to the caller";

  G.PauseAllowed = ff::TRUE;
  // Key times are absolute, so both are offset from the clock as the first wait left it.
  h.KeyAt(h.VirtualNow() + 100000, kEsc);
  h.KeyAt(h.VirtualNow() + 900000, "x");  // resumes the pause
  panel::WaitSeconds(3);
  // The pause uses up both Esc and the "x" that ends it. Had either stayed in G.KeyIn, the caller
  // would take it for a key that cut the wait short.
  EXPECT_EQ(G.KeyIn, "");
  ff::console::Present();
  EXPECT_EQ(h.RowText(6), std::string(80, ' ')) << "the pause message is cleared";

  for (const std::string& key : {kCtrlS, kAltS}) {
    const ff::Flag before = G.SoundOn;
    G.KeyIn = key;
    panel::CheckPauseKeys();
    EXPECT_EQ(G.KeyIn, "");
    EXPECT_NE(G.SoundOn, before);
  }
}

TEST_F(WaitsTest, ThePauseSweepsTwoDashesAndKeepsTheClock) {
  G.PauseAllowed = ff::TRUE;
  std::vector<int> row7, row5;
  bool message = false;
  h.onWait = [&](HeadlessPlatform& p) {
    // Remembered across waits, because the message is gone again once the pause ends.
    message = message || ShowsAt(p, 6, 15, "The game has been halted.  To resume, press a key.");
    for (int c = 1; c <= 80; ++c) {
      if (p.CharAt(7, c) == 196) row7.push_back(c);
      if (p.CharAt(5, c) == 196) row5.push_back(c);
    }
  };
  h.KeyAt(2 * kSecond, "q");
  G.KeyIn = kEsc;
  panel::CheckPauseKeys();
  EXPECT_TRUE(message);
  ASSERT_GT(row7.size(), 60u);
  EXPECT_EQ(row7.front(), 15);  // " ─" written at column 14
  // The message is 50 characters long from column 15, so it ends at column 64. Both dashes sweep
  // exactly that span, the upper one within the same limits.
  EXPECT_EQ(*std::max_element(row7.begin(), row7.end()), 64);
  EXPECT_EQ(*std::max_element(row5.begin(), row5.end()), 64);  // "─ " at 78 - 14
  EXPECT_EQ(*std::min_element(row5.begin(), row5.end()), 15);
  ff::console::Present();
  for (int r : {5, 6, 7}) EXPECT_EQ(h.TextAt(r, 1, 79), std::string(79, ' '));
}

TEST_F(WaitsTest, RevealGrowsFromTheCentreOneCharacterEachSidePerFrame) {
  std::vector<std::string> frames;
  h.onWait = [&](HeadlessPlatform& p) { frames.push_back(p.TextAt(12, 34, 8)); };
  panel::RevealMessage("abcde", 12, 38);
  ff::console::Present();
  frames.push_back(h.TextAt(12, 34, 8));
  ASSERT_EQ(frames.size(), 4u);  // three frames, then the final screen
  // The captured text covers columns 34 to 41, so "c" stands on column 38. The right side runs out
  // after "e", and the last step adds only "a".
  EXPECT_EQ(frames[1], "    cd  ");
  EXPECT_EQ(frames[2], "   bcde ");
  EXPECT_EQ(frames[3], "  abcde ");

  frames.clear();
  panel::RevealMessage("wxyz", 14, 38);
  ff::console::Present();
  // With an even length the extra character falls to the right of the centre: "x" is on column 38
  // and the text ends at 40.
  EXPECT_EQ(h.TextAt(14, 37, 4), "wxyz");

  const long before = h.waits;
  panel::RevealMessage("", 15, 38);
  EXPECT_EQ(h.waits, before) << "an empty text does not wait";
}

TEST_F(WaitsTest, FramesFollowTheSixtyHertzClockAndMonochromeWaits550Units) {
  panel::WaitFrame();
  // The first wait may begin anywhere within a frame. Only from its end does the next one measure
  // a full frame.
  const auto first = h.VirtualNow();
  panel::WaitFrame();
  EXPECT_EQ(h.VirtualNow() - first, ff::console::kFrameMicros);
  EXPECT_EQ(ff::console::Console.lastModePortValue, 13);

  // A delay unit is a timed 1/45201 s: a calibration that measured 3 ticks
  // (a factor of about 6) does not stretch it.
  ff::Scheme.DisplayKind = 0;
  // About 6.07. A wait multiplied by it would last some 74 ms instead of 12.
  G.SpeedFactor = 18.2f / 3;
  const auto t = h.VirtualNow();
  panel::WaitFrame();
  EXPECT_NEAR(static_cast<double>(h.VirtualNow() - t), 550 * 1e6 / 45201, 1.0);  // about 12 ms
}

TEST_F(WaitsTest, ALaserHoldLastsAWholeFrameFromItsPresent) {
  // Just before a frame boundary, where a wait for the next frame would
  // show the laser for a moment only.
  h.SleepUntil(3 * ff::console::kFrameMicros - 300);
  long presents = h.presents;
  Micros t = h.VirtualNow();
  panel::HoldFrame();
  // Waiting for the next boundary would have taken only 300 microseconds here.
  EXPECT_EQ(h.VirtualNow() - t, ff::console::kFrameMicros);
  EXPECT_GT(h.presents, presents) << "shown before the hold";

  ff::Scheme.DisplayKind = 0;
  t = h.VirtualNow();
  panel::HoldFrame();
  EXPECT_NEAR(static_cast<double>(h.VirtualNow() - t), 550 * 1e6 / 45201, 1.0);
}

}  // namespace
