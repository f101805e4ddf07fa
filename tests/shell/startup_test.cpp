// Start-up's arithmetic and repairs, and the panel's clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "harness.h"
#include "state/globals.h"
#include "panel/panel.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "game/levels.h"
#include "panel/skill_sound.h"

using namespace fft;
using ff::G;

namespace {

TEST(Calibration, TicksToSpeedFactor) {
  using ff::shell::SpeedFactorForTicks;
  EXPECT_EQ(SpeedFactorForTicks(0), 1.0f);
  EXPECT_EQ(SpeedFactorForTicks(1), 1.0f);
  EXPECT_EQ(SpeedFactorForTicks(2), 1.0f);
  // From three ticks up the factor is 18.2 divided by the ticks: 18.2 / 3 is 6.067 and 18.2 / 9 is
  // 2.022. Zero, one and two ticks are held at exactly 1, so even a count of zero gives a finite
  // factor.
  EXPECT_NEAR(SpeedFactorForTicks(3), 6.067f, 0.001f);
  EXPECT_NEAR(SpeedFactorForTicks(9), 2.022f, 0.001f);
  // The count was reset at midnight during the loop.
  EXPECT_EQ(SpeedFactorForTicks(-1573030), 1.0f);
}

TEST(Calibration, TheFourBytesAreOneCount) {
  using ff::shell::TicksFromBytes;
  // Byte 1 wraps from 255 to 0 while byte 2 grows by one.
  const uint8_t before[4] = {252, 255, 3, 0};
  // Byte 0 is the lowest. Before is 252 + 255 * 256 + 3 * 65536 = 262140 and after is 5 + 4 *
  // 65536 = 262149, which is 9 more. Read separately, bytes 0 and 1 would both seem to have gone
  // backwards.
  const uint8_t after[4] = {5, 0, 4, 0};
  EXPECT_EQ(static_cast<int64_t>(TicksFromBytes(after)) - TicksFromBytes(before), 9);
  const uint8_t big[4] = {1, 2, 3, 4};
  EXPECT_EQ(TicksFromBytes(big), 0x04030201u);
}

TEST(Calibration, TodaysMachinesMeasureUnderTwoTicks) {
  Session s;
  s.When([](const HeadlessPlatform& h) { return ShowsAt(h, 25, 29, "         EXIT         "); }, {kPgDn, kEnter});
  ASSERT_EQ(s.Run().status, 0);
  // The factor comes from the start-up of a whole run, not from a call with chosen ticks. The
  // globals keep their values after Run returns, so they can be read here.
  EXPECT_EQ(G.SpeedFactor, 1.0f);
  EXPECT_EQ(G.SkillDelay, 3000);
}

TEST(Calibration, NoFactorScalesTheSkillDelay) {
  // Delays are timed waits of 1/45201 s a unit: whatever the start-up loop
  // measured, a skill's delay stays its number of units.
  HeadlessPlatform h;
  ff::shell::ResetProgramState();
  ff::console::Attach(&h);
  for (float factor : {1.0f, 18.2f / 3, 18.2f / 9}) {
    for (const auto& [skill, delay] : {std::pair{1, 3000}, {2, 1500}, {3, 800}}) {
      G.SpeedFactor = factor;
      G.SkillLevel = static_cast<int16_t>(skill);
      ff::panel::ApplySkill();
      EXPECT_EQ(G.SkillDelay, delay) << "skill " << skill << ", factor " << factor;
    }
  }
}

TEST(StartUp, StoredStartingLevelsAreRepaired) {
  struct Case {
    int16_t stored;
    float repaired;
    const char* panel;  // the panel's first drawing shows the level repaired
  } cases[] = {{0, 2, "FJ"},    {-4, 2, "FJ"},  {5, 6, "SL"},  {66, 64, "{}"},
               {64, 64, "{}"}, {2, 2, "FJ"},   {10, 10, "HE"}};
  for (const auto& c : cases) {
    Session s;
    s.dir.Write("FF-C.TYP", OptionsFile(1, 0, c.stored));
    std::string panel;
    s.When([&](const HeadlessPlatform& h) {
      if (!ShowsAt(h, 25, 29, "         EXIT         ")) return false;
      panel = h.TextAt(2, 51, 2);
      return true;
    }, {kPgDn, kEnter});
    ASSERT_EQ(s.Run().status, 0);
    EXPECT_EQ(G.StartKeys, c.repaired) << c.stored;
    EXPECT_EQ(panel, c.panel) << c.stored;
    EXPECT_EQ(static_cast<unsigned char>(s.dir.Read("FF-C.TYP")[8]), c.repaired) << c.stored;
  }
}

TEST(StartUp, DamagedSkillPlaysAsBeginnerAndSoundValuesAreRepaired) {
  struct Case {
    int16_t skill, sound;
    const char* name;
    ff::Flag soundOn;
  } cases[] = {{0, 5, "Beginner", ff::TRUE},     {4, 0, "Beginner", ff::FALSE},
               {32767, 0, "Beginner", ff::FALSE}, {-3, 0, "Beginner", ff::FALSE},
               {3, -1, "Advanced", ff::TRUE},    {2, 0, "Intermediate", ff::FALSE}};
  for (const auto& c : cases) {
    Session s;
    s.dir.Write("FF-C.TYP", OptionsFile(c.skill, c.sound, 6));
    s.When([](const HeadlessPlatform& h) { return ShowsAt(h, 25, 29, "         EXIT         "); }, {kPgDn, kEnter});
    ASSERT_EQ(s.Run().status, 0);
    EXPECT_EQ(G.SkillName, c.name) << c.skill;
    EXPECT_EQ(G.SoundOn, c.soundOn) << c.sound;
    // The skill the panel names is the one that pays the start bonus and is
    // saved back: a damaged value is repaired, not carried into the score.
    const int16_t played = (c.skill >= 1 && c.skill <= 3) ? c.skill : 1;
    EXPECT_EQ(G.SkillLevel, played) << c.skill;
    ff::game::ComputeStartBonus();
    EXPECT_EQ(G.StartBonus, 8000.0f * played) << c.skill;
    const std::string saved = s.dir.Read("FF-C.TYP");
    ASSERT_GE(saved.size(), 6u);
    EXPECT_EQ(static_cast<unsigned char>(saved[4]) | static_cast<unsigned char>(saved[5]) << 8, played) << c.skill;
  }
}

TEST(Clock, TwelveHourTextAndShortDates) {
  using ff::panel::ClockText;
  using ff::panel::ShortDate;
  EXPECT_EQ(ClockText(12 * 3600), "12:00 pm ");
  EXPECT_EQ(ClockText(0), "12:00 am ");
  EXPECT_EQ(ClockText(13 * 3600 + 7 * 60), "1:07 pm ");
  // The argument is in seconds since midnight. Seconds within the minute are dropped, not rounded:
  // 9:05:59 still reads 9:05.
  EXPECT_EQ(ClockText(9 * 3600 + 5 * 60 + 59), "9:05 am ");
  EXPECT_EQ(ClockText(30 * 60), "12:30 am ");
  EXPECT_EQ(ClockText(23 * 3600 + 59 * 60), "11:59 pm ");
  EXPECT_EQ(ShortDate("01-05-1992"), "1/5/92");
  EXPECT_EQ(ShortDate("12-31-1991"), "12/31/91");
  // Only a leading zero goes: 10 keeps its zero while 03 becomes 3. The year is cut to its last
  // two digits.
  EXPECT_EQ(ShortDate("10-03-1992"), "10/3/92");
  EXPECT_EQ(ShortDate("03-10-1992"), "3/10/92");
}

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::shell::ResetProgramState();
    ff::console::Attach(&h);
    // No real minute is -1 and no real date is a blank, so the first UpdateClock of each test
    // draws both fields. Values left by an earlier test could otherwise suppress that drawing.
    ff::Panel.LastMinute = -1;
    ff::Panel.LastDate = " ";
  }
  std::string Row(int r, int c, int n) {
    // Text written through the console has to be presented before the headless screen is read, or
    // the test would look at an older picture.
    ff::console::Present();
    return h.TextAt(r, c, n);
  }
  HeadlessPlatform h;
};

