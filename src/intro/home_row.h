// The page wipe of the introduction, and the diagram of the eight home-row
// keys in the keyboard area with its key-lighting exercise.
#pragma once

namespace ff::intro {

// Blanks the characters of rows 5 to 18 from the bottom up, each row in two
// interleaved passes a frame apart; the cells keep their colours and the
// cursor does not move.
void WipeIntroPage();
// The three lines of the diagram at column 20 of rows 22 to 24, with the
// home keys of the layout being played.
void DrawHomeRowKeys();
void EraseHomeRowKeys();
// Lights the key in KeyIn for 11 frames when it is one of the eight home keys
// of the layout ("ASDFJKL;" on the U.S. one).
void LightHomeRowKey();
// Lights every home-row key typed until the space bar or Esc, F1, F2, F3.
void HomeRowExercise();

}  // namespace ff::intro
