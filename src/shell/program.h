// One run of the program, from start-up to the menu's EXIT (or a signal).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace ff::shell {

struct ProgramResult {
  int status = 0;       // the process exit status
  std::string message;  // shown on stderr once the terminal is restored
};

// Resets every piece of program state to its value at load time, so that one
// process can run many programs (the test suite does).
void ResetProgramState();

// Runs the program on the given machine in the current directory: start-up,
// then the main menu until EXIT. A signal reported by the platform ends the
// run as EXIT does (records and options saved), with status 128 + signal.
// A file that could not be saved (the hall of fame, the options, the
// history) gives status 1 otherwise, with the reason in the message.
// A keyboard layout number (0-9) replaces the one the options file keeps.
ProgramResult RunProgram(platform::Platform& host, std::optional<int16_t> layout = std::nullopt);

// Writes both data files as the run ends (EXIT, or a signal); returns "" or
// why a file could not be written. The screen says so first, since the save
// may wait up to two seconds for another game's, and no further end signal
// cuts it short.
std::string SaveAtEnd();

}  // namespace ff::shell
