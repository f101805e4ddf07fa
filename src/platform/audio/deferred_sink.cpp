#include "platform/audio/deferred_sink.h"

#include <chrono>

namespace ff::platform {

namespace {
// More than the title's whole tune: nothing the game plays in its first
// moments is lost, and a device that never opens costs bounded memory.
constexpr size_t kMaxHeld = 4096;
}  // namespace

DeferredAudioSink::DeferredAudioSink(std::function<std::unique_ptr<AudioSink>()> open)
    : opening_(std::async(std::launch::async, std::move(open))) {}

DeferredAudioSink::~DeferredAudioSink() { WaitUntilOpen(); }

void DeferredAudioSink::WaitUntilOpen() {
  if (!opening_.valid()) return;
  sink_ = opening_.get();
  if (!sink_) sink_ = std::make_unique<NullAudioSink>();
  for (const Held& h : held_) sink_->Start(h.entry, h.start);
  held_.clear();
}

AudioSink* DeferredAudioSink::Ready() {
  if (!sink_ && opening_.valid() && opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    WaitUntilOpen();
  return sink_.get();
}

void DeferredAudioSink::Start(const SoundEntry& entry, Micros start) {
  if (AudioSink* sink = Ready()) {
    sink->Start(entry, start);
  } else if (held_.size() < kMaxHeld) {
    held_.push_back({entry, start});
  }
}

void DeferredAudioSink::Stop() {
  if (AudioSink* sink = Ready())
    sink->Stop();
  else
    held_.clear();
}

void DeferredAudioSink::Tick(Micros spare) {
  if (AudioSink* sink = Ready()) sink->Tick(spare);
}

}  // namespace ff::platform
