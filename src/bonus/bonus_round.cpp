#include "bonus/bonus_round.h"

namespace ff::bonus {

// Not built yet: the game goes on with its next level.
void BonusRound() {}

}  // namespace ff::bonus
