// The bonus round: a typing race against a burning fuse.
#pragma once

namespace ff::bonus {

// Runs one round after a level whose key count is a multiple of 8.
void BonusRound();

}  // namespace ff::bonus
