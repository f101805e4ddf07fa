#include "platform/held_clock.h"

#include <gtest/gtest.h>

#include <vector>

using ff::platform::HeldClock;
using ff::platform::Micros;

namespace {

// Each step sets the raw clock, then holds, releases or does nothing; the
// game's clock must then read `now`, and be held or not.
struct Step {
  Micros raw;
  enum { kNone, kHold, kRelease } act;
  Micros now;
  bool held;
};

TEST(HeldClock, StandsStillWhileHeldAndGoesOnFromWhereItStood) {
  const std::vector<Step> steps = {
      {100, Step::kNone, 100, false},      // never held: the raw clock
      {150, Step::kHold, 150, true},       // held at 150
      {900, Step::kNone, 150, true},       // stands still
      {900, Step::kHold, 150, true},       // a second hold changes nothing
      {1000, Step::kRelease, 150, false},  // goes on from where it stood
      {1040, Step::kNone, 190, false},
      {1040, Step::kRelease, 190, false},  // a release while running changes nothing
      {1100, Step::kHold, 250, true},      // a second hold, counted after the first
      {5000, Step::kRelease, 250, false},
      {5010, Step::kNone, 260, false},
  };
  HeldClock clock;
  for (const Step& s : steps) {
    if (s.act == Step::kHold) clock.Hold(s.raw);
    if (s.act == Step::kRelease) clock.Release(s.raw);
    EXPECT_EQ(clock.Now(s.raw), s.now) << "at raw " << s.raw;
    EXPECT_EQ(clock.Held(), s.held) << "at raw " << s.raw;
  }
}

// The time of day is behind by the time held within a game; outside a game
// it catches up, and the next game counts only what is held in it.
TEST(HeldClock, TheTimeOfDayCatchesUpOutsideAGame) {
  struct Case {
    Micros held;  // all the backend has held so far
    bool in_game;
    Micros behind;
  };
  const std::vector<Case> cases = {
      {0, true, 0},        // nothing held
      {400, true, 400},    // held in a game: behind by all of it
      {400, true, 400},    // and stays so
      {400, false, 0},     // the game over: the real time again
      {900, false, 0},     // held at the menu: no matter
      {900, true, 0},      // a new game starts on the real time
      {1000, true, 100},   // and is behind by what is held in it
  };
  HeldClock clock;
  for (const Case& c : cases)
    EXPECT_EQ(clock.TimeOfDayBehind(c.held, c.in_game), c.behind) << "held " << c.held << (c.in_game ? " in a game" : "");
}

}  // namespace
