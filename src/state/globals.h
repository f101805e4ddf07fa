// The global state that several parts of the program share. Every value
// starts as 0 or empty, as when the program is loaded; start-up then sets what
// it sets, and the game driver resets the game state at every game.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace ff::state {

inline constexpr int kKeyCount = 64;

struct Globals {
  // File-name components and the version, set once by start-up.
  std::string DataFileExt;
  std::string OptionsFileStem;
  std::string HallFileStem;
  std::string ParagraphFileStem;
  std::string VersionText;

  // Key-code strings compared with KeyIn.
  std::string KeyBackspace;
  std::string KeySpace;
  std::string KeyEnter;
  std::string KeyLeft;
  std::string KeyRight;

  Flag SoundOn = 0;
  Flag ColorDisplay = 0;
  std::string KeyIn;  // the key last read
  float SpeedFactor = 0;  // measured at start-up; delays are timed waits, so nothing scales by it

  // Skill (set by ApplySkill from SkillLevel).
  int16_t SkillLevel = 0;
  std::string SkillName;
  int16_t SkillDelay = 0;
  int16_t RoundLength = 0;

  float StartKeys = 0;
  int16_t MaxStartKeys = 0;
  float StartBonus = 0;
  float MaxShields = 0;

  // Game state, reset at every game.
  int16_t KeysInPlay = 0;
  Flag KeyActive[kKeyCount + 1] = {};  // by key index 1-64
  std::string KeyPool;
  int16_t KeyPoolLength = 0;
  float Score = 0;
  float BestWpm = 0;
  float Shields = 0;
  float ShieldChange = 0;
  Flag GameOver = 0;
  Flag PauseAllowed = 0;
  Flag AllKeysActive = 0;
  Flag StartBonusPaid = 0;
  int16_t FallDelay = 0;
  float KeyHits[kKeyCount + 1] = {};
  float KeyRowsFallen[kKeyCount + 1] = {};
  // What the history keeps of each key beside its bar, free of the skill's
  // speed: its bombs shot and landed, the wrong keys typed while one of its
  // bombs fell, and the time from each shot bomb's first row to the key
  // that shot it (the pause screen's time taken out).
  int KeyShots[kKeyCount + 1] = {};
  int KeyLandings[kKeyCount + 1] = {};
  int KeyWrongKeys[kKeyCount + 1] = {};
  int64_t KeyResponseMicros[kKeyCount + 1] = {};
  // The time this game has spent on the pause screen, on the game's clock.
  int64_t PausedMicros = 0;
  int16_t BombKey = 0;
  int16_t BombRow = 0;
  int16_t BombCol = 0;

  // The number of the next sound effect.
  float EffectNumber = 0;
};

}  // namespace ff::state

namespace ff {
inline state::Globals G;
}  // namespace ff
