/*
 * Reads the system clocks and converts them to the platform's microseconds and local calendar
 * fields, cutting off any fraction of a microsecond.
 */
#include "platform/os_clock.h"

#include <ctime>

namespace ff::platform {

Micros MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<Micros>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

LocalTime LocalTimeNow(Micros behind) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  if (behind > 0) {
    // The shift comes before the calendar conversion, so it carries through minutes, hours and
    // dates. At 10.2 s with behind = 500000, at is 9700000, which splits into 9 s and 700000000
    // ns.
    const Micros at = static_cast<Micros>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000 - behind;
    ts.tv_sec = static_cast<time_t>(at / 1000000);
    ts.tv_nsec = static_cast<long>(at % 1000000) * 1000;
  }
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  LocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second (60) would read as a 61st second; the PC's clock had none.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.micros = static_cast<int>(ts.tv_nsec / 1000);
  return t;
}

}  // namespace ff::platform
