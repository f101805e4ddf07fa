#include "platform/audio/deferred_sink.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

using namespace ff::platform;

namespace {

struct Recorder : AudioSink {
  std::vector<SoundEntry>* log;
  int* stops;
  Recorder(std::vector<SoundEntry>* l, int* s) : log(l), stops(s) {}
  void Start(const SoundEntry& e, Micros) override { log->push_back(e); }
  void Stop() override { ++*stops; }
};

TEST(DeferredSink, HoldsEntriesUntilTheDeviceIsOpenThenHandsThemOverInOrder) {
  std::vector<SoundEntry> log;
  int stops = 0;
  std::promise<void> release;
  auto gate = release.get_future().share();
  DeferredAudioSink sink([&, gate] {
    gate.wait();
    return std::unique_ptr<AudioSink>(new Recorder(&log, &stops));
  });
  sink.Start({440, 8}, 0);
  sink.Start({0, 2}, 10);
  EXPECT_TRUE(log.empty());
  release.set_value();
  sink.WaitUntilOpen();
  sink.Start({880, 8}, 20);
  EXPECT_EQ(log, (std::vector<SoundEntry>{{440, 8}, {0, 2}, {880, 8}}));
  sink.Stop();
  EXPECT_EQ(stops, 1);
}

TEST(DeferredSink, StopBeforeTheDeviceIsOpenDropsWhatWasHeld) {
  std::vector<SoundEntry> log;
  int stops = 0;
  std::promise<void> release;
  auto gate = release.get_future().share();
  DeferredAudioSink sink([&, gate] {
    gate.wait();
    return std::unique_ptr<AudioSink>(new Recorder(&log, &stops));
  });
  sink.Start({440, 8}, 0);
  sink.Stop();
  release.set_value();
  sink.WaitUntilOpen();
  sink.Start({523, 8}, 30);
  EXPECT_EQ(log, (std::vector<SoundEntry>{{523, 8}}));
}

TEST(DeferredSink, ADeviceThatNeverOpensIsSilence) {
  DeferredAudioSink sink([] { return std::unique_ptr<AudioSink>(); });
  sink.WaitUntilOpen();
  sink.Start({440, 8}, 0);  // must not fail
  sink.Tick(1000000);
  sink.Stop();
}

}  // namespace
