#include "game/shields.h"

namespace ff::game {

// Filled in with the game itself.
void ChargeShields() {}
void ChangeShields() {}
void FullShieldBonus() {}
void ShowScore() {}
void ShowBestWpm() {}
void DrawActiveKeys() {}

}  // namespace ff::game
