#include "options/starting_level.h"

#include <cmath>
#include <string>

#include "console/console.h"
#include "sound/effects.h"
#include "console/music.h"
#include "game/levels.h"
#include "panel/waits.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"
#include "panel/panel.h"

namespace ff::options {

using namespace console;
using namespace sound;
using namespace panel;

namespace {

// Key k of the learning order stands at column kBaseColumn + k + 1, so that
// the 64 keys fill columns 9 to 72, centred on the screen.
constexpr int kBaseColumn = (80 - state::kKeyCount) / 2 + 1 - 2;

// StartKeys is a single but always holds an even whole number here.
int StartKeyCount() { return static_cast<int>(std::lround(G.StartKeys)); }

// The refusal beep: the same tone as every key a screen does not accept.
void Beep() {
  if (G.SoundOn != FALSE) PlayTone(1333, 1);
}

// Shows a refusal on row 25 for two seconds (a key ends it sooner), erases it
// with `blanks` spaces from `eraseColumn`, and throws away what was typed
// meanwhile, so that keys hammered at a refusal do not run on afterwards.
void Refuse(const std::string& message, int column, int eraseColumn, int blanks, bool erasePlain) {
  Beep();
  SetColors(Scheme.PanelFg + 8, Scheme.PanelBg);
  MoveCursor(25, column);
  WriteText(message);
  panel::WaitSeconds(2);
  if (erasePlain) SetColors(Scheme.PanelFg, Scheme.PanelBg);
  MoveCursor(25, eraseColumn);
  WriteText(std::string(static_cast<size_t>(blanks), ' '));
  panel::DiscardKeys();
}

// The learning order, written from the middle outwards; a layout with fewer
// keys leaves the right end of the strip blank.
void DrawLearningOrder() {
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  constexpr int half = state::kKeyCount / 2;
  for (int i = 1; i <= half; ++i) {
    MoveCursor(23, 41 - i);
    WriteText(keyboard::KeyText(half - i + 1));
    if (half + i > Keys.KeyCount) continue;
    MoveCursor(23, 40 + i);
    WriteText(keyboard::KeyText(half + i));
  }
}

void DrawBar() {
  SetColors(Scheme.SelectFg, Scheme.SelectBg);
  MoveCursor(23, kBaseColumn + 2);
  for (int k = 1; k <= StartKeyCount(); ++k) WriteText(keyboard::KeyText(k));
}

}  // namespace

void ApplyStep(int step) {
  auto lastTwo = [] {
    const int keys = StartKeyCount();
    MoveCursor(23, kBaseColumn + keys);
    WriteText(keyboard::KeyText(keys - 1) + keyboard::KeyText(keys));
  };
  if (step < 0) {
    SetColors(Scheme.PanelFg, Scheme.PanelBg);
    lastTwo();
    G.StartKeys += static_cast<float>(step);
  } else {
    G.StartKeys += static_cast<float>(step);
    SetColors(Scheme.SelectFg, Scheme.SelectBg);
    lastTwo();
  }
  game::ComputeStartBonus();
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  MoveCursor(24, 39);
  WritePlainNumber(G.StartBonus);
  WriteText("   ");
  panel::ShowStartingLevel();
}

void RequestStep(int step) {
  const int keys = StartKeyCount();
  if (step > 0 && keys >= G.MaxStartKeys) {
    Refuse("Sorry, there are no higher levels.", 24, 17, 61, true);
  } else if (step < 0 && keys <= 2) {
    Refuse("You must start with at least " + keyboard::KeyText(keys - 1) + " and " + keyboard::KeyText(keys) + ".",
           22, 22, 56, false);
  } else {
    ApplyStep(step);
  }
}

void SelectStartingLevel() {
  G.EffectNumber = 5;
  if (G.SoundOn != FALSE) PlaySoundEffect();
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  panel::RevealMessage("Select the set of keys you wish to start with.", 20, 40);
  panel::RevealMessage(Chr(27) + " and " + Chr(26) + " select, ENTER or SPACE accepts.", 21, 40);
  DrawLearningOrder();
  DrawBar();
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  MoveCursor(24, 34);
  WriteText("Bonus");
  ApplyStep(0);
  panel::DiscardKeys();
  for (;;) {
    panel::ReadTypedKey();
    const std::string& k = G.KeyIn;
    if (k.empty()) {
      panel::KeepClockUntilKey();
      continue;
    }
    if (k == G.KeyEnter || k == G.KeySpace) {
      SetColors(Scheme.PromptFg, Scheme.PromptBg);
      for (int row = 25; row >= 20; --row) {
        MoveCursor(row, 6);
        WriteText(std::string(72, ' '));
      }
      return;
    }
    if (k == G.KeyRight)
      RequestStep(+2);
    else if (k == G.KeyLeft)
      RequestStep(-2);
    else
      Beep();
  }
}

}  // namespace ff::options
