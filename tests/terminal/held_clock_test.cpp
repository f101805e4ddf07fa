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

}  // namespace