TEST_F(ClockTest, RedrawsOnlyWhenTheMinuteChanges) {
  h.SetLocalTime({2026, 3, 10, 12, 59, 58, 0});
  ff::panel::UpdateClock();
  EXPECT_EQ(Row(1, 21, 9), "12:59 pm ");
  EXPECT_EQ(Row(2, 21, 9), "3/10/26  ");
  // Within the minute nothing is written, even over a scribble.
  ff::console::MoveCursor(1, 21);
  ff::console::WriteText("xxxx");
  // SleepUntil takes an absolute virtual time in microseconds, not a duration. One second after
  // the start it is 12:59:59, and at two seconds 13:00:00.
  h.SleepUntil(1000000);
  ff::panel::UpdateClock();
  EXPECT_EQ(Row(1, 21, 4), "xxxx");
  // From 12 to 1 the text is a column shorter; its trailing blank cleans up.
  h.SleepUntil(2000000);
  ff::panel::UpdateClock();
  EXPECT_EQ(Row(1, 21, 9), "1:00 pm  ");
}

TEST_F(ClockTest, TheLastHalfSecondBeforeMidnightIsMidnight) {
  h.SetLocalTime({2026, 12, 31, 23, 59, 59, 0});
  ff::panel::UpdateClock();
  EXPECT_EQ(Row(1, 21, 9), "11:59 pm ");
  h.SleepUntil(600000);  // 23:59:59.6 reads 24:00:00
  ff::panel::UpdateClock();
  EXPECT_EQ(Row(1, 21, 9), "12:00 am ");
  // The date is looked at again only at the next change of the minute.
  EXPECT_EQ(Row(2, 21, 10), "12/31/26  ");
  // 61 seconds after 23:59:59 is 00:01:00, the first change of the minute that falls on the new
  // day.
  h.SleepUntil(61 * 1000000);
  ff::panel::UpdateClock();
  EXPECT_EQ(Row(1, 21, 9), "12:01 am ");
  // The new date is two characters shorter than 12/31/26, so ten columns are read to show that
  // nothing of the old one remains.
  EXPECT_EQ(Row(2, 21, 10), "1/1/27    ");
}

