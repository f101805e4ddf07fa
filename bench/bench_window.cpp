// The window's Present: from the call until the changed pixels are handed
// to the display server (on X11 put from the window's canvas in shared
// memory and flushed, nothing waited for), for an unchanged screen, a
// one-cell change, a frame of the pause screen (its two dashes a cell on)
// and a full redraw; and the raster step alone. Needs a display (DISPLAY);
// the window opens at the largest whole step of 720x540 the screen holds:
//   xvfb-run -a -s "-screen 0 1600x1200x24" build-bench/bench_window
// for 1440x1080.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "platform/window/window_platform.h"

namespace {

using namespace ff::platform;

VideoMemory Screen(uint8_t seed) {
  VideoMemory v;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) v.at(r, c) = {static_cast<uint8_t>(32 + (r * 7 + c + seed) % 95), static_cast<uint8_t>((r + seed) % 16 | 0x10)};
  return v;
}

WindowPlatform* Window(benchmark::State& state) {
  static std::unique_ptr<WindowPlatform> window;
  static std::string error;
  if (!window && error.empty()) {
    window = WindowPlatform::Open(nullptr, error);
    if (!window && error.empty()) error = "no window";
  }
  if (!window) state.SkipWithError(error.c_str());
  return window.get();
}

const CursorState kHidden{1, 1, false};

void BM_PresentUnchanged(benchmark::State& state) {
  WindowPlatform* w = Window(state);
  if (!w) return;
  const VideoMemory v = Screen(0);
  w->Present(v, kHidden);
  for (auto _ : state) w->Present(v, kHidden);
}
BENCHMARK(BM_PresentUnchanged);

void BM_PresentOneCell(benchmark::State& state) {
  WindowPlatform* w = Window(state);
  if (!w) return;
  VideoMemory v = Screen(0);
  uint8_t n = 0;
  for (auto _ : state) {
    v.at(12, 40).ch = static_cast<uint8_t>(65 + (n++ % 26));
    w->Present(v, kHidden);
  }
}
BENCHMARK(BM_PresentOneCell)->Unit(benchmark::kMicrosecond);

// The pause screen: row 7's dash moves right and row 5's left, a cell a
// frame.
void BM_PresentPauseFrame(benchmark::State& state) {
  WindowPlatform* w = Window(state);
  if (!w) return;
  VideoMemory v = Screen(0);
  for (int c = 1; c <= kCols; ++c) v.at(5, c) = v.at(7, c) = Cell{};
  w->Present(v, kHidden);
  int i = 14;
  for (auto _ : state) {
    v.at(7, i) = Cell{' ', 10};
    v.at(7, i + 1) = Cell{196, 10};
    v.at(5, 78 - i) = Cell{196, 10};
    v.at(5, 79 - i) = Cell{' ', 10};
    w->Present(v, kHidden);
    if (++i > 63) {
      i = 14;
      for (int c = 1; c <= kCols; ++c) v.at(5, c) = v.at(7, c) = Cell{};
    }
  }
}
BENCHMARK(BM_PresentPauseFrame)->Unit(benchmark::kMicrosecond);

void BM_PresentFull(benchmark::State& state) {
  WindowPlatform* w = Window(state);
  if (!w) return;
  const VideoMemory a = Screen(0);
  const VideoMemory b = Screen(1);
  bool flip = false;
  for (auto _ : state) {
    w->Present(flip ? a : b, kHidden);
    flip = !flip;
  }
}
BENCHMARK(BM_PresentFull)->Unit(benchmark::kMicrosecond);

void BM_RasterDraw(benchmark::State& state) {
  const VideoMemory v = Screen(0);
  std::vector<raster::Pixel> pixels(raster::kPixels);
  for (auto _ : state) {
    raster::Draw(v, CursorState{5, 5, true}, true, pixels.data());
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_RasterDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
