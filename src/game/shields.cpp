#include "game/shields.h"

#include <cstdio>
#include <string>

#include <algorithm>
#include <cmath>
#include <string>

#include "console/console.h"
#include "sound/effects.h"
#include "panel/waits.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::game {

using namespace console;
using namespace sound;
using namespace panel;

namespace {

// The gauge stands in column 4 of the keyboard area, two units a row.
constexpr int kGaugeCol = 4;
constexpr int kGaugeTop = 20;
constexpr int kGaugeBottom = 25;

void WriteAt(int row, int col, const std::string& text) {
  MoveCursor(row, col);
  WriteText(text);
}

// The shield colours are stored as integers but may have been computed; the
// console takes whole colour numbers.
void SetShieldColors() {
  SetColors(static_cast<int>(std::lround(Scheme.ShieldFg)), static_cast<int>(std::lround(Scheme.ShieldBg)));
}

}  // namespace

void ChargeShields() {
  SetColors(Scheme.Red, Scheme.Black);
  WriteAt(19, 1, "Shields");
  G.Shields = G.MaxShields;
  SetShieldColors();
  for (const std::string& shade : {"░"_cp, "▒"_cp, "▓"_cp, "█"_cp}) {
    for (int row = kGaugeBottom; row >= kGaugeTop; --row) WriteAt(row, kGaugeCol, shade);
    WaitFrame();
    WaitFrame();
  }
}

void ChangeShields() {
  G.Shields = G.Shields + G.ShieldChange;
  if (G.Shields <= 0) {
    G.Shields = 0;
    G.GameOver = TRUE;
  } else if (G.Shields > G.MaxShields) {
    G.Shields = G.MaxShields;
  }
  SetShieldColors();
  // MaxShields is 12, six rows of two units; the clamp keeps a larger value
  // from drawing the gauge over the playfield.
  const int s = std::clamp(static_cast<int>(std::lround(G.Shields)), 0, 2 * (kGaugeBottom - kGaugeTop + 1));
  for (int row = kGaugeBottom; row >= kGaugeBottom + 1 - s / 2; --row) WriteAt(row, kGaugeCol, "█"_cp);
  if (s % 2 != 0) WriteAt(kGaugeBottom - s / 2, kGaugeCol, "▄"_cp);
  for (int row = kGaugeBottom - (s + 1) / 2; row >= kGaugeTop; --row) WriteAt(row, kGaugeCol, " ");
}

void FullShieldBonus() {
  if (G.Shields != G.MaxShields) return;
  if (G.SoundOn != FALSE) {
    G.EffectNumber = 11;
    PlaySoundEffect();
  }
  G.Score = G.Score + 5000;
  ShowScore();
  SetColors(Scheme.Red, Scheme.Background);
  RevealMessage("Shields at full strength" + Chr(196) + Chr(196), 12, 38);
  SetColors(Scheme.LightRed, Scheme.Background);
  RevealMessage("    5OOO bonus points!    ", 13, 38);
  WaitSeconds(2);
  SetColors(Scheme.Red, Scheme.Background);
  RevealMessage(std::string(26, ' '), 12, 38);
  SetColors(Scheme.LightRed, Scheme.Background);
  RevealMessage(std::string(26, ' '), 13, 38);
}

namespace {

// The panel's score and speed fields run from column 69 to the frame at 80.
// The plain form of ten million or more is the exponent form, fourteen
// characters, which the placing rule would move to the start of row 2 over
// the panel's frame: such a number is written in whole digits instead.
void WritePanelNumber(float value) {
  constexpr size_t kField = 11;
  std::string text = NumberText(value) + " ";
  if (text.size() > kField) {
    char digits[64];
    std::snprintf(digits, sizeof digits, " %.0f ", static_cast<double>(value));
    text = std::string(digits).substr(0, kField);
  }
  WriteText(text);
}

}  // namespace

void ShowScore() {
  SetColors(Scheme.LightCyan, Scheme.Background);
  MoveCursor(1, 69);
  // Ten characters for no score, so that a longer score left from the
  // previous game is cleared.
  if (G.Score > 0)
    WritePanelNumber(G.Score);
  else
    WriteText(" 0        ");
}

void ShowBestWpm() {
  SetColors(Scheme.LightCyan, Scheme.Background);
  MoveCursor(2, 69);
  if (G.BestWpm > 0)
    WritePanelNumber(G.BestWpm);
  else
    WriteText(" -        ");
}

void DrawActiveKeys() {
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  const int last = std::min<int>(G.KeysInPlay, Keys.KeyCount);
  for (int i = 1; i <= last; ++i) WriteAt(Keys.KeyRow[i], Keys.KeyCol[i], Keys.KeyChars[i]);
}

}  // namespace ff::game
