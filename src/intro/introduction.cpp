#include "intro/introduction.h"

namespace ff::intro {

// Not built yet: the menu shows the records again at once.
void RunIntroduction() {}

}  // namespace ff::intro
