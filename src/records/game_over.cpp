#include "records/game_over.h"

namespace ff::records {

// Not built yet.
void GameOverSequence() {}
void ResponseReport() {}

}  // namespace ff::records
