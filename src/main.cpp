// The entry point: the real machine (terminal, clocks, audio device) and one
// run of the program on it.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "console/console.h"
#include "platform/audio/audio_device.h"
#include "platform/terminal/terminal_platform.h"
#include "shell/program.h"

namespace {

// Opens the audio device with stderr sent to /dev/null: sound libraries print
// their diagnostics there (an absent sound card, a busy device), and the
// terminal is about to become the game's screen.
std::unique_ptr<ff::platform::AudioSink> OpenAudioQuietly() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  auto sink = ff::platform::OpenAudioDevice();
  std::fflush(stderr);
  if (saved >= 0) {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
  return sink;
}

}  // namespace

int main(int argc, char** /*argv*/) {
  if (argc > 1) {
    std::fputs("usage: fingerfall (it takes no arguments)\n", stderr);
    return 2;
  }
  std::string error;
  // Asked before anything is opened, so that a run that cannot start leaves
  // no trace and does not wait for the audio device.
  if (!ff::platform::TerminalPlatform::CheckTerminal(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Audio first, while the terminal is still the shell's.
  auto sink = OpenAudioQuietly();
  auto term = ff::platform::TerminalPlatform::Open(std::move(sink), error);
  if (!term) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  ff::shell::ProgramResult result;
  try {
    ff::console::Attach(term.get());
    result = ff::shell::RunProgram(*term);
  } catch (const std::exception& e) {
    result = {1, std::string("fingerfall: ") + e.what()};
  }
  term->Restore();
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.status;
}
