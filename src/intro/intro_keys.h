// Reading keys in the introduction's terms, and the continue prompt that the
// introduction and the game's response report share.
#pragma once

#include "console/console.h"

namespace ff::intro {

struct IntroKeyState {
  int LastKeyCode = 0;   // code of the key's last character (scan code of an extended key)
  int FirstKeyCode = 0;  // code of its first character (0 for an extended key)
  Flag IntroJump = 0;    // Esc, F1, F2 or F3: leave the current section
};

// Waits for a key (keeping the panel clock running) into KeyIn, a lower-case
// letter turned into its capital, and sets the three codes above.
void ReadIntroKey();
// "(Please press the space bar to continue.)" until the space bar or a
// navigation key; the prompt is then erased.
void WaitForSpaceBar();

}  // namespace ff::intro

namespace ff {
inline intro::IntroKeyState IntroKeys;
}  // namespace ff
