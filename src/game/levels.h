// The level rules: which keys each level brings, its number, and what a
// starting level pays.
#pragma once

namespace ff::game {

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
