// Timing on the real terminal backend: the real program runs on a pseudo
// terminal of 80x25, through TerminalPlatform, with the machine's audio
// device, while a scripted player types into the terminal as a person would.
// A measuring platform sits between the program and the terminal backend:
// it forwards every call unchanged and notes when each wait was asked for,
// what it was asked to wait until, when it returned, and what each present
// sent. The game's code is untouched; what is measured is what the player
// gets.
//
// Figures (counters), per skill:
//   step_err_*      a bomb step's period (one row of fall, from one picture
//                   of the bomb to the next) against its delay in units of
//                   1/45201 s, in per cent
//   wrong_2step_err_*  across a wrong key: from the picture of the bomb at
//                   the row where the key was read to the picture two rows
//                   lower, against two delays, in per cent (the laser is
//                   held inside that span and must not lengthen it)
//   laser_ms_*      how long each laser stood: from the present that showed
//                   it to the present that erased it
//   blast_*         a hit's 32-frame explosion, from the start of the frame
//                   the hit began in to the end of its 32nd frame (533 ms)
//   frame_late_*    how late each 60 Hz frame wait returned after its frame
//                   boundary, in microseconds
//   step_bytes_*    bytes sent to the terminal for one row of fall
//   hit_bytes_mean  bytes sent for a hit: the laser, the explosion's frames,
//                   then the score and the next bomb
//   key_read_ms_*   from a key's arrival at the terminal to the game reading
//                   it (a falling bomb reads keys once per step)
//   present_us_p50  time the backend takes to present a frame (diff, write)
//
// FF_BENCH_TRACE=1 prints each bomb step that missed 2 %, with where its
// time went.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/deferred_sink.h"
#include "platform/terminal/screen_writer.h"
#include "platform/terminal/terminal_platform.h"

namespace {

using ff::platform::CursorState;
using ff::platform::LocalTime;
using ff::platform::Platform;
using ff::platform::ScreenWriter;
using ff::platform::SoundEntry;
using namespace ffbench;

constexpr Micros kFrame = ff::console::kFrameMicros;

struct WaitRecord {
  bool frame = false;      // a 60 Hz frame wait (its target is a frame boundary)
  bool input = false;      // WaitForInput rather than SleepUntil
  Micros call = 0, target = 0, ret = 0;
  Micros presented = 0;    // when the present before the wait had been written
  long bytes = 0;          // what that present sent
  int bombRow = 0, bombCol = 0;
  int stepDelay = 0;       // Round.StepDelay at the time
  bool shotBefore = false; // the player typed a shot at this wait
  bool laser = false;      // the picture before the wait shows a laser
};

// A laser in the picture: code 179 anywhere in rows 4-24.
bool ShowsLaser(const VideoMemory& v) {
  for (int row = 4; row <= 24; ++row)
    for (int col = 1; col <= ff::platform::kCols; ++col)
      if (v.at(row, col).ch == 179) return true;
  return false;
}

// Forwards to the terminal backend; records; plays.
class MeasuringPlatform : public Platform {
 public:
  MeasuringPlatform(Platform& inner, int keyboardFd, Player& player, int wantSteps, int wantBlasts)
      : inner_(inner),
        keyboard_(keyboardFd),
        player_(player),
        wantSteps_(wantSteps),
        wantBlasts_(wantBlasts),
        shadow_(ff::platform::ColorModeFromEnv(std::getenv("COLORTERM"))) {}

  std::vector<WaitRecord> waits;
  std::vector<Micros> presentMicros;
  std::vector<double> keyReadMs;

  void Present(const VideoMemory& video, const CursorState& cursor) override {
    const Micros t0 = inner_.Now();
    inner_.Present(video, cursor);
    presentedAt_ = inner_.Now();
    presentMicros.push_back(presentedAt_ - t0);
    // The same writer the backend runs, fed the same pictures, sends the
    // same bytes: this counts them per present.
    out_.clear();
    shadow_.Render(video, cursor, out_);
    lastBytes_ = static_cast<long>(out_.size());
    last_ = video;
  }
  std::string ReadKey() override {
    std::string k = inner_.ReadKey();
    if (!k.empty() && !typedAt_.empty()) {
      keyReadMs.push_back(static_cast<double>(inner_.Now() - typedAt_.front()) / 1000.0);
      typedAt_.erase(typedAt_.begin());
    }
    return k;
  }
  Micros Now() override { return inner_.Now(); }
  void SleepUntil(Micros t) override { Wait(t, false); }
  void WaitForInput(Micros t) override { Wait(t, true); }
  LocalTime LocalNow() override { return inner_.LocalNow(); }
  void StartSound(const SoundEntry& entry, Micros start) override { inner_.StartSound(entry, start); }
  void StopSound() override { inner_.StopSound(); }
  int PendingSignal() override {
    if (done_) return SIGTERM;  // enough measured: end the run as a signal would
    return inner_.PendingSignal();
  }

