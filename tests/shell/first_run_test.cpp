// A first run (no options file) starts on the desktop's keyboard layout where
// the backend can tell; --layout and a stored choice win over it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "harness.h"
#include "keyboard/key_table.h"
#include "platform/code_page.h"

namespace {

using namespace fft;

// A German desktop's keys, as a backend reports them (key_grid.h's cells).
std::u32string GermanKeys() {
  const std::string_view grid = ff::keyboard::LayoutOf(4).LayoutChars;
  const ff::platform::CodePage& page = ff::platform::CodePageOf(ff::keyboard::LayoutOf(4).CodePage);
  std::u32string keys;
  for (size_t cell = 0; cell < 52; ++cell) keys += 2 * cell < grid.size() ? page.Unicode[static_cast<uint8_t>(grid[2 * cell])] : U' ';
  return keys;
}

TEST(FirstRun, StartsOnTheDesktopsLayoutUnlessToldOtherwise) {
  const struct {
    const char* what;
    std::u32string desktop;
    bool stored;  // an options file (layout 0) is there
    std::optional<int16_t> asked;
    int plays;
  } cases[] = {
      {"first run on a German desktop", GermanKeys(), false, std::nullopt, 4},
      {"first run where the backend cannot tell", U"", false, std::nullopt, 0},
      {"--layout wins", GermanKeys(), false, 1, 1},
      {"a stored choice wins", GermanKeys(), true, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.h.SetDesktopKeys(c.desktop);
    s.layout = c.asked;
    if (c.stored) s.dir.Write("FF-C.TYP", Options(1, false, 2));
    // Any paragraph file does for the layout's: only the choice is tested.
    s.dir.Write("FF-P4.TYP", s.dir.Read("FF-P0.TYP"));
    s.When([](const HeadlessPlatform& h) { return h.TextAt(25, 29, 22) == "         EXIT         "; }, {kPgDn, kEnter});
    ASSERT_EQ(s.Run().status, 0);
    ASSERT_EQ(s.PendingSteps(), 0u);
    const std::string options = s.dir.Read("FF-C.TYP");
    ASSERT_EQ(options.size(), 10u);
    EXPECT_EQ(options[0], c.plays) << "the options keep the layout played";
    EXPECT_EQ(s.dir.Read("FF-H" + std::to_string(c.plays) + ".TYP").size(), 432u);
  }
}

}  // namespace
