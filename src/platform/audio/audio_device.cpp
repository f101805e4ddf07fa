#include "platform/audio/audio_device.h"

#include "platform/audio/sdl_sink.h"

namespace ff::platform {

std::unique_ptr<AudioSink> OpenAudioDevice() {
  if (auto sink = SdlAudioSink::Open()) return sink;
  // No device (a server with no sound card, a broken sound server): SDL's
  // dummy driver consumes samples in real time, so the game stays mute but
  // everything else about sound, its pacing included, is unchanged.
  if (auto sink = SdlAudioSink::Open("dummy")) return sink;
  return std::make_unique<NullAudioSink>();
}

}  // namespace ff::platform
