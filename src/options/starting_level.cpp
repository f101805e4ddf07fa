#include "options/starting_level.h"

namespace ff::options {

// Not built yet: the menu is shown again at once.
void SelectStartingLevel() {}

}  // namespace ff::options
