// Code page 437, the PC's character set, and its UTF-8 glyphs: the page of
// the U.S. layout and of every layout that brings no page of its own
// (code_page.h has them all).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ff::platform {

// The UTF-8 text of the glyph for a code (0 and 255 show as a blank).
const char* Cp437Glyph(uint8_t code);
// The code whose glyph is the Unicode code point, or -1 when none has it.
// ASCII maps to itself.
int Cp437FromUnicode(char32_t cp);
// Converts a UTF-8 text into code page 437 bytes (unknown glyphs become '?').
std::string Cp437FromUtf8(std::string_view utf8);
// Converts code page 437 bytes into UTF-8.
std::string Utf8FromCp437(std::string_view cp437);

}  // namespace ff::platform
