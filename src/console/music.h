// The speaker: music strings in the music macro language, single tones, and
// the note queue that lets music play in the background while the game goes on.
//
// The player never consults the sound option: every call site tests SoundOn.
//
// The note queue is a timeline on the platform clock. Each entry has a start
// and an end; the sounding entry is the one whose [start, end) holds Now().
// An idle player starts a new entry at Now(); a busy one starts it where the
// last entry ends. Because the blocking rules are stated on this timeline
// (not on the audio device), they are exact in virtual time as well, and the
// headless machine can check them without any real waiting. Every entry is
// handed to the platform as it is queued, with its start, so the audio sink
// can lay it out on its own sample clock.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace ff::console {

enum class Articulation : uint8_t { Normal, Legato, Staccato };

// The settings a music string leaves behind for the next one.
struct MusicSettings {
  int octave = 4;   // 0-6
  int tempo = 120;  // quarter notes per minute, 32-255
  int length = 4;   // default note length, 1-64 (4 = quarter note)
  Articulation articulation = Articulation::Normal;
  bool background = false;
  bool operator==(const MusicSettings&) const = default;
};

// One entry of the note queue with its place on the timeline.
struct TimedEntry {
  platform::SoundEntry entry;  // frequency 0 is silence
  platform::Micros start = 0;
  platform::Micros end = 0;
};

// In background mode this many entries may wait behind the sounding one.
inline constexpr int kQueueDepth = 256;

// The player's settings and its note queue; they persist from string to string.
struct MusicState {
  MusicSettings settings;
  // Entries that have not ended yet, oldest first; the front is sounding.
  std::deque<TimedEntry> timeline;
  // Start of the current busy run and the units queued since then: the end
  // of an entry is computed from the run's total, so a long run of notes
  // keeps its exact length instead of gathering a microsecond of rounding
  // per entry.
  platform::Micros runStart = 0;
  int64_t runUnits = 0;
};

inline MusicState Music;

// Interprets a music string and queues its notes. In background mode it
// returns once the last entry is queued (waiting only while the queue is
// full); in foreground mode it waits before each entry for the queue to drain.
// A malformed string is refused as a whole: nothing is queued and the
// settings stay as they were.
void PlayMusic(std::string_view text);
// Queues one tone: frequency in Hz (37-32767), duration in clock ticks.
// A duration of 0 units silences the speaker and empties the queue.
void PlayTone(float frequency, float ticks);

// ---- The pieces PlayMusic is made of, pure, for tests and fuzzing ----

// One entry a string produces, with the mode in force at its position.
struct MusicStep {
  platform::SoundEntry entry;
  bool background = false;
};
struct ParsedMusic {
  std::vector<MusicStep> steps;
  MusicSettings settings;  // as the string leaves them
};
// Reads a whole string against the given settings; nullopt when malformed.
std::optional<ParsedMusic> ParseMusic(std::string_view text, const MusicSettings& settings);
// Hz of semitone 0-11 (0 = C) of octave 0-6.
int NoteFrequency(int octave, int semitone);
// Units of a note of length 1-64 at tempo 32-255 with the given dots.
int64_t NoteUnits(int tempo, int length, int dots);
// Length of a span of units on the platform clock (floor, exact for any count).
platform::Micros UnitsToMicros(int64_t units);

}  // namespace ff::console
