#include "console/console.h"

#include <gtest/gtest.h>

#include "harness.h"

using namespace ff;
using namespace ff::console;
using fft::HeadlessPlatform;

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Console = {};
    Attach(&h);
  }
  std::string Row(int r) {
    Present();
    return h.RowText(r);
  }
  HeadlessPlatform h;
};

TEST_F(ConsoleTest, TextThatDoesNotFitStartsOnTheNextRow) {
  MoveCursor(5, 80);
  WriteText(std::string(78, 'x'));
  EXPECT_EQ(Console.row, 6);
  EXPECT_EQ(Console.col, 79);
  EXPECT_EQ(Row(6).substr(0, 78), std::string(78, 'x'));
  EXPECT_EQ(Row(5)[79], ' ');

  MoveCursor(7, 1);
  WriteText(std::string(78, 'y'));
  EXPECT_EQ(Console.row, 7);
  EXPECT_EQ(Console.col, 79);
}

TEST_F(ConsoleTest, EightyCharactersFillTheRowAndMoveToTheNext) {
  MoveCursor(5, 1);
  WriteText(std::string(80, 'z'));
  EXPECT_EQ(Console.row, 6);
  EXPECT_EQ(Console.col, 1);
  WriteLine("");
  EXPECT_EQ(Console.row, 7);
}

TEST_F(ConsoleTest, WritingColumn80OfRow24Or25ScrollsRows1To24Only) {
  for (int r = 1; r <= 25; ++r) {
    MoveCursor(r, 1);
    WriteText(std::string(1, static_cast<char>('A' + r - 1)));
  }
  MoveCursor(24, 80);
  WriteText("!");
  EXPECT_EQ(Row(1)[0], 'B');   // row 1 lost
  EXPECT_EQ(Row(23)[0], 'X');  // old row 24
  EXPECT_EQ(Row(23)[79], '!');
  EXPECT_EQ(Row(24)[0], ' ');  // new blank row
  EXPECT_EQ(Row(25)[0], 'Y');  // row 25 never scrolls
  EXPECT_EQ(Console.row, 24);

  MoveCursor(25, 80);
  WriteText("#");
  EXPECT_EQ(Row(25)[79], '#');
  EXPECT_EQ(Row(25)[0], 'Y');
  EXPECT_EQ(Row(22)[79], '!');
}

