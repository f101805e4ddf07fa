// A first run starts on the layout of the desktop's keyboard: the layout
// whose grid agrees best with what the desktop's keys type.
#pragma once

#include <string_view>

namespace ff::keyboard {

// The number of the layout whose unshifted characters the desktop's keys
// (Platform::DesktopKeys: 52 cells row by row, ' ' unknown, 0 a character
// no grid has) match, or -1 when none does clearly (a Cyrillic or Greek
// keyboard, a backend that cannot tell).
int LayoutOfDesktopKeys(std::string_view keys);

}  // namespace ff::keyboard
