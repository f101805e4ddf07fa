// The introduction as the player meets it: chosen from the menu, leafed
// through with the space bar and the function keys, left with Esc.
#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "console/console.h"
#include "harness.h"
#include "intro/home_row.h"
#include "platform/cp437.h"
#include "state/colors.h"
#include "state/globals.h"
#include "shell/program.h"

using namespace fft;

namespace {

// The kind decides where Shows and ExpectPage look: one line on row 23 for a prompt page, rows 22
// to 24 for a diagram page.
enum Kind { kPrompt, kDiagram };  // what waits below the page: the prompt or the home-row diagram
// The flag goes into Text::light, and ExpectPage turns it into foreground 11 when true and 3 when
// false. The background is 0, so these numbers are also the whole attribute bytes.
constexpr bool L = true, C = false;  // LightCyan or Cyan, on black

// One run of text on a page, in UTF-8. Row and column count from 1, so ExpectedRow subtracts 1
// from the column for its string index. Trailing blanks matter: ExpectPage checks the colour of
// each cell of the text, blanks included, so trimming a string here narrows the check.
struct Text {
  int row, col;
  bool light;
  std::string text;
};

// What one page must look like. The name only labels failures. The texts may stand in any row
// order, as FingerRegion's do, because each carries its own position.
struct Page {
  std::string name;
  Kind kind;
  std::vector<Text> texts;  // everything in rows 5 to 18; the rest of the area is blank
};

// The pages in the order the space bar turns them. A backslash in the
// keyboard picture is a region border, drawn in LightCyan.
const std::vector<Page> kPages = {
    {"Welcome", kPrompt, {
        {5, 22, L, "Welcome to Fingerfall Touch-Typing."},
        {8, 1, C, "   This program will help you sharpen your typing skills by turning typing"},
        {9, 1, C, "exercises into a game.  At first you will practice individual keys, but as you"},
        {10, 1, C, "improve, you will learn to type words, phrases, and full sentences."},
        {12, 1, C, "   Section One of this introduction is a brief look at the touch-typing method."},
        {13, 1, C, "Section Two outlines the strategy of the game.  Section Three explains various"},
        {14, 1, C, "options available."},
        {16, 1, C, "   Function keys F1, F2, and F3 will take you directly to any section, and the"},
        {17, 1, C, "`Esc' key will take you back to the options menu."},
    }},
    {"HomeRow", kDiagram, {
        {5, 40, L, "1"},
        {7, 35, L, "TOUCH-TYPING"},
        {10, 1, C, "   With the touch-typing method, it is unnecessary to glance down at the"},
        {11, 1, C, "keyboard while typing.  Your hands remain at fixed spots on the keyboard, so"},
        {12, 1, C, "your eyes are free for more important matters."},
        {14, 1, C, "   Place your eight fingers on the keys shown below, one finger per key.  Your"},
        {15, 1, C, "index fingers should be on the F and J keys.  This set of keys is usually"},
        {16, 1, C, "referred to as the `home row.'  Since these keys are the building blocks of the"},
        {17, 1, C, "keyboard, they are the first you will learn.  To go on to the next page, press"},
        {18, 1, C, "the space bar with your right thumb."},
    }},
    {"Exercise", kDiagram, {
        {5, 1, C, "   Without lifting your fingers from the home row, try tapping these eight keys"},
        {6, 1, C, "a few times.  Watch each key light up on the screen as you press it.  When you"},
        {7, 1, C, "are done, press the space bar, again with your right thumb."},
    }},
    {"FingerRegion", kPrompt, {
        {9, 1, C, "   Great!  Now suppose you had been asked to press the `E' key.  Can you guess"},
        {10, 1, C, "which finger should be used?  It's the same finger that strikes the `D' key."},
        {11, 1, C, "You just reach up with your left middle finger and tap the `E', then return your"},
        {12, 1, C, "finger to the `D'.  Likewise, you press `C' by reaching down to tap the `C',"},
        {13, 1, C, "then returning to the `D'."},
        {15, 1, C, "   Besides the `D', `E', and `C', the left middle finger is also used to strike"},
        {16, 1, C, "the `3'.  But only the left middle finger should be used to type these four"},
        {17, 1, C, "keys.  Because only one finger has the privilege of typing these keys, it is"},
        {18, 1, C, "said that the keys are in a specific finger region."},
        {5, 1, C, "   Without lifting your fingers from the home row, try tapping these eight keys"},
        {6, 1, C, "a few times.  Watch each key light up on the screen as you press it.  When you"},
        {7, 1, C, "are done, press the space bar, again with your right thumb."},
    }},
    {"EightRegions", kPrompt, {
        {5, 1, C, "   In fact, the touch-typing method divides the whole keyboard into eight simple"},
        {6, 1, C, "regions, so that each finger has its own set of keys:"},
        {9, 1, C, "                1 \\ 2 \\ 3 \\ 4   5 \\ 6   7 \\ 8 \\ 9 \\ 0"},
        {10, 1, C, "                 Q \\ W \\ E \\ R   T \\ Y   U \\ I \\ O \\ P"},
        {11, 1, C, "   Home row -->   A \\ S \\ D \\ F   G \\ H   J \\ K \\ L \\ ;"},
        {12, 1, C, "                   Z \\ X \\ C \\ V   B \\ N   M \\ , \\ . \\ /"},
        {15, 1, C, "   You don't have to worry about the whole keyboard right now, though.  You will"},
        {16, 1, C, "be taught two keys at a time, starting with F and J.  While you are practicing,"},
        {17, 1, C, "simply remember that the keyboard is divided up into finger regions."},
    }},
    {"ReviewOne", kPrompt, {
        {8, 27, C, "To review Section One, press"},
        {10, 40, L, "F1"},
        {13, 25, C, "To proceed to Section Two, press"},
        {15, 36, L, "SPACE BAR"},
    }},
    {"Strategy", kPrompt, {
        {5, 40, L, "2"},
        {7, 31, L, "STRATEGY OF THE GAME"},
        {10, 1, C, "   Fingerfall Touch-Typing is a typing refresher, but it is also a game that"},
        {11, 1, C, "encourages you to keep your eyes on the screen.  Bombs are dropped from above,"},
        {12, 1, C, "and you must eliminate them before they hit your keys.  To protect yourself, you"},
        {13, 1, C, "simply press the keys before the bombs hit.  "},
        {15, 1, C, "   To begin, you will be given two keys, F and J, and six shields.  Shields"},
        {16, 1, C, "provide a safety margin for your keyboard:  when a bomb hits one of your keys,"},
        {17, 1, C, "all is not lost; you simply lose one shield.  "},
    }},
    {"Scoring", kPrompt, {
        {5, 1, C, "   When you press the correct key and destroy a bomb, you earn points.  To"},
        {6, 1, C, "discourage random shooting, you lose one-half of a shield when you press the"},
        {7, 1, C, "wrong key.  The object of the game, then, is to preserve your keyboard and keep"},
        {8, 1, C, "your shields."},
        {10, 1, C, "   You start playing on Level 1, with F and J.  Level 2 adds D and K.  Level 3"},
        {11, 1, C, "adds S and L, and so on.  When you know the keys in one level well enough, you"},
        {12, 1, C, "will advance to the next playing level."},
        {14, 1, C, "   Every fourth level there is a bonus round.  You will have the opportunity to"},
        {15, 1, C, "type a paragraph based on the keys you have learned.  The faster you type, the"},
        {16, 1, C, "more points you will earn.  But beware.  There is a slight penalty for typing a"},
        {17, 1, C, "wrong key.  The best strategy is simply to relax and type carefully."},
    }},
    {"ReviewTwo", kPrompt, {
        {8, 27, C, "To review Section Two, press"},
        {10, 40, L, "F2"},
        {13, 24, C, "To proceed to Section Three, press"},
        {15, 36, L, "SPACE BAR"},
    }},
    {"Options", kPrompt, {
        {5, 40, L, "3"},
        {7, 37, L, "OPTIONS"},
        {10, 1, C, "   This game has four options, three from the menu and one from the `Esc' key."},
        {11, 1, C, "The first option lets you select a new starting level.  The second lets you set"},
        {12, 1, C, "the general difficulty of the game.  The third lets you turn sounds on or off."},
        {13, 1, C, "A fourth option is selected by the `Esc' key.  This key suspends the program"},
        {14, 1, C, "until you wish to resume."},
        {16, 1, C, "   When you exit from Fingerfall Touch-Typing, your options are saved and will"},
        {17, 1, C, "be restored the next time you load the program."},
    }},
    {"ReviewThree", kPrompt, {
        {8, 26, C, "To review Section Three, press"},
        {10, 40, L, "F3"},
        {13, 27, C, "To return to the menu, press"},
        {15, 36, L, "SPACE BAR"},
    }},
};

// These values index kPages and, in the walk-through tests, the snapshots as well. The order must
// therefore match kPages entry for entry, with kPageCount last so that it equals the number of
// pages, 11.
enum PageId {
  kWelcome, kHomeRow, kExercise, kFingerRegion, kEightRegions, kReviewOne,
  kStrategy, kScoring, kReviewTwo, kOptions, kReviewThree, kPageCount
};

// The prompt is 41 characters long, so from column 20 it ends at column 60. The diagram rows have
// the same width, which lets ExpectPage check both with one column range.
const std::string kPromptText = "(Please press the space bar to continue.)";
// Drawn from column 20 on rows 22 to 24. A key cell is four columns wide, so the letters on row 23
// stand at columns 22, 26, 30 and 34 for the left hand and 46, 50, 54 and 58 for the right. The
// lit-key expectations below use these columns.
const std::array<std::string, 3> kDiagramRows = {
    "┌───┬───┬───┬───┐       ┌───┬───┬───┬───┐",
    "│ A │ S │ D │ F │       │ J │ K │ L │ ; │",
    "└───┴───┴───┴───┘       └───┴───┴───┴───┘",
};
// An attribute holds the background above bit 3 and the foreground in the low four bits: 1 * 16 +
// 3 = 19 here, and 1 * 16 + 15 = 31 for a lit key.
constexpr uint8_t kPanelAttr = (1 << 4) | 3;   // cyan on blue
constexpr uint8_t kLitAttr = (1 << 4) | 15;    // bright white on blue
const std::string kF1 = Ext(59), kF2 = Ext(60), kF3 = Ext(61), kF4 = Ext(62), kF10 = Ext(68), kAltD = Ext(32);

// Looks at row 23 alone, so it says nothing about what stands in rows 22 and 24.
bool PromptShown(const HeadlessPlatform& h) { return ShowsAt(h, 23, 20, kPromptText); }

using Diagram = std::array<std::string, 3>;

// All three rows must match. The exercise tests collect lit keys while this holds, so it has to
// stay true when a key changes colour but not its letter. Layouts other than the U.S. one must
// pass their own diagram.
bool DiagramShown(const HeadlessPlatform& h, const Diagram& diagram = kDiagramRows) {
  for (int i = 0; i < 3; ++i)
    if (!ShowsAt(h, 22 + i, 20, diagram[i])) return false;
  return true;
}

// The condition the scripted steps wait for. It is looser than ExpectPage: it checks neither
// colours nor the cells outside the listed texts. The bottom part matters too, since the Exercise
// texts are also on the FingerRegion page and only the diagram or prompt tells the two apart.
bool Shows(const HeadlessPlatform& h, const Page& page, const Diagram& diagram = kDiagramRows) {
  for (const auto& t : page.texts)
    if (!ShowsAt(h, t.row, t.col, t.text)) return false;
  return page.kind == kPrompt ? PromptShown(h) : DiagramShown(h, diagram);
}

// Laid out in code page 437, one byte a cell, so that a national letter in a
// text takes one column.
std::string ExpectedRow(const Page& page, int row) {
  // Starts from 80 blanks, so a row without any text is expected to be wholly blank.
  std::string line(80, ' ');
  for (const auto& t : page.texts) {
    // Converted before measuring, because the length must count cells: a letter such as Ö is two
    // bytes in UTF-8 but one here.
    const std::string cells = ff::platform::Cp437FromUtf8(t.text);
    // As many cells are overwritten as the text has, so a text that fits the row leaves the line
    // at 80. The "1" at row 5, column 40 goes to index 39.
    if (t.row == row) line.replace(t.col - 1, cells.size(), cells);
  }
  return ff::platform::Utf8FromCp437(line);
}

// The whole page area row by row, the colour of every written cell, and what
// waits below it, in their colours.
void ExpectPage(const HeadlessPlatform& h, const Page& page, const Diagram& diagram = kDiagramRows) {
  // A failure inside names the page and prints the screen, which helps because one test checks
  // many snapshots.
  SCOPED_TRACE(page.name + "\n" + h.Dump());
  // Whole rows are compared, so anything a previous page left beside or between the texts fails
  // here, although Shows would accept it.
  for (int row = 5; row <= 18; ++row) EXPECT_EQ(h.RowText(row), ExpectedRow(page, row)) << "row " << row;
  for (const auto& t : page.texts) {
    const std::string cells = ff::platform::Cp437FromUtf8(t.text);
    for (size_t i = 0; i < cells.size(); ++i) {
      const int col = t.col + static_cast<int>(i);
      const int fg = (t.light || cells[i] == '\\') ? 11 : 3;
      EXPECT_EQ(h.AttrAt(t.row, col), fg) << "row " << t.row << " col " << col;
    }
  }
  // On a prompt page only row 23 is checked. A diagram's remains in rows 22 and 24 would pass
  // here, so the function-key test looks at those rows itself.
  const int rows = page.kind == kPrompt ? 1 : 3;
  for (int r = 0; r < rows; ++r) {
    const int row = page.kind == kPrompt ? 23 : 22 + r;
    EXPECT_EQ(h.TextAt(row, 20, 41), page.kind == kPrompt ? kPromptText : diagram[r]) << "row " << row;
    // Every cell has to be in the panel's colours, so a diagram with a key still lit fails even
    // though its text is right.
    for (int col = 20; col <= 60; ++col) EXPECT_EQ(h.AttrAt(row, col), kPanelAttr) << "row " << row << " col " << col;
  }
}

// The menu after the introduction: the records and the menu drawn again with
// the bar on INTRODUCTION, and nothing of the introduction left around them.
void ExpectMenuAfterIntroduction(const HeadlessPlatform& h) {
  SCOPED_TRACE(h.Dump());
  EXPECT_TRUE(ShowsAt(h, 6, 18, "BEST SCORES"));
  EXPECT_TRUE(ShowsAt(h, 6, 58, "BEST WPM'S"));
  // The label is padded to the width of the bar, 22 cells from column 29, so the match covers the
  // bar's whole text and not just the word.
  EXPECT_TRUE(ShowsAt(h, 20, 29, "     INTRODUCTION     "));
  EXPECT_TRUE(BrightBg(h.AttrAt(20, 29)));
  // The row below must have plain panel colours at the same column, which shows that the bar is on
  // row 20 alone.
  EXPECT_EQ(h.AttrAt(21, 29), kPanelAttr);
  // Rows 5 and 18 are the first and last rows of the page area and the menu screen leaves both
  // blank, so any text here would come from a page.
  EXPECT_EQ(h.RowText(5), std::string(80, ' '));
  EXPECT_EQ(h.RowText(18), std::string(80, ' '));
  // Beside the records only the margins, columns 1 to 4 and 76 to 80, can be expected blank. Page
  // text starts at column 1, so a row that was not cleared shows up there.
  for (int row = 6; row <= 17; ++row) {
    EXPECT_EQ(h.TextAt(row, 1, 4), "    ") << "row " << row;
    EXPECT_EQ(h.TextAt(row, 76, 5), "     ") << "row " << row;
  }
  // These rows are searched for pieces of the diagram and the prompt and not compared as a whole,
  // so the check doesn't depend on what else the menu screen shows there.
  for (int row = 22; row <= 24; ++row) {
    const std::string text = h.RowText(row);
    for (const char* glyph : {"┌", "│", "└", "(Please"}) EXPECT_EQ(text.find(glyph), std::string::npos) << "row " << row;
  }
}

// A visit to the introduction from the menu: steps at pages, snapshots of
// each page as it waits, and of the menu it returns to; then EXIT.
struct IntroRun {
  // The constructor, At and When only queue steps; nothing runs until BackToMenuAndExit calls Run.
  // The queued conditions hold a pointer to this object, so it must stay where it is, neither
  // copied nor moved, until the run is over.
  Session s;
  // Full copies of the platform, one for each step queued through At or When, in the order the
  // steps were met. They can be checked after the run, when the live screen has moved on. The
  // opening menu step adds none, so index 0 is the first page step.
  std::vector<HeadlessPlatform> shots;
  HeadlessPlatform menu;
  bool menuShot = false;

