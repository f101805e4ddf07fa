// The OS clocks as the platform interface wants them.
#pragma once

#include "platform/platform.h"

namespace ff::platform {

// The monotonic clock in microseconds.
Micros MonotonicMicros();
// The local date and time of day, `behind` microseconds ago: a backend whose
// game clock was held gives the time of day that clock has reached, so that
// what the game measures on the time of day (a race's speed, a wait of whole
// seconds) stands still while the game cannot be seen, as its monotonic
// clock does.
LocalTime LocalTimeNow(Micros behind = 0);

}  // namespace ff::platform