 private:
  void Wait(Micros t, bool input) {
    WaitRecord w;
    w.input = input;
    w.target = t;
    w.frame = !input && t % kFrame == 0;
    w.presented = presentedAt_;
    w.bytes = lastBytes_;
    if (const auto bomb = FindBomb(last_); bomb && player_.inGame) {
      w.bombRow = bomb->row;
      w.bombCol = bomb->col;
    }
    w.stepDelay = ff::Round.StepDelay;
    w.laser = ShowsLaser(last_);
    const int before = player_.shots;
    const Action a = player_.Decide(last_, !typedAt_.empty());
    w.shotBefore = player_.shots > before;
    if (a.key != Key::kNone) Type(TerminalBytes(a));
    w.call = inner_.Now();
    if (input)
      inner_.WaitForInput(t);
    else
      inner_.SleepUntil(t);
    w.ret = inner_.Now();
    waits.push_back(w);
    // A step whose wait a key woke is waited for twice: counted once.
    if (w.frame == false && w.bombRow > 0 && (w.bombRow != stepRow_ || w.bombCol != stepCol_)) ++stepsSeen_;
    stepRow_ = w.bombRow;
    stepCol_ = w.bombCol;
    if (w.shotBefore) ++blastsSeen_;
    if (stepsSeen_ >= wantSteps_ && blastsSeen_ >= wantBlasts_ + 1) done_ = true;
  }

  void Type(const std::string& bytes) {
    typedAt_.push_back(inner_.Now());
    [[maybe_unused]] ssize_t n = write(keyboard_, bytes.data(), bytes.size());
  }

  Platform& inner_;
  int keyboard_;
  Player& player_;
  int wantSteps_;
  int wantBlasts_;
  ScreenWriter shadow_;
  std::string out_;
  VideoMemory last_;
  Micros presentedAt_ = 0;
  long lastBytes_ = 0;
  std::vector<Micros> typedAt_;
  int stepsSeen_ = 0;
  int stepRow_ = 0, stepCol_ = 0;  // the bomb at the last wait
  int blastsSeen_ = 0;
  bool done_ = false;
};

// The audio device, counted as it is let go.
class CountedDevice : public ff::platform::AudioSink {
 public:
  CountedDevice(std::unique_ptr<ff::platform::AudioSink> device, std::atomic<int>& closes)
      : device_(std::move(device)), closes_(closes) {}
  ~CountedDevice() override {
    device_.reset();
    ++closes_;
  }
  void Start(const ff::platform::SoundEntry& e, ff::platform::Micros start) override { device_->Start(e, start); }
  void Stop() override { device_->Stop(); }
  int64_t SilentFrom() override { return device_->SilentFrom(); }

 private:
  std::unique_ptr<ff::platform::AudioSink> device_;
  std::atomic<int>& closes_;
};

struct Run {
  std::vector<WaitRecord> waits;
  std::vector<Micros> presentMicros;
  std::vector<double> keyReadMs;
  long terminalBytes = 0;
  int deviceOpens = 0;   // the audio device opened during the run
  int deviceCloses = 0;  // and let go
  int status = 0;
  std::string error;
};

// Runs the program on a fresh pseudo terminal until `steps` bomb steps and
// `blasts` explosions have been seen. Standard input and output are the
// terminal's for the run and are given back afterwards.
Run RunOnPseudoTerminal(int skill, int steps, int blasts, int shootRow) {
  Run run;
  GameDir dir(skill);
  int master = -1;
  int slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    run.error = "openpty failed";
    return run;
  }
  // The keys typed ahead below wait in a raw line, as on a terminal whose
  // program reads them at once; the game keeps raw mode's type-ahead.
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);

  std::cout.flush();
  std::fflush(stdout);
  const int savedIn = dup(STDIN_FILENO);
  const int savedOut = dup(STDOUT_FILENO);
  dup2(slave, STDIN_FILENO);
  dup2(slave, STDOUT_FILENO);
  close(slave);

  // The terminal's side: everything the game writes is read and counted,
  // as a terminal emulator would take it.
  std::atomic<long> received{0};
  std::thread drain([master, &received] {
    char buf[65536];
    for (;;) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) {
        received += n;
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;  // EIO: the last slave descriptor is closed
      }
    }
  });

  // The monochrome check's key, then the space that skips the title.
  [[maybe_unused]] ssize_t typed = write(master, "x ", 2);

  std::string error;
  // The audio device as the game has it: opened by the first note and
  // released after each quiet spell, on its own thread, so that its opening
  // and closing fall inside the measured steps as they would in play.
  std::atomic<int> opens{0}, closes{0};
  auto term = ff::platform::TerminalPlatform::Open(
      std::make_unique<ff::platform::DeferredAudioSink>([&]() -> std::unique_ptr<ff::platform::AudioSink> {
        auto device = ff::platform::OpenAudioDevice();
        if (!device) return device;
        ++opens;
        return std::make_unique<CountedDevice>(std::move(device), closes);
      }),
      error);
  if (term) {
    Player player;
    player.shootRow = shootRow;
    player.wrongRow = shootRow / 2;
    MeasuringPlatform m(*term, master, player, steps, blasts);
    ff::console::Attach(&m);
    const auto result = ff::shell::RunProgram(m);
    term->Restore();
    // Counted before the sink goes: its last close is the program's exit.
    run.deviceOpens = opens;
    run.deviceCloses = closes;
    term.reset();
    run.status = result.status;
    run.waits = std::move(m.waits);
    run.presentMicros = std::move(m.presentMicros);
    run.keyReadMs = std::move(m.keyReadMs);
  } else {
    run.error = error;
  }

  dup2(savedIn, STDIN_FILENO);
  dup2(savedOut, STDOUT_FILENO);
  close(savedIn);
  close(savedOut);
  drain.join();
  close(master);
  run.terminalBytes = received;
  return run;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())) - 1));
  return v[i];
}

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / static_cast<double>(v.size());
}

