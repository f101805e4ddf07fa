// A scripted player for the bomb rounds: it reads the presented screen at
// every wait, follows the falling bomb ("■" in rows 4-23 above the lit key)
// row by row, and types what the test decides at each new row.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "harness.h"
#include "state/colors.h"
#include "state/globals.h"

namespace fftgame {

using namespace fft;

// One new row of a falling bomb, as the player saw it.
struct BombStep {
  int bomb = 0;     // bombs seen so far in the game, from 0
  int row = 0;
  int col = 0;
  std::string ch;   // the lit key's character
  Micros at = 0;    // virtual time of the wait at this row
};

inline uint8_t LitAttr() { return ff::console::Attribute(ff::Scheme.KeyLitFg, ff::Scheme.KeyLitBg); }

// The falling bomb on the screen, with the character of its lit key.
inline std::optional<BombStep> FindBomb(const HeadlessPlatform& h) {
  for (int row = 4; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col) {
      if (h.CharAt(row, col) != 254) continue;
      BombStep step;
      step.row = row;
      step.col = col;
      for (int keyRow = 21; keyRow <= 24; ++keyRow)
        if (h.AttrAt(keyRow, col) == LitAttr() && h.CharAt(keyRow, col) != ' ')
          step.ch = h.TextAt(keyRow, col, 1);
      return step;
    }
  return std::nullopt;
}

// A strip of cells recorded at every wait while it is switched on, keeping
// only the changes: what the player saw there, frame by frame.
struct Film {
  int row = 0, col = 0, width = 1;
  bool on = false;
  std::vector<std::pair<std::string, uint8_t>> frames;  // text, attribute of the middle cell
  void Start(int r, int c, int w) {
    row = r;
    col = c;
    width = w;
    on = true;
    frames.clear();
  }
  void Shoot(const HeadlessPlatform& h) {
    if (!on) return;
    std::pair<std::string, uint8_t> frame{h.TextAt(row, col, width), h.AttrAt(row, col + width / 2)};
    if (frames.empty() || frames.back() != frame) frames.push_back(frame);
  }
};

class Player {
 public:
  // Chooses PLAY once the menu is up, then plays.
  explicit Player(Session& s) {
    s.When([](const HeadlessPlatform& h) { return MenuShown(h, 1); }, {kDown, kEnter});
    auto base = s.h.onWait;
    s.h.onWait = [this, base](HeadlessPlatform& h) {
      base(h);
      OnWait(h);
    };
  }

  // At each new row of a bomb: the key to type there ("" types nothing).
  std::function<std::string(const BombStep&, HeadlessPlatform&)> onStep;
  // At every wait during a game, after onStep.
  std::function<void(HeadlessPlatform&)> onEveryWait;
  // Once the game is over and the menu is back (PLAY still selected).
  std::function<void(HeadlessPlatform&)> onMenuAfterGame;

  std::vector<BombStep> steps;
  int games = 0;

  void Stop(HeadlessPlatform& h) {
    stopped_ = true;
    h.RaiseSignal(SIGTERM);
  }
  bool stopped() const { return stopped_; }

 private:
  void OnWait(HeadlessPlatform& h) {
    if (stopped_) return;
    if (ff::G.PauseAllowed != ff::FALSE && ff::G.GameOver == ff::FALSE) {
      if (!inGame_) {
        inGame_ = true;
        ++games;
        current_ = std::nullopt;
        bombs_ = 0;
      }
      Follow(h);
      if (onEveryWait && !stopped_) onEveryWait(h);
      return;
    }
    if (!inGame_) return;
    // The game is over: walk through whatever the end of a game asks for,
    // until the menu is back.
    if (MenuShown(h, 2)) {
      inGame_ = false;
      if (onMenuAfterGame)
        onMenuAfterGame(h);
      else
        Stop(h);
      return;
    }
    if (h.KeysPending()) return;
    // The report's continue prompt, then the hall of fame's name entry.
    const std::string prompt = h.RowText(22) + h.RowText(23);
    if (prompt.find("press the space bar to continue") != std::string::npos)
      h.KeyAfter(0, " ");
    else if (prompt.find("When done, press ENTER") != std::string::npos)
      h.KeyAfter(0, "\r");
  }

  void Follow(HeadlessPlatform& h) {
    auto seen = FindBomb(h);
    if (!seen) {
      gap_ = true;
      return;
    }
    bool isNew = false;
    if (seen->row == 4 && (!current_ || current_->row != 4 || current_->col != seen->col || gap_)) {
      isNew = true;
      seen->bomb = bombs_++;
    } else if (current_ && seen->col == current_->col && seen->row > current_->row) {
      seen->bomb = current_->bomb;
      isNew = true;
    }
    gap_ = false;
    if (!isNew) return;
    seen->at = h.VirtualNow();
    current_ = *seen;
    steps.push_back(*seen);
    if (onStep) {
      const std::string key = onStep(*seen, h);
      if (!key.empty() && !stopped_) h.KeyAfter(0, key);
    }
  }

  bool inGame_ = false;
  bool stopped_ = false;
  bool gap_ = true;
  int bombs_ = 0;
  std::optional<BombStep> current_;
};

}  // namespace fftgame