TEST_F(ConsoleTest, NumberPictures) {
  struct Case {
    const char* picture;
    double value;
    const char* text;
  } cases[] = {
      {"#", 7, "7"},       {"##", 7, " 7"},          {"##", 12, "12"},
      {"_0#", 5, "05"},    {"_0#", 9, "09"},         {"###", 42, " 42"},
      {"##,###,###", 1234567, " 1,234,567"},         {"##,###,###", 0, "         0"},
      {"#", 12, "%12"},    {"###", -5, " -5"},       {"##", 2.5, " 3"},
      {"##", -2.5, "-3"},  {"##,###,###", 29250, "    29,250"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberPicture(c.picture, c.value), c.text) << c.picture << " " << c.value;
}

TEST_F(ConsoleTest, PlainNumbers) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {1500, " 1500"}, {0, " 0"},      {0.8f, " .8"},  {-0.8f, "-.8"},      {2.5f, " 2.5"},
      {16000, " 16000"}, {29250, " 29250"}, {12345678, " 1.234568E+07"}, {-42, "-42"}, {1e7f, " 1E+07"},
      {1.0f / 3, " .3333333"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  MoveCursor(3, 1);
  WritePlainNumber(1500);
  EXPECT_EQ(Console.col, 7);  // a blank, four digits and a trailing blank
}

TEST_F(ConsoleTest, TimeOfDayRoundsToTheNearestSecondAndTodayIsMonthDayYear) {
  h.SetLocalTime({2026, 5, 3, 13, 5, 7, 620000});
  EXPECT_EQ(TimeOfDay(), "13:05:08");
  EXPECT_EQ(Today(), "05-03-2026");
  h.SetLocalTime({2026, 5, 3, 13, 5, 7, 490000});
  EXPECT_EQ(TimeOfDay(), "13:05:07");
  h.SetLocalTime({2026, 12, 31, 23, 59, 59, 500000});
  EXPECT_EQ(TimeOfDay(), "24:00:00");
  EXPECT_EQ(Today(), "12-31-2026");
  h.SleepUntil(600000);  // past midnight
  EXPECT_EQ(TimeOfDay(), "00:00:00");
  EXPECT_EQ(Today(), "01-01-2027");
}

TEST_F(ConsoleTest, RandomSequenceAndReseed) {
  EXPECT_FLOAT_EQ(Random(), 2814644 / 16777216.0f);
  EXPECT_FLOAT_EQ(Random(), 2987687 / 16777216.0f);
  EXPECT_FLOAT_EQ(Random(), 9123534 / 16777216.0f);
  Reseed(0x1234);  // the upper 16 bits take the seed, the low byte stays
  EXPECT_EQ(Console.randomState, (0x1234u << 8) | (9123534u & 0xFF));
  const float a = Random(), b = Random();
  Reseed(0x1234);
  Console.randomState = (0x1234u << 8) | (9123534u & 0xFF);
  EXPECT_EQ(Random(), a);
  EXPECT_EQ(Random(), b);
  Reseed(-1);
  EXPECT_EQ(Console.randomState >> 8, 0xFFFFu);
}

TEST_F(ConsoleTest, AttributeRule) {
  EXPECT_EQ(Attribute(17, 11), 0x80 | (3 << 4) | 1);  // blue on bright cyan
  EXPECT_EQ(Attribute(16, 15), 0x80 | (7 << 4));      // black on bright white
  EXPECT_EQ(Attribute(3, 1), (1 << 4) | 3);
  SetColors(14, 9);
  MoveCursor(2, 2);
  WriteText("a");
  EXPECT_EQ(Console.video.at(2, 2).attr, (1 << 4) | 14);
  SetColors(std::nullopt, 2);  // background only
  ClearScreen();
  EXPECT_EQ(Console.video.at(25, 80).attr, (2 << 4) | 14);
}

TEST_F(ConsoleTest, HardwareAnswers) {
  PokeByte(0xB800, 0, 0);
  EXPECT_EQ(PeekByte(0xB800, 0), 0);
  PokeByte(0xB800, 0, 255);
  EXPECT_EQ(PeekByte(0xB800, 0), 255);
  // The character of row 3, column 5 through the video segment.
  PokeByte(0xB000, 160 * 2 + 2 * 4, 'Q');
  EXPECT_EQ(Console.video.at(3, 5).ch, 'Q');
  // The tick count grows about 18.2 times a second.
  h.SetLocalTime({2026, 1, 1, 0, 0, 10, 0});
  EXPECT_EQ(ReadTickCount(), 182u);  // 10 s x 18.2065 ticks
  h.SleepUntil(fft::kSecond);
  EXPECT_EQ(ReadTickCount(), 200u);
  // The retrace bit follows the 60 Hz frame clock.
  h.SleepUntil((h.Now() / kFrameMicros + 1) * kFrameMicros);
  EXPECT_NE(ReadPort(0x3DA) & 8, 0);
  h.SleepUntil(h.Now() + 5000);
  EXPECT_EQ(ReadPort(0x3DA) & 8, 0);
}

TEST_F(ConsoleTest, KeysComeOutOldestFirstAndNeverBlock) {
  EXPECT_EQ(ReadKey(), "");
  h.TypeAhead(fft::Ext(60));
  h.TypeAhead("\x13");
  EXPECT_EQ(ReadKey(), std::string("\0\x3c", 2));
  EXPECT_EQ(ReadKey(), "\x13");
  EXPECT_EQ(ReadKey(), "");
  EXPECT_EQ(h.Now(), 0);
}

TEST_F(ConsoleTest, IdlePollsSleepUntilTheRoundedSecondsChange) {
  h.SetLocalTime({2026, 1, 1, 12, 0, 0, 100000});
  IdleUntilKeyOrClock();
  EXPECT_EQ(h.Now(), 400000);  // at .5 the rounded seconds change
  IdleUntilKeyOrClock();
  EXPECT_EQ(h.Now(), 1400000);
  h.KeyAfter(300000, "x");
  IdleUntilKeyOrClock();
  EXPECT_EQ(h.Now(), 1700000);  // a key ends the sleep at once
}

// The loops that wait only on the panel's clock wake when its minute
// changes, at 59.5 s as the rounded seconds read it, and not each second.
TEST_F(ConsoleTest, MinutePollsSleepUntilTheRoundedMinuteChanges) {
  struct Case {
    int second, micros;
    Micros sleep;
  };
  const Case cases[] = {
      {0, 0, 59500000},        // a whole minute less the half second
      {59, 400000, 100000},    // just before the change
      {59, 500000, 60000000},  // at the change: the next one
      {59, 900000, 59600000},
  };
  for (const Case& c : cases) {
    HeadlessPlatform p;
    Attach(&p);
    p.SetLocalTime({2026, 1, 1, 12, 0, c.second, c.micros});
    IdleUntilKeyOrMinute();
    EXPECT_EQ(p.Now(), c.sleep) << c.second << " s " << c.micros << " us";
  }
  Attach(&h);
  h.SetLocalTime({2026, 1, 1, 12, 0, 0, 0});
  h.KeyAfter(300000, "x");
  IdleUntilKeyOrMinute();
  EXPECT_EQ(h.Now(), 300000);  // a key ends the sleep at once
}

}  // namespace
