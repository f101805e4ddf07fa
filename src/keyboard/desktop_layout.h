// A first run starts on the layout of the desktop's keyboard: the layout
// whose grid agrees best with what the desktop's keys type.
#pragma once

#include <span>
#include <string_view>

#include "keyboard/key_table.h"

namespace ff::keyboard {

// The number of the layout whose unshifted characters the desktop's keys
// (Platform::DesktopKeys: 52 characters row by row, ' ' unknown) match, each
// layout's grid read through its own code page, or -1 when none does
// clearly (a keyboard whose letters no layout has, a backend that cannot
// tell).
int LayoutOfDesktopKeys(std::u32string_view keys);
// The same among the given layouts, each numbered by its place (an empty
// Name is no layout): for the tests of a layout the table does not hold.
int LayoutOfDesktopKeys(std::u32string_view keys, std::span<const Layout> layouts);

}  // namespace ff::keyboard
