// SET STARTING LEVEL: the learning order on one line, the starting set as a
// bar that the arrow keys grow or shrink two keys at a time.
#pragma once

namespace ff::options {

void SelectStartingLevel();

}  // namespace ff::options
