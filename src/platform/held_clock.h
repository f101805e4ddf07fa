// The game's clock of a backend that can hold the game out of sight (a
// terminal too small, a minimised window): it stands still while the game is
// held, and then goes on from where it stood, so that no fall, frame or race
// moves on while the player cannot see it (see Platform::ReadKey). Within a
// game the time of day the backend reports goes by this clock too, for the
// game measures some spans on the time of day: a race's words per minute, a
// wait of whole seconds. Outside a game nothing is measured that a hold
// could spoil, and the panel's clock and the dates of the records must be
// the real ones: there the time of day catches up.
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
  // How far the time of day the game reads is behind the real one, given
  // `held`, all the time the backend held the game (this clock's and any
  // other way it stops). Held time counts only while a game is in play
  // (`in_game`); a call outside a game forgives all held so far, so the next
  // game starts on the real time.
  Micros TimeOfDayBehind(Micros held, bool in_game) {
    if (!in_game) forgiven_ = held;
    return held - forgiven_;
  }

 private:
  bool held_ = false;
  Micros since_ = 0;  // raw clock, when the hold under way began
  Micros total_ = 0;  // raw time spent held before it
  Micros forgiven_ = 0;  // held time the time of day has caught up on
};

}  // namespace ff::platform
