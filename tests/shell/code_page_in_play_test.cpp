// The running layout's code page reaches the backend, which reads and shows
// every character byte through it.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "keyboard/key_table.h"
#include "platform/code_page.h"
#include "records/history.h"
#include "shell/progress_report.h"

namespace {

using namespace fft;
using ff::platform::CodePageOf;

// A run on each layout tells the backend its page as the layout's keys are
// set up, whatever page the backend held before (the page's previous run,
// on another layout): the menu is drawn in it, and the run ends in it.
TEST(CodePageInPlay, EachRunTellsTheBackendItsLayoutsPage) {
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n) {
    if (!ff::keyboard::LayoutExists(n)) continue;
    const ff::keyboard::Layout& layout = ff::keyboard::LayoutOf(n);
    SCOPED_TRACE(std::string(layout.Name));
    Session s;
    s.h.UseCodePage(CodePageOf(layout.CodePage == 866 ? 437 : 866));
    s.layout = static_cast<int16_t>(n);
    int pageAtMenu = 0;
    s.When([&](const HeadlessPlatform& h) {
      if (h.TextAt(25, 29, 22) != "         EXIT         ") return false;
      pageAtMenu = h.Page().Number;
      return true;
    }, {kPgDn, kEnter});
    ASSERT_EQ(s.Run().status, 0);
    EXPECT_EQ(pageAtMenu, layout.CodePage);
    EXPECT_EQ(s.h.Page().Number, layout.CodePage);
  }
}

// The headless machine's screen text, which every scripted test reads, is
// the cells as the page in play shows them.
TEST(CodePageInPlay, TheHeadlessScreenReadsThroughThePage) {
  HeadlessPlatform h;
  ff::platform::VideoMemory v;
  const std::string bytes = "\x88\xA2\xA0\xAD \x9B\xDB";
  for (size_t i = 0; i < bytes.size(); ++i) v.at(2, 5 + static_cast<int>(i)) = {static_cast<uint8_t>(bytes[i]), 7};
  h.Present(v, {});
  EXPECT_EQ(h.TextAt(2, 5, 7), "êóá¡ ¢█");  // 437 until told
  h.UseCodePage(CodePageOf(866));
  EXPECT_EQ(h.TextAt(2, 5, 7), "Иван Ы█");
  h.UseCodePage(CodePageOf(865));
  EXPECT_EQ(h.TextAt(2, 5, 7), "êóá¡ ø█");
  EXPECT_NE(h.Dump().find("|    êóá¡ ø█"), std::string::npos);
}

// --progress on a layout in another page names its keys as that page shows
// them (the report is UTF-8 for the terminal it is read on).
TEST(CodePageInPlay, TheProgressReportNamesKeysThroughThePage) {
  const int ru = ff::keyboard::LayoutNumberOf("ru");
  ASSERT_GE(ru, 0);
  ff::keyboard::BuildKeyTable(ru);
  const int at = ff::keyboard::KeyIndexOfCode(0x88);  // И
  ASSERT_GE(at, 1);
  ff::records::GameLine game;
  game.Date = "2026-01-02";
  game.Time = "09:00:00";
  game.Skill = "Beginner";
  game.StartLevel = game.FinalLevel = 1;
  game.PerKey.assign(static_cast<size_t>(ff::Keys.KeyCount), ff::records::KeyResult{});
  game.PerKey[static_cast<size_t>(at - 1)] = {7, 900, 3, 0, 0};
  const std::string history = ff::records::HistoryHeader() + "\n" + ff::records::FormatGameLine(game) + "\n";
  const std::string report = ff::shell::ProgressReport(ru, {{"RU", history}}, {true, ""}, false);
  EXPECT_NE(report.find("И"), std::string::npos) << report;
}

}  // namespace
