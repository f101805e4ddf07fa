// One game, from the menu's PLAY through the levels to the game-over screen.
#pragma once

namespace ff::game {

// Runs a whole game; returns once the game-over sequence is done, and the
// menu then draws itself again.
void PlayGame();
// Brings the next two keys of the learning order into play, or, once every
// key is in play, makes the next level a quarter faster.
void AdvanceKeys();
// StartBonus from StartKeys and SkillLevel.
void ComputeStartBonus();

}  // namespace ff::game
