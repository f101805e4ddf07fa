#include "panel/skill_sound.h"

#include <string>

#include "console/console.h"
#include "console/music.h"
#include "panel/waits.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::panel {

using namespace console;

namespace {
struct SkillRow {
  const char* name;
  int delay;
  int roundLength;
};
constexpr SkillRow kSkills[] = {{"Beginner", 3000, 200}, {"Intermediate", 1500, 120}, {"Advanced", 800, 90}};
}  // namespace

void ApplySkill() {
  // A damaged options file may hold any skill; it plays as Beginner.
  const int level = G.SkillLevel;
  const SkillRow& row = kSkills[(level >= 1 && level <= 3) ? level - 1 : 0];
  G.MaxStartKeys = static_cast<int16_t>(keyboard::MaxStartKeyCount());
  // A delay unit is a timed wait of 1/45201 s, the same on every machine: the
  // start-up calibration must not scale it again, or one stall while it
  // counted (a loaded machine, a suspended terminal) would slow every bomb
  // for the whole run.
  G.SkillDelay = static_cast<int16_t>(row.delay);
  G.RoundLength = static_cast<int16_t>(row.roundLength);
  G.SkillName = row.name;
  SetColors(Scheme.LightCyan, Scheme.Background);
  MoveCursor(1, 42);
  WriteText(std::string(12, ' '));
  for (int i = 0; i < 11; ++i) panel::WaitFrame();
  MoveCursor(1, 42);
  WriteText(G.SkillName);
}

void ToggleSound() {
  G.SoundOn = G.SoundOn != FALSE ? FALSE : TRUE;
  if (G.SoundOn != FALSE) PlayMusic("T255L32N38");
  ShowSoundState();
}

void ShowSoundState() {
  SetColors(Scheme.LightCyan, Scheme.Background);
  MoveCursor(1, 58);
  WriteText(G.SoundOn != FALSE ? Chr(14) : " ");
}

}  // namespace ff::panel
