// The window's Present: from the call until the changed rows of the window's
// surface are handed to the display server, for an unchanged screen, a
// one-cell change and a full redraw; and the raster step alone. Needs a
// display (DISPLAY); under Xvfb: xvfb-run -a build-bench/bench_window.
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
