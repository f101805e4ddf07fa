// A front end that can lose the focus (the window, the page) pauses a game
// being played as Esc pauses it. The rule is one for both: once the focus is
// lost, Esc is read from an empty type-ahead (on every other read, so that a
// loop reading until it is empty ends) until the pause screen shows (a key
// the game throws away, as between two bombs, is followed by another) or no
// game is played any more.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace ff::platform {

class FocusPause {
 public:
  // Whether a game is being played, which losing the focus pauses (the
  // entry point knows; until it says, nothing does).
  void SetGate(std::function<bool()> gate) { gate_ = std::move(gate); }
  bool GameInPlay() const { return gate_ && gate_(); }

  // The focus was lost.
  void Request() {
    if (GameInPlay()) requested_ = true;
  }

  // The next key of `keys` as ReadKey gives it, `shown` being the screen
  // last presented.
  std::string Next(std::deque<std::string>& keys, const VideoMemory& shown) {
    if (requested_ && (!GameInPlay() || PauseShown(shown))) requested_ = false;
    if (keys.empty()) {
      sent_ = requested_ && !sent_;
      return sent_ ? "\x1b" : "";
    }
    sent_ = false;
    std::string key = std::move(keys.front());
    keys.pop_front();
    return key;
  }

 private:
  // The line the game's pause screen (PauseGame) writes at row 6, column 15.
  static bool PauseShown(const VideoMemory& shown) {
    static constexpr std::string_view kHalted = "The game has been halted.";
    for (size_t i = 0; i < kHalted.size(); ++i)
      if (shown.at(6, 15 + static_cast<int>(i)).ch != static_cast<uint8_t>(kHalted[i])) return false;
    return true;
  }

  std::function<bool()> gate_;
  bool requested_ = false;
  bool sent_ = false;  // the last key read was the pause's Esc
};

}  // namespace ff::platform
