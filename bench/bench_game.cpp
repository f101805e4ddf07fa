// A whole game on the headless machine: start-up (title skipped), PLAY, a
// player who shoots the first bombs and lets the rest land, the game-over
// report, the hall-of-fame name entry, EXIT. The virtual clock counts the
// game's own time, so "x_real_time" is how many times faster than a person
// would live through it the program runs when nothing has to wait: the
// headroom the test suite's scenario tests and the soak run on.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_support.h"

namespace {

using ff::platform::HeadlessPlatform;
using namespace ffbench;

void BM_WholeHeadlessGame(benchmark::State& state) {
  const int skill = static_cast<int>(state.range(0));
  double virtualMicros = 0;
  double realMicros = 0;
  long presents = 0;
  for (auto _ : state) {
    GameDir dir(skill);
    HeadlessPlatform h;
    // The first key read is the monochrome check, the second skips the title.
    h.TypeAhead("x");
    h.TypeAhead(" ");
    Player player;
    player.shootRow = 10;
    player.shotsLeft = 5;
    player.playAgain = false;
    h.onWait = [&player](HeadlessPlatform& m) {
      const Action a = player.Decide(m.Screen(), m.KeysPending());
      if (a.key != Key::kNone) m.KeyAfter(0, HeadlessKey(a));
    };
    const auto t0 = std::chrono::steady_clock::now();
    const auto result = ff::shell::RunProgram(h);
    const auto t1 = std::chrono::steady_clock::now();
    if (result.status != 0 || player.games != 1 || player.shots != 5) {
      state.SkipWithError(("the scripted game did not end through EXIT: " + result.message + "\n" + h.Dump()).c_str());
      break;
    }
    virtualMicros += static_cast<double>(h.VirtualNow());
    realMicros += std::chrono::duration<double, std::micro>(t1 - t0).count();
    presents += h.presents;
  }
  state.counters["game_s"] = benchmark::Counter(virtualMicros / 1e6, benchmark::Counter::kAvgIterations);
  state.counters["x_real_time"] = realMicros > 0 ? virtualMicros / realMicros : 0;
  state.counters["presents"] = benchmark::Counter(static_cast<double>(presents), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeHeadlessGame)->ArgName("skill")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