// A hall of fame whose first speed is `name`'s, so the menu tells whose
// file it shows.
std::string HallWithFastest(const std::string& name) {
  std::string bytes(16 * 27, '\0');
  bytes.replace(8 * 27, name.size(), name);
  bytes[8 * 27 + 16] = 60;
  return bytes;
}

bool MenuUp(const HeadlessPlatform& h) { return ShowsAt(h, 25, 29, "         EXIT         "); }

// --layout picks the layout, its hall of fame and its paragraphs, and is kept
// in the options file: a later run without it plays the same layout, and
// --layout us goes back, finding the U.S. hall of fame as it was left.
TEST(Layouts, TheChosenLayoutIsSavedAndLaterRunsKeepIt) {
  const std::string usHall = HallWithFastest("QWERTY FAN");
  std::string options = Options(1, false, 2), dvorakHall;  // stored: the U.S. layout
  const struct {
    std::optional<int16_t> asked;
    int16_t plays;
    bool usHallShown;
    const char* panel;  // the first level's keys
  } runs[] = {{1, 1, false, "UH"}, {std::nullopt, 1, false, "UH"}, {2, 2, false, "TN"}, {0, 0, true, "FJ"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.asked ? "--layout " + std::to_string(*run.asked) : std::string("no option"));
    Session s;
    s.layout = run.asked;
    s.dir.Write("FF-H0.TYP", usHall);
    s.dir.Write("FF-C.TYP", options);
    if (!dvorakHall.empty()) s.dir.Write("FF-H1.TYP", dvorakHall);
    s.dir.CopyParagraphs("FF-P1.TYP");
    s.dir.CopyParagraphs("FF-P2.TYP");
    std::string panel, fastest;
    s.When([&](const HeadlessPlatform& h) {
      if (!MenuUp(h)) return false;
      panel = h.TextAt(2, 51, 2);
      fastest = h.RowText(10);
      return true;
    }, {kPgDn, kEnter});
    ASSERT_EQ(s.Run().status, 0);
    ASSERT_EQ(s.PendingSteps(), 0u);
    EXPECT_EQ(panel, run.panel);
    EXPECT_EQ(fastest.find("QWERTY FAN") != std::string::npos, run.usHallShown) << fastest;
    options = s.dir.Read("FF-C.TYP");
    ASSERT_EQ(options.size(), 10u);
    EXPECT_EQ(options[0], run.plays);
    EXPECT_EQ(options[1], 0);
    const std::string digit = std::to_string(run.plays);
    EXPECT_EQ(s.dir.Read("FF-H" + digit + ".TYP").size(), 432u) << "the layout's own hall of fame is saved";
    if (run.plays != 0) {
      EXPECT_EQ(s.dir.Read("FF-H0.TYP"), usHall) << "the U.S. hall of fame is left alone";
    }
    if (run.plays == 1) dvorakHall = s.dir.Read("FF-H1.TYP");
  }
  EXPECT_EQ(dvorakHall.size(), 432u);
}

}  // namespace
