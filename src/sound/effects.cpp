#include "sound/effects.h"

#include <cmath>
#include <string>

#include "console/music.h"
#include "state/globals.h"

namespace ff::sound {

using console::PlayMusic;

namespace {

// x from a to b in steps of s (s < 0 counts down), both ends included when
// the steps reach them.
template <typename F>
void Loop(int a, int b, int s, F body) {
  for (int x = a; s > 0 ? x <= b : x >= b; x += s) body(x);
}

}  // namespace

std::vector<int> EffectNotes(int effect) {
  std::vector<int> notes;
  auto note = [&](int n) { notes.push_back(n); };
  switch (effect) {
    case 1:
      Loop(24, 84, 10, [&](int j) { Loop(j, j - 24, -3, note); });
      break;
    case 5:
      Loop(30, 70, 4, [&](int k) { Loop(k, k - 12, -12, [&](int j) { Loop(j, j + 8, 8, note); }); });
      break;
    case 6:
      Loop(24, 72, 4, [&](int k) { Loop(k, k - 24, -4, [&](int j) { Loop(j, j + 8, 4, note); }); });
      break;
    case 8:
      Loop(84, 48, -4, [&](int k) { Loop(k, k - 48, -8, note); });
      break;
    case 9:
      Loop(0, 64, 8, [&](int j) { Loop(j, j + 16, 8, note); });
      break;
    case 11:
      Loop(24, 84, 4, [&](int k) {
        Loop(k, k - 24, -24, [&](int j) {
          note(j);
          note(84 - j);
        });
      });
      break;
    default:
      break;
  }
  return notes;
}

void PlaySoundEffect() {
  if (G.SoundOn == FALSE) return;
  PlayMusic("MBMST255L64");
  const float number = G.EffectNumber;
  // Far outside the effects' numbers a float would not even round to an int.
  if (!std::isfinite(number) || std::fabs(number) > 1000) return;
  // One string per note, as a note number held in a variable is played.
  for (int n : EffectNotes(static_cast<int>(std::lround(number)))) PlayMusic("N" + std::to_string(n));
}

}  // namespace ff::sound
