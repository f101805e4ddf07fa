#include "platform/sdl/sdl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace ff::platform::sdl {

namespace {

// The name of SDL2's run-time library (its soname), as every distribution
// installs it with the library package, without the -dev package.
constexpr const char* kSoname = "libSDL2-2.0.so.0";

std::once_flag loaded_once;
const Library* loaded = nullptr;
std::atomic<bool> mapped{false};

const Library* LoadOnce() {
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  mapped = true;
  static Library library;
  bool complete = true;
#define FF_SDL_RESOLVE(name)                                                         \
  library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));          \
  if (!library.name) complete = false;
  FF_SDL_FUNCTIONS(FF_SDL_RESOLVE)
#undef FF_SDL_RESOLVE
  // An SDL too old to have one of the functions is treated as no SDL. The
  // handle stays open: SDL's threads may still be running its code.
  return complete ? &library : nullptr;
}

}  // namespace

const Library* Load() {
  std::call_once(loaded_once, [] { loaded = LoadOnce(); });
  return loaded;
}

bool IsLoaded() { return mapped; }

}  // namespace ff::platform::sdl
