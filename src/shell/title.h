// The title screen: logo, arpeggios, the banded picture, version and credit.
#pragma once

namespace ff::shell {

// The start-up keys of a backend that gets them late (a window, which takes
// keys only once it is up: Platform::StartUpKeysLate), taken while the
// title shows as a terminal's player types them ahead: M asks for
// monochrome, which start-up sets once the title is gone, and Space skips
// the rest of the title.
struct LateStartUpKeys {
  bool watched = false;     // the title takes them
  bool monochrome = false;  // M was typed
};

// Draws the title screen, waits eight seconds or until a key, then clears the
// screen and lets 30 frames pass. Start-up calls it once, unless a space was
// typed ahead. With late start-up keys watched, a Space typed while it shows
// ends it at once, with nothing cleared and no frames let pass.
void ShowTitle(LateStartUpKeys& late);

}  // namespace ff::shell
