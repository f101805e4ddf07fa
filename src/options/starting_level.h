// SET STARTING LEVEL: the learning order on one line, the starting set as a
// bar that the arrow keys grow or shrink two keys at a time.
#pragma once

namespace ff::options {

// The whole screen: returns when the player accepts with Enter or space,
// with the keyboard area (columns 6-77 of rows 20-25) cleared. StartKeys
// changes at every accepted step; there is no cancel.
void SelectStartingLevel();
// A step of +2 or -2 the player asked for: refused with a message when it
// would leave 2 to MaxStartKeys keys, applied otherwise.
void RequestStep(int step);
// Moves the bar by step keys (0 redraws its last two keys) and shows the new
// bonus and the panel's starting-level field.
void ApplyStep(int step);

}  // namespace ff::options
