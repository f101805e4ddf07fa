// The speaker: music strings in the music macro language, single tones, and
// the note queue that lets music play in the background while the game goes on.
//
// The player never consults the sound option: every call site tests SoundOn.
#pragma once

#include <string_view>

namespace ff::console {

// The player's settings and its note queue; they persist from string to string.
struct MusicState {};

inline MusicState Music;

// Interprets a music string and queues its notes. In background mode it
// returns once the last entry is queued (waiting only while the queue is
// full); in foreground mode it waits before each entry for the queue to drain.
void PlayMusic(std::string_view text);
// Queues one tone: frequency in Hz (37-32767), duration in clock ticks.
void PlayTone(float frequency, float ticks);

}  // namespace ff::console
