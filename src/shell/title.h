// The title screen: logo, arpeggios, the banded picture, version and credit.
#pragma once

namespace ff::shell {

// Draws the title screen, waits eight seconds or until a key, then clears the
// screen and lets 30 frames pass. Start-up calls it once, unless a space was
// typed ahead.
void ShowTitle();

}  // namespace ff::shell
