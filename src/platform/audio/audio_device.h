// Opens the machine's audio device for the note queue.
#pragma once

#include <memory>

#include "platform/audio/audio_sink.h"

namespace ff::platform {

// The best sink this machine has: the SDL audio device SDL picks (the
// SDL_AUDIODRIVER and SDL_DISKAUDIOFILE variables are SDL's and honoured);
// without one, SDL's dummy driver, mute but consuming samples in real time;
// and should even that fail, a sink that plays nothing. Never fails. Call it
// before the terminal goes into raw mode: it may take a moment, and sound
// libraries like to talk on stderr while they probe.
std::unique_ptr<AudioSink> OpenAudioDevice();

}  // namespace ff::platform
