// What every fuzz target shares: a check that stops the run with a report
// (libFuzzer then saves the input that broke it), and a headless machine for
// the code paths that draw on the screen.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "platform/headless/headless.h"
#include "shell/program.h"

// A property of the reader that must hold for every input. abort() rather
// than an exception: the fuzzer treats the abort as a crash and keeps the
// input that caused it.
#define FF_CHECK(cond)                                                        \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

namespace fuzz {

// A fresh program state on a fresh test machine, for targets that draw. The
// machine lives as long as the target runs one input.
struct FreshMachine {
  ff::platform::HeadlessPlatform host;
  FreshMachine() {
    ff::shell::ResetProgramState();
    ff::console::Attach(&host);
  }
};

}  // namespace fuzz
