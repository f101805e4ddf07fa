// One game, from the menu's PLAY through the levels, their bonus rounds and
// the game-over screen to the hall of fame.
#pragma once

namespace ff::shell {

// Runs a whole game; returns once the game-over sequence is done, and the
// menu then draws itself again.
void PlayGame();

}  // namespace ff::shell
