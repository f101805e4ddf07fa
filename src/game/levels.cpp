#include "game/levels.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::game {

using namespace console;

void AdvanceKeys() {
  if (G.KeysInPlay >= Keys.KeyCount) {
    G.KeysInPlay = Keys.KeyCount;
    G.AllKeysActive = TRUE;
    G.FallDelay = static_cast<int16_t>(std::floor(G.FallDelay * 0.75 + 0.5));
    return;
  }
  // Two keys a level; a layout with an odd number of keys has one left for
  // its last level.
  G.KeysInPlay = static_cast<int16_t>(std::min<int>(G.KeysInPlay + 2, Keys.KeyCount));
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  for (int i = FirstNewKey(); i <= G.KeysInPlay; ++i) {
    G.KeyActive[i] = TRUE;
    MoveCursor(Keys.KeyRow[i], Keys.KeyCol[i]);
    WriteText(Keys.KeyChars[i]);
  }
}

int LevelNumber() { return (G.KeysInPlay + 1) / 2; }

int FirstNewKey() { return G.KeysInPlay % 2 != 0 ? G.KeysInPlay : G.KeysInPlay - 1; }

void ComputeStartBonus() { G.StartBonus = (G.StartKeys * 2000 + (-4000)) * G.SkillLevel; }

}  // namespace ff::game
