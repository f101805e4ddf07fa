// Code page 437 as the terminal, the keys and the files have always read
// it: its UTF-8 glyphs, the way back from Unicode and the text conversions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/cp437.h"

namespace {

using namespace ff::platform;

// What the PC shows for codes 1-31 and 127, where a converter sees control
// characters.
const char* const kPcControlGlyphs = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
const char* const kPcHouse = "⌂";

// One UTF-8 character at s[i], advancing i (well-formed input only).
char32_t NextChar(const std::string& s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i++]);
  const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

std::vector<std::string> Utf8Chars(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const size_t from = i;
    NextChar(s, i);
    out.push_back(s.substr(from, i - from));
  }
  return out;
}

std::string Utf8Of(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The system's converter on `bytes`: their code points, or nothing when it
// refuses one of them.
std::optional<std::vector<char32_t>> Iconv(int page, const std::string& bytes) {
  char path[] = "/tmp/ff-iconv-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return std::nullopt;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  std::optional<std::vector<char32_t>> result;
  if (written) {
    const std::string command = "iconv -f CP" + std::to_string(page) + " -t UTF-32LE " + path + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      std::vector<char32_t> points;
      unsigned char word[4];
      while (fread(word, 1, 4, pipe) == 4)
        points.push_back(word[0] | word[1] << 8 | word[2] << 16 | static_cast<char32_t>(word[3]) << 24);
      if (pclose(pipe) == 0) result = points;
    }
  }
  unlink(path);
  return result;
}

// The page's 256 codes as iconv reads them, nothing where it refuses a code.
std::vector<std::optional<char32_t>> IconvPage(int page) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  std::vector<std::optional<char32_t>> out(256);
  if (auto points = Iconv(page, all); points && points->size() == 256) {
    for (int code = 0; code < 256; ++code) out[code] = (*points)[code];
    return out;
  }
  for (int code = 0; code < 256; ++code)
    if (auto one = Iconv(page, std::string(1, static_cast<char>(code))); one && one->size() == 1) out[code] = (*one)[0];
  return out;
}

// Codes 0x20-0x7E and 0x80-0xFE are iconv's characters, 1-31 and 127 the
// PC's glyphs, 0 and 255 (NBSP) a plain space.
TEST(Cp437, GlyphsAreIconvsCharactersAndThePcsOwnBelowTheSpace) {
  const auto iconv = IconvPage(437);
  ASSERT_TRUE(iconv[0x41].has_value()) << "iconv knows no CP437";
  const auto controls = Utf8Chars(kPcControlGlyphs);
  ASSERT_EQ(controls.size(), 31u);
  for (int code = 0; code < 256; ++code) {
    const std::string glyph = Cp437Glyph(static_cast<uint8_t>(code));
    if (code == 0 || code == 0xFF)
      EXPECT_EQ(glyph, " ") << code;
    else if (code < 0x20)
      EXPECT_EQ(glyph, controls[code - 1]) << code;
    else if (code == 0x7F)
      EXPECT_EQ(glyph, kPcHouse);
    else
      EXPECT_EQ(glyph, Utf8Of(*iconv[code])) << code;
  }
}

TEST(Cp437, EveryGlyphLeadsBackToItsCodeAndAsciiToItself) {
  for (int code = 1; code < 255; ++code) {
    const std::string glyph = Cp437Glyph(static_cast<uint8_t>(code));
    size_t i = 0;
    EXPECT_EQ(Cp437FromUnicode(NextChar(glyph, i)), code) << glyph;
  }
  for (char32_t cp = 0; cp < 0x80; ++cp) EXPECT_EQ(Cp437FromUnicode(cp), static_cast<int>(cp));
  // NBSP shows as the space, and is no key; nor is what 437 lacks.
  for (char32_t cp : {U'\u00A0', U'μ', U'€', U'ø', U'\uFFFD', U'\U0001F600'}) EXPECT_EQ(Cp437FromUnicode(cp), -1);
}

TEST(Cp437, TextsConvertBothWays) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  std::string back = all;
  back[0] = back[0xFF] = ' ';
  EXPECT_EQ(Cp437FromUtf8(Utf8FromCp437(all)), back);
  EXPECT_EQ(Cp437FromUtf8("Zürich ─┤ 5€ ø"), "Z\x81rich \xC4\xB4 5? ?");
  EXPECT_EQ(Utf8FromCp437("\x10\xDB\xB1"), "►█▒");
}

}  // namespace
