// The OS clocks as the platform interface wants them.
#pragma once

#include "platform/platform.h"

namespace ff::platform {

// The monotonic clock in microseconds.
Micros MonotonicMicros();
// The local date and time of day.
LocalTime LocalTimeNow();

}  // namespace ff::platform
