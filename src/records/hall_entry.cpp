#include "records/hall_entry.h"

#include "console/music.h"
#include "panel/waits.h"
#include "records/data_files.h"
#include "records/hall_of_fame.h"
#include "state/colors.h"
#include "state/globals.h"
#include "panel/panel.h"

namespace ff::records {

using namespace console;
using namespace panel;

namespace {

// Writes one character of the typed name at both places. When only one list
// was made the two places are the same cell, written twice.
void WriteNameChar(int k) {
  const std::string ch = HallEntry.TypedName.substr(static_cast<size_t>(k - 1), 1);
  for (int p = 1; p <= 2; ++p) {
    MoveCursor(HallEntry.Places[p].row, HallEntry.Places[p].baseCol + k);
    WriteText(ch);
  }
}

// The cursor is the highlighted character; moving it redraws the old cell
// plain, so a typed character stays where it was.
void DrawNameCursor(int move) {
  auto& e = HallEntry;
  SetColors(Scheme.LightGreen, Scheme.Background);
  WriteNameChar(e.NameCursor);
  e.NameCursor = static_cast<int16_t>(e.NameCursor + move);
  SetColors(e.CursorFg, e.CursorBg);
  WriteNameChar(e.NameCursor);
}

// The lists follow the name as it is typed (the rows on screen are redrawn
// only at the finish), so that a run ended by a signal in the middle of the
// entry saves what was typed so far instead of a blank name.
void KeepTypedName() {
  auto& e = HallEntry;
  if (e.MadeScores != FALSE) Rec.ScoreList[e.ScorePlace].Name = e.TypedName;
  if (e.MadeWpms != FALSE) Rec.WpmList[e.WpmPlace].Name = e.TypedName;
}

void FinishName() {
  auto& e = HallEntry;
  e.Open = false;
  SetColors(Scheme.Green, Scheme.Background);
  for (int p = 1; p <= 2; ++p) {
    MoveCursor(e.Places[p].row, e.Places[p].baseCol + 1);
    WriteText(e.TypedName);
  }
  if (e.MadeScores != FALSE) {
    Rec.ScoreList[e.ScorePlace].Name = e.TypedName;
    DrawScoreRow(e.ScorePlace);
  }
  if (e.MadeWpms != FALSE) {
    Rec.WpmList[e.WpmPlace].Name = e.TypedName;
    DrawWpmRow(e.WpmPlace);
  }
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  for (int row : {22, 23}) {
    MoveCursor(row, 1);
    WriteText(std::string(79, ' '));
  }
}

}  // namespace

int16_t ScorePlaceFor(float points) {
  if (!(points > 0) || Rec.ScoreList[8].Points > points) return 0;
  for (int16_t r = 1; r <= 8; ++r)
    if (Rec.ScoreList[r].Points <= points) return r;
  return 0;
}

int16_t WpmPlaceFor(float speed) {
  if (!(speed > 0) || Rec.WpmList[8].Speed > speed) return 0;
  for (int16_t r = 1; r <= 8; ++r)
    if (Rec.WpmList[r].Speed <= speed) return r;
  return 0;
}

void InsertScore(int place, const ScoreEntry& entry) {
  if (place < 1 || place > 8) return;
  for (int r = 7; r >= place; --r) Rec.ScoreList[r + 1] = Rec.ScoreList[r];
  Rec.ScoreList[place] = entry;
}

void InsertWpm(int place, const WpmEntry& entry) {
  if (place < 1 || place > 8) return;
  for (int r = 7; r >= place; --r) Rec.WpmList[r + 1] = Rec.WpmList[r];
  Rec.WpmList[place] = entry;
}

void TakeIntoLists() {
  auto& e = HallEntry;
  const int16_t scorePlace = ScorePlaceFor(G.Score);
  const int16_t wpmPlace = WpmPlaceFor(G.BestWpm);
  e.MadeScores = scorePlace != 0 ? TRUE : FALSE;
  e.MadeWpms = wpmPlace != 0 ? TRUE : FALSE;
  e.ScorePlace = scorePlace != 0 ? scorePlace : int16_t{8};
  e.WpmPlace = wpmPlace != 0 ? wpmPlace : int16_t{8};
  e.Open = false;
  for (int r = 1; r <= 8; ++r) Rec.ScoreList[r].Naming = Rec.WpmList[r].Naming = false;
  if (e.MadeScores != FALSE) InsertScore(e.ScorePlace, {"", G.Score, SkillLetterOf(G.SkillLevel), true, true, {}});
  if (e.MadeWpms != FALSE) InsertWpm(e.WpmPlace, {"", G.BestWpm, true, true, {}});
}

void FollowNamedEntry() {
  auto& e = HallEntry;
  if (!e.Open) return;
  const auto placeOf = [](const auto& list) {
    for (int16_t r = 1; r <= 8; ++r)
      if (list[r].Naming) return r;
    return int16_t{0};
  };
  if (e.MadeScores != FALSE) {
    const int16_t place = placeOf(Rec.ScoreList);
    if (place == 0) e.MadeScores = FALSE;
    else e.ScorePlace = place;
  }
  if (e.MadeWpms != FALSE) {
    const int16_t place = placeOf(Rec.WpmList);
    if (place == 0) e.MadeWpms = FALSE;
    else e.WpmPlace = place;
  }
}

void EnterHallOfFame() {
  auto& e = HallEntry;
  // Before the music and the messages, which wait: a run ended meanwhile
  // saves the entries with the name still blank.
  TakeIntoLists();
  if (e.MadeScores == FALSE && e.MadeWpms == FALSE) {
    ShowHallOfFame();
    return;
  }
  e.Open = true;
  if (G.SoundOn != FALSE) {
    PlayMusic("T200 MB MS L8 O3 CFGAGFGA4F4F2");
    PlayMusic("O2 CFGAGFGA4F4F2");
    PlayMusic("O3 DGAGDO2A#O3DGDO2A#O3DG2");
    PlayMusic("O2 CFGFCO1AO2CFCO1AO2CF2");
  }
  const char* what = e.MadeScores == FALSE ? "WPM" : e.MadeWpms == FALSE ? "score" : "score and WPM";
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  panel::RevealMessage(std::string("Great ") + what + "!!!  You made it into the hall of fame.", 22, 39);
  panel::RevealMessage("Type your name in the space provided.  When done, press ENTER.", 23, 39);


  ShowHallOfFame();
  SetColors(Scheme.LightGreen, Scheme.Background);
  if (e.MadeScores != FALSE) DrawScoreRow(e.ScorePlace);
  if (e.MadeWpms != FALSE) DrawWpmRow(e.WpmPlace);

  e.Places[1] = {static_cast<int16_t>(e.ScorePlace + 9), 9};
  e.Places[2] = {static_cast<int16_t>(e.WpmPlace + 9), 55};
  if (e.MadeWpms == FALSE) e.Places[2] = e.Places[1];
  if (e.MadeScores == FALSE) e.Places[1] = e.Places[2];

  e.CursorFg = Scheme.PanelFg;
  e.CursorBg = Scheme.PanelBg;
  e.TypedName = std::string(kNameLength, ' ');
  e.NameCursor = 1;
  DrawNameCursor(0);

  for (;;) {
    panel::ReadTypedKey();
    const std::string& k = G.KeyIn;
    if (k.empty()) {
      // Nothing typed (or Ctrl-S, which has already switched the sound).
      panel::KeepClockUntilKey();
      continue;
    }
    if ((k == G.KeyBackspace || k == G.KeyLeft) && e.NameCursor > 1) {
      DrawNameCursor(-1);
    } else if (k == G.KeyRight && e.NameCursor < kNameLength) {
      DrawNameCursor(+1);
    } else if (k == G.KeyEnter) {
      FinishName();
      return;
    } else if (k < std::string(" ")) {
      // Control characters, Esc (no pause now: the game is over) and every
      // extended key, the arrows included when they cannot move.
      if (G.SoundOn != FALSE) PlayTone(1333, 1);
    } else {
      e.TypedName[static_cast<size_t>(e.NameCursor - 1)] = k[0];
      KeepTypedName();
      DrawNameCursor(e.NameCursor < kNameLength ? +1 : 0);
    }
  }
}

}  // namespace ff::records
