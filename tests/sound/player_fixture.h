// A fresh player on a fresh headless machine for every test.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "console/console.h"
#include "console/music.h"
#include "platform/headless/headless.h"
#include "state/globals.h"

namespace ff::platform {
// Readable failures: "{2093 Hz, 6}" instead of raw bytes.
inline void PrintTo(const SoundEntry& e, std::ostream* os) { *os << "{" << e.frequency << " Hz, " << e.units << "}"; }
}  // namespace ff::platform

namespace ffsound {

using ff::platform::Micros;
using ff::platform::SoundEntry;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ff::console::Console = {};
    ff::console::Music = {};
    ff::G = {};
    ff::console::Attach(&h);
    // Also lets a test start over in the middle, on the same machine.
    h.sounds.clear();
    h.stops = 0;
  }
  // The entries handed to the platform so far, without their start times.
  std::vector<SoundEntry> Entries() const {
    std::vector<SoundEntry> out;
    for (const auto& s : h.sounds) out.push_back(s.entry);
    return out;
  }
  ff::platform::HeadlessPlatform h;
};

}  // namespace ffsound
