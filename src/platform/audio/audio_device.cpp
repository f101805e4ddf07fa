#include "platform/audio/audio_device.h"

namespace ff::platform {

std::unique_ptr<AudioSink> OpenAudioDevice() { return std::make_unique<NullAudioSink>(); }

}  // namespace ff::platform
