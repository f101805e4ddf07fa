// The key decoder: terminal bytes to PC key values, as the terminal backend
// runs it on every byte it reads. Each iteration decodes one burst as read()
// returns it and takes the keys out, the way a wait ends on a key.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/terminal/key_decoder.h"

namespace {

using ff::platform::KeyDecoder;

// Bursts by kind: plain letters as typed, cursor and function keys in their
// xterm and VT220 forms, Alt chords, and UTF-8 characters (which the
// decoder turns into code page 437).
const std::string kBursts[] = {
    "asdfjkl;",
    "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[5~\x1b[6~\x1bOP\x1b[15~",
    "\x1b" "a\x1b" "s\x1b" "d\x1b" "f",
    "\xc3\xa9\xc3\xb1\xc2\xa3\xe2\x82\xac",
};
const char* const kNames[] = {"letters", "cursor_and_function_keys", "alt_chords", "utf8"};

void BM_DecodeBurst(benchmark::State& state) {
  const std::string& burst = kBursts[state.range(0)];
  state.SetLabel(kNames[state.range(0)]);
  KeyDecoder d;
  ff::platform::Micros now = 0;
  long keys = 0;
  for (auto _ : state) {
    // Bursts 30 ms apart, as a fast typist's keys are: an ESC at the end of
    // one never joins the next.
    now += 30000;
    for (unsigned char b : burst) d.Feed(b, now);
    d.Tick(now);
    while (d.HasKey()) {
      std::string k = d.TakeKey();
      benchmark::DoNotOptimize(k.data());
      ++keys;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
  state.counters["ns_per_key"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeBurst)->ArgName("kind")->DenseRange(0, 3);

// A lone ESC, which only the clock can decide: the byte, then the Tick that
// finds its timeout passed.
void BM_DecodeLoneEsc(benchmark::State& state) {
  KeyDecoder d;
  ff::platform::Micros now = 0;
  for (auto _ : state) {
    d.Feed(0x1b, now);
    now += KeyDecoder::kEscTimeout + 1;
    d.Tick(now);
    std::string k = d.TakeKey();
    benchmark::DoNotOptimize(k.data());
  }
}
BENCHMARK(BM_DecodeLoneEsc);

}  // namespace

BENCHMARK_MAIN();
