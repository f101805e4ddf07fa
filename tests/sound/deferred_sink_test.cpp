#include "platform/audio/deferred_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace ff::platform;

namespace {

int64_t SteadyMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Recorder : AudioSink {
  std::vector<SoundEntry>* log;
  int* stops;
  std::vector<int64_t>* arrivals = nullptr;  // per entry; -1 when not held
  Recorder(std::vector<SoundEntry>* l, int* s, std::vector<int64_t>* a = nullptr) : log(l), stops(s), arrivals(a) {}
  void Start(const SoundEntry& e, Micros) override {
    log->push_back(e);
    if (arrivals) arrivals->push_back(-1);
  }
  void StartHeld(const SoundEntry& e, Micros, int64_t arrived) override {
    log->push_back(e);
    if (arrivals) arrivals->push_back(arrived);
  }
  void Stop() override { ++*stops; }
};

// Held entries go over with the time each arrived, so that the device can
// count the wait for it as part of their lag.
TEST(DeferredSink, HoldsEntriesUntilTheDeviceIsOpenThenHandsThemOverInOrder) {
  std::vector<SoundEntry> log;
  std::vector<int64_t> arrivals;
  int stops = 0;
  std::promise<void> release;
  auto gate = release.get_future().share();
  DeferredAudioSink sink([&, gate] {
    gate.wait();
    return std::unique_ptr<AudioSink>(new Recorder(&log, &stops, &arrivals));
  });
  const int64_t before = SteadyMicros();
  sink.Start({440, 8}, 0);
  sink.Start({0, 2}, 10);
  EXPECT_TRUE(log.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int64_t released = SteadyMicros();
  release.set_value();
  sink.WaitUntilOpen();
  sink.Start({880, 8}, 20);
  EXPECT_EQ(log, (std::vector<SoundEntry>{{440, 8}, {0, 2}, {880, 8}}));
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_GE(arrivals[0], before);
  EXPECT_LE(arrivals[0], arrivals[1]);
  EXPECT_LT(arrivals[1], released) << "the held entries lost the time they came";
  EXPECT_EQ(arrivals[2], -1) << "an entry for an open device is not held";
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
  sink.Stop();
}

// Nothing is opened for silence: the bonus round's inaudible ticks and a
// string's rests cost no device, and no device means no library mapped.
TEST(DeferredSink, SilenceAloneNeverOpensTheDevice) {
  int opens = 0;
  {
    DeferredAudioSink sink([&] {
      ++opens;
      return std::unique_ptr<AudioSink>(new NullAudioSink);
    });
    sink.Start({0, 2}, 0);
    sink.Start({32767, 32}, 10);
    sink.WaitUntilOpen();
    EXPECT_FALSE(sink.DeviceOpen());
  }
  EXPECT_EQ(opens, 0);
}

// A device that lets go slowly (closing joins an audio thread) is closed on
// the sink's own thread: a note that comes meanwhile returns at once, is
// held, and plays on the device opened after the close.
struct SlowToClose : AudioSink {
  std::vector<SoundEntry>* log;
  std::shared_future<void> gate;
  std::atomic<int>* closing;
  std::atomic<int>* closed;
  SlowToClose(std::vector<SoundEntry>* l, std::shared_future<void> g, std::atomic<int>* c1, std::atomic<int>* c2)
      : log(l), gate(std::move(g)), closing(c1), closed(c2) {}
  ~SlowToClose() override {
    ++*closing;
    gate.wait();
    ++*closed;
  }
  void Start(const SoundEntry& e, Micros) override { log->push_back(e); }
  void Stop() override {}
};

TEST(DeferredSink, AQuietDeviceIsClosedOffTheCallersThreadAndReopenedForTheNextNote) {
  std::vector<SoundEntry> first, second;
  std::promise<void> release;
  auto gate = release.get_future().share();
  std::atomic<int> closing{0}, closed{0};
  int opens = 0;
  DeferredAudioSink sink(
      [&] {
        ++opens;
        return std::unique_ptr<AudioSink>(new SlowToClose(opens == 1 ? &first : &second, gate, &closing, &closed));
      },
      50000);
  sink.Start({440, 8}, 0);
  sink.WaitUntilOpen();
  ASSERT_TRUE(sink.DeviceOpen());
  // Quiet for the release time: the sink's thread lets the device go, with
  // nobody calling in, and is now stuck in the slow close.
  for (int i = 0; i < 400 && closing == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(closing, 1) << "not released after 2 s of quiet";
  // The close cannot end before the gate opens: a Start that waited for it
  // would never return.
  auto started = std::async(std::launch::async, [&] { sink.Start({880, 8}, 100); });
  const bool returned = started.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(returned) << "Start waited for the close";
  EXPECT_EQ(closed, 0);
  release.set_value();
  started.wait();
  sink.WaitUntilOpen();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(first, (std::vector<SoundEntry>{{440, 8}}));
  EXPECT_EQ(second, (std::vector<SoundEntry>{{880, 8}}));
}

}  // namespace
