// The terminal's input is not ours to trust: any terminal, any paste, line
// noise on a serial line. Whatever bytes arrive, at whatever pace, the
// decoder must hand the game only key values the game knows how to read.
//
// Input: a sequence of (gap, byte) pairs. The gap byte sets the time since
// the previous byte: mostly nothing (a terminal sends a sequence in one
// write), sometimes a few milliseconds, sometimes longer than the lone-Esc
// timeout, so that Esc, Alt-key and cut-off sequences are all reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/terminal/key_decoder.h"

using ff::platform::KeyDecoder;
using ff::platform::Micros;

namespace {

Micros GapFor(uint8_t g) {
  if (g < 160) return 0;
  if (g < 240) return (g - 159) * 500;  // up to 40 ms
  return (g - 239) * 20000;             // up to 320 ms
}

// A key value as the game reads it: one character, or code 0 and a scan code.
void CheckKey(const std::string& key) {
  FF_CHECK(key.size() == 1 || key.size() == 2);
  if (key.size() == 2) {
    FF_CHECK(key[0] == '\0');
    FF_CHECK(key[1] != '\0');
  } else {
    FF_CHECK(key[0] != '\0');  // code 0 alone would read as half an extended key
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  Micros now = 1000000;
  size_t taken = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    now += GapFor(data[i]);
    decoder.Feed(data[i + 1], now);
    FF_CHECK(decoder.QueuedKeys() <= KeyDecoder::kMaxQueued);
    if (auto deadline = decoder.Deadline()) FF_CHECK(*deadline > now - KeyDecoder::kEscTimeout);
    // The game takes keys as it goes, now and then.
    if ((data[i] & 7) == 0) {
      while (decoder.HasKey()) {
        CheckKey(decoder.TakeKey());
        ++taken;
      }
    }
  }
  // Once the player stops typing, a pending Esc is delivered: no key is held
  // back for ever waiting for a byte that never comes.
  now += KeyDecoder::kEscTimeout;
  decoder.Tick(now);
  FF_CHECK(!decoder.Deadline());
  while (decoder.HasKey()) {
    CheckKey(decoder.TakeKey());
    ++taken;
  }
  FF_CHECK(decoder.TakeKey().empty());
  // No byte makes more than two keys (ESC ESC as two Esc keys is the most).
  FF_CHECK(taken <= size);
  return 0;
}
