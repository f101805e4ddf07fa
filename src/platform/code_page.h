// The PC's code pages: what each of a page's 256 codes means and how the
// VGA draws it. A character is one byte from end to end (keys, cells,
// files); the page in play says which character the byte is, and each
// backend converts at its edge through it: UTF-8 for a terminal and for
// text input, glyphs for the pixels.
//
// The tables are made at build time (tools/code_page_tables.py): a page's
// characters are what the build machine's iconv reads its codes as, but for
// 1-31 and 127, where the PC shows glyphs (☺ ♥ ► ↑ ⌂ ...) in every page
// here. Its glyphs are console-data's fonts: every character 437 has is
// drawn exactly as 437 draws it, so the game's boxes, blocks and texts are
// the same pixels in every page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ff::platform {

// The pages there are, the PC's own first.
inline constexpr int kCodePages[] = {437, 737, 850, 852, 857, 860, 863, 865, 866, 1125};
inline constexpr int kDefaultCodePage = 437;
// A glyph: this many rows of 8 pixels, the leftmost in bit 7.
inline constexpr int kGlyphRows = 16;
// The character of a code its page leaves unassigned (857 has three). It
// shows as a blank and no character leads to it.
inline constexpr char32_t kNoCharacter = U'\uFFFD';

struct CodePage {
  int Number = 0;
  // 256 entries: the character each code shows.
  const char32_t* Unicode = nullptr;
  // 256 glyphs of kGlyphRows bytes each, in code order.
  const uint8_t* Glyphs = nullptr;
  // 256 entries each: the code of the letter in the other case where the
  // page has one (Unicode's simple case mapping), else the code itself; and
  // the kind of letter a code is.
  const uint8_t* Upper = nullptr;
  const uint8_t* Lower = nullptr;
  const uint8_t* LetterKind = nullptr;
  // The code of the letter a composed letter is built on where the page
  // holds it (á: a, ő: o, ά: α), else the code itself.
  const uint8_t* Base = nullptr;
  static constexpr uint8_t kSmall = 1, kCapital = 2;

  const uint8_t* Glyph(uint8_t code) const { return Glyphs + static_cast<size_t>(code) * kGlyphRows; }
  // The UTF-8 text a terminal writes for the code: its character, and a
  // plain space for the blanks (0, NBSP) and unassigned codes.
  const char* Text(uint8_t code) const { return texts_[code].data(); }
  // The code that shows the character, or -1 when the page has none. ASCII
  // maps to itself. The blanks are reached only as the space (32); where a
  // character is both a PC glyph below the space and one of the page's own
  // (850's § and ¶), the page's own code is the one.
  int FromUnicode(char32_t cp) const;
  // UTF-8 into the page's bytes; a character it cannot hold becomes '?'.
  std::string FromUtf8(std::string_view utf8) const;
  // The page's bytes as UTF-8 (Text of each).
  std::string ToUtf8(std::string_view bytes) const;

  CodePage(int number, const char32_t* unicode, const uint8_t* glyphs, const uint8_t* upper, const uint8_t* lower,
           const uint8_t* letterKind, const uint8_t* base);
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

 private:
  struct Reverse {
    char32_t cp;
    uint8_t code;
  };
  std::array<std::array<char, 5>, 256> texts_{};
  // Characters at or above 0x80 by code point, for FromUnicode.
  std::array<Reverse, 256> by_unicode_{};
  int by_unicode_count_ = 0;
};

// The page with that number, or nullptr when there is none.
const CodePage* FindCodePage(int number);
// The page with that number; 437 for a number that is none.
const CodePage& CodePageOf(int number);
// Code page 437.
const CodePage& DefaultCodePage();

}  // namespace ff::platform
