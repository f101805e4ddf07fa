#include "game/hits.h"

#include <algorithm>

#include "console/console.h"
#include "console/music.h"
#include "game/bomb_round.h"
#include "game/shields.h"
#include "panel/waits.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::game {

using namespace console;
using namespace panel;

namespace {

constexpr const char* kExplosionColors = "04121415151515151514141212040400";
// First and last row of the keyboard area, where bombs take its colours.
constexpr int kKeyboardTop = 20;
constexpr int kPlayfieldTop = 4;

void WriteAt(int row, int col, const std::string& text) {
  MoveCursor(row, col);
  WriteText(text);
}

// A column of one text from row `from` up to row `to` (from >= to), lower row
// first, as the laser is drawn and erased.
void ColumnUp(int col, int from, int to, const std::string& text) {
  for (int row = from; row >= to; --row) WriteAt(row, col, text);
}

void TwoFrames() { WaitFrames(2); }

// On the PC the laser is written into screen memory and erased at once, and
// the display catches it as a flash. A terminal shows only what is presented,
// so the laser stays one whole frame period from the moment it is shown: a
// wait for the next frame boundary alone can end a moment later, and then the
// laser and its erasing leave together and the player never sees the shot.
void ShowLaser() { HoldFrame(); }

// A laser in column col from the row above the key up to row top, each run
// of cells written from its lower row upwards: yellow (black in the keyboard
// area on monochrome), held, then erased in the panel's colours below row 20
// and in eraseFg on the background above it.
void Laser(int col, int keyRow, int top, int eraseFg) {
  const std::string laser = "│"_cp;
  const int panelTop = top >= kKeyboardTop ? top : kKeyboardTop;
  SetColors(Scheme.Yellow * Scheme.ColorFactor, Scheme.PanelBg);
  ColumnUp(col, keyRow - 1, panelTop, laser);
  if (top < kKeyboardTop) {
    SetColors(Scheme.Yellow, Scheme.Background);
    ColumnUp(col, kKeyboardTop - 1, top, laser);
  }
  ShowLaser();
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  ColumnUp(col, keyRow - 1, panelTop, " ");
  if (top < kKeyboardTop) {
    SetColors(eraseFg, Scheme.Background);
    ColumnUp(col, kKeyboardTop - 1, top, " ");
  }
}

}  // namespace

int ExplosionColor(int frame) {
  return (kExplosionColors[2 * frame] - '0') * 10 + (kExplosionColors[2 * frame + 1] - '0');
}

std::string HitGlyph(int frame) {
  // Built per call: the code page conversion is not available before main.
  const std::string glyphs = "+*#*#*#*#*#*+∙· "_cp;
  return glyphs.substr(static_cast<size_t>(frame), 1);
}

std::string LandingFrame(int frame) {
  const std::string frames =
      "  +    *    #   ∙*∙  -#-  /*\\  │#│ \\+*+/-*#*-/+*+\\│*#*│\\+*+/-∙+∙-∙∙ ∙∙·· ··     "_cp;
  return frames.substr(static_cast<size_t>(5 * frame), 5);
}

void BombHit() {
  const int keyRow = Keys.KeyRow[G.BombKey];
  const int col = G.BombCol;
  const int row = G.BombRow;

  SetColors(Scheme.KeyLitFg, Scheme.KeyLitBg);
  WriteAt(keyRow, col, Round.BombChar);
  if (G.SoundOn != FALSE) PlayMusic("L64T255O3CDF#G#A#O4CDF#G#A#");

  // The laser flashes up from the key to the bomb; the bomb's own cell is
  // part of it and is blank afterwards.
  Laser(col, keyRow, row, Scheme.LightCyan);
  if (G.SoundOn != FALSE) PlayMusic("L64T255O6CO5G#ECO4G#ECO3G#ECO2G#ECO1G#ECO0G#EC");

  // On monochrome the sequence's colours would vanish into the keyboard
  // area's white, so a shot there explodes in black.
  const int m = (row >= kKeyboardTop && G.ColorDisplay == FALSE) ? 0 : 1;
  for (int f = 0; f <= 15; ++f) {
    MoveCursor(row, col);
    SetColors(m * ExplosionColor(f));  // the background stays as the laser left it
    TwoFrames();
    WriteText(HitGlyph(f));
  }

  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  WriteAt(keyRow, col, Round.BombChar);

  G.Score = G.Score + 10 * G.KeysInPlay;
  ShowScore();

  // A key shot high up gives its pool slot to a random key, so keys the
  // player knows well come up less often.
  if (row <= 17 && Round.BombPoolPos >= 1 && Round.BombPoolPos <= G.KeyPoolLength) {
    const int r = RandomPosition(G.KeyPoolLength);
    G.KeyPool[static_cast<size_t>(Round.BombPoolPos - 1)] = G.KeyPool[static_cast<size_t>(r - 1)];
  }
  RecordResponse();
  RecordShot();
  Round.RoundProgress = static_cast<int16_t>(Round.RoundProgress + 25 - row);
}

void WrongKeyHit() {
  const int j = Round.WrongKey;
  const int keyRow = Keys.KeyRow[j];
  const int col = Keys.KeyCol[j];

  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  WriteAt(keyRow, col, Keys.KeyChars[j]);
  if (G.SoundOn != FALSE) PlayMusic("L64T255O3CDF#G#A#O4CDF#G#A#");

  // Up the key's whole empty column; above the keyboard it leaves nothing.
  Laser(col, keyRow, kPlayfieldTop, Scheme.Background);

  G.ShieldChange = -1;
  ChangeShields();
}

void BombLanded() {
  const int col = G.BombCol;
  const int row = G.BombRow;  // the key's row

  if (G.SoundOn != FALSE) PlayMusic("L64T255O3CDEFGABO4CDEFGABO5CDEFGAB");
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  for (int f = 0; f <= 15; ++f) {
    MoveCursor(row, col - 2);
    SetColors(Scheme.ColorFactor * ExplosionColor(f), Scheme.PanelBg);
    TwoFrames();
    WriteText(LandingFrame(f));
  }

  G.ShieldChange = -1;
  ChangeShields();
  ChangeShields();

  // The key climbs back from the bottom row to its own cell, unlit.
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  WriteAt(25, col, Round.BombChar);
  for (int r = 24; r >= row; --r) {
    MoveCursor(r, col);
    TwoFrames();
    WriteText(Round.BombChar);
    WriteAt(r + 1, col, " ");
  }
  RecordResponse();
  if (G.BombKey >= 1 && G.BombKey <= state::kKeyCount) ++G.KeyLandings[G.BombKey];
}

void RecordShot() {
  const int j = G.BombKey;
  if (j < 1 || j > state::kKeyCount) return;
  ++G.KeyShots[j];
  // From the bomb's first row to the key, less the pause screen's time
  // between them; the key was seen no later than it was read.
  const Micros seen = std::min(Round.KeySeenAt, Now());
  const Micros paused = G.PausedMicros - Round.PausedWhenShown;
  G.KeyResponseMicros[j] += std::max<Micros>(0, seen - Round.BombShownAt - paused);
}

void RecordResponse() {
  G.KeyHits[G.BombKey] += 1;
  G.KeyRowsFallen[G.BombKey] += static_cast<float>(G.BombRow - 4);
}

}  // namespace ff::game
