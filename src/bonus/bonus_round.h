// The bonus round: a typing race against a burning fuse. Five lines of a
// paragraph stand in rows 11-15; a spark runs along a fuse to the end of the
// fifth line and burns the text backwards while the player types it from the
// start. Where they meet the race ends, and the player is paid for speed and
// accuracy.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace ff::bonus {

// An empty poll of the race waits this long for a key. The spark's speed is
// counted in polls, so this sets its idle pace: 16 polls a phase and five
// phases a character make 400 ms a character, 2.5 characters a second.
inline constexpr platform::Micros kRacePollMicros = 5000;
// Every handled keystroke uses up this many polls of the current phase.
inline constexpr int16_t kPollsPerKeystroke = 20;
// The longest line the round shows and takes. A line stands from column 15
// and the spark enters it one cell past its last character, so this is the
// longest line whose every cell, the spark's first included, lies on the
// 80-column screen; only a longer item of the paragraph file is cut.
inline constexpr int kMaxLineLength = 65;

struct BonusState {
  int16_t Group = 0;             // the paragraph group, 1-8
  int16_t LineOrder[11] = {};    // 1-10: displayed line i is line LineOrder[i] of the group
  int16_t TypingLine = 0;        // 1-5, 6 once the fifth line is done
  int16_t TypingPos = 0;         // 1-based position in the current line
  std::string CurrentLine;       // the text being typed
  int16_t LineLength = 0;
  std::string Expected;          // one character, the line end (code 13), or "" on an empty line
  std::string Alternative;
  int16_t FuseLine = 0;          // displayed line of the spark, 5 down to 1
  int16_t FusePos = 0;           // the spark's position in that line
  int16_t SparkPhase = 0;        // 1-5
  int16_t CorrectKeys = 0;
  int16_t TypingErrors = 0;
  int16_t PollsPerPhase = 0;
  float StartTime = 0;           // seconds since midnight
  int16_t Wpm = 0;
  float ErrorPercent = 0;
  float BonusPoints = 0;
};

// Runs one round after a level whose key count is a multiple of 8; changes
// Score and BestWpm and leaves the playfield rows it used blank.
void BonusRound();

// ---- The results, from CorrectKeys, TypingErrors and StartTime ----

// Sets Wpm, ErrorPercent and BonusPoints for a race that ended at endTime
// (seconds since midnight; a race across midnight counts on into the new day).
void ComputeResults(float endTime);
// The error percentage x rounded as shown: below 10 to one decimal place,
// otherwise to a whole number, halves up.
float RoundErrorPercent(float x);
// " 30 WPM, 2.5% Error = 29250 bonus points." for the current results.
std::string ResultLine();
// The praise for the line the typing reached (no text for the sixth).
std::string Rating(int typingLine);

}  // namespace ff::bonus

namespace ff {
inline bonus::BonusState Bonus;
}  // namespace ff
