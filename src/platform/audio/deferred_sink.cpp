#include "platform/audio/deferred_sink.h"

#include <algorithm>
#include <chrono>

#include "platform/audio/renderer.h"

namespace ff::platform {

namespace {

// More than the title's whole tune: nothing the game plays while the device
// opens is lost, and a device that is slow to open costs bounded memory.
constexpr size_t kMaxHeld = 4096;

int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DeferredAudioSink::DeferredAudioSink(std::function<std::unique_ptr<AudioSink>()> open, int64_t releaseAfterMicros)
    : open_(std::move(open)), release_after_(releaseAfterMicros) {}

DeferredAudioSink::~DeferredAudioSink() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  // Run closes the device before it ends, so this waits for that, and for an open still in
  // progress.
  if (thread_.joinable()) thread_.join();
}

void DeferredAudioSink::EnsureThread() {
  if (!thread_.joinable()) thread_ = std::thread(&DeferredAudioSink::Run, this);
}

void DeferredAudioSink::Start(const SoundEntry& entry, Micros start) {
  std::lock_guard lock(mutex_);
  if (dead_) return;
  if (device_) {
    last_start_ = SteadyMicros();
    device_->Start(entry, start);
    return;
  }
  // A rest alone does not open the device, but one that follows a held note is kept, as it is part
  // of the timeline.
  if (held_.empty() && !SquareWaveRenderer::Audible(entry.frequency)) return;
  last_start_ = SteadyMicros();
  if (held_.size() < kMaxHeld) held_.push_back({entry, start, last_start_});
  wanted_ = true;
  EnsureThread();
  wake_.notify_one();
}

void DeferredAudioSink::Stop() {
  std::lock_guard lock(mutex_);
  // wanted_ stays set, so an open already asked for still completes, with nothing to play.
  held_.clear();
  if (device_) device_->Stop();
}

int64_t DeferredAudioSink::SilentFrom() {
  std::lock_guard lock(mutex_);
  // last_start_ stands in for a sink that has no clock and answers 0.
  return device_ ? std::max(device_->SilentFrom(), last_start_) : last_start_;
}

void DeferredAudioSink::WaitUntilOpen() {
  std::unique_lock lock(mutex_);
  // Returns at once when no open was asked for; busy_ also covers a close in progress.
  done_.wait(lock, [this] { return !busy_ && (!wanted_ || dead_); });
}

bool DeferredAudioSink::DeviceOpen() {
  std::lock_guard lock(mutex_);
  return device_ != nullptr;
}

void DeferredAudioSink::Run() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (!device_ && !dead_ && wanted_) {
      busy_ = true;
      lock.unlock();
      std::unique_ptr<AudioSink> opened = open_();
      lock.lock();
      busy_ = false;
      if (opened) {
        device_ = std::move(opened);
        for (const Held& h : held_) device_->StartHeld(h.entry, h.start, h.arrived);
      } else {
        dead_ = true;
      }
      held_.clear();
      wanted_ = false;
      done_.notify_all();
      // No device will ever open: the thread has nothing left to do.
      if (dead_) break;
      continue;
    }
    if (device_) {
      // Released once nothing has played, and nothing arrived, for a while;
      // the next check is when that would first be true.
      const int64_t due = std::max(device_->SilentFrom(), last_start_) + release_after_;
      const int64_t now = SteadyMicros();
      if (now < due) {
        wake_.wait_for(lock, std::chrono::microseconds(due - now));
        continue;
      }
      std::unique_ptr<AudioSink> closing = std::move(device_);
      busy_ = true;
      lock.unlock();
      closing.reset();
      lock.lock();
      busy_ = false;
      done_.notify_all();
      continue;
    }
    wake_.wait(lock);
  }
  std::unique_ptr<AudioSink> closing = std::move(device_);
  lock.unlock();
  closing.reset();
}

}  // namespace ff::platform
