/*
 * Checks the sound option first and returns at once when G.SoundOn is FALSE.
 */
#include "console/effects.h"

#include "console/music.h"
#include "shell/globals.h"

namespace ff::console {

void PlaySoundEffect() {
  if (G.SoundOn == FALSE) return;
}

}  // namespace ff::console
