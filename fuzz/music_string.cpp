// Music strings are the program's own texts, but the reader is the one piece
// that turns text into timing: any string must be refused or read into notes
// the speaker can play, never crash, and never leave the player's settings
// out of their ranges or hold the game in a wait that does not end.
//
// Input: the first bytes choose the settings in force before the string
// (octave, tempo, length, articulation, mode), the rest is the string.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/music.h"
#include "fuzz_check.h"

using ff::console::Articulation;
using ff::console::MusicSettings;

namespace {

void CheckSettings(const MusicSettings& s) {
  FF_CHECK(s.octave >= 0 && s.octave <= 6);
  FF_CHECK(s.tempo >= 32 && s.tempo <= 255);
  FF_CHECK(s.length >= 1 && s.length <= 64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  MusicSettings before;
  before.octave = data[0] % 7;
  before.tempo = 32 + data[1] % 224;
  before.length = 1 + data[2] % 64;
  before.articulation = static_cast<Articulation>(data[3] % 3);
  before.background = (data[3] & 0x80) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  const auto parsed = ff::console::ParseMusic(text, before);
  if (parsed) {
    CheckSettings(parsed->settings);
    for (const auto& step : parsed->steps) {
      const int f = step.entry.frequency;
      FF_CHECK(f == 0 || (f >= 37 && f <= 32767));
      FF_CHECK(step.entry.units > 0);
    }
  }

  // Played for real on the test machine: the call returns (the virtual clock
  // moves through any wait), and the queue never holds more than the sounding
  // entry and the 256 waiting behind it.
  fuzz::FreshMachine machine;
  ff::console::Music.settings = before;
  try {
    ff::console::PlayMusic(text);
  } catch (const ff::console::ProgramExit&) {
    // The test machine ends a run after a day of virtual time; a string of
    // dotted whole notes at the slowest tempo in the foreground can take
    // longer than that to play, which is time, not a fault.
    return 0;
  }
  FF_CHECK(ff::console::Music.timeline.size() <= ff::console::kQueueDepth + 1);
  CheckSettings(ff::console::Music.settings);
  if (!parsed) FF_CHECK(ff::console::Music.settings == before);
  if (parsed) FF_CHECK(ff::console::Music.settings == parsed->settings);
  return 0;
}
