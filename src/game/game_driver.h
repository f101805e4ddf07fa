// One game, from the menu's PLAY through the levels to the game-over screen.
#pragma once

namespace ff::game {

// Runs a whole game; returns once the game-over sequence is done, and the
// menu then draws itself again.
void PlayGame();
// Brings the next two keys of the learning order into play (the last one of
// a layout with an odd number of keys alone), or, once every key is in play,
// makes the next level a quarter faster.
void AdvanceKeys();
// The level being played: each brings two keys, so KeysInPlay / 2 rounded up.
int LevelNumber();
// The first of the keys the level brought (the last one or two in play).
int FirstNewKey();
// StartBonus from StartKeys and SkillLevel.
void ComputeStartBonus();

}  // namespace ff::game
