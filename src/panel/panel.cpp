#include "panel/panel.h"

#include <cmath>

#include "console/console.h"
#include "panel/waits.h"
#include "keyboard/key_table.h"
#include "panel/skill_sound.h"
#include "platform/cp437.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::panel {

using namespace console;

void DrawStatusPanel() {
  Scheme.Background = Scheme.Black;
  SetColors(std::nullopt, Scheme.Background, Scheme.Background);
  ClearScreen();
  WritePort(Scheme.ModePort, Scheme.ModeValue);
  SetColors(Scheme.Cyan, Scheme.Background);
  const struct {
    int row, col;
    const char* text;
  } labels[] = {{1, 4, "Fingerfall           "}, {2, 4, "Touch-Typing         "}, {1, 34, "Skill:  "},
                {2, 34, "Starting Level:"},      {1, 62, "Score:"},                {2, 60, "Top WPM:"}};
  for (const auto& l : labels) {
    MoveCursor(l.row, l.col);
    WriteText(l.text);
  }
  UpdateClock();
  SetColors(Scheme.Cyan, Scheme.Background);
  MoveCursor(3, 1);
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "─"_cp;
  WriteText(rule);
  const struct {
    int col;
    const char* junction;
  } bars[] = {{1, "└"}, {18, "┴"}, {31, "┴"}, {57, "┴"}, {80, "┘"}};
  for (const auto& b : bars) {
    for (int row : {1, 2}) {
      MoveCursor(row, b.col);
      WriteText("│"_cp);
    }
    MoveCursor(3, b.col);
    WriteText(platform::Cp437FromUtf8(b.junction));
  }
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  for (int row = 20; row <= 25; ++row) {
    MoveCursor(row, 1);
    WriteText(std::string(79, ' '));
  }
  panel::ShowSoundState();
  panel::ApplySkill();
  ShowStartingLevel();
}

// Expects less than 86400. For 45000, s becomes 1800, so the hour is 0 and shows as 12, the minute
// is 750 % 60 = 30, and the text is "12:30 pm ".
std::string ClockText(float seconds) {
  float s = seconds;
  std::string suffix = " am ";
  if (s >= 43200) {
    s -= 43200;
    suffix = " pm ";
  }
  const int m = static_cast<int>(std::floor(seconds / 60)) % 60;
  int h = static_cast<int>(std::floor(s / 3600));
  if (h == 0) h = 12;
  return NumberPicture(h < 10 ? "#" : "##", h) + ":" + NumberPicture(m < 10 ? "_0#" : "##", m) + suffix;
}

std::string ShortDate(const std::string& today) {
  if (today.size() < 8) return today;
  std::string d = today.substr(0, 6) + today.substr(today.size() - 2);
  d[2] = '/';
  d[5] = '/';
  // The day's zero goes first, since erasing d[0] would shift the day: "01/05/92" becomes
  // "01/5/92", then "1/5/92".
  if (d[3] == '0') d.erase(3, 1);
  if (d[0] == '0') d.erase(0, 1);
  return d;
}

void UpdateClock() {
  float s = panel::SecondsNow();
  // In the last half second before midnight the rounded clock reads 24:00:00;
  // shown as such it would read "12:00 pm" and, the minute then matching,
  // stay so through the first minute of the new day. It is midnight.
  if (s >= 86400) s -= 86400;
  const int m = static_cast<int>(std::floor(s / 60)) % 60;
  if (m == Panel.LastMinute) return;
  SetColors(Scheme.Cyan, Scheme.Background);
  MoveCursor(1, 21);
  WriteText(ClockText(s));
  Panel.LastMinute = m;
  const std::string d = Today();
  if (d == Panel.LastDate) return;
  Panel.LastDate = d;
  MoveCursor(2, 21);
  WriteText(ShortDate(d) + "  ");
}

void KeepClockUntilKey() {
  UpdateClock();
  IdleUntilKeyOrMinute();
}

void ShowStartingLevel() {
  SetColors(Scheme.LightCyan, Scheme.Background);
  MoveCursor(2, 51);
  const int keys = static_cast<int>(std::lround(G.StartKeys));
  // The last level of a layout with an odd number of keys brings one: its
  // second cell is blanked, not left showing the level before.
  const std::string second = keyboard::KeyText(keys);
  WriteText(keyboard::KeyText(keys - 1) + (second.empty() ? " " : second));
}

}  // namespace ff::panel
