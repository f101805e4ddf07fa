#include "platform/web/browser/web_platform.h"

#include <algorithm>
#include <cmath>

#include "platform/os_clock.h"
#include "platform/web/browser/page_calls.h"
#include "platform/raster/raster.h"
#include "platform/web/web_keys.h"

namespace ff::platform {
namespace {

// Sound is pulled by the page in blocks, which wakes the page for every
// block while an audio context runs; like the desktop game's device, the
// context is let go after this long without a note.
constexpr double kIdleReleaseMs = 1500;
// The page has one thread, and closing a context takes it for a moment (tens
// of milliseconds on a busy machine): only a sleep this long hides it, so no
// bomb step or frame comes late for it.
constexpr Micros kReleaseSpareMicros = 100000;
// While a note still sounds, a long sleep (a menu waits a minute) is cut to
// this, so that the context is let go soon after the note ends.
constexpr Micros kAudioRecheckMicros = 250000;

}  // namespace

WebPlatform::WebPlatform() : pixels_(raster::kPixels), rgba_(raster::kPixels * 4) {}

// Only the cells that changed are drawn again, and only the rectangle around
// them goes to the canvas: a bomb's step changes two cells of 2000, and a
// present that changes none costs the page nothing. The game keeps the
// cursor hidden, so nothing blinks.
void WebPlatform::Present(const VideoMemory& video, const CursorState& cursor) {
  raster::Rect r;
  if (!has_shown_) {
    raster::Draw(video, cursor, true, pixels_.data(), *page_);
    r = {0, 0, raster::kWidth, raster::kHeight};
  } else {
    r = raster::DrawChanges(shown_, cursor_, video, cursor, pixels_.data(), *page_);
  }
  shown_ = video;
  cursor_ = cursor;
  has_shown_ = true;
  if (r.w == 0) return;
  for (int line = r.y; line < r.y + r.h; ++line) {
    const size_t at = static_cast<size_t>(line) * raster::kWidth + r.x;
    raster::ToRgba(&pixels_[at], static_cast<size_t>(r.w), &rgba_[at * 4]);
  }
  ff_js_draw(rgba_.data(), r.x, r.y, r.w, r.h);
}

void WebPlatform::UseCodePage(const CodePage& page) {
  if (&page == page_) return;
  page_ = &page;
  // The canvas shows the old page's glyphs: the whole screen again.
  if (has_shown_) {
    has_shown_ = false;
    Present(shown_, cursor_);
  }
}

std::string WebPlatform::ReadKey() { return focus_pause_.Next(keys_, shown_); }

void WebPlatform::PushKey(std::string value) {
  // As the PC's type-ahead buffer dropped keys when full (ours is far larger).
  if (keys_.size() < 1024) keys_.push_back(std::move(value));
}

void WebPlatform::TypeAhead(const std::vector<std::string>& values) {
  keys_.insert(keys_.begin(), values.begin(), values.end());
}

Micros WebPlatform::Now() { return static_cast<Micros>(ff_js_game_clock_us()); }

void WebPlatform::Wait(Micros t, bool until_key) {
  awaiting_key_ = until_key;
  for (;;) {
    if (ff_js_page_hidden()) {
      // Held: nothing runs out while the player cannot see the game. The
      // clock the game reads has stopped too, so the wait goes on where it
      // was once the page is back; a wait for keys returns, so that its
      // caller reads the time of day again (the panel's clock).
      ff_js_sleep(-1, 0);
      if (until_key) break;
      continue;
    }
    if (until_key && !keys_.empty()) break;
    if (end_requested_) break;  // the program ends at once (PendingSignal)
    const Micros now = Now();
    if (now >= t) break;
    Micros sleep = t - now;
    if (sleep >= kReleaseSpareMicros) {
      const Micros recheck = ReleaseIdleAudio();
      if (recheck >= 0 && recheck < sleep) sleep = recheck;
    }
    ff_js_sleep(static_cast<double>(sleep) / 1000.0, until_key ? 1 : 0);
  }
  awaiting_key_ = false;
}

void WebPlatform::WaitUntilKey() {
  while (keys_.empty() && !end_requested_) Wait(INT64_MAX, true);
}

LocalTime WebPlatform::LocalNow() { return LocalTimeNow(); }

std::u32string WebPlatform::DesktopKeys() {
  return DesktopKeysFromLayoutMap([](std::string_view code) {
    char key[16] = {};
    ff_js_layout_key(std::string(code).c_str(), key, sizeof key);
    return std::string(key);
  });
}

// ---- Sound ----

void WebPlatform::AudioStarted(int sampleRate, int buffer) {
  sample_rate_ = sampleRate;
  // The lead covers the block the page has already pulled and 10 ms for the
  // timers of a busy page.
  stream_ = std::make_unique<SoundStream>(sampleRate, buffer + sampleRate / 100);
  audio_running_ = true;
  called_back_ = false;
  idle_since_ms_ = 0;
}

void WebPlatform::StartSound(const SoundEntry& entry, Micros start) {
  // Before the player's first key the browser allows no sound.
  if (!stream_) return;
  if (!audio_running_) {
    ff_js_audio_resume();
    audio_running_ = true;
    called_back_ = false;
    stream_->Stop();
  }
  idle_since_ms_ = 0;
  int64_t now_sample = stream_->Renderer().Position();
  if (called_back_)
    now_sample = callback_position_ + static_cast<int64_t>(std::llround((ff_js_wall_ms() - callback_wall_ms_) * sample_rate_ / 1000.0));
  stream_->Start(entry, start, now_sample);
}

void WebPlatform::StopSound() {
  if (stream_) stream_->Stop();
}

Micros WebPlatform::ReleaseIdleAudio() {
  if (!stream_ || !audio_running_) return -1;
  if (!stream_->Renderer().Idle()) {
    idle_since_ms_ = 0;
    return kAudioRecheckMicros;
  }
  const double now = ff_js_wall_ms();
  if (idle_since_ms_ == 0) idle_since_ms_ = now;
  const double quiet = now - idle_since_ms_;
  if (quiet < kIdleReleaseMs) return static_cast<Micros>(std::ceil((kIdleReleaseMs - quiet) * 1000));
  ff_js_audio_suspend();
  audio_running_ = false;
  idle_since_ms_ = 0;
  return -1;
}

const float* WebPlatform::RenderAudio(int count) {
  samples_.resize(static_cast<size_t>(count));
  floats_.resize(static_cast<size_t>(count));
  if (!stream_) {
    std::fill(floats_.begin(), floats_.end(), 0.0f);
    return floats_.data();
  }
  called_back_ = true;
  callback_wall_ms_ = ff_js_wall_ms();
  callback_position_ = stream_->Renderer().Position();
  stream_->Render(samples_.data(), samples_.size());
  for (size_t i = 0; i < samples_.size(); ++i) floats_[i] = static_cast<float>(samples_[i]) / 32768.0f;
  return floats_.data();
}

}  // namespace ff::platform
