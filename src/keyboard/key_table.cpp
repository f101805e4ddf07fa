#include "keyboard/key_table.h"

namespace ff::keyboard {

namespace {

// The three layouts share the physical keys, so their texts have the same
// shape: the home row holds twelve pairs, and its thirteenth cell takes the
// first blank pair of the last row's text. Each order starts with the index
// fingers' home keys and goes outwards along the home row; after the letters
// and the five marks of sentences the digits and symbols come in the same
// order everywhere, so only the first 31 keys differ.
constexpr Layout kLayouts[kLayoutCount] = {
    {"us",
     "  1!2@3#4$5%6^7&8*9(0)-_=+  qQwWeErRtTyYuUiIoOpP[{]}  aAsSdDfFgGhHjJkKlL;:'\""
     "    zZxXcCvVbBnNmM,<.>/?",
     "FJDKSLA;HEOTIR.WNGUCPYX,MZ:B?QV1483759206$/#(%)&-'_\"*=!@+^<>[]{}"},
    // The ANSI variant: brackets on the digit row, the slash and equals at
    // the end of the top row, the hyphen at the end of the home row.
    {"dvorak",
     "  1!2@3#4$5%6^7&8*9(0)[{]}  '\",<.>pPyYfFgGcCrRlL/?=+  aAoOeEuUiIdDhHtTnNsS-_"
     "    ;:qQjJkKxXbBmMwWvVzZ",
     "UHETONASIDRLCP.GYFMWB,KV;J:X?QZ1483759206$/#(%)&-'_\"*=!@+^<>[]{}"},
    {"colemak",
     "  1!2@3#4$5%6^7&8*9(0)-_=+  qQwWfFpPgGjJlLuUyY;:[{]}  aArRsStTdDhHnNeEiIoO'\""
     "    zZxXcCvVbBkKmM,<.>/?",
     "TNSERIAOHDLUCP.FGMWYB,KV;J:X?QZ1483759206$/#(%)&-'_\"*=!@+^<>[]{}"},
};

}  // namespace

const Layout& LayoutOf(int number) { return kLayouts[number >= 0 && number < kLayoutCount ? number : 0]; }

int LayoutNumberOf(std::string_view name) {
  for (int n = 0; n < kLayoutCount; ++n)
    if (kLayouts[n].Name == name) return n;
  return -1;
}

void BuildKeyTable(int layoutNumber) {
  auto& k = Keys;
  const Layout& layout = LayoutOf(layoutNumber);
  k.LayoutChars = std::string(layout.LayoutChars);
  const std::string_view LearningOrder = layout.LearningOrder;
  for (auto& v : k.KeyIndexOf) v = -1;
  k.KeyCount = static_cast<int16_t>(LearningOrder.size());
  for (int i = 1; i <= k.KeyCount; ++i) {
    const char ch = LearningOrder[i - 1];
    const int p = static_cast<int>(k.LayoutChars.find(ch)) + 1;
    const int q = (p - 1) / 2, r = q / 13, c = q % 13;
    k.KeyChars[i] = std::string(1, ch);
    k.KeyRow[i] = static_cast<int16_t>(21 + r);
    k.KeyCol[i] = static_cast<int16_t>(14 + 4 * c + r);
    k.KeyIndexOf[static_cast<unsigned char>(ch)] = static_cast<int16_t>(i);
    if (ch >= 'A' && ch <= 'Z') k.KeyIndexOf[ch + 32] = static_cast<int16_t>(i);
  }
}

std::string KeyText(int i) {
  if (i < 1 || i > Keys.KeyCount) return "";
  return Keys.KeyChars[i];
}

int KeyIndexOfCode(int code) {
  if (code < 0 || code >= 128) return -1;
  return Keys.KeyIndexOf[code];
}

char CellChar(int r, int c) {
  const size_t p = static_cast<size_t>(26 * r + 2 * c);
  if (r < 0 || r > 3 || c < 0 || c > 12 || p >= Keys.LayoutChars.size()) return ' ';
  const char ch = Keys.LayoutChars[p];
  return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
}

}  // namespace ff::keyboard
