#include "platform/audio/audio_device.h"

#include <mutex>
#include <string>

#include "platform/audio/sdl_sink.h"
#include "platform/sdl/sdl_library.h"

namespace ff::platform {

namespace {

std::mutex driver_mutex;
std::string driver_that_worked;

std::unique_ptr<SdlAudioSink> OpenBest() {
  std::string known;
  {
    std::lock_guard lock(driver_mutex);
    known = driver_that_worked;
  }
  if (!known.empty())
    if (auto sink = SdlAudioSink::Open(known.c_str())) return sink;
  if (auto sink = SdlAudioSink::Open()) return sink;
  // No device (a server with no sound card, a broken sound server): SDL's
  // dummy driver consumes samples in real time, so the game stays mute but
  // everything else about sound, its pacing included, is unchanged.
  return SdlAudioSink::Open("dummy");
}

}  // namespace

std::unique_ptr<AudioSink> OpenAudioDevice() {
  auto sink = OpenBest();
  if (sink) {
    std::lock_guard lock(driver_mutex);
    driver_that_worked = sink->DriverName();
  }
  // SDL keeps per-thread error state that it frees only when asked, on the
  // thread it belongs to; the device may be opened on a thread that ends.
  if (sdl::IsLoaded())
    if (const sdl::Library* sdl = sdl::Load()) sdl->SDL_TLSCleanup();
  return sink;
}

}  // namespace ff::platform
