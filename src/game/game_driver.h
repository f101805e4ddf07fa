// One game, from the menu's PLAY through the levels to the game-over screen.
#pragma once

namespace ff::game {

// Runs a whole game; returns once the game-over sequence has shown the hall
// of fame, and the menu then draws itself again.
void PlayGame();
// StartBonus from StartKeys and SkillLevel.
void ComputeStartBonus();

}  // namespace ff::game
