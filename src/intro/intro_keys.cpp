/*
 * Turns each keystroke into codes in the shared IntroKeys, which the prompt's loop then tests to
 * go on or leave.
 */
#include "intro/intro_keys.h"

#include <string>

#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"
#include "panel/panel.h"

namespace ff::intro {

using namespace console;

void ReadIntroKey() {
  for (;;) {
    G.KeyIn = ReadKey();
    if (!G.KeyIn.empty()) break;
    panel::KeepClockUntilKey();
  }
  // An extended key has two characters; its scan code must not be capitalised as a letter.
  if (G.KeyIn.size() == 1) G.KeyIn[0] = keyboard::UpperOf(G.KeyIn[0]);
  auto& k = IntroKeys;
  k.LastKeyCode = static_cast<unsigned char>(G.KeyIn.back());
  k.FirstKeyCode = static_cast<unsigned char>(G.KeyIn.front());
  // A typed semicolon is also 59, so F1 to F3 need the leading 0.
  k.IntroJump = ((k.FirstKeyCode == 0 && k.LastKeyCode >= 59 && k.LastKeyCode <= 61) || k.LastKeyCode == 27) ? TRUE : FALSE;
}

void WaitForSpaceBar() {
  SetColors(Scheme.PromptFg, Scheme.PromptBg);
  MoveCursor(23, 20);
  WriteText("(Please press the space bar to continue.)");
  do {
    ReadIntroKey();
  } while (IntroKeys.LastKeyCode != 32 && IntroKeys.IntroJump == FALSE);
  SetColors(Scheme.PromptFg, Scheme.PromptBg);
  MoveCursor(23, 20);
  // 41 blanks match the prompt's length.
  WriteText(std::string(41, ' '));
}

}  // namespace ff::intro
