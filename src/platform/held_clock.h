// The game's clock of a backend that can hold the game out of sight (a
// terminal too small, a minimised window): it stands still while the game is
// held, and then goes on from where it stood, so that no fall, frame or race
// moves on while the player cannot see it (see Platform::ReadKey). The time
// of day the backend reports goes by this clock too (raw less Now: how far
// behind it is), for the game measures some spans on the time of day: a
// race's words per minute, a wait of whole seconds.
#pragma once

#include "platform/platform.h"

namespace ff::platform {

class HeldClock {
 public:
  // `raw` is the backend's own monotonic clock at the moment of the call.
  void Hold(Micros raw) {
    if (held_) return;
    held_ = true;
    since_ = raw;
  }
  void Release(Micros raw) {
    if (!held_) return;
    held_ = false;
    total_ += raw - since_;
  }
  // The raw clock less every span spent held (the one under way included).
  Micros Now(Micros raw) const { return (held_ ? since_ : raw) - total_; }
  bool Held() const { return held_; }

 private:
  bool held_ = false;
  Micros since_ = 0;  // raw clock, when the hold under way began
  Micros total_ = 0;  // raw time spent held before it
};

}  // namespace ff::platform
