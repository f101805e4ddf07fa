#include "game/bomb_round.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "sound/effects.h"
#include "console/music.h"
#include "game/levels.h"
#include "game/hits.h"
#include "game/shields.h"
#include "panel/waits.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"
#include "panel/panel.h"

namespace ff::game {

using namespace console;
using namespace sound;
using namespace panel;

namespace {

constexpr int kBannerRow = 12;
constexpr int kKeyboardTop = 20;

// How one bomb's fall ended.
enum class Fall { Resolved, WrongKey, GameOver };

void WriteAt(int row, int col, const std::string& text) {
  MoveCursor(row, col);
  WriteText(text);
}

// Above the keyboard a bomb falls through the open playfield; inside the
// keyboard area it takes the panel's colours.
void SetRowColors(int row) {
  if (row < kKeyboardTop)
    SetColors(Scheme.LightCyan, Scheme.Background);
  else
    SetColors(Scheme.PanelFg, Scheme.PanelBg);
}

void ShowBanner() {
  SetColors(Scheme.Red, Scheme.Background);
  MoveCursor(kBannerRow, 25);
  WriteText("Level");
  SetColors(Scheme.LightRed);
  WriteText(NumberText(static_cast<float>(LevelNumber())));
  if (G.AllKeysActive != FALSE) return;
  SetColors(Scheme.Red);
  const int first = FirstNewKey();
  WriteText(first == G.KeysInPlay ? ".  New key:  " : ".  New keys:  ");
  SetColors(Scheme.LightRed);
  std::string keys = Keys.KeyChars[first];
  for (int i = first + 1; i <= G.KeysInPlay; ++i) keys += " " + Keys.KeyChars[i];
  WriteText(keys);
}

// Each key enters the pool with two copies.
void AddNewKeysToPool() {
  for (int i = FirstNewKey(); i <= G.KeysInPlay; ++i) {
    G.KeyPool += Keys.KeyChars[i] + Keys.KeyChars[i];
    G.KeyPoolLength = static_cast<int16_t>(G.KeyPoolLength + 2);
  }
}

void DrawBomb() {
  Round.BombPoolPos = RandomPosition(G.KeyPoolLength);
  G.BombKey = static_cast<int16_t>(keyboard::KeyIndexOfCode(Asc(G.KeyPool.substr(static_cast<size_t>(Round.BombPoolPos - 1), 1))));
  Round.BombChar = Keys.KeyChars[G.BombKey];
  // A letter's key takes it in either case (code page 437 has both for the
  // national letters too); the shifted rule below looks at the small one.
  Round.BombAltChar = std::string(1, keyboard::LowerOf(Round.BombChar[0]));
  G.BombCol = Keys.KeyCol[G.BombKey];
  G.BombRow = 3;
  Round.StepEnd = 0;

  // Characters typed with Shift (the even positions of the layout) fall
  // half as slowly again.
  Round.StepDelay = G.FallDelay;
  const size_t found = Keys.LayoutChars.find(Round.BombAltChar);
  const size_t p = found == std::string::npos ? 0 : found + 1;
  if (p % 2 == 0) Round.StepDelay = static_cast<int16_t>(std::floor(G.FallDelay * 1.5 + 0.5));
}

// The busy wait of one step of fall. The steps keep a clock of their own:
// each ends StepDelay units after the one before, so what happened inside a
// step (a wrong key's laser held on screen) is taken from the next wait
// instead of slowing the bomb; when it took nearly the whole next step, that
// row is shown only briefly and the row after still comes on time. A fall
// that lost a whole step or more (the pause screen) starts afresh.
void WaitStepDelay() {
  const Micros length = std::llround(Round.StepDelay * kMicrosPerDelayUnit);
  const Micros now = Now();
  const Micros next = Round.StepEnd + length;
  Round.StepEnd = (Round.StepEnd != 0 && next + length > now) ? next : now + length;
  // The step's key is read when the step ends, as ever; the wait only notes
  // when it came, which is the player's response (a step of the slowest
  // skill would otherwise blur it by up to 66 ms).
  WaitForKeyUntil(Round.StepEnd);
  Round.KeySeenAt = Now();
  if (Round.KeySeenAt < Round.StepEnd) SleepUntil(Round.StepEnd);
}

// A key typed against the falling bomb, for its key's figures.
void CountWrongKey() {
  if (G.BombKey >= 1 && G.BombKey <= state::kKeyCount) ++G.KeyWrongKeys[G.BombKey];
}

// The fall steps from the bomb's present row, until it is shot, lands, a
// wrong active key is typed, or the shields run out.
Fall FallSteps() {
  const int keyRow = Keys.KeyRow[G.BombKey];
  for (;;) {
    SetRowColors(G.BombRow);
    if (G.BombRow >= 4) WriteAt(G.BombRow, G.BombCol, " ");
    G.BombRow = static_cast<int16_t>(G.BombRow + 1);
    SetRowColors(G.BombRow);
    if (G.BombRow >= keyRow) {
      G.BombRow = static_cast<int16_t>(keyRow);
      BombLanded();
      return Fall::Resolved;
    }
    WriteAt(G.BombRow, G.BombCol, Chr(254));
    if (G.BombRow == 4) {
      Round.BombShownAt = Now();
      Round.PausedWhenShown = G.PausedMicros;
    }
    WaitStepDelay();

    ReadTypedKey();
    if (G.KeyIn.empty()) continue;
    if (G.KeyIn == Round.BombChar || G.KeyIn == Round.BombAltChar) {
      BombHit();
      return Fall::Resolved;
    }
    // Extended keys begin with code 0, which is on no key.
    const int key = keyboard::KeyIndexOfCode(Asc(G.KeyIn));
    if (key != -1 && G.KeyActive[key] != FALSE) {
      Round.WrongKey = static_cast<int16_t>(key);
      CountWrongKey();
      WrongKeyHit();
      return Fall::WrongKey;
    }
    CountWrongKey();
    if (G.SoundOn != FALSE) PlayTone(1333, 1);
    G.ShieldChange = -1;
    ChangeShields();
    DiscardKeys();
    if (G.GameOver != FALSE) return Fall::GameOver;
  }
}

}  // namespace

int16_t RandomPosition(int n) {
  // In single precision the top few values of Random round Random x n + 1 up
  // to n + 1 (for n = 4 the last state gives 5), a position past the end of
  // the pool. Formed exactly, the result is always 1 to n.
  const double x = static_cast<double>(Random()) * n + 1;
  return static_cast<int16_t>(std::clamp(static_cast<int>(std::floor(x)), 1, std::max(n, 1)));
}

void PlayRound() {
  if (G.SoundOn != FALSE) {
    G.EffectNumber = 9;
    PlaySoundEffect();
  }
  ShowBanner();
  if (G.AllKeysActive == FALSE) AddNewKeysToPool();

  // Every level starts by restoring one block of the gauge.
  G.ShieldChange = 1;
  ChangeShields();
  ChangeShields();
  WaitSeconds(2);
  SetColors(Scheme.Background, Scheme.Background);
  WriteAt(kBannerRow, 1, std::string(80, ' '));
  WaitSeconds(1);
  Round.RoundProgress = 0;

  for (;;) {
    // Keys typed during the last effect are lost.
    DiscardKeys();
    panel::UpdateClock();
    if (Round.RoundProgress >= G.RoundLength) return;
    if (G.GameOver != FALSE) return;
    DrawBomb();
    for (;;) {
      if (G.GameOver != FALSE) return;
      SetColors(Scheme.KeyLitFg, Scheme.KeyLitBg);
      WriteAt(Keys.KeyRow[G.BombKey], G.BombCol, Round.BombChar);
      const Fall end = FallSteps();
      if (end == Fall::GameOver) return;
      if (end == Fall::Resolved) break;
    }
  }
}

}  // namespace ff::game
