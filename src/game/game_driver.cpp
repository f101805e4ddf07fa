#include "game/game_driver.h"

#include "shell/globals.h"

namespace ff::game {

// The levels are not built yet: PLAY comes straight back to the menu.
void PlayGame() {}

void ComputeStartBonus() { G.StartBonus = (G.StartKeys * 2000 + (-4000)) * G.SkillLevel; }

}  // namespace ff::game
