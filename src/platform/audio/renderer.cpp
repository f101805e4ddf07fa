#include "platform/audio/renderer.h"

#include <algorithm>
#include <cstring>

namespace ff::platform {

namespace {

// One unit is 2048 / 1193180 s.
constexpr int64_t kUnitNumerator = 2048;
constexpr int64_t kUnitDenominator = 1193180;

// The correction PolyBLEP adds around a jump of the naive square wave: it
// replaces the step by a smooth two-sample polynomial, which removes most of
// the aliasing a raw square wave folds back below Nyquist.
inline double Blep(double t, double dt) {
  if (t < dt) {
    const double x = t / dt;
    return x + x - x * x - 1.0;
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

}  // namespace

int64_t MicrosToSamples(Micros micros, int sampleRate) {
  const bool negative = micros < 0;
  const int64_t m = negative ? -micros : micros;
  const int64_t samples = m / 1000000 * sampleRate + (m % 1000000 * sampleRate + 500000) / 1000000;
  return negative ? -samples : samples;
}

Micros QueueUnitsToMicros(int64_t units) {
  // 59659 units are exactly 102.4 s; splitting there keeps the product in range.
  constexpr int64_t kUnitsPerPeriod = 59659;
  constexpr int64_t kMicrosPerPeriod = 102400000;
  return units / kUnitsPerPeriod * kMicrosPerPeriod + units % kUnitsPerPeriod * kMicrosPerPeriod / kUnitsPerPeriod;
}

SquareWaveRenderer::SquareWaveRenderer(int sampleRate) : rate_(sampleRate), ring_(512) {}

void SquareWaveRenderer::Queue(const SoundEntry& entry, int64_t at) {
  if (entry.units <= 0) return;
  const int64_t start = std::max({at, position_, last_end_});
  // A fraction of a sample only means something within one unbroken run.
  if (start != last_end_) carry_ = 0;
  carry_ += static_cast<int64_t>(entry.units) * kUnitNumerator * rate_;
  const int64_t length = carry_ / kUnitDenominator;
  carry_ %= kUnitDenominator;
  last_end_ = start + length;
  if (length == 0) return;
  if (count_ == ring_.size()) {
    // Grows only here, on the game's side; the audio callback never allocates.
    std::vector<Item> bigger(ring_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
    ring_ = std::move(bigger);
    head_ = 0;
  }
  ring_[(head_ + count_) % ring_.size()] = Item{entry.frequency, start, length};
  ++count_;
}

void SquareWaveRenderer::Clear() {
  head_ = 0;
  count_ = 0;
  carry_ = 0;
  last_end_ = position_;
  joinable_ = false;
}

const SquareWaveRenderer::Item* SquareWaveRenderer::Next() const {
  if (count_ < 2) return nullptr;
  return &ring_[(head_ + 1) % ring_.size()];
}

void SquareWaveRenderer::PopFront() {
  head_ = (head_ + 1) % ring_.size();
  --count_;
}

void SquareWaveRenderer::Render(int16_t* out, size_t count) {
  int64_t pos = position_;
  const int64_t stop = position_ + static_cast<int64_t>(count);
  auto silence = [&](int64_t to) {
    std::memset(out + (pos - position_), 0, static_cast<size_t>(to - pos) * sizeof(int16_t));
    pos = to;
  };
  while (pos < stop) {
    if (count_ == 0) {
      silence(stop);
      joinable_ = false;
      break;
    }
    Item& item = Front();
    if (pos < item.start) {
      silence(std::min(stop, item.start));
      joinable_ = false;
      continue;
    }
    const int64_t end = item.start + item.length;
    const int64_t to = std::min(stop, end);
    if (Audible(item.frequency)) {
      RenderTone(item, out + (pos - position_), pos, to);
      pos = to;
    } else {
      silence(to);
    }
    if (pos == end) {
      joinable_ = Audible(item.frequency) && !item.fadedOut;
      PopFront();
    }
  }
  position_ = stop;
}

void SquareWaveRenderer::RenderTone(Item& item, int16_t* out, int64_t from, int64_t to) {
  if (!item.begun) {
    item.begun = true;
    item.fadeIn = !joinable_;
    // A tone that follows silence starts on a fixed phase, so the same
    // string always renders the same samples; a quarter cycle in, on the
    // high half, so that its first sample sounds and no edge of the wave
    // falls on the onset.
    if (item.fadeIn) phase_ = 0.25;
  }
  const int64_t ramp = std::min<int64_t>(kRampSamples, item.length / 2);
  const Item* next = Next();
  const bool joins = next && next->start == item.start + item.length && Audible(next->frequency);
  const double dt = static_cast<double>(item.frequency) / rate_;
  const double scale = kAmplitude;
  double phase = phase_;
  for (int64_t p = from; p < to; ++p) {
    const int64_t i = p - item.start;
    double gain = 1.0;
    if (item.fadeIn && i < ramp) gain = static_cast<double>(i + 1) / static_cast<double>(ramp + 1);
    const int64_t left = item.length - i;
    // Once a fade-out has begun it runs to the end, even if a joining tone
    // arrives meanwhile: a jump back to full volume would click.
    if ((item.fadedOut || !joins) && left <= ramp) {
      gain *= static_cast<double>(left) / static_cast<double>(ramp + 1);
      item.fadedOut = true;
    }
    double v = phase < 0.5 ? 1.0 : -1.0;
    v += Blep(phase, dt);
    double half = phase + 0.5;
    if (half >= 1.0) half -= 1.0;
    v -= Blep(half, dt);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
    const double s = v * gain * scale;
    out[p - from] = static_cast<int16_t>(s >= 0 ? s + 0.5 : s - 0.5);
  }
  phase_ = phase;
}

SoundStream::SoundStream(int sampleRate, int64_t leadSamples)
    : renderer_(sampleRate), lead_(leadSamples), tolerance_(std::max<int64_t>(leadSamples / 2, sampleRate / 1000)) {}

void SoundStream::Start(const SoundEntry& entry, Micros start, int64_t nowSample) {
  if (entry.units <= 0) return;
  const int64_t fresh = nowSample + lead_;
  int64_t at = fresh;
  if (has_prev_) {
    const Micros gap = start - prev_end_;
    // The player computes ends from a run's total units, this side from each
    // entry's start: they differ by at most a microsecond of rounding.
    if (gap >= -2 && gap <= 2) {
      at = renderer_.LastEnd();
    } else if (gap > 0) {
      const int64_t chained = renderer_.LastEnd() + MicrosToSamples(gap, renderer_.SampleRate());
      if (chained >= fresh - tolerance_ && chained <= fresh + tolerance_) at = chained;
    }
  }
  renderer_.Queue(entry, at);
  has_prev_ = true;
  prev_end_ = start + QueueUnitsToMicros(entry.units);
}

void SoundStream::Stop() {
  renderer_.Clear();
  has_prev_ = false;
}

}  // namespace ff::platform
