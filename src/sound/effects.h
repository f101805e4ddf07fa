// The numbered sound effects: fast sweeps of sixty-fourth notes whose note
// numbers come from small nested loops instead of written-out tunes.
#pragma once

#include <vector>

namespace ff::sound {

// Plays effect number G.EffectNumber (rounded); nothing when sound is off.
// All effects play in the background: the call returns once the last note
// is queued, which for a long effect is when the queue has room for it.
void PlaySoundEffect();

// The note numbers (0 a rest, 1-84) of an effect; empty for a number that
// names no effect.
std::vector<int> EffectNotes(int effect);

}  // namespace ff::sound
