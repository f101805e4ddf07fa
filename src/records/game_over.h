// The end of a game: the keyboard explodes, GAME OVER flies in, the response
// chart, and the hall of fame takes the score.
#pragma once

namespace ff::records {

// Runs the whole sequence; the menu then draws itself again.
void GameOverSequence();
void ResponseReport();

}  // namespace ff::records
