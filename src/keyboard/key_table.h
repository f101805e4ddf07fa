// The keyboard model: the layout, the screen cell of every key, the learning
// order and the character-to-key map. A key is a character of the learning
// order; a character and its shifted partner share one cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/globals.h"

namespace ff::platform {
struct CodePage;
}

namespace ff::keyboard {

// A keyboard layout is only data: its characters on the same physical keys
// (4 rows of 13 cells, unshifted then shifted, blank pairs for the keys that
// carry no character) and the order in which its 64 keys are taught. Every
// text that names a key is taken from these two.
// The texts are bytes of the layout's code page, which is the meaning of
// every character byte while the layout is played (keys, screen, files).
struct Layout {
  std::string_view Name;   // as the command line spells it; empty: no layout has the number
  std::string_view Title;  // as the help and the page's chooser name it
  std::string_view LayoutChars;
  std::string_view LearningOrder;
  int CodePage = 437;
};

// Layout 0 is the U.S. one; the options file keeps the number, and the
// table in key_table.cpp gives each number its name, title and code page
// (--help and the page's chooser list them from there). A number up to
// kLayoutCount - 1 may name a layout (LayoutExists).
inline constexpr int kLayoutCount = 28;
// Whether a layout has this number.
bool LayoutExists(int number);
// The layout of this number; the U.S. one for a number no layout has.
const Layout& LayoutOf(int number);
// The highest number a layout has.
int LastLayoutNumber();
// The number of the layout called `name`, or -1.
int LayoutNumberOf(std::string_view name);

struct KeyTable {
  std::string LayoutChars;
  int16_t KeyCount = 0;  // 64 but where a layout has fewer characters
  std::string KeyChars[state::kKeyCount + 1];  // by key index 1-64
  int16_t KeyRow[state::kKeyCount + 1] = {};
  int16_t KeyCol[state::kKeyCount + 1] = {};
  int16_t KeyIndexOf[256] = {};  // by byte of the layout's code page; -1 for a character on no key
  // The layout's code page, and its letters' other case as the layout has
  // them (UpperOf, LowerOf); unset until a table is built.
  int CodePage = 0;
  uint8_t Upper[256] = {};
  uint8_t Lower[256] = {};
};

// Builds the tables of the given layout (a number no layout has builds the
// U.S. one).
void BuildKeyTable(int layoutNumber = 0);
// The code page of the layout whose table was built last: what its keys'
// bytes (KeyChars, typed codes) mean. Code page 437 before a table is built.
const platform::CodePage& CodePageInPlay();

// The text of key index i, or "" for an index outside 1-64 (a damaged stored
// value names no key).
std::string KeyText(int i);
// The key index of a typed character code (0-255, of the running layout's
// code page), or -1.
int KeyIndexOfCode(int code);
// A letter in the other case where the layout's code page has it, and as
// the layout's keys pair them (Turkish i and İ, ı and I); any other
// character unchanged. Before a table is built, code page 437's.
char UpperOf(char ch);
char LowerOf(char ch);
// The starting level's top as a count of keys (always even, two a level):
// every key, and one past the last where a layout has an odd number, whose
// last level brings that key alone.
int MaxStartKeyCount();
// The unshifted character of keyboard row r (0-3), cell c (0-12) as the key
// is labelled (letters as capitals where its code page has them); a blank for
// a key without a character.
char CellChar(int r, int c);

}  // namespace ff::keyboard

namespace ff {
inline keyboard::KeyTable Keys;
}  // namespace ff