double MaxAbs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::abs(x));
  return m;
}

void BM_TerminalGame(benchmark::State& state) {
  const int skill = static_cast<int>(state.range(0));
  Run run;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // More steps than the 200 measured: the first step of each bomb has no
    // step before it, and the steps around a wrong key are measured apart.
    run = RunOnPseudoTerminal(skill, 260, 10, 14);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  if (!run.error.empty()) return state.SkipWithError(run.error.c_str());

  const auto& w = run.waits;
  std::vector<double> stepErr, stepBytes, blastMs, blastErr, frameLate, hitBytes;
  // A step's wait notes when a key comes (it wakes at the key, and sleeps
  // on to the step's end after it): the second wait of the same picture is
  // the same step, timed from the picture's first present.
  std::vector<WaitRecord> steps;
  for (const WaitRecord& r : w) {
    if (!steps.empty() && !r.frame && r.bombRow > 0 && r.bombRow == steps.back().bombRow &&
        r.bombCol == steps.back().bombCol && !r.laser && !steps.back().laser && !steps.back().frame) {
      steps.back().input = steps.back().input && r.input;
      continue;
    }
    steps.push_back(r);
  }
  for (size_t i = 1; i < steps.size(); ++i) {
    const WaitRecord& a = steps[i - 1];
    const WaitRecord& b = steps[i];
    // Two pictures of the same bomb one row apart, with nothing between.
    // The step after a wrong key's laser gives its time back (the fall keeps
    // its cadence): it is measured with the wrong keys below.
    const bool afterLaser = i >= 2 && steps[i - 2].laser;
    if (!a.frame && !b.frame && !a.laser && !b.laser && !afterLaser && a.bombRow > 0 && b.bombCol == a.bombCol &&
        b.bombRow == a.bombRow + 1 && b.stepDelay == a.stepDelay) {
      const double nominal = a.stepDelay * ff::console::kMicrosPerDelayUnit;
      stepErr.push_back(100.0 * (static_cast<double>(b.presented - a.presented) - nominal) / nominal);
      // FF_BENCH_TRACE=1 shows where a step beyond the 2 % went: the game's
      // own work before the wait, the wake-up's lateness, the present after.
      if (std::getenv("FF_BENCH_TRACE") && std::abs(stepErr.back()) > 2)
        std::fprintf(stderr, "step at row %d: %+.2f%%; work %ld us, late %ld us, present %ld us\n", b.bombRow,
                     stepErr.back(), static_cast<long>(a.call - a.presented), static_cast<long>(a.ret - a.target),
                     static_cast<long>(b.presented - a.ret));
      stepBytes.push_back(static_cast<double>(b.bytes));
    }
  }
  for (const WaitRecord& r : w)
    if (r.frame) frameLate.push_back(static_cast<double>(r.ret - r.target));
  // Every laser: its hold, then the present that erased it.
  std::vector<double> laserMs, wrongErr;
  for (size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i].laser && !w[i + 1].laser)
      laserMs.push_back(static_cast<double>(w[i + 1].presented - w[i].presented) / 1000.0);
  // A wrong key: the step that read it, its laser's hold, then the bomb
  // one and two rows lower.
  for (size_t i = 1; i + 2 < steps.size(); ++i) {
    const WaitRecord& read = steps[i - 1];
    const WaitRecord& hold = steps[i];
    const WaitRecord& next = steps[i + 1];
    const WaitRecord& after = steps[i + 2];
    if (!hold.laser || read.laser || read.frame || read.bombRow <= 0 || hold.bombRow != read.bombRow) continue;
    if (next.bombRow != read.bombRow + 1 || after.bombRow != read.bombRow + 2 || after.bombCol != read.bombCol ||
        next.frame || after.frame || after.stepDelay != read.stepDelay)
      continue;
    const double nominal = 2 * read.stepDelay * ff::console::kMicrosPerDelayUnit;
    wrongErr.push_back(100.0 * (static_cast<double>(after.presented - read.presented) - nominal) / nominal);
  }
  // A hit: the step at which the shot was typed, the laser's hold, then the
  // explosion's 16 waits, each to the second frame boundary ahead (a glyph
  // stays two frames, and nothing is drawn at the frame between).
  for (size_t shot = 0; shot + 1 < w.size(); ++shot) {
    if (!w[shot].shotBefore) continue;
    // The shot wakes the step's wait, which sleeps on to the step's end: the
    // laser follows that second wait.
    size_t i = shot;
    if (!w[i + 1].laser && !w[i + 1].frame && w[i + 1].bombRow == w[i].bombRow && i + 2 < w.size()) ++i;
    if (!w[i + 1].laser) continue;
    const size_t first = i + 2;
    size_t end = first;
    while (end < w.size() && w[end].frame) ++end;
    if (end - first < 16 || end - first > 18 || end >= w.size()) continue;
    const size_t blast = end - 16;
    const Micros begin = w[blast].target - 2 * kFrame;
    const double ms = static_cast<double>(w[end - 1].ret - begin) / 1000.0;
    blastMs.push_back(ms);
    blastErr.push_back(100.0 * (ms - 32 * kFrame / 1000.0) / (32 * kFrame / 1000.0));
    // Everything presented from the laser on, up to and with the picture
    // of the next bomb (which carries the new score).
    double bytes = 0;
    for (size_t k = i + 1; k <= end; ++k) bytes += static_cast<double>(w[k].bytes);
    hitBytes.push_back(bytes);
  }
  std::vector<double> presentUs(run.presentMicros.begin(), run.presentMicros.end());

  state.counters["steps"] = static_cast<double>(stepErr.size());
  state.counters["step_err_mean_pct"] = Mean(stepErr);
  state.counters["step_err_max_pct"] = MaxAbs(stepErr);
  state.counters["step_bytes_p50"] = Percentile(stepBytes, 50);
  state.counters["step_bytes_max"] = Percentile(stepBytes, 100);
  state.counters["wrong_keys"] = static_cast<double>(wrongErr.size());
  state.counters["wrong_2step_err_mean_pct"] = Mean(wrongErr);
  state.counters["wrong_2step_err_max_pct"] = MaxAbs(wrongErr);
  state.counters["lasers"] = static_cast<double>(laserMs.size());
  state.counters["laser_ms_min"] = laserMs.empty() ? 0 : *std::min_element(laserMs.begin(), laserMs.end());
  state.counters["laser_ms_mean"] = Mean(laserMs);
  state.counters["blasts"] = static_cast<double>(blastMs.size());
  state.counters["blast_ms_mean"] = Mean(blastMs);
  state.counters["blast_err_max_pct"] = MaxAbs(blastErr);
  state.counters["hit_bytes_mean"] = Mean(hitBytes);
  state.counters["frames"] = static_cast<double>(frameLate.size());
  state.counters["frame_late_p50_us"] = Percentile(frameLate, 50);
  state.counters["frame_late_p99_us"] = Percentile(frameLate, 99);
  state.counters["frame_late_max_us"] = Percentile(frameLate, 100);
  state.counters["key_read_ms_mean"] = Mean(run.keyReadMs);
  state.counters["key_read_ms_max"] = Percentile(run.keyReadMs, 100);
  state.counters["present_us_p50"] = Percentile(presentUs, 50);
  state.counters["terminal_bytes"] = static_cast<double>(run.terminalBytes);
  state.counters["device_opens"] = run.deviceOpens;
  state.counters["device_closes"] = run.deviceCloses;
  if (stepErr.size() < 200 || blastMs.empty()) {
    const std::string why = "too few steps or explosions were seen: " + std::to_string(stepErr.size()) + " steps, " +
                            std::to_string(blastMs.size()) + " explosions";
    state.SkipWithError(why.c_str());
  }
}
BENCHMARK(BM_TerminalGame)
    ->ArgName("skill")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
