// Opens the machine's audio device for the note queue.
#pragma once

#include <memory>

#include "platform/audio/audio_sink.h"

namespace ff::platform {

// The best sink this machine has: the audio device, or (without one) a sink
// that keeps the timing and plays nothing. Never fails.
std::unique_ptr<AudioSink> OpenAudioDevice();

}  // namespace ff::platform
