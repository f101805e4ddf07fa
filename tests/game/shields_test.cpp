// The gauge, the panel's score fields and the pool draw, with the state set
// by hand on the headless machine.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "game/bomb_round.h"
#include "game/shields.h"
#include "harness.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"
#include "shell/program.h"

using namespace fft;
using ff::G;

namespace {

class Direct : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::shell::ResetProgramState();
    ff::console::Attach(&h);
    G.ColorDisplay = ff::TRUE;
    ff::keyboard::BuildKeyTable();
    ff::state::SetUpDisplay();
    G.MaxShields = 12;
  }
  std::string Gauge() {
    ff::console::Present();
    std::string g;
    for (int row = 20; row <= 25; ++row) g += h.TextAt(row, 4, 1);
    return g;
  }
  HeadlessPlatform h;
};

TEST_F(Direct, TheGaugeShowsTwoUnitsARowAndClampsAtBothEnds) {
  const struct {
    float shields, change, after;
    const char* gauge;
    bool over;
  } cases[] = {
      {12, +1, 12, "██████", false},  // never beyond full
      {12, -1, 11, "▄█████", false},
      {8, -1, 7, "  ▄███", false},
      {2, -1, 1, "     ▄", false},
      {1, -1, 0, "      ", true},
      {0, -1, 0, "      ", true},  // a landing's second decrement from 1
  };
  for (const auto& c : cases) {
    G.Shields = c.shields;
    G.ShieldChange = c.change;
    G.GameOver = ff::FALSE;
    ff::game::ChangeShields();
    EXPECT_EQ(G.Shields, c.after) << c.shields << " " << c.change;
    EXPECT_EQ(Gauge(), c.gauge) << c.shields << " " << c.change;
    EXPECT_EQ(G.GameOver, c.over ? ff::TRUE : ff::FALSE) << c.shields << " " << c.change;
  }
  G.Shields = 12;
  G.ShieldChange = 0;
  ff::game::ChangeShields();
  ff::console::Present();
  EXPECT_EQ(h.AttrAt(20, 4), (1 << 4) | 12);  // light red on the keyboard's blue
}

TEST_F(Direct, NoScoreClearsALongerOne) {
  G.Score = 1234567;
  ff::game::ShowScore();
  G.BestWpm = 45;
  ff::game::ShowBestWpm();
  ff::console::Present();
  EXPECT_EQ(h.TextAt(1, 69, 9), " 1234567 ");
  EXPECT_EQ(h.TextAt(2, 69, 4), " 45 ");
  EXPECT_EQ(h.AttrAt(1, 70), 11);
  G.Score = 0;
  ff::game::ShowScore();
  G.BestWpm = 0;
  ff::game::ShowBestWpm();
  ff::console::Present();
  EXPECT_EQ(h.TextAt(1, 69, 10), " 0        ");
  EXPECT_EQ(h.TextAt(2, 69, 10), " -        ");
}

// The generator state whose next value is next / 2^24.
uint32_t StateBefore(uint32_t next) {
  // Inverse of the multiplier modulo 2^32 by Newton's iteration.
  uint32_t inverse = 214013u;
  for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
  return ((next - 1744579u) * inverse) & 0xFFFFFFu;
}

TEST_F(Direct, APoolPositionNeverPassesThePoolsEnd) {
  // For the largest value, 1 - 2^-24, Random x n + 1 rounds up to n + 1 in
  // single precision for a pool of 4 (the first level) or 128 (every key).
  for (int n : {4, 20, 128}) {
    ff::console::Console.randomState = StateBefore(16777215u);
    EXPECT_EQ(ff::game::RandomPosition(n), n) << n;
  }
  ff::console::Console.randomState = StateBefore(0);
  EXPECT_EQ(ff::game::RandomPosition(4), 1);
}

}  // namespace
