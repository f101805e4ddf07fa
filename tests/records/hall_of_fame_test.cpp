// The hall-of-fame tables on screen: text, places and colours.
#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/cp437.h"
#include "platform/headless/headless.h"
#include "records/data_files.h"
#include "records/hall_of_fame.h"
#include "state/colors.h"
#include "state/globals.h"
#include "temp_dir.h"

using ff::G;
using ff::Rec;
using ff::Scheme;
using namespace ff::records;
namespace console = ff::console;

namespace {

// Levels 1, 2 and 3 map to a letter; 0, 4 and -1 sit just outside that range on both sides and
// must give a dash instead of failing.
TEST(SkillLetter, NamesTheThreeSkillsAndNothingElse) {
  const std::pair<int, const char*> cases[] = {{1, "B"}, {2, "I"}, {3, "A"}, {0, "-"}, {4, "-"}, {-1, "-"}};
  for (const auto& [level, letter] : cases) EXPECT_EQ(SkillLetterOf(level), letter) << level;
}

// GoogleTest builds a new fixture object for each test, but G, Rec, Scheme and Console are globals
// shared by them all, so SetUp has to put every one of them into a known state.
class HallOfFameScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // Attach takes the address of this fixture's own platform, so it must run again for each test:
    // the previous test's platform is gone by then.
    console::Attach(&h);
    console::Console = {};
    records_test::ResetProgramState();
    G.ColorDisplay = ff::TRUE;
    ff::state::SetUpDisplay();
    // A background other than black, so that a wrong one shows.
    Scheme.Background = Scheme.Blue;
    // The lists as a new file gives them.
    for (int r = 1; r <= 8; ++r) {
      // Sixteen zero bytes and one zero byte, not empty strings: an empty name is a different
      // case, in which the name field is not drawn at all.
      Rec.ScoreList[r] = {std::string(16, '\0'), 0.0f, std::string(1, '\0')};
      Rec.WpmList[r] = {std::string(16, '\0'), 0.0f};
    }
  }
  // Drawing goes to the console's own video cells; Present brings them to the platform, which is
  // what gets read here. Without it a test would see an older screen.
  std::string Text(int row, int col, int len) {
    console::Present();
    return h.TextAt(row, col, len);
  }
  uint8_t Attr(int row, int col) {
    console::Present();
    return h.AttrAt(row, col);
  }
  uint8_t HeadingAttr() const { return console::Attribute(Scheme.LightGreen, Scheme.Background); }
  uint8_t RowAttr() const { return console::Attribute(Scheme.Green, Scheme.Background); }

  ff::platform::HeadlessPlatform h;
};

TEST_F(HallOfFameScreen, HeadingsStandAtTheirPlacesInLightGreen) {
  ShowHallOfFame();
  const struct {
    int row, col;
    std::string text;
  } headings[] = {
      {6, 18, "BEST SCORES"},
      {7, 38, "Skill"},
      {8, 5, "Rank Name                  Score Level"},
      {9, 5, "──── ──────────────── ────────── ─────"},
      {6, 58, "BEST WPM'S"},
      {7, 73, "Top"},
      {8, 51, "Rank Name             WPM"},
      {9, 51, "──── ──────────────── ───"},
  };
  for (const auto& hd : headings) {
    // Length is counted in screen cells, not UTF-8 bytes. The score table's rule is 38 cells wide
    // but 108 bytes long, since each line-drawing character takes three bytes.
    const int len = static_cast<int>(ff::platform::Cp437FromUtf8(hd.text).size());
    EXPECT_EQ(Text(hd.row, hd.col, len), hd.text);
    for (int c = hd.col; c < hd.col + len; ++c) ASSERT_EQ(Attr(hd.row, c), HeadingAttr()) << hd.text << " col " << c;
    // Nothing written just before a heading: it starts where it should.
    EXPECT_EQ(Text(hd.row, hd.col - 1, 1), " ");
  }
}

TEST_F(HallOfFameScreen, EmptySlotsShowDashesInGreen) {
  ShowHallOfFame();
  for (int r = 1; r <= 8; ++r) {
    // The rule under the headings is on row 9, so ranks 1 to 8 fill rows 10 to 17.
    const int row = 9 + r;
    const std::string rank = std::to_string(r);
    EXPECT_EQ(Text(row, 1, 45), "      " + rank + "  -                         -   -     ") << "row " << row;
    EXPECT_EQ(Text(row, 51, 30), "  " + rank + "  -                  -     ") << "row " << row;
    // These columns hold the rank, the name's first cell, the last digit of the points and the
    // letter, then the rank, name and last digit of the speed table.
    for (int c : {7, 10, 36, 40, 53, 56, 75}) EXPECT_EQ(Attr(row, c), RowAttr()) << "row " << row << " col " << c;
  }
}

