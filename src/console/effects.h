// The numbered sound effects: fast sweeps of sixty-fourth notes.
#pragma once

namespace ff::console {

// Plays effect number G.EffectNumber (rounded); nothing when sound is off.
void PlaySoundEffect();

}  // namespace ff::console
