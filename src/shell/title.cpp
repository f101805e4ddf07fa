#include "shell/title.h"

namespace ff::shell {

// Not built yet: start-up goes straight on to the status panel.
void ShowTitle() {}

}  // namespace ff::shell
