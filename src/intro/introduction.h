// The introduction: a welcome page and three sections of text pages (the
// touch-typing method, the strategy of the game, the options), shown in rows
// 5 to 18 between the status panel and the keyboard area.
#pragma once

#include <cstdint>

namespace ff::intro {

struct IntroState {
  // 0 the welcome page, 1 to 3 the sections: the one run next is IntroPage + 1
  // of ShowWelcomePage, ShowSectionOne, ShowSectionTwo, ShowSectionThree.
  int16_t IntroPage = 0;
};

// Called by the main menu; returns when the player leaves the introduction
// (Esc anywhere, or the space bar on the last page of section three).
void RunIntroduction();

// Each shows its pages in order and returns after its last page (LastKeyCode
// 32) or as soon as a page ends on Esc, F1, F2 or F3 (IntroJump TRUE).
void ShowWelcomePage();
void ShowSectionOne();
void ShowSectionTwo();
void ShowSectionThree();

}  // namespace ff::intro

namespace ff {
inline intro::IntroState Intro;
}  // namespace ff
