// The physical keys under the cells of the game's keyboard: 4 rows of 13
// cells, the digit row first, as a PC's ISO keyboard has them. The key left of
// 1, the key left of Enter (the home row's last cell, which ANSI keyboards
// lack) and the key left of Z are cells too, and so is the twelfth key of
// the Brazilian ABNT2 keyboard's bottom row (/ and ?, right of its ; key);
// Tab and Caps Lock stand under none.
//
// Each key by its USB usage, which is also SDL's scancode, and by its name in
// KeyboardEvent.code. The ISO key left of Enter is reported as the backslash
// key by X11 (and so by SDL) and as "Backslash" by browsers, so it is named
// so here.
#pragma once

#include <cstdint>
#include <string_view>

namespace ff::platform {

constexpr int kGridRows = 4;
constexpr int kGridCols = 13;

struct GridKey {
  uint8_t usage = 0;      // 0: no key under the cell
  std::string_view code;  // "" likewise
};

inline constexpr GridKey kGridKeys[kGridRows][kGridCols] = {
    {{0x35, "Backquote"}, {0x1E, "Digit1"}, {0x1F, "Digit2"}, {0x20, "Digit3"}, {0x21, "Digit4"},
     {0x22, "Digit5"}, {0x23, "Digit6"}, {0x24, "Digit7"}, {0x25, "Digit8"}, {0x26, "Digit9"},
     {0x27, "Digit0"}, {0x2D, "Minus"}, {0x2E, "Equal"}},
    {{}, {0x14, "KeyQ"}, {0x1A, "KeyW"}, {0x08, "KeyE"}, {0x15, "KeyR"}, {0x17, "KeyT"}, {0x1C, "KeyY"},
     {0x18, "KeyU"}, {0x0C, "KeyI"}, {0x12, "KeyO"}, {0x13, "KeyP"}, {0x2F, "BracketLeft"},
     {0x30, "BracketRight"}},
    {{}, {0x04, "KeyA"}, {0x16, "KeyS"}, {0x07, "KeyD"}, {0x09, "KeyF"}, {0x0A, "KeyG"}, {0x0B, "KeyH"},
     {0x0D, "KeyJ"}, {0x0E, "KeyK"}, {0x0F, "KeyL"}, {0x33, "Semicolon"}, {0x34, "Quote"},
     {0x31, "Backslash"}},
    {{0x64, "IntlBackslash"}, {0x1D, "KeyZ"}, {0x1B, "KeyX"}, {0x06, "KeyC"}, {0x19, "KeyV"},
     {0x05, "KeyB"}, {0x11, "KeyN"}, {0x10, "KeyM"}, {0x36, "Comma"}, {0x37, "Period"}, {0x38, "Slash"},
     {0x87, "IntlRo"}, {}},
};

}  // namespace ff::platform
