#include "records/hall_of_fame.h"

#include "console/console.h"
#include "records/data_files.h"
#include "state/colors.h"

namespace ff::records {

using namespace console;

namespace {

// A name as the tables show it. An entry just made has an empty name until
// the player types one, and writes nothing: the field, cleared beforehand,
// is where the typed name appears.
void WriteName(const std::string& name) {
  if (name.empty()) return;
  if (Asc(name) == 0)
    WriteText("-" + std::string(19, ' '));
  else
    WriteText(name);
}

}  // namespace

std::string SkillLetterOf(int skillLevel) {
  switch (skillLevel) {
    case 1: return "B";
    case 2: return "I";
    case 3: return "A";
    default: return "-";
  }
}

void ShowHallOfFame() {
  SetColors(Scheme.LightGreen, Scheme.Background);
  MoveCursor(6, 18);
  WriteText("BEST SCORES");
  MoveCursor(7, 38);
  WriteText("Skill");
  MoveCursor(8, 5);
  WriteText("Rank Name                  Score Level");
  MoveCursor(9, 5);
  WriteText("──── ──────────────── ────────── ─────"_cp);
  MoveCursor(6, 58);
  WriteText("BEST WPM'S");
  MoveCursor(7, 73);
  WriteText("Top");
  MoveCursor(8, 51);
  WriteText("Rank Name             WPM");
  MoveCursor(9, 51);
  WriteText("──── ──────────────── ───"_cp);
  SetColors(Scheme.Green, Scheme.Background);
  for (int r = 1; r <= 8; ++r) {
    DrawScoreRow(r);
    DrawWpmRow(r);
  }
}

void DrawScoreRow(int r) {
  if (r < 1 || r > 8) return;
  const ScoreEntry& entry = Rec.ScoreList[r];
  const int row = 9 + r;
  MoveCursor(row, 7);
  WriteNumber("#", r);
  MoveCursor(row, 10);
  WriteName(entry.Name);
  MoveCursor(row, 27);
  if (entry.Points > 0)
    WriteNumber("##,###,###", entry.Points);
  else
    WriteText("         -");
  MoveCursor(row, 40);
  // One character only: a longer text would run past the table's edge.
  WriteText(Asc(entry.SkillLetter) != 0 ? entry.SkillLetter.substr(0, 1) : "-");
}

void DrawWpmRow(int r) {
  if (r < 1 || r > 8) return;
  const WpmEntry& entry = Rec.WpmList[r];
  const int row = 9 + r;
  MoveCursor(row, 53);
  WriteNumber("#", r);
  MoveCursor(row, 56);
  WriteName(entry.Name);
  MoveCursor(row, 73);
  if (entry.Speed > 0)
    WriteNumber("###", entry.Speed);
  else
    WriteText("  -");
}

}  // namespace ff::records
