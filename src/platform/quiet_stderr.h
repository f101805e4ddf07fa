// Sends stderr to /dev/null for the lifetime of the object. The libraries SDL
// loads (sound servers, ALSA, display protocols) print their diagnostics
// there while a device or a display is probed; on a terminal in raw mode they
// would land in the middle of the game screen, and from a window the error
// the player needs is SDL's own.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace ff::platform {

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace ff::platform
