// Opens the machine's audio device for the note queue.
#pragma once

#include <memory>

#include "platform/audio/audio_sink.h"

namespace ff::platform {

// The best sink this machine has: the SDL audio device SDL picks (the
// SDL_AUDIODRIVER and SDL_DISKAUDIOFILE variables are SDL's and honoured);
// without one, SDL's dummy driver, mute but consuming samples in real time;
// and without SDL, nullptr (the caller plays mute). Maps SDL the first time.
// Once a driver has opened, later calls try it first, so that reopening a
// released device does not probe the drivers that failed again. Slow (tens
// of milliseconds, more where a driver must time out): call it off the game
// thread.
std::unique_ptr<AudioSink> OpenAudioDevice();

}  // namespace ff::platform
