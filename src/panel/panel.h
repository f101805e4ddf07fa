// The framed status panel in rows 1-3: name, clock and date, skill, starting
// level, sound indicator, score and best speed.
#pragma once

#include <string>

namespace ff::panel {

struct PanelState {
  int LastMinute = 0;     // the minute last shown, or -1 to force a redraw
  std::string LastDate;   // the date last shown, or " " to force a redraw
};

void DrawStatusPanel();
// Redraws the clock (and then the date) only when the minute has changed.
void UpdateClock();
// The empty poll of the menus' key loops (the menu, the starting level, the
// name entry, the introduction's keys), whose only timed work is the clock:
// updates it, then sleeps until a key arrives or the minute changes.
void KeepClockUntilKey();
void ShowStartingLevel();
// The panel's clock text for seconds since midnight ("9:05 am ") and the
// shortened date ("1/5/92") for a Today() text.
std::string ClockText(float seconds);
std::string ShortDate(const std::string& today);

}  // namespace ff::panel

namespace ff {
inline panel::PanelState Panel;
}  // namespace ff
