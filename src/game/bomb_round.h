// One level of play: bombs drawn from the key pool fall down the columns of
// their keys until they are shot, or land, or the shields run out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace ff::game {

struct RoundState {
  int16_t RoundProgress = 0;  // earned by destroyed bombs; the round ends at RoundLength
  int16_t BombPoolPos = 0;    // 1-based position in KeyPool the bomb was drawn from
  std::string BombChar;       // KeyChars of BombKey
  std::string BombAltChar;    // the lower-case letter for a capital, else BombChar
  int16_t StepDelay = 0;      // delay units after each row of fall
  int16_t WrongKey = 0;       // key index of an active key typed against the bomb
  platform::Micros StepEnd = 0;  // when the bomb's present step of fall ends; 0 before its first
  // The bomb's response, as the history keeps it: when it first showed (and
  // the pause screen's total then), and when the present step's key came.
  platform::Micros BombShownAt = 0;
  platform::Micros PausedWhenShown = 0;
  platform::Micros KeySeenAt = 0;
};

// Plays one round; returns when RoundProgress reaches RoundLength or the
// game is over (the driver tests GameOver).
void PlayRound();

// A uniformly random position 1 to n (n >= 1): the whole part of
// Random x n + 1, formed exactly.
int16_t RandomPosition(int n);

}  // namespace ff::game

namespace ff {
inline game::RoundState Round;
}  // namespace ff
