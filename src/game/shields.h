// The shield gauge, the full-shield bonus, the score and best-speed fields of
// the panel, and the keys in play on the on-screen keyboard.
#pragma once

namespace ff::game {

void ChargeShields();
// Adds G.ShieldChange to G.Shields, clamps it, sets GameOver at 0, redraws.
void ChangeShields();
void FullShieldBonus();
void ShowScore();
void ShowBestWpm();
void DrawActiveKeys();

}  // namespace ff::game
