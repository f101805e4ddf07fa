// The status panel stays whole whatever the score grows to. Rows 1-3 are
// drawn once; a field that runs past its frame is never repaired.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "harness.h"
#include "state/colors.h"
#include "state/globals.h"

using namespace fft;

namespace {

// A score of ten million or more has the exponent form (" 1.000001E+07 ",
// fourteen characters). Written from column 69 it does not fit before the
// frame at column 80, and the text-placing rule moves it to the start of
// row 2, over the panel's frame and its "Touch-Typing".
TEST(StatusPanel, AScoreOfTenMillionStaysInsideItsField) {
  Session s;
  s.h.TypeAhead("x");
  s.h.TypeAhead(" ");
  std::string row1, row2;
  bool shot = false, done = false;
  s.When([](const HeadlessPlatform& h) { return ShowsAt(h, 25, 29, "         EXIT         "); }, {kDown, kEnter});
  auto base = s.h.onWait;
  s.h.onWait = [&](HeadlessPlatform& h) {
    base(h);
    if (done || h.KeysPending()) return;
    if (!shot) {
      if (auto key = LitBombKey(h)) {
        // A long game's score, a hit short of ten million.
        ff::G.Score = 9999990;
        shot = true;
        h.KeyAfter(0, *key);
      }
      return;
    }
    if (ff::G.Score >= 1e7f) {
      done = true;
      row1 = h.RowText(1);
      row2 = h.RowText(2);
      h.RaiseSignal(SIGTERM);
    }
  };
  s.Run();
  ASSERT_TRUE(done) << s.h.Dump();
  EXPECT_EQ(row2.substr(0, 3), "│") << row2;
  EXPECT_TRUE(row2.find("Touch-Typing") != std::string::npos) << row2;
  EXPECT_EQ(row1.substr(row1.size() - 3), "│") << row1;
}

}  // namespace