  // The opening keys are typed at the menu and must end inside the introduction. By default a
  // single Enter does that.
  explicit IntroRun(std::vector<std::string> opening = {kEnter}) {
    s.h.StopAt(30 * 60 * kSecond);  // a page that never shows ends the run
    s.When(MenuAt(1), std::move(opening));
  }
  // Waits for the U.S. version of a page, because it compares with kPages and the default diagram.
  // Tests of other layouts use When with their own pages.
  IntroRun& At(PageId id, std::vector<std::string> keys) {
    return When([id](const HeadlessPlatform& h) { return Shows(h, kPages[id]); }, std::move(keys));
  }
  // Queues a step and records the screen at the moment its condition first holds, which is before
  // the step's own keys are typed. A snapshot thus shows what the earlier keys led to. Returning
  // the object allows steps to be chained.
  IntroRun& When(std::function<bool(const HeadlessPlatform&)> until, std::vector<std::string> keys) {
    s.When([this, until](const HeadlessPlatform& h) {
      if (!until(h)) return false;
      shots.push_back(h);
      return true;
    }, std::move(keys));
    return *this;
  }
  // Call this last: it queues the final menu step and then performs the whole run. Callers wrap it
  // in ASSERT_TRUE, since after a run that stopped early the snapshots they index may not exist.
  testing::AssertionResult BackToMenuAndExit() {
    s.When([this](const HeadlessPlatform& h) {
      if (!MenuShown(h, 1)) return false;
      menu = h;
      menuShot = true;
      return true;
    }, {kPgDn, kEnter});
    const auto result = s.Run();
    // A zero status is not enough. Steps still pending mean that some page was never seen, and the
    // dump shows where the script got stuck.
    if (result.status != 0 || s.PendingSteps() != 0)
      return testing::AssertionFailure() << "status " << result.status << ", " << s.PendingSteps()
                                         << " steps not taken; the screen:\n" << s.h.Dump();
    return testing::AssertionSuccess();
  }
};

TEST(Introduction, TheSpaceBarLeadsThroughEveryPageAndBackToTheMenu) {
  IntroRun run;
  // Queued in page order, so that snapshot number id belongs to page id in the checks below.
  for (int id = kWelcome; id < kPageCount; ++id) run.At(static_cast<PageId>(id), {" "});
  ASSERT_TRUE(run.BackToMenuAndExit());
  // Guards the indexing that follows: one snapshot for each page, no more and no fewer.
  ASSERT_EQ(run.shots.size(), static_cast<size_t>(kPageCount));
  for (int id = kWelcome; id < kPageCount; ++id) ExpectPage(run.shots[id], kPages[id]);
  ExpectMenuAfterIntroduction(run.menu);
}

TEST(Introduction, EscOnAnyPageReturnsToTheMenu) {
  struct Case {
    int page;
    std::string key;
  };
  // Twelve visits in all: Esc once on each of the 11 pages, and the two-character variant on the
  // exercise page.
  std::vector<Case> cases;
  for (int id = kWelcome; id < kPageCount; ++id) cases.push_back({id, kEsc});
  // A two-character key whose scan code is 27 counts as Esc too.
  cases.push_back({kExercise, Ext(27)});
  for (const auto& c : cases) {
    SCOPED_TRACE(kPages[c.page].name);
    IntroRun run;
    // Turns the pages before the one under test. For the Exercise page, number 2, that is a space
    // on Welcome and one on HomeRow, and then the case's key.
    for (int id = kWelcome; id < c.page; ++id) run.At(static_cast<PageId>(id), {" "});
    run.At(static_cast<PageId>(c.page), {c.key});
    ASSERT_TRUE(run.BackToMenuAndExit());
    ExpectMenuAfterIntroduction(run.menu);
  }
}

TEST(Introduction, FunctionKeysJumpToTheirSections) {
  struct Case {
    const char* name;
    // Pairs of a page to wait for and the key to press on it. Each page has to appear before its
    // key is sent, so a jump to the wrong section stalls the run and fails it.
    std::vector<std::pair<PageId, std::string>> route;
    PageId lands;
  };
  const std::vector<Case> cases = {
      {"F3 on the welcome page", {{kWelcome, kF3}}, kOptions},
      {"F2 on the welcome page", {{kWelcome, kF2}}, kStrategy},
      {"F1 on section one's review page",
       {{kWelcome, " "}, {kHomeRow, " "}, {kExercise, " "}, {kFingerRegion, " "}, {kEightRegions, " "},
        {kReviewOne, kF1}},
       kHomeRow},
      {"F2 during the exercise", {{kWelcome, " "}, {kHomeRow, " "}, {kExercise, kF2}}, kStrategy},
      {"F3 on the finger-region page", {{kWelcome, " "}, {kHomeRow, " "}, {kExercise, " "}, {kFingerRegion, kF3}},
       kOptions},
      {"F1 in section three", {{kWelcome, kF3}, {kOptions, kF1}}, kHomeRow},
      {"F3 on section three's review page", {{kWelcome, kF3}, {kOptions, " "}, {kReviewThree, kF3}}, kOptions},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntroRun run;
    for (const auto& [page, key] : c.route) run.At(page, {key});
    // Waiting on the landing page adds the last snapshot, which is why the checks below take
    // shots.back(). The menu is kept separately and does not enter that list.
    run.At(c.lands, {kEsc});
    ASSERT_TRUE(run.BackToMenuAndExit());
    const HeadlessPlatform& landed = run.shots.back();
    ExpectPage(landed, kPages[c.lands]);
    // HomeRow is the one landing page here that has the diagram. The others show the prompt on row
    // 23, already checked by ExpectPage, so only the rows above and below it remain.
    if (c.lands != kHomeRow) {
      // Whatever section was left, no diagram stays in the keyboard area.
      for (int row : {22, 24}) EXPECT_EQ(landed.TextAt(row, 20, 41), std::string(41, ' ')) << "row " << row;
    }
    ExpectMenuAfterIntroduction(run.menu);
  }
}

TEST(Introduction, TheExerciseLightsTheHomeRowKeysTyped) {
  IntroRun run;
  // Per wait while the diagram shows, the cells of its key row not in the
  // panel's colours.
  std::vector<std::string> lit;
  // The session's own handler plays the script. It is kept and called at the end of the wrapper;
  // without that call no step would ever be taken.
  auto player = run.s.h.onWait;
  run.s.h.onWait = [&lit, player](HeadlessPlatform& h) {
    // The HomeRow page shows the same diagram, so a key wrongly lit there is recorded too and
    // breaks the expected list.
    if (DiagramShown(h)) {
      std::ostringstream cells;
      // Each cell is noted as column:character/attribute, so a lit F gives "34:F/31 ". Two keys
      // lit at once would give one longer string that matches no expected entry.
      for (int col = 20; col <= 60; ++col)
        if (h.AttrAt(23, col) != kPanelAttr)
          cells << col << ':' << static_cast<char>(h.CharAt(23, col)) << '/' << int(h.AttrAt(23, col)) << ' ';
      // Waits with nothing lit are dropped, so the list does not show the gaps between keys.
      if (!cells.str().empty()) lit.push_back(cells.str());
    }
    player(h);
  };
  // Adds to the page check that all typed keys have been taken. Without it the following space
  // could be queued while earlier keys still wait, and the page would hold at first sight.
  auto settled = [](PageId id) {
    return [id](const HeadlessPlatform& h) { return Shows(h, kPages[id]) && !h.KeysPending(); };
  };
  // Keys on the first page light nothing; in the exercise the home-row keys
  // light one after another (a key typed while another is lit waits its
  // turn) and ":" lights nothing.
  run.At(kWelcome, {" "})
      .At(kHomeRow, {"a", "s", "f", ";"})
      .When(settled(kHomeRow), {" "})
      .At(kExercise, {"f", "j", ";", ":", "g", kF4})
      .When(settled(kExercise), {" "})
      .At(kFingerRegion, {kEsc});
  ASSERT_TRUE(run.BackToMenuAndExit());

  // Run-length form of the list: the lit cells and the number of waits in a row at which they were
  // seen. Twelve equal strings become one entry with the count 12.
  std::vector<std::pair<std::string, int>> runs;
  for (const auto& cells : lit) {
    if (runs.empty() || runs.back().first != cells)
      runs.push_back({cells, 1});
    else
      ++runs.back().second;
  }
  const std::string lit_attr = std::to_string(kLitAttr);
  // Order, colour and duration are all fixed: F, J and ; each stay lit for 11 waits. The keys ":",
  // "g" and F4 were typed as well and must add no entry.
  const std::vector<std::pair<std::string, int>> expected = {
      {"34:F/" + lit_attr + " ", 11}, {"46:J/" + lit_attr + " ", 11}, {"58:;/" + lit_attr + " ", 11}};
  EXPECT_EQ(runs, expected);
  // Once lit, each key goes back to the panel's colours and the diagram is whole.
  ExpectPage(run.shots[3], kPages[kExercise]);
}

// On Dvorak the pages name Dvorak's keys: its home row in the diagram and the
// picture, its first keys in the sentences, the left middle finger's keys in
// the finger-region example; its home keys light in the exercise.
TEST(Introduction, OnDvorakThePagesNameDvoraksKeys) {
  std::vector<Page> pages = kPages;
  // Replaces the text that starts at column 1 of the given row and keeps its position and colour.
  // If the page has no such text nothing happens, so the row number has to match kPages.
  const auto set = [&pages](PageId id, int row, const std::string& text) {
    for (auto& t : pages[id].texts)
      if (t.row == row && t.col == 1) t.text = text;
  };
  set(kHomeRow, 15, "index fingers should be on the U and H keys.  This set of keys is usually");
  set(kFingerRegion, 9, "   Great!  Now suppose you had been asked to press the `.' key.  Can you guess");
  set(kFingerRegion, 10, "which finger should be used?  It's the same finger that strikes the `E' key.");
  set(kFingerRegion, 11, "You just reach up with your left middle finger and tap the `.', then return your");
  set(kFingerRegion, 12, "finger to the `E'.  Likewise, you press `J' by reaching down to tap the `J',");
  set(kFingerRegion, 13, "then returning to the `E'.");
  set(kFingerRegion, 15, "   Besides the `E', `.', and `J', the left middle finger is also used to strike");
  set(kEightRegions, 10, "                 ' \\ , \\ . \\ P   Y \\ F   G \\ C \\ R \\ L");
  set(kEightRegions, 11, "   Home row -->   A \\ O \\ E \\ U   I \\ D   H \\ T \\ N \\ S");
  set(kEightRegions, 12, "                   ; \\ Q \\ J \\ K   X \\ B   M \\ W \\ V \\ Z");
  set(kEightRegions, 16, "be taught two keys at a time, starting with U and H.  While you are practicing,");
  set(kStrategy, 15, "   To begin, you will be given two keys, U and H, and six shields.  Shields");
  set(kScoring, 10, "   You start playing on Level 1, with U and H.  Level 2 adds E and T.  Level 3");
  set(kScoring, 11, "adds O and N, and so on.  When you know the keys in one level well enough, you");
  // Only the middle row names keys; the frame is the same on every layout.
  const Diagram diagram = {kDiagramRows[0], "│ A │ O │ E │ U │       │ H │ T │ N │ S │", kDiagramRows[2]};

  IntroRun run;
  // Set before BackToMenuAndExit, which starts the session.
  run.s.layout = 1;
  std::vector<std::string> lit;
  auto player = run.s.h.onWait;
  run.s.h.onWait = [&](HeadlessPlatform& h) {
    if (DiagramShown(h, diagram)) {
      std::string cells;
      // Notes column and character without the attribute, as in "34:U". Equal neighbours are
      // merged below, so this list gives the order of the lit keys but not how long each was lit.
      for (int col = 20; col <= 60; ++col)
        if (h.AttrAt(23, col) != kPanelAttr) cells += std::to_string(col) + ":" + static_cast<char>(h.CharAt(23, col));
      if (!cells.empty() && (lit.empty() || lit.back() != cells)) lit.push_back(cells);
    }
    player(h);
  };
  for (int id = kWelcome; id < kPageCount; ++id) {
    // In the exercise: "d" and ";" (home keys of the U.S. layout only) light
    // nothing.
    std::vector<std::string> keys = {" "};
    // "u" and "t" are typed in lower case and "S" in upper case, and all three must light. The
    // space comes last because it ends the exercise.
    if (id == kExercise) keys = {"u", "d", ";", "t", "S", " "};
    // Uses When, since At knows only the U.S. pages. The check for pending keys keeps a page from
    // being recorded until the keys of the step before have been used up.
    run.When([&pages, &diagram, id](const HeadlessPlatform& h) {
      return Shows(h, pages[id], diagram) && !h.KeysPending();
    }, keys);
  }
  ASSERT_TRUE(run.BackToMenuAndExit());
  ASSERT_EQ(run.shots.size(), static_cast<size_t>(kPageCount));
  for (int id = kWelcome; id < kPageCount; ++id) ExpectPage(run.shots[id], pages[id], diagram);
  EXPECT_EQ(lit, (std::vector<std::string>{"34:U", "50:T", "58:S"}));
}

// The national layouts: every page as on the U.S. layout but for the keys
// of the layout's home row in the diagram and the region picture's rows
// (the picture's digit row is the digits everywhere, French included), and
// the exercise lights the layout's own home key, typed in either case.
TEST(Introduction, OnTheNationalLayoutsThePagesNameTheirKeys) {
  // Each case gives only what differs from the U.S. pages: the key at the right end of the home
  // row, three rows of the region picture, and the keys to type with the cells they must light.
  const struct {
    int16_t layout;
    const char* lastHomeKey;  // UTF-8
    // Picture rows 10 to 12 from their first key on. The indent is left out here and added when
    // the pages are built.
    const char* regionRows[3];
    // Layout 4 types two different characters but expects one entry: both light column 58 with the
    // same character, and equal neighbours are merged. On layout 7 the lit character is the typed
    // one itself.
    std::vector<std::string> typed;  // code page 437, in the exercise
    std::vector<std::string> lit;
  } cases[] = {
      {3, ";", {"Q \\ W \\ E \\ R   T \\ Y   U \\ I \\ O \\ P", "A \\ S \\ D \\ F   G \\ H   J \\ K \\ L \\ ;",
                "Z \\ X \\ C \\ V   B \\ N   M \\ , \\ . \\ /"}, {";"}, {"58:;"}},
      {4, "Ö", {"Q \\ W \\ E \\ R   T \\ Z   U \\ I \\ O \\ P", "A \\ S \\ D \\ F   G \\ H   J \\ K \\ L \\ Ö",
                "Y \\ X \\ C \\ V   B \\ N   M \\ , \\ . \\ -"}, {"\x94", "\x99"}, {"58:\x99"}},
      {5, "M", {"A \\ Z \\ E \\ R   T \\ Y   U \\ I \\ O \\ P", "Q \\ S \\ D \\ F   G \\ H   J \\ K \\ L \\ M",
                "W \\ X \\ C \\ V   B \\ N   , \\ ; \\ : \\ !"}, {"q", "m"}, {"22:Q", "58:M"}},
      {6, "Ñ", {"Q \\ W \\ E \\ R   T \\ Y   U \\ I \\ O \\ P", "A \\ S \\ D \\ F   G \\ H   J \\ K \\ L \\ Ñ",
                "Z \\ X \\ C \\ V   B \\ N   M \\ , \\ . \\ -"}, {"\xA4"}, {"58:\xA5"}},
      {7, "ò", {"Q \\ W \\ E \\ R   T \\ Y   U \\ I \\ O \\ P", "A \\ S \\ D \\ F   G \\ H   J \\ K \\ L \\ ò",
                "Z \\ X \\ C \\ V   B \\ N   M \\ , \\ . \\ -"}, {"\x95"}, {"58:\x95"}},
      {8, "Ö", {"Q \\ W \\ E \\ R   T \\ Y   U \\ I \\ O \\ P", "A \\ S \\ D \\ F   G \\ H   J \\ K \\ L \\ Ö",
                "Z \\ X \\ C \\ V   B \\ N   M \\ , \\ . \\ -"}, {"\x94"}, {"58:\x99"}},
      {9, "Ç", {"Q \\ W \\ E \\ R   T \\ Y   U \\ I \\ O \\ P", "A \\ S \\ D \\ F   G \\ H   J \\ K \\ L \\ Ç",
                "Z \\ X \\ C \\ V   B \\ N   M \\ , \\ . \\ -"}, {"\x87", "\x80"}, {"58:\x80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("layout " + std::to_string(c.layout));
    // A fresh copy for each case, so one layout's changes do not carry over to the next.
    std::vector<Page> pages = kPages;
    // Rebuilds the three key rows with indents of 17, 18 and 19 blanks, each row one column
    // further right than the one above. Row 9, the digits, falls outside the range and stays as it
    // is.
    for (auto& t : pages[kEightRegions].texts)
      if (t.row >= 10 && t.row <= 12) t.text = std::string(t.row == 10 ? 17 : t.row == 11 ? 18 : 19, ' ') + c.regionRows[t.row - 10];
    // Must follow the loop above, which leaves 18 blanks at the start of row 11. The label is
    // exactly 18 characters, so it fills them without shifting the keys.
    for (auto& t : pages[kEightRegions].texts)
      if (t.row == 11) t.text.replace(0, 18, "   Home row -->   ");
    // Ends just before the last key, which is appended from the case. Layout 5 is the only one
    // here whose home row starts with Q.
    const char* home = c.layout == 5 ? "│ Q │ S │ D │ F │       │ J │ K │ L │ " : "│ A │ S │ D │ F │       │ J │ K │ L │ ";
    const Diagram diagram = {kDiagramRows[0], std::string(home) + c.lastHomeKey + " │", kDiagramRows[2]};

    IntroRun run;
    // Both files have to exist before the run starts. The layout is chosen here through the
    // options file, where the Dvorak test sets the session's field.
    run.s.dir.Write("FF-P" + std::to_string(c.layout) + ".TYP", "fj\r\n");
    run.s.dir.Write("FF-C.TYP", OptionsFile(1, 0, 2, c.layout));
    std::vector<std::string> lit;
    auto player = run.s.h.onWait;
    run.s.h.onWait = [&](HeadlessPlatform& h) {
      if (DiagramShown(h, diagram)) {
        std::string cells;
        for (int col = 20; col <= 60; ++col)
          if (h.AttrAt(23, col) != kPanelAttr) cells += std::to_string(col) + ":" + static_cast<char>(h.CharAt(23, col));
        if (!cells.empty() && (lit.empty() || lit.back() != cells)) lit.push_back(cells);
      }
      player(h);
    };
    for (int id = kWelcome; id < kPageCount; ++id) {
      std::vector<std::string> keys = {" "};
      if (id == kExercise) {
        // The closing space is added here because the table lists only the keys that belong to the
        // exercise.
        keys = c.typed;
        keys.push_back(" ");
      }
      run.When([&pages, &diagram, id](const HeadlessPlatform& h) {
        return Shows(h, pages[id], diagram) && !h.KeysPending();
      }, keys);
    }
    ASSERT_TRUE(run.BackToMenuAndExit());
    ASSERT_EQ(run.shots.size(), static_cast<size_t>(kPageCount));
    for (int id = kWelcome; id < kPageCount; ++id) ExpectPage(run.shots[id], pages[id], diagram);
    EXPECT_EQ(lit, c.lit);
  }
}

TEST(Introduction, ThePromptIgnoresOtherKeysAndAltDTurnsThePage) {
  // Sound on first, so that a refused key would be heard.
  IntroRun run({kDown, kDown, kDown, kDown, kEnter, kUp, kUp, kUp, kUp, kEnter});
  // Taken when the welcome page first shows, so sounds made on the way through the menu don't
  // count against the page.
  size_t sounds_at_welcome = 0;
  run.When([&](const HeadlessPlatform& h) {
    // The count is stored only once the page is really there; storing it earlier would miss sounds
    // made before the page appeared.
    if (!Shows(h, kPages[kWelcome])) return false;
    sounds_at_welcome = h.sounds.size();
    return true;
  }, {kF4, kF10, "x", kEnter, kDown, Ext(31)});
  // Two minutes later the page still waits, untouched, silent, and the
  // panel's clock has kept time (it wakes as the minute changes).
  run.When([](const HeadlessPlatform& h) {
    // The clock condition holds this step back long after the refused keys are gone, so the
    // snapshot also shows that none of them had a delayed effect.
    return Shows(h, kPages[kWelcome]) && !h.KeysPending() && h.VirtualNow() > 115 * kSecond;
  }, {kAltD});
  // Seeing HomeRow proves that Alt-D turned the page. Its scan code, 32, equals the character code
  // of a space, while Ext(31), one less, was among the keys refused above.
  run.At(kHomeRow, {kEsc});
  ASSERT_TRUE(run.BackToMenuAndExit());
  ASSERT_EQ(run.shots.size(), 3u);
  // The second of three snapshots: the welcome page after the refused keys and the long wait. The
  // first was taken before any of them was typed.
  const HeadlessPlatform& waited = run.shots[1];
  ExpectPage(waited, kPages[kWelcome]);
  EXPECT_EQ(waited.sounds.size(), sounds_at_welcome);
  EXPECT_TRUE(ShowsAt(waited, 1, 21, "10:02 am")) << waited.Dump();
  ExpectPage(run.shots[2], kPages[kHomeRow]);
}

// The wipe on its own, for both schemes (the monochrome one reaches the
// screen through segment 0xB000 and paces by delay units).
TEST(WipeIntroPage, BlanksRowsBottomUpInTwoPassesAndKeepsColoursAndCursor) {
  for (ff::Flag colour : {ff::TRUE, ff::FALSE}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    HeadlessPlatform h;
    ff::shell::ResetProgramState();
    ff::console::Attach(&h);
    // Set after the reset and before SetUpDisplay, in the same order as the other fixture that
    // drives the console directly.
    ff::G.ColorDisplay = colour;
    ff::G.SpeedFactor = 1;
    ff::state::SetUpDisplay();
    using namespace ff::console;
    // Rows 4 to 19 full of X in colours that vary from cell to cell.
    auto attr_of = [](int row, int col) { return Attribute((row * 7 + col) % 32, (row + col * 3) % 8); };
    // Rows 4 and 19 lie just outside the wiped area of rows 5 to 18. They are filled as well so
    // that a wipe reaching one row too far is noticed.
    for (int row = 4; row <= 19; ++row)
      for (int col = 1; col <= 80; ++col) {
        // The same formulas as attr_of, which the checks after the wipe rely on; change both
        // together. Row 10, column 30 gets foreground 100 % 32 = 4 and background 100 % 8 = 4.
        SetColors((row * 7 + col) % 32, (row + col * 3) % 8);
        MoveCursor(row, col);
        WriteText("X");
      }
    // A position and colours unlike those the wipe itself works with, so that the checks on
    // Console below can tell whether they were put back.
    MoveCursor(2, 7);
    SetColors(5, 2);

    // Before pass k (one frame each), passes 0 .. k-1 are done: pass 2 (18 - r)
    // takes the odd columns of row r, the pass after it the even ones.
    int waits = 0, wrong = 0;
    // Compares the whole filled area at each wait. Mismatches are only counted, so a wrong frame
    // ends in one failed check and not in up to 1280 messages.
    h.onWait = [&](HeadlessPlatform& p) {
      for (int row = 4; row <= 19; ++row)
        for (int col = 1; col <= 80; ++col) {
          // Numbers the passes from the bottom: row 18 has pass 0 for odd columns and 1 for even
          // ones, and row 5 has 26 and 27. At the fourth wait, waits is 3: row 18 is blank, and so
          // are the odd columns of row 17.
          const int pass = 2 * (18 - row) + (col % 2 == 1 ? 0 : 1);
          const bool blank = row >= 5 && row <= 18 && pass < waits;
          if (p.CharAt(row, col) != (blank ? ' ' : 'X')) ++wrong;
        }
      // Raised after the comparison, so during a wait it equals the number of passes already done.
      // At the first wait nothing may be blank yet.
      ++waits;
    };
    ff::intro::WipeIntroPage();
    // At the last wait pass 27 is still to come, so no frame seen in the handler shows the
    // finished wipe. The final state is presented and checked here.
    Present();
    // Fourteen rows, 5 to 18, with two passes each.
    EXPECT_EQ(waits, 28);
    EXPECT_EQ(wrong, 0);
    for (int row = 4; row <= 19; ++row)
      for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(h.CharAt(row, col), (row >= 5 && row <= 18) ? ' ' : 'X') << row << "," << col;
        // Blanked cells must keep their own attribute, so the wipe may replace characters only. A
        // plain write of blanks in the current colours would fail here.
        EXPECT_EQ(h.AttrAt(row, col), attr_of(row, col)) << row << "," << col;
      }
    EXPECT_EQ(Console.row, 2);
    EXPECT_EQ(Console.col, 7);
    EXPECT_EQ(Console.fg, 5);
    EXPECT_EQ(Console.bg, 2);
    // A later write shows its own colours only where it writes.
    MoveCursor(10, 30);
    // No colours are set first, so this writes with the 5 on 2 from before the wipe. It covers
    // columns 30 and 31; the neighbours at 29 and 32 must still have their original colours.
    WriteText("ok");
    Present();
    EXPECT_EQ(h.AttrAt(10, 30), Attribute(5, 2));
    EXPECT_EQ(h.AttrAt(10, 31), Attribute(5, 2));
    EXPECT_EQ(h.AttrAt(10, 29), attr_of(10, 29));
    EXPECT_EQ(h.AttrAt(10, 32), attr_of(10, 32));
  }
}

}  // namespace
