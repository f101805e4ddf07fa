#include "shell/game_driver.h"

#include <algorithm>
#include <cmath>

#include "bonus/bonus_round.h"
#include "console/console.h"
#include "sound/effects.h"
#include "game/bomb_round.h"
#include "game/levels.h"
#include "game/shields.h"
#include "panel/waits.h"
#include "keyboard/key_table.h"
#include "records/game_over.h"
#include "records/hall_entry.h"
#include "records/history.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::shell {

using namespace console;
using namespace sound;
using namespace game;
using namespace panel;

namespace {

void SetUpGame() {
  // Starting levels are repaired to 2-64 at start-up; the clamp keeps any
  // other value from naming keys outside the table.
  G.KeysInPlay = static_cast<int16_t>(std::clamp<long>(std::lround(G.StartKeys - 2), 0, Keys.KeyCount));
  G.PauseAllowed = TRUE;
  // Games started within the same three seconds replay the same bombs.
  Reseed(static_cast<int16_t>(std::lround(SecondsNow() / 3)));
  G.Score = 0;
  ShowScore();
  G.BestWpm = 0;
  ShowBestWpm();
  for (int i = 1; i <= Keys.KeyCount; ++i) {
    G.KeyActive[i] = FALSE;
    G.KeyHits[i] = 0;
    G.KeyRowsFallen[i] = 0;
    G.KeyShots[i] = G.KeyLandings[i] = G.KeyWrongKeys[i] = 0;
    G.KeyResponseMicros[i] = 0;
  }
  G.PausedMicros = 0;
  G.KeyPool.clear();
  G.KeyPoolLength = 0;
  for (int i = 1; i <= G.KeysInPlay; ++i) {
    G.KeyPool += Keys.KeyChars[i] + Keys.KeyChars[i];
    G.KeyPoolLength = static_cast<int16_t>(G.KeyPoolLength + 2);
    G.KeyActive[i] = TRUE;
  }
  DrawActiveKeys();
  ComputeStartBonus();
  G.StartBonusPaid = FALSE;
  G.GameOver = FALSE;
  G.AllKeysActive = FALSE;
  G.FallDelay = G.SkillDelay;
  ChargeShields();
  records::BeginGameHistory();
}

// Paid once per game, after the first level the player survives.
void PayStartBonus() {
  if (G.SoundOn != FALSE) {
    G.EffectNumber = 6;
    PlaySoundEffect();
  }
  G.Score = G.Score + G.StartBonus;
  G.StartBonusPaid = TRUE;
  ShowScore();
  SetColors(Scheme.LightRed, Scheme.Background);
  RevealMessage("You won the" + NumberText(G.StartBonus) + " points for passing the level!", 12, 38);
  WaitSeconds(3);
  RevealMessage(std::string(55, ' '), 12, 38);
}

}  // namespace

void PlayGame() {
  SetUpGame();
  for (;;) {
    AdvanceKeys();
    try {
      PlayRound();
    } catch (const ProgramExit&) {
      // The last shield ends the game and makes its score final, though the
      // landing it fell to is still being drawn: a run ended there keeps the
      // score as one ended in the game-over sequence does (which catches the
      // rest of the way to the name entry).
      if (G.GameOver != FALSE) records::TakeIntoLists();
      throw;
    }
    if (G.GameOver != FALSE) {
      records::GameOverSequence();
      return;
    }
    if (G.StartBonus > 0 && G.StartBonusPaid == FALSE) PayStartBonus();
    FullShieldBonus();
    // Every fourth level, and after every level once all keys are in play
    // (a layout with fewer than 64 keys reaches that between two fourths).
    if (G.KeysInPlay % 8 == 0 || G.KeysInPlay == Keys.KeyCount) bonus::BonusRound();
  }
}

}  // namespace ff::shell
