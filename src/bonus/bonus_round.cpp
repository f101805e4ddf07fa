#include "bonus/bonus_round.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/console.h"
#include "sound/effects.h"
#include "console/music.h"
#include "game/shields.h"
#include "panel/waits.h"
#include "keyboard/key_table.h"
#include "records/data_files.h"
#include "records/history.h"
#include "state/colors.h"
#include "state/globals.h"
#include "panel/panel.h"

namespace ff::bonus {

using namespace console;
using namespace sound;
using namespace panel;

namespace {

// Colour numbers the round uses as they are, on every display: the text in
// yellow, the typed part and the pointer in bright white.
constexpr int kTextColor = 14;
constexpr int kTypedColor = 15;

constexpr int kFirstTextRow = 11;  // displayed line i stands at row 10 + i
constexpr int kTextCol = 15;       // character k of a line at column 14 + k
constexpr int kLastLine = 6;       // the line after the fifth, which is not shown

const std::string kLineEnd = Chr(13);

void WriteAt(int row, int col, const std::string& text) {
  MoveCursor(row, col);
  WriteText(text);
}

// Line i of the order (1-10) of the round's group, as the round shows it.
std::string DisplayedLine(int i) {
  const int line = Bonus.LineOrder[std::clamp(i, 0, 10)];
  return Rec.ParagraphLines[Bonus.Group][line].substr(0, kMaxLineLength);
}

int16_t DisplayedLength(int i) { return static_cast<int16_t>(DisplayedLine(i).size()); }

void LoadExpected() {
  const auto& line = Bonus.CurrentLine;
  Bonus.Expected = Bonus.TypingPos <= Bonus.LineLength ? line.substr(static_cast<size_t>(Bonus.TypingPos - 1), 1) : "";
  Bonus.Alternative = Bonus.Expected;
  // A lower-case key is good enough for a capital, not the other way round;
  // the national letters too, where code page 437 has both cases.
  if (Bonus.Expected.size() == 1) Bonus.Alternative = std::string(1, keyboard::LowerOf(Bonus.Expected[0]));
}

void LoadCurrentLine() {
  Bonus.CurrentLine = DisplayedLine(Bonus.TypingLine);
  Bonus.LineLength = static_cast<int16_t>(Bonus.CurrentLine.size());
  LoadExpected();
}

void ShuffleLines() {
  for (int16_t i = 1; i <= 10; ++i) Bonus.LineOrder[i] = i;
  for (int i = 1; i <= 10; ++i) {
    const int r = static_cast<int>(std::floor(Random() * 10)) + 1;
    std::swap(Bonus.LineOrder[i], Bonus.LineOrder[r]);
  }
}

// A pointer comes in along row 9 from the right, turns at column 5 and
// stops left of the first character to type.
void AnimatePointer() {
  SetColors(Scheme.BrightWhite);
  for (int c = 79; c >= 6; --c) {
    panel::WaitFrame();
    WriteAt(9, c, Chr(17) + " ");
  }
  panel::WaitFrame();
  WriteAt(10, 5, Chr(3));
  WriteAt(9, 6, " ");
  panel::WaitFrame();
  WriteAt(11, 6, Chr(16));
  WriteAt(10, 5, " ");
  for (int c = 6; c <= 13; ++c) {
    panel::WaitFrame();
    WriteAt(11, c, " " + Chr(16));
  }
}

// The spark runs along the bottom of the playfield, up the right-hand side
// and back to the end of the fifth line, where it will start to burn.
void AnimateFuse() {
  SetColors(Scheme.LightCyan);
  for (int c = 1; c <= 71; ++c) {
    panel::WaitFrame();
    WriteAt(18, c, " _");
  }
  panel::WaitFrame();
  WriteAt(18, 72, " /");
  panel::WaitFrame();
  WriteAt(17, 74, "│"_cp);
  WriteAt(18, 73, " ");
  panel::WaitFrame();
  WriteAt(16, 73, "\\");
  WriteAt(17, 74, " ");
  panel::WaitFrame();
  WriteAt(16, 73, " ");
  for (int c = 72; c >= DisplayedLength(5) + kTextCol; --c) {
    WriteAt(15, c, "_ ");
    panel::WaitFrame();
  }
}

void Opening() {
  panel::UpdateClock();
  if (G.SoundOn != FALSE) PlayMusic("T255L8O3GGGGFFFFECDO2BO3C4");
  SetColors(Scheme.LightMagenta, Scheme.Background);
  panel::RevealMessage("Bonus Level!!!  Type the paragraph as carefully as you can.", 12, 40);
  panel::WaitSeconds(2);
  WriteAt(12, 1, std::string(80, ' '));
  if (G.SoundOn != FALSE) {
    G.EffectNumber = 8;
    PlaySoundEffect();
  }
  SetColors(Scheme.BrightWhite, Scheme.Background);
  panel::RevealMessage("Get set!", 7, 39);
  // A direct call outside a game may hold any key count; the table has
  // groups 1 to 8 only. With every key in play the race takes the last
  // group, also on a layout with fewer than 64 keys.
  const bool allKeys = Keys.KeyCount > 0 && G.KeysInPlay >= Keys.KeyCount;
  Bonus.Group = static_cast<int16_t>(allKeys ? 8 : std::clamp(G.KeysInPlay / 8, 1, 8));
  Bonus.CorrectKeys = 0;
  Bonus.TypingErrors = 0;
  ShuffleLines();
  SetColors(kTextColor, Scheme.Background);
  for (int i = 1; i <= 5; ++i) WriteAt(10 + i, kTextCol, DisplayedLine(i));
  Bonus.TypingLine = 1;
  Bonus.TypingPos = 1;
  Bonus.FuseLine = 5;
  Bonus.FusePos = static_cast<int16_t>(DisplayedLength(5) + 1);
  Bonus.SparkPhase = 0;
  AnimatePointer();
  AnimateFuse();
  SetColors(Scheme.BrightWhite, Scheme.Background);
  panel::RevealMessage("   Go!  ", 7, 39);
  panel::DiscardKeys();
  // The polls are timed waits, so the calibration's factor does not scale them.
  Bonus.PollsPerPhase = 15;
  Bonus.StartTime = panel::SecondsNow();
  LoadCurrentLine();
}

// One phase of the spark: five glyphs on each cell, then one cell to the left,
// and up to the end of the line above when it leaves the start of a line.
void FuseStep() {
  Bonus.SparkPhase = static_cast<int16_t>(Bonus.SparkPhase + 1);
  if (Bonus.SparkPhase > 5) {
    Bonus.SparkPhase = 1;
    Bonus.FusePos = static_cast<int16_t>(Bonus.FusePos - 1);
    WriteAt(Bonus.FuseLine + 10, Bonus.FusePos + 15, " ");
    if (Bonus.FusePos < 1) {
      Bonus.FuseLine = static_cast<int16_t>(Bonus.FuseLine - 1);
      Bonus.FusePos = static_cast<int16_t>(DisplayedLength(Bonus.FuseLine) + 1);
    }
  }
  const std::string spark = "-/" + Chr(179) + "\\-";
  SetColors(Scheme.LightCyan);
  WriteAt(Bonus.FuseLine + 10, Bonus.FusePos + 14, spark.substr(static_cast<size_t>(Bonus.SparkPhase - 1), 1));
}

void ScoreKeystroke() {
  Bonus.CorrectKeys = static_cast<int16_t>(Bonus.CorrectKeys + 1);
  G.Score = G.Score + Bonus.CorrectKeys;
  if (G.SoundOn != FALSE) PlayTone(32767, 1);
}

void HandleKey(const std::string& key) {
  if (key != Bonus.Expected && key != Bonus.Alternative) {
    Bonus.TypingErrors = static_cast<int16_t>(Bonus.TypingErrors + 1);
    if (G.SoundOn != FALSE) PlayTone(1333, 1);
    return;
  }
  const int row = Bonus.TypingLine + 10;
  if (Bonus.Expected == kLineEnd) {
    SetColors(kTypedColor);
    WriteAt(row, Bonus.TypingPos + 13, "═"_cp);
    ScoreKeystroke();
    game::ShowScore();
    Bonus.TypingPos = 1;
    Bonus.TypingLine = static_cast<int16_t>(Bonus.TypingLine + 1);
    SetColors(kTypedColor);
    WriteAt(Bonus.TypingLine + 10, 14, Chr(16));
    LoadCurrentLine();
    return;
  }
  SetColors(kTypedColor);
  WriteAt(row, Bonus.TypingPos + 13, "═"_cp + Chr(16));
  Bonus.TypingPos = static_cast<int16_t>(Bonus.TypingPos + 1);
  LoadExpected();
  if (Bonus.TypingPos > Bonus.LineLength) {
    // The sixth line is not shown and is the last the race takes: at its end
    // no key is accepted, so typing ahead can never run the pointer into the
    // keyboard area below the playfield.
    Bonus.Expected = Bonus.TypingLine < kLastLine ? kLineEnd : "";
    Bonus.Alternative = Bonus.TypingLine < kLastLine ? " " : "";
    panel::UpdateClock();
  }
  ScoreKeystroke();
}

void Race() {
  for (;;) {
    FuseStep();
    if (Bonus.FuseLine <= Bonus.TypingLine && Bonus.FusePos <= Bonus.TypingPos) return;
    int k = 0;
    while (k <= Bonus.PollsPerPhase) {
      panel::ReadTypedKey();
      if (G.KeyIn.empty()) {
        // The empty polls left in the phase as one wait: the polls left times
        // the poll's length, or until a key. A key uses up the poll it came
        // in, as when every poll was a wait of its own.
        const Micros from = Now();
        WaitForKeyUntil(from + (Bonus.PollsPerPhase + 1 - k) * kRacePollMicros);
        const Micros waited = Now() - from;
        k += static_cast<int>(std::max<Micros>(1, (waited + kRacePollMicros - 1) / kRacePollMicros));
      } else {
        HandleKey(G.KeyIn);
        k = std::min(k + kPollsPerKeystroke, static_cast<int>(Bonus.PollsPerPhase));
      }
    }
  }
}

void Results() {
  const float endTime = panel::SecondsNow();
  SetColors(Scheme.BrightWhite, Scheme.Background);
  WriteAt(7, 36, std::string(8, ' '));
  SetColors(Scheme.LightMagenta, Scheme.Background);
  // Columns 10-69, and further right as far as the race could draw: the
  // spark enters a line one cell past its end (column 70 for a line of 55).
  // Row 16 too: the pointer goes there once the fifth line is done.
  int lastCol = 69;
  for (int i = 1; i <= kLastLine; ++i) lastCol = std::max(lastCol, kTextCol + DisplayedLength(i));
  for (int row = kFirstTextRow; row <= 16; ++row) WriteAt(row, 10, std::string(static_cast<size_t>(lastCol - 9), ' '));
  const std::string rating = Rating(Bonus.TypingLine);
  if (G.SoundOn != FALSE) PlayMusic("T255L8O3C4O2BO3DCEFG2");
  SetColors(Scheme.Magenta, Scheme.Background);
  panel::RevealMessage(rating, 11, 39);
  ComputeResults(endTime);
  records::NoteRace(Bonus.Wpm, Bonus.ErrorPercent);
  if (Bonus.Wpm > G.BestWpm) {
    G.BestWpm = Bonus.Wpm;
    game::ShowBestWpm();
  }
  G.Score = G.Score + Bonus.BonusPoints;
  game::ShowScore();
  const std::string result = ResultLine();
  SetColors(Scheme.LightMagenta, Scheme.Background);
  panel::RevealMessage(result, 13, 38);
  panel::WaitSeconds(4);
  panel::RevealMessage(std::string(rating.size(), ' '), 11, 39);
  panel::RevealMessage(std::string(result.size(), ' '), 13, 39);
}

}  // namespace

std::string Rating(int typingLine) {
  switch (typingLine) {
    case 1: return "Bravo!";
    case 2: return "Well done!!";
    case 3: return "Wonderful!!!";
    case 4: return "Remarkable!!!";
    case 5: return "Excellent!!!";
    default: return "";
  }
}

float RoundErrorPercent(float x) {
  if (x < 10) return std::floor(x * 10 + 0.5f) / 10;
  return std::floor(x + 0.5f);
}

void ComputeResults(float endTime) {
  float elapsed = endTime - Bonus.StartTime;
  if (elapsed < 0) elapsed += 86400;  // the race crossed midnight
  // The clock counts whole seconds: a race within one of them has no
  // measurable length and counts as one second.
  if (elapsed <= 0) elapsed = 1;
  const float wpm = static_cast<float>(10 * Bonus.CorrectKeys) / elapsed;
  Bonus.Wpm = static_cast<int16_t>(std::lround(wpm));
  Bonus.ErrorPercent = 0;
  const int keys = Bonus.CorrectKeys + Bonus.TypingErrors;
  if (keys > 0)
    Bonus.ErrorPercent =
        RoundErrorPercent(static_cast<float>(Bonus.TypingErrors) / static_cast<float>(keys) * 100);
  Bonus.BonusPoints = static_cast<float>(Bonus.Wpm) * (100 - Bonus.ErrorPercent) * 10;
}

std::string ResultLine() {
  return NumberText(Bonus.Wpm) + " WPM," + NumberText(Bonus.ErrorPercent) + "% Error =" +
         NumberText(Bonus.BonusPoints) + " bonus points.";
}

void BonusRound() {
  Opening();
  Race();
  Results();
}

}  // namespace ff::bonus
