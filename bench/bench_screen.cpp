// Presenting frames through the terminal backend's screen writer: the bytes
// it sends for what the game really draws, and the time it takes to find
// them. The frames come from a real game on the headless machine: the screen
// at a bomb's step and the step before, one frame of an explosion, a whole
// game screen, and every distinct frame of a short game in order.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/terminal/screen_writer.h"

namespace {

using ff::platform::ColorMode;
using ff::platform::CursorState;
using ff::platform::HeadlessPlatform;
using ff::platform::ScreenWriter;
using namespace ffbench;

struct Frames {
  VideoMemory stepBefore, stepAfter;            // one row of a bomb's fall
  VideoMemory blastBefore, blastAfter;          // one frame of an explosion
  std::vector<VideoMemory> game;                // every distinct frame, in order
  bool haveStep = false, haveBlast = false;
};

// Plays a game of a few shots and keeps what the benchmarks need.
Frames Record() {
  Frames f;
  GameDir dir(3);
  HeadlessPlatform h;
  h.TypeAhead("x");
  h.TypeAhead(" ");
  Player player;
  player.shootRow = 10;
  player.shotsLeft = 4;
  player.playAgain = false;
  VideoMemory last;
  int steps = 0;
  int shotsSeen = 0;
  int blastFrames = 0;
  h.onWait = [&](HeadlessPlatform& m) {
    const VideoMemory& now = m.Screen();
    if (player.inGame && f.game.size() < 4000 && (f.game.empty() || !(ChangedCells(f.game.back(), now) == 0)))
      f.game.push_back(now);
    if (player.inGame) {
      const auto before = FindBomb(last);
      const auto after = FindBomb(now);
      // The fifth step of a bomb, well inside the playfield.
      if (!f.haveStep && before && after && after->col == before->col && after->row == before->row + 1 &&
          ChangedCells(last, now) == 2 && ++steps == 5) {
        f.stepBefore = last;
        f.stepAfter = now;
        f.haveStep = true;
      }
      // The sixth frame of the first explosion: one cell, new glyph and colour.
      if (player.shots > shotsSeen) {
        shotsSeen = player.shots;
        blastFrames = 0;
      }
      if (shotsSeen == 1 && !f.haveBlast && ChangedCells(last, now) == 1 && ++blastFrames == 6) {
        f.blastBefore = last;
        f.blastAfter = now;
        f.haveBlast = true;
      }
    }
    last = now;
    const Action a = player.Decide(now, m.KeysPending());
    if (a.key != Key::kNone) m.KeyAfter(0, HeadlessKey(a));
  };
  ff::shell::RunProgram(h);
  return f;
}

const Frames& Recorded() {
  static const Frames f = Record();
  return f;
}

const CursorState kHidden{1, 1, false};

ColorMode Mode(const benchmark::State& state) {
  return state.range(0) ? ColorMode::kTrueColor : ColorMode::kAnsi16;
}

// The writer believes the terminal shows `from`; the iterations present
// `to` and `from` in turn, each one present of the change (the step back is
// the same change mirrored). "bytes" is what presenting `to` sends.
void PresentChange(benchmark::State& state, const VideoMemory& from, const VideoMemory& to) {
  ScreenWriter w(Mode(state));
  std::string out;
  w.Render(from, kHidden, out);
  out.clear();
  w.Render(to, kHidden, out);
  const double bytes = static_cast<double>(out.size());
  bool forward = false;
  for (auto _ : state) {
    out.clear();
    w.Render(forward ? to : from, kHidden, out);
    benchmark::DoNotOptimize(out.data());
    forward = !forward;
  }
  state.counters["bytes"] = bytes;
}

void BM_PresentUnchanged(benchmark::State& state) {
  const auto& f = Recorded();
  PresentChange(state, f.stepAfter, f.stepAfter);
}

void BM_PresentOneCell(benchmark::State& state) {
  const auto& f = Recorded();
  if (!f.haveBlast) return state.SkipWithError("no explosion frame recorded");
  PresentChange(state, f.blastBefore, f.blastAfter);
}

void BM_PresentBombStep(benchmark::State& state) {
  const auto& f = Recorded();
  if (!f.haveStep) return state.SkipWithError("no bomb step recorded");
  PresentChange(state, f.stepBefore, f.stepAfter);
}

void BM_PresentFullRedraw(benchmark::State& state) {
  const auto& f = Recorded();
  ScreenWriter w(Mode(state));
  std::string out;
  double bytes = 0;
  for (auto _ : state) {
    w.Invalidate();
    out.clear();
    w.Render(f.stepAfter, kHidden, out);
    benchmark::DoNotOptimize(out.data());
    bytes = static_cast<double>(out.size());
  }
  state.counters["bytes"] = bytes;
}

// A game's frames in order, as the terminal receives them.
void BM_PresentRecordedGame(benchmark::State& state) {
  const auto& f = Recorded();
  if (f.game.size() < 2) return state.SkipWithError("no game recorded");
  std::string out;
  double bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ScreenWriter w(Mode(state));
    out.clear();
    w.Render(f.game.front(), kHidden, out);  // the first frame is a full redraw
    bytes = 0;
    state.ResumeTiming();
    for (size_t i = 1; i < f.game.size(); ++i) {
      out.clear();
      w.Render(f.game[i], kHidden, out);
      bytes += static_cast<double>(out.size());
    }
    benchmark::DoNotOptimize(out.data());
  }
  const double frames = static_cast<double>(f.game.size() - 1);
  state.counters["frames"] = frames;
  state.counters["bytes_per_frame"] = bytes / frames;
  state.counters["ns_per_frame"] = benchmark::Counter(frames * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PresentUnchanged)->ArgName("truecolor")->Arg(0);
BENCHMARK(BM_PresentOneCell)->ArgName("truecolor")->Arg(0)->Arg(1);
BENCHMARK(BM_PresentBombStep)->ArgName("truecolor")->Arg(0)->Arg(1);
BENCHMARK(BM_PresentFullRedraw)->ArgName("truecolor")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRecordedGame)->ArgName("truecolor")->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
