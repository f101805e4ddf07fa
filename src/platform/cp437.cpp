/*
 * Forwards each conversion to DefaultCodePage(), keeping no table of its own.
 */
#include "platform/cp437.h"

#include "platform/code_page.h"

namespace ff::platform {

const char* Cp437Glyph(uint8_t code) { return DefaultCodePage().Text(code); }

// Test for -1 before narrowing to uint8_t, where it would become 255, a valid code.
int Cp437FromUnicode(char32_t cp) { return DefaultCodePage().FromUnicode(cp); }

std::string Cp437FromUtf8(std::string_view utf8) { return DefaultCodePage().FromUtf8(utf8); }

std::string Utf8FromCp437(std::string_view cp437) { return DefaultCodePage().ToUtf8(cp437); }

}  // namespace ff::platform
