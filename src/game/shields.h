// The shield gauge, the full-shield bonus, the score and best-speed fields of
// the panel, and the keys in play on the on-screen keyboard.
#pragma once

namespace ff::game {

// Draws the label and fills the gauge to MaxShields, darkening it in four steps.
void ChargeShields();
// Adds G.ShieldChange to G.Shields, clamps it, sets GameOver at 0, redraws.
void ChangeShields();
// 5000 points and a message when a level ends with the gauge full.
void FullShieldBonus();
void ShowScore();
void ShowBestWpm();
// Keys 1 to KeysInPlay at their cells; the others stay invisible.
void DrawActiveKeys();

}  // namespace ff::game
