/*
 * Runs a game against a clock that is only a number: SleepUntil and WaitForInput move it, and both
 * let the test's callback act first. Scripted keys sit in a time-sorted list until Deliver finds
 * them due and moves them to the type-ahead queue, which ReadKey empties. Present keeps a copy of
 * the screen, from which the text functions build UTF-8.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <chrono>


namespace ff::platform {

HeadlessPlatform::HeadlessPlatform() = default;

void HeadlessPlatform::KeyAt(Micros at, std::string key) {
  // upper_bound puts a key behind those already scheduled for the same time, so keys for equal
  // times are read in the order they were added.
  auto pos = std::upper_bound(scheduled_.begin(), scheduled_.end(), at,
                              [](Micros t, const Scheduled& s) { return t < s.at; });
  scheduled_.insert(pos, Scheduled{at, std::move(key)});
}

bool HeadlessPlatform::KeysPending() const { return !waiting_.empty() || !scheduled_.empty(); }

void HeadlessPlatform::Deliver() {
  // The list is sorted, so the due keys are its first n, and one erase after the loop removes them
  // all.
  size_t n = 0;
  while (n < scheduled_.size() && scheduled_[n].at <= now_) {
    waiting_.push_back(std::move(scheduled_[n].key));
    ++n;
  }
  scheduled_.erase(scheduled_.begin(), scheduled_.begin() + static_cast<long>(n));
}

void HeadlessPlatform::CallPlayer() {
  ++waits;
  // The flag keeps a wait made inside the callback from calling it again; that inner wait still
  // counts and still moves the clock.
  if (onWait && !in_player_) {
    in_player_ = true;
    onWait(*this);
    in_player_ = false;
  }
}

void HeadlessPlatform::Present(const VideoMemory& video, const CursorState& cursor) {
  screen_ = video;
  cursor_ = cursor;
  ++presents;
}

std::string HeadlessPlatform::ReadKey() {
  Deliver();
  if (waiting_.empty()) return "";
  std::string key = std::move(waiting_.front());
  waiting_.pop_front();
  return key;
}

void HeadlessPlatform::SleepUntil(Micros t) {
  CallPlayer();
  // The callback may itself have waited beyond t, and the clock must not run backwards.
  if (t > now_) now_ = t;
  Deliver();
}

void HeadlessPlatform::WaitForInput(Micros t) {
  CallPlayer();
  Deliver();
  // A key already waiting ends the wait with no time spent.
  if (!waiting_.empty()) return;
  Micros until = t;
  // With the clock at 100, t at 1000 and a key due at 300, the clock stops at 300.
  if (!scheduled_.empty() && scheduled_.front().at < until) until = scheduled_.front().at;
  if (until > now_) now_ = until;
  Deliver();
}

LocalTime HeadlessPlatform::LocalNow() {
  using namespace std::chrono;
  const sys_days base_day{year{base_.year} / month{static_cast<unsigned>(base_.month)} /
                          day{static_cast<unsigned>(base_.day)}};
  const int64_t base_us = ((base_.hour * 60LL + base_.minute) * 60 + base_.second) * 1000000LL + base_.micros;
  ++local_readings_;
  const Micros stall = stall_reading_ > 0 && local_readings_ >= stall_reading_ ? stall_by_ : 0;
  const int64_t total = base_us + now_ + stall;
  const int64_t day_us = 86400LL * 1000000;
  // From 23:59:59, two seconds on make 86401 s: one day to add to the date and 00:00:01 within it.
  int64_t days = total / day_us;
  int64_t in_day = total % day_us;
  const year_month_day ymd{base_day + std::chrono::days{days}};
  LocalTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.micros = static_cast<int>(in_day % 1000000);
  int64_t secs = in_day / 1000000;
  t.second = static_cast<int>(secs % 60);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.hour = static_cast<int>(secs / 3600);
  return t;
}

void HeadlessPlatform::StartSound(const SoundEntry& entry, Micros start) {
  sounds.push_back(CapturedSound{entry, start});
}

int HeadlessPlatform::PendingSignal() {
  // A raised signal wins over the timed stop.
  if (raised_) return raised_;
  if (now_ >= stop_at_) return stop_signal_;
  return 0;
}

std::string HeadlessPlatform::TextAt(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len && c <= kCols; ++c) out += page_->Text(screen_.at(row, c).ch);
  return out;
}

std::string HeadlessPlatform::RowText(int row) const { return TextAt(row, 1, kCols); }

std::string HeadlessPlatform::Dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", r);
    out += label;
    out += RowText(r);
    out += "|\n";
  }
  return out;
}

}  // namespace ff::platform