TEST_F(HallOfFameScreen, FilledEntriesShowNamePointsLetterAndSpeed) {
  Rec.ScoreList[1] = {"ALICE           ", 1234567.0f, "A"};
  Rec.ScoreList[2] = {"BOB            Z", 0.0f, "I"};  // no points: a dash
  // The Z is the sixteenth character and lands in column 25, the last of the name field, so a name
  // cut short would show.
  Rec.ScoreList[3] = {"CARL", 9.6f, std::string(1, '\0')};
  Rec.WpmList[1] = {"DORA            ", 105.0f};
  // A negative speed shows a dash, just as zero points do; 9.6 points above are rounded to 10.
  Rec.WpmList[2] = {"EVE", -4.0f};
  ShowHallOfFame();
  EXPECT_EQ(Text(10, 1, 45), "      1  ALICE             1,234,567   A     ");
  EXPECT_EQ(Text(11, 1, 45), "      2  BOB            Z          -   I     ");
  EXPECT_EQ(Text(12, 1, 45), "      3  CARL                     10   -     ");
  EXPECT_EQ(Text(10, 51, 30), "  1  DORA             105     ");
  EXPECT_EQ(Text(11, 51, 30), "  2  EVE                -     ");
}

TEST_F(HallOfFameScreen, RowsDrawInTheCurrentColour) {
  Rec.ScoreList[4] = {"NEW ONE         ", 500.0f, "B"};
  Rec.WpmList[4] = {"NEW ONE         ", 60.0f};
  ShowHallOfFame();
  // ShowHallOfFame has drawn the rows in green; the row functions set no colour themselves, so one
  // entry can be redrawn highlighted.
  console::SetColors(Scheme.LightGreen, Scheme.Background);
  DrawScoreRow(4);
  DrawWpmRow(4);
  for (int c : {7, 10, 36, 40, 53, 56, 75}) EXPECT_EQ(Attr(13, c), HeadingAttr()) << "col " << c;
  EXPECT_EQ(Attr(12, 10), RowAttr());  // the rows around it are untouched
  EXPECT_EQ(Attr(14, 10), RowAttr());
  EXPECT_EQ(Text(13, 1, 45), "      4  NEW ONE                 500   B     ");
}

// A place just made has no name yet: its name field keeps what the screen
// holds there, and the rest of the row is drawn.
TEST_F(HallOfFameScreen, AnEmptyNameWritesNothing) {
  // Row 15 belongs to rank 6. Any x that survives marks a cell the drawing skipped, while the
  // blanks before 77 show that numbers are padded across their whole field, columns 27 to 36.
  for (int c = 1; c <= 80; ++c) console::Console.video.at(15, c) = {'x', 7};
  Rec.ScoreList[6] = {"", 77.0f, "A"};
  Rec.WpmList[6] = {"", 33.0f};
  ShowHallOfFame();
  EXPECT_EQ(Text(15, 1, 45), "xxxxxx6xxxxxxxxxxxxxxxxxxx        77xxxAxxxxx");
  EXPECT_EQ(Text(15, 51, 30), "xx6xxxxxxxxxxxxxxxxxxx 33xxxxx");
}

TEST_F(HallOfFameScreen, AHallOfFameFromAnyBytesDrawsWithinItsRows) {
  // A fill of 0x20 makes every speed 0x2020, or 8224, which is wider than the three-digit column.
  for (uint8_t fill : {0x00, 0x20, 0x7F, 0xFF}) {
    const std::string bytes(432, static_cast<char>(fill));
    DecodeHallOfFame(bytes);
    // Cleared on each pass, so that nothing drawn for the previous fill is mistaken for this
    // one's.
    console::Console = {};
    ShowHallOfFame();
    SCOPED_TRACE(fill);
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(console::Console.video.at(18, c).ch, ' ');  // nothing spills below the tables
      EXPECT_EQ(console::Console.video.at(5, c).ch, ' ');
    }
    // The last rank must still be readable in both tables, so no odd name or wide number has run
    // over it.
    EXPECT_EQ(Text(17, 7, 1), "8");
    EXPECT_EQ(Text(17, 53, 1), "8");
  }
}

}  // namespace
