#include "records/game_over.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/music.h"
#include "game/levels.h"
#include "game/shields.h"
#include "panel/waits.h"
#include "intro/intro_keys.h"
#include "keyboard/key_table.h"
#include "records/data_files.h"
#include "records/hall_entry.h"
#include "records/history.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::records {

using namespace console;
using namespace panel;

namespace {

// The report's highest bar row, beside "Better".
constexpr int kScaleTop = 6;
constexpr int kBarBottom = 15;

void WriteAt(int row, int col, std::string_view text) {
  MoveCursor(row, col);
  WriteText(text);
}

void RemoveLastBomb() {
  // A game lost before a bomb was drawn leaves no bomb to remove; a move to
  // row 0 is ignored, so the blank would land wherever the cursor was.
  if (G.BombRow < 1 || G.BombRow > 25 || G.BombCol < 1 || G.BombCol > 80) return;
  SetColors(Scheme.Background, G.BombRow < 20 ? Scheme.Background : Scheme.PanelBg);
  WriteAt(G.BombRow, G.BombCol, " ");
}

void RestoreBombKey() {
  const std::string key = keyboard::KeyText(G.BombKey);
  if (key.empty()) return;
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  WriteAt(Keys.KeyRow[G.BombKey], Keys.KeyCol[G.BombKey], key);
}

void ExplodeKeys() {
  for (int j = 1; j <= std::min<int>(G.KeysInPlay, state::kKeyCount); ++j) {
    if (G.SoundOn != FALSE) PlayMusic("T255L64O0CO2CO4CO5C");
    for (int i = 1; i <= 5; ++i) {
      MoveCursor(Keys.KeyRow[j], Keys.KeyCol[j]);
      const int addend = std::stoi(std::string(kExplosionColors.substr(static_cast<size_t>(2 * (i - 1)), 2)));
      // On the colour scheme step 3 is colour 16: black with the attribute's
      // high bit, which the display shows as a bright background.
      SetColors(Scheme.ColorFactor + addend, Scheme.PanelBg);
      panel::WaitFrame();
      WriteText(kExplosionGlyphs.substr(static_cast<size_t>(i - 1), 1));
    }
  }
}

void FlyInGameOver() {
  SetColors(Scheme.LightRed, Scheme.Background);
  for (const LetterFlight& pass : kLetterFlights) {
    for (int i = 1; i <= pass.last; ++i) {
      panel::WaitFrame();
      WriteAt(12, i, pass.left);
      WriteAt(12, 78 - i, pass.right);
    }
  }
}

}  // namespace

float Quickness(int j) {
  return 1.0f - G.KeyRowsFallen[j] / (G.KeyHits[j] * 20.0f);
}

int BarTop(int j) {
  return 16 - static_cast<int>(std::floor(Quickness(j) * 10.0f + 0.5f));
}

int BarCells(int j) { return std::clamp(16 - BarTop(j), 0, kBarBottom - kScaleTop + 1); }

void GameOverSequence() {
  G.PauseAllowed = FALSE;
  try {
    RemoveLastBomb();
    RestoreBombKey();
    if (G.SoundOn != FALSE) {
      for (int n = 1; n <= 4; ++n) PlayMusic("MFT255L64O2CBC#A#DAD#G#EGFF#F#FGEG#D#ADA#C#BCMB");
    }
    game::DrawActiveKeys();
    ExplodeKeys();
    game::ComputeStartBonus();
    FlyInGameOver();
    panel::WaitSeconds(1);
    SetColors(Scheme.LightRed, Scheme.Background);
    WriteAt(12, 1, std::string(80, ' '));
    G.ShieldChange = -G.Shields;
    game::ChangeShields();
    // Erases the "Shields" label above the now empty gauge.
    SetColors(7, Scheme.Background);
    WriteAt(19, 1, std::string(8, ' '));
    ResponseReport();
  } catch (const ProgramExit&) {
    // The game is over and its score final: a run ended before the name
    // entry still keeps it (with a blank name) for the save.
    TakeIntoLists();
    throw;
  }
  EnterHallOfFame();
}

void ResponseReport() {
  SetColors(Scheme.BrightWhite, Scheme.Background);
  for (int row = 9; row <= 15; ++row) WriteAt(row, 1, std::string(80, ' '));
  for (int row = kScaleTop; row <= kBarBottom; ++row) WriteAt(row, 8, "-");
  WriteAt(6, 1, "Better");
  WriteAt(15, 1, "Worse");
  for (int j = 1; j <= std::min<int>(G.KeysInPlay, state::kKeyCount); ++j) {
    const int c = j + 10;
    // The notes climb in semitones across the chart, drawn bar or not.
    if (G.SoundOn != FALSE) PlayMusic("N" + std::to_string(j));
    if (G.KeyHits[j] == 0) continue;  // no bombs resolved: no average
    SetColors(Scheme.BrightWhite, Scheme.Background);
    WriteAt(16, c, Keys.KeyChars[j]);
    SetColors(Scheme.White, Scheme.Background);
    // A bar never rises above the scale, even for statistics that could not
    // come from play (a negative fall).
    for (int row = kBarBottom; row >= std::max(BarTop(j), kScaleTop); --row) WriteAt(row, c, "█"_cp);
  }
  SetColors(Scheme.LightCyan);
  WriteAt(18, 21, "Your average response time for each key.");
  // The game goes into the history as the chart shows it, before the wait:
  // a run ended at the chart keeps it too. The chart stands meanwhile.
  Present();
  if (const std::string failure = RecordGame(); !failure.empty()) {
    Rec.SaveFailed = true;
    if (std::find(Rec.Notices.begin(), Rec.Notices.end(), "fingerfall: " + failure) == Rec.Notices.end())
      Rec.Notices.push_back("fingerfall: " + failure);
  }
  intro::WaitForSpaceBar();
  SetColors(Scheme.White, Scheme.Background);
  for (int row = 6; row <= 18; ++row) WriteAt(row, 1, std::string(80, ' '));
}

}  // namespace ff::records
