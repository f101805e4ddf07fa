// The keyboard model: the layout, the screen cell of every key, the learning
// order and the character-to-key map. A key is a character of the learning
// order; a character and its shifted partner share one cell.
#pragma once

#include <cstdint>
#include <string>

#include "state/globals.h"

namespace ff::keyboard {

struct KeyTable {
  std::string LayoutChars;
  int16_t KeyCount = 0;
  std::string KeyChars[state::kKeyCount + 1];  // by key index 1-64
  int16_t KeyRow[state::kKeyCount + 1] = {};
  int16_t KeyCol[state::kKeyCount + 1] = {};
  int16_t KeyIndexOf[128] = {};  // -1 for a character on no key
};

void BuildKeyTable();

// The text of key index i, or "" for an index outside 1-64 (a damaged stored
// value names no key).
std::string KeyText(int i);
// The key index of a typed character code, or -1 (codes 128 and above are on
// no key).
int KeyIndexOfCode(int code);

}  // namespace ff::keyboard

namespace ff {
inline keyboard::KeyTable Keys;
}  // namespace ff
