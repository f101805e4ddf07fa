// The hall of fame on screen: the eight best scores and the eight best speeds
// side by side in rows 6-17, shown by the main menu and after every game.
#pragma once

#include <string>

namespace ff::records {

// The letter a score entry keeps for the skill it was made at: "B", "I",
// "A", or "-" for any other value.
std::string SkillLetterOf(int skillLevel);

// The headings in LightGreen and all sixteen rows in Green, on Background.
void ShowHallOfFame();

// One row of a list (r = 1-8, at screen row 9 + r) in the colours currently
// set, so that a new entry can be picked out by drawing it in another colour.
void DrawScoreRow(int r);
void DrawWpmRow(int r);

}  // namespace ff::records
