// What a keystroke does to a falling bomb: the laser and explosion of a hit,
// the laser of a wrong key, the explosion and rebuilt key of a landing, and
// the per-key response statistics the game-over report shows.
#pragma once

#include <string>

namespace ff::game {

// Animation tables, 16 frames each. Colour numbers are raw console colours
// (the monochrome rules multiply them by ColorFactor where they apply).
int ExplosionColor(int frame);          // 4, 12, 14, 15 ... 4, 0
std::string HitGlyph(int frame);        // one code page 437 character
std::string LandingFrame(int frame);    // five code page 437 characters

// The typed key is the bomb's: laser up to the bomb, explosion, points,
// progress, and the pool slot given away when the bomb was high up.
void BombHit();
// An active key that is not the bomb's (Round.WrongKey): its laser up its own
// column, half a shield block.
void WrongKeyHit();
// The bomb reached its key: explosion on the keyboard, a full shield block,
// and the key climbs back up from the bottom row.
void BombLanded();
// Adds the resolved bomb to the statistics of its key.
void RecordResponse();
// Adds the shot bomb to its key's shots and response time.
void RecordShot();

}  // namespace ff::game
