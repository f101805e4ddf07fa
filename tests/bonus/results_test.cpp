// The results arithmetic: speed from the clock's whole seconds, the error
// percentage and its two roundings, the bonus and the line that shows them.
#include <gtest/gtest.h>

#include "bonus/bonus_round.h"
#include "shell/program.h"

namespace {

using ff::Bonus;

// Speed is ten times the correct keys over the elapsed seconds: 78 keys in 26 seconds make 30. Two
// errors in 80 keys make 2.5 %, and the bonus is 30 * (100 - 2.5) * 10 = 29250.
TEST(Results, SpeedErrorsBonusAndTheirLine) {
  struct Case {
    const char* why;
    int correct, errors;
    float start, end;
    int wpm;
    float errorPercent;
    const char* line;
  };
  // The bonus follows from the rounded figures: 1 error in 8 keys is 12.5 %, rounded to 13, so 10
  // * 87 * 10 = 8700 and not 8750. An end below the start has passed midnight and counts 86400
  // seconds more: 86390 to 16 lasts 26.
  const Case cases[] = {
      {"the example", 78, 2, 100, 126, 30, 2.5f, " 30 WPM, 2.5% Error = 29250 bonus points."},
      {"nothing typed", 0, 0, 100, 130, 0, 0, " 0 WPM, 0% Error = 0 bonus points."},
      {"only errors", 0, 3, 100, 130, 0, 100, " 0 WPM, 100% Error = 0 bonus points."},
      {"across midnight", 78, 2, 86390, 16, 30, 2.5f, " 30 WPM, 2.5% Error = 29250 bonus points."},
      {"from the last half second before midnight", 78, 2, 86400, 26, 30, 2.5f,
       " 30 WPM, 2.5% Error = 29250 bonus points."},
      {"within one second of the clock", 11, 0, 500, 500, 110, 0, " 110 WPM, 0% Error = 110000 bonus points."},
      {"a half rounds away from zero", 9, 0, 0, 4, 23, 0, " 23 WPM, 0% Error = 23000 bonus points."},
      {"under 1 % has no leading zero", 124, 1, 0, 31, 40, 0.8f, " 40 WPM, .8% Error = 39680 bonus points."},
      {"at 10 % and above, whole numbers", 7, 1, 0, 7, 10, 13, " 10 WPM, 13% Error = 8700 bonus points."},
  };
  for (const auto& c : cases) {
    // Bonus is global, so without the reset a case would inherit the previous one's results.
    ff::shell::ResetProgramState();
    Bonus.CorrectKeys = static_cast<int16_t>(c.correct);
    Bonus.TypingErrors = static_cast<int16_t>(c.errors);
    Bonus.StartTime = c.start;
    ff::bonus::ComputeResults(c.end);
    EXPECT_EQ(Bonus.Wpm, c.wpm) << c.why;
    EXPECT_FLOAT_EQ(Bonus.ErrorPercent, c.errorPercent) << c.why;
    EXPECT_EQ(ff::bonus::ResultLine(), c.line) << c.why;
  }
}

// Values close to ten show where the rule changes: 9.94 keeps its tenth as 9.9, while 9.96 becomes
// 10.
TEST(Results, ErrorPercentRoundsToATenthBelowTenAndToWholesAbove) {
  const struct {
    float x, shown;
  } cases[] = {{12.345f, 12}, {2.44f, 2.4f}, {9.96f, 10}, {9.94f, 9.9f}, {2.45f, 2.5f}, {10.5f, 11}, {0.04f, 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ff::bonus::RoundErrorPercent(c.x), c.shown) << c.x;
}

}  // namespace
