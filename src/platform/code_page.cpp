/*
 * Builds one lookup object per page from the generated tables and converts text between a page's
 * single bytes and UTF-8. The pages are made together on first use and kept for the rest of the
 * run, so what the finders return stays valid. Each constructor prepares both directions: a UTF-8
 * text per code, and a sorted list of characters that FromUnicode searches. FromUtf8 decodes and
 * looks up one character at a time; ToUtf8 joins the prepared texts.
 */
#include "platform/code_page.h"

#include <algorithm>
#include <deque>

namespace ff::platform {
namespace {

// kPageCount, kPageNumbers, kPageUnicode, kPageUpper, kPageLower, kPageBase,
// kPageLetterKind and kPageGlyphs, made at build time from iconv and the
// console fonts (tools/code_page_tables.py).
#include "code_pages.inc"

static_assert(kPageCount == std::size(kCodePages));
static_assert(kGlyphRows == sizeof kPageGlyphs[0] / 256);

// Decodes one UTF-8 sequence at s[i], advancing i; a malformed sequence
// yields the bits it has, so that a byte is never lost silently.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // The shift masks off the lead byte's length bits. For á (C3 A1) extra is 1, the mask is 0x1F
  // and cp starts at 3; the loop then makes 3 << 6 | 0x21 = 0xE1.
  char32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) {
    auto c = static_cast<unsigned char>(s[i]);
    // The byte that breaks the sequence is not consumed, so the next call starts on it.
    if ((c & 0xC0) != 0x80) break;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}

bool IsBlank(char32_t cp) { return cp == 0 || cp == U'\u00A0' || cp == kNoCharacter; }

std::array<char, 5> EncodeUtf8(char32_t cp) {
  // At most four bytes are filled, so the fifth stays zero and ends the string Text hands out.
  std::array<char, 5> out{};
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

const std::deque<CodePage>& Pages() {
  // A deque, because CodePage can be neither copied nor moved, and growing a deque at its end
  // never relocates elements.
  static const std::deque<CodePage> pages = [] {
    std::deque<CodePage> made;
    for (int i = 0; i < kPageCount; ++i)
      made.emplace_back(kPageNumbers[i], kPageUnicode[i], kPageGlyphs[i], kPageUpper[i], kPageLower[i],
                        kPageLetterKind[i], kPageBase[i]);
    return made;
  }();
  return pages;
}

}  // namespace

CodePage::CodePage(int number, const char32_t* unicode, const uint8_t* glyphs, const uint8_t* upper,
                   const uint8_t* lower, const uint8_t* letterKind, const uint8_t* base)
    : Number(number),
      Unicode(unicode),
      Glyphs(glyphs),
      Upper(upper),
      Lower(lower),
      LetterKind(letterKind),
      Base(base) {
  for (int code = 0; code < 256; ++code) {
    const char32_t cp = unicode[code];
    texts_[static_cast<size_t>(code)] = EncodeUtf8(IsBlank(cp) ? U' ' : cp);
    // ASCII is left out because FromUnicode answers it without a search.
    if (cp >= 0x80 && !IsBlank(cp)) by_unicode_[static_cast<size_t>(by_unicode_count_++)] = {cp, static_cast<uint8_t>(code)};
  }
  // By character, and for a character at two codes the page's own (at or
  // above 0x80) before the PC glyph below the space.
  std::sort(by_unicode_.begin(), by_unicode_.begin() + by_unicode_count_, [](const Reverse& a, const Reverse& b) {
    if (a.cp != b.cp) return a.cp < b.cp;
    // The search lands on the first of equals, so for § in page 850, at 0x15 and 0xF5, 0xF5 wins.
    return (a.code >= 0x80) > (b.code >= 0x80);
  });
}

int CodePage::FromUnicode(char32_t cp) const {
  if (cp < 0x80) return static_cast<int>(cp);
  const Reverse* end = by_unicode_.data() + by_unicode_count_;
  const Reverse* it =
      std::lower_bound(by_unicode_.data(), end, cp, [](const Reverse& r, char32_t want) { return r.cp < want; });
  return it != end && it->cp == cp ? it->code : -1;
}

std::string CodePage::FromUtf8(std::string_view utf8) const {
  std::string out;
  // Each decoded character consumes at least one byte and adds exactly one, so this is always
  // enough.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const int code = FromUnicode(DecodeUtf8(utf8, i));
    out.push_back(static_cast<char>(code < 0 ? '?' : code));
  }
  return out;
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
  std::string out;
  for (const char c : bytes) out += Text(static_cast<uint8_t>(c));
  return out;
}

const CodePage* FindCodePage(int number) {
  for (const CodePage& page : Pages())
    if (page.Number == number) return &page;
  return nullptr;
}

const CodePage& CodePageOf(int number) {
  const CodePage* page = FindCodePage(number);
  return page ? *page : DefaultCodePage();
}

const CodePage& DefaultCodePage() {
  // The tables must keep 437 first, since it is taken here by position and not by number.
  static const CodePage& page = Pages().front();
  return page;
}

}  // namespace ff::platform
