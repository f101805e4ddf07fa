#include "platform/audio/audio_device.h"

#include <SDL.h>

#include "platform/audio/sdl_sink.h"

namespace ff::platform {

namespace {

std::unique_ptr<AudioSink> OpenBest() {
  if (auto sink = SdlAudioSink::Open()) return sink;
  // No device (a server with no sound card, a broken sound server): SDL's
  // dummy driver consumes samples in real time, so the game stays mute but
  // everything else about sound, its pacing included, is unchanged.
  if (auto sink = SdlAudioSink::Open("dummy")) return sink;
  return std::make_unique<NullAudioSink>();
}

}  // namespace

std::unique_ptr<AudioSink> OpenAudioDevice() {
  auto sink = OpenBest();
  // The device is opened on a thread of its own: SDL keeps per-thread error
  // state that it frees only when asked, on that thread.
  SDL_TLSCleanup();
  return sink;
}

}  // namespace ff::platform
