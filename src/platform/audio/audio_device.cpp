#include "platform/audio/audio_device.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/audio/sdl_sink.h"
#include "platform/sdl/sdl_library.h"

namespace ff::platform {

namespace {

bool IsSocket(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

SoundOutputs LookForSoundOutputs() {
  SoundOutputs found;
  found.driver_named = Named("SDL_AUDIODRIVER");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string folder =
      runtime && *runtime ? std::string(runtime) : "/run/user/" + std::to_string(static_cast<unsigned long>(::getuid()));
  found.server = Named("PULSE_SERVER") || Named("PIPEWIRE_REMOTE") || IsSocket(folder + "/pulse/native") ||
                 IsSocket(folder + "/pipewire-0") || IsSocket("/run/pulse/native");
  std::ifstream in("/proc/asound/cards");
  if (in) found.cards = std::string(std::istreambuf_iterator<char>(in), {});
  return found;
}

bool AnywhereToPlay(const SoundOutputs& outputs) {
  if (outputs.driver_named || outputs.server) return true;
  if (!outputs.cards) return false;
  // A card is a line that starts with its number (" 0 [PCH  ]: HDA-Intel
  // ..."); with none the kernel writes "--- no soundcards ---".
  std::istringstream lines(*outputs.cards);
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] >= '0' && line[first] <= '9') return true;
  }
  return false;
}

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
  // A card or a sound server none of SDL's drivers opens (a broken server,
  // a driver named that is not there): SDL's dummy driver consumes samples
  // in real time, so the game stays mute but everything else about sound,
  // its pacing included, is as with the device.
  return SdlAudioSink::Open("dummy");
}

}  // namespace

std::unique_ptr<AudioSink> OpenAudioDevice() {
  if (!AnywhereToPlay(LookForSoundOutputs())) return nullptr;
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
