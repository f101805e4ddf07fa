#include "console/music.h"

#include <cmath>
#include <limits>

#include "console/console.h"

namespace ff::console {

namespace {

using platform::Micros;
using platform::SoundEntry;

// The octave-6 table; lower octaves halve it with half-up rounding.
constexpr int kOctave6[12] = {4186, 4435, 4699, 4978, 5274, 5588, 5920, 6272, 6645, 7040, 7459, 7902};
// Semitone of each letter A to G.
constexpr int kLetterSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

// 32 units a tick x 18.2 ticks a second x 240 seconds: the units of a whole
// note at one quarter note per minute.
constexpr int64_t kWholeNoteUnits = 139776;

// A duration no SoundEntry can hold; only endless dots reach it.
constexpr int64_t kMaxUnits = std::numeric_limits<int>::max();

// Longest tone PlayTone accepts, in ticks (an hour): anything longer is a
// caller's mistake, not music.
constexpr double kMaxToneTicks = 65535;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Parser {
 public:
  Parser(std::string_view text, const MusicSettings& settings) : text_(text), s_(settings) {}

  std::optional<ParsedMusic> Run() {
    while (pos_ < text_.size()) {
      const char c = Upper(text_[pos_++]);
      if (c == ' ' || c == ';') continue;
      if (!Command(c)) return std::nullopt;
    }
    return ParsedMusic{std::move(steps_), s_};
  }

 private:
  bool Command(char c) {
    if (c >= 'A' && c <= 'G') return Note(c);
    switch (c) {
      case 'N': {
        auto n = Number();
        if (!n || *n > 84) return false;
        const int dots = Dots();
        if (*n == 0) return Rest(s_.length, dots);
        return Tone((*n - 1) / 12, (*n - 1) % 12, s_.length, dots);
      }
      case 'O': return Setting(s_.octave, 0, 6);
      case 'T': return Setting(s_.tempo, 32, 255);
      case 'L': return Setting(s_.length, 1, 64);
      case 'P': {
        auto n = Number();
        if (!n || *n < 1 || *n > 64) return false;
        return Rest(*n, Dots());
      }
      case 'M': {
        if (pos_ >= text_.size()) return false;
        switch (Upper(text_[pos_++])) {
          case 'F': s_.background = false; return true;
          case 'B': s_.background = true; return true;
          case 'N': s_.articulation = Articulation::Normal; return true;
          case 'L': s_.articulation = Articulation::Legato; return true;
          case 'S': s_.articulation = Articulation::Staccato; return true;
          default: return false;
        }
      }
      default:
        // Anything else, "=" variable references included: the program's
        // strings never hold one, so a string that does is not ours to guess at.
        return false;
    }
  }

  bool Note(char letter) {
    int semitone = kLetterSemitone[letter - 'A'];
    if (pos_ < text_.size() && (text_[pos_] == '#' || text_[pos_] == '+')) {
      if (letter == 'B' || letter == 'E') return false;
      ++semitone;
      ++pos_;
    } else if (pos_ < text_.size() && text_[pos_] == '-') {
      if (letter == 'C' || letter == 'F') return false;
      --semitone;
      ++pos_;
    }
    int length = s_.length;
    if (pos_ < text_.size() && IsDigit(text_[pos_])) {
      auto n = Number();
      if (!n || *n < 1 || *n > 64) return false;
      length = *n;
    }
    return Tone(s_.octave, semitone, length, Dots());
  }

  bool Setting(int& field, int lo, int hi) {
    auto n = Number();
    if (!n || *n < lo || *n > hi) return false;
    field = *n;
    return true;
  }

  // Up to five decimal digits; a sixth is left for the caller, which then
  // meets a digit where a command should be and refuses the string.
  std::optional<int> Number() {
    int value = 0, digits = 0;
    while (digits < 5 && pos_ < text_.size() && IsDigit(text_[pos_])) {
      value = value * 10 + (text_[pos_++] - '0');
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
  }

  int Dots() {
    int dots = 0;
    while (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      ++dots;
    }
    return dots;
  }

  bool Rest(int length, int dots) {
    const int64_t d = NoteUnits(s_.tempo, length, dots);
    if (d > kMaxUnits) return false;
    Push(0, d);
    return true;
  }

  bool Tone(int octave, int semitone, int length, int dots) {
    const int64_t d = NoteUnits(s_.tempo, length, dots);
    if (d > kMaxUnits) return false;
    int64_t tone = d, silence = 0;
    switch (s_.articulation) {
      case Articulation::Normal: tone = 7 * d / 8; silence = d / 8; break;
      case Articulation::Staccato: tone = 3 * d / 4; silence = d / 4; break;
      case Articulation::Legato: break;
    }
    Push(NoteFrequency(octave, semitone), tone == 0 ? 1 : tone);
    if (silence > 0) Push(0, silence);
    return true;
  }

  void Push(int frequency, int64_t units) {
    steps_.push_back(MusicStep{SoundEntry{frequency, static_cast<int>(units)}, s_.background});
  }

  std::string_view text_;
  size_t pos_ = 0;
  MusicSettings s_;
  std::vector<MusicStep> steps_;
};

void DropEnded() {
  const Micros now = Now();
  while (!Music.timeline.empty() && Music.timeline.front().end <= now) Music.timeline.pop_front();
}

// Waits as the mode demands, then puts the entry on the timeline and hands it
// to the platform.
void Enqueue(const SoundEntry& entry, bool background) {
  DropEnded();
  if (background) {
    while (static_cast<int>(Music.timeline.size()) - 1 >= kQueueDepth) {
      SleepUntil(Music.timeline.front().end);
      DropEnded();
    }
  } else {
    while (!Music.timeline.empty()) {
      SleepUntil(Music.timeline.back().end);
      DropEnded();
    }
  }
  // A foreground entry that follows the last one without a gap (always so in
  // virtual time) continues its run, so foreground and background strings
  // lay out the same timeline to the microsecond.
  const Micros runEnd = Music.runStart + UnitsToMicros(Music.runUnits);
  Micros start;
  if (!Music.timeline.empty()) {
    start = Music.timeline.back().end;
  } else {
    start = Now();
    if (start != runEnd) {
      Music.runStart = start;
      Music.runUnits = 0;
    }
  }
  Music.runUnits += entry.units;
  const Micros end = Music.runStart + UnitsToMicros(Music.runUnits);
  Music.timeline.push_back(TimedEntry{entry, start, end});
  Host().StartSound(entry, start);
}

}  // namespace

int NoteFrequency(int octave, int semitone) {
  const int shift = 6 - octave;
  const int f = kOctave6[semitone];
  if (shift == 0) return f;
  return (f + (1 << (shift - 1))) >> shift;
}

int64_t NoteUnits(int tempo, int length, int dots) {
  int64_t d = kWholeNoteUnits / (static_cast<int64_t>(tempo) * length);
  for (int i = 0; i < dots && d <= kMaxUnits; ++i) d = d * 3 / 2;
  return d;
}

Micros UnitsToMicros(int64_t units) {
  // One unit is 2048/1193180 s; 59659 units are exactly 102.4 s, so splitting
  // there keeps the product inside 64 bits for any count.
  constexpr int64_t kUnitsPerPeriod = 59659;
  constexpr int64_t kMicrosPerPeriod = 102400000;
  return units / kUnitsPerPeriod * kMicrosPerPeriod + units % kUnitsPerPeriod * kMicrosPerPeriod / kUnitsPerPeriod;
}

std::optional<ParsedMusic> ParseMusic(std::string_view text, const MusicSettings& settings) {
  return Parser(text, settings).Run();
}

void PlayMusic(std::string_view text) {
  auto parsed = ParseMusic(text, Music.settings);
  if (!parsed) return;
  // Settings first: a wait below may end the run, and the state left behind
  // should be that of a string that was accepted.
  Music.settings = parsed->settings;
  for (const MusicStep& step : parsed->steps) Enqueue(step.entry, step.background);
}

void PlayTone(float frequency, float ticks) {
  if (!std::isfinite(frequency) || !std::isfinite(ticks)) return;
  const long hz = std::lround(frequency);
  if (hz < 37 || hz > 32767) return;
  if (ticks < 0 || ticks > kMaxToneTicks) return;
  const long units = std::lround(static_cast<double>(ticks) * 32);
  if (units == 0) {
    Music.timeline.clear();
    Host().StopSound();
    return;
  }
  Enqueue(SoundEntry{static_cast<int>(hz), static_cast<int>(units)}, Music.settings.background);
}

}  // namespace ff::console
