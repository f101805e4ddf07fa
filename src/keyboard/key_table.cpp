#include "keyboard/key_table.h"

namespace ff::keyboard {

void BuildKeyTable() {
  auto& k = Keys;
  k.LayoutChars =
      "  1!2@3#4$5%6^7&8*9(0)-_=+  qQwWeErRtTyYuUiIoOpP[{]}  aAsSdDfFgGhHjJkKlL;:'\""
      "    zZxXcCvVbBnNmM,<.>/?";
  const std::string LearningOrder =
      "FJDKSLA;HEOTIR.WNGUCPYX,MZ:B?QV1483759206$/#(%)&-'_\"*=!@+^<>[]{}";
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

}  // namespace ff::keyboard
