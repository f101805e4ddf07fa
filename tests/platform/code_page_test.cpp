// The code pages: each page's characters against the system's iconv, a
// glyph for every code, the way back from Unicode, and the game's own
// screen bytes drawn alike in every page. Code page 437 as the terminal,
// the keys and the files have always read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness.h"
#include "platform/code_page.h"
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

// The pages' characters are iconv's, but for the PC's glyphs below the
// space and at 127, which are 437's in every page.
TEST(CodePages, EachPageIsIconvsAboveTheControlCodes) {
  const CodePage& pc = CodePageOf(437);
  for (int number : kCodePages) {
    const CodePage* page = FindCodePage(number);
    ASSERT_NE(page, nullptr) << number;
    EXPECT_EQ(page->Number, number);
    const auto iconv = IconvPage(number);
    ASSERT_TRUE(iconv[0x41].has_value()) << "iconv knows no CP" << number;
    for (int code = 0; code < 256; ++code) {
      const char32_t cp = page->Unicode[code];
      if ((code >= 1 && code < 0x20) || code == 0x7F)
        EXPECT_EQ(cp, pc.Unicode[code]) << number << " code " << code;
      else if (iconv[code])
        EXPECT_EQ(cp, *iconv[code]) << number << " code " << code;
      else
        EXPECT_EQ(cp, kNoCharacter) << number << " code " << code << ": iconv has no character there";
    }
  }
  EXPECT_EQ(FindCodePage(1252), nullptr);
  EXPECT_EQ(&CodePageOf(1252), &DefaultCodePage());
  EXPECT_EQ(DefaultCodePage().Number, 437);
}

bool EmptyGlyph(const uint8_t* glyph) {
  for (int row = 0; row < kGlyphRows; ++row)
    if (glyph[row] != 0) return false;
  return true;
}

// A code draws nothing only where its character is a blank; and a
// character 437 has is drawn exactly as 437 draws it, whatever the page.
TEST(CodePages, EveryCodeHasAGlyphAnd437sCharactersKeep437sPixels) {
  const CodePage& pc = DefaultCodePage();
  std::map<char32_t, int> in437;
  for (int code = 0; code < 256; ++code) in437[pc.Unicode[code]] = code;
  for (int number : kCodePages) {
    const CodePage& page = CodePageOf(number);
    for (int code = 0; code < 256; ++code) {
      const char32_t cp = page.Unicode[code];
      const bool blank = cp == U'\0' || cp == U' ' || cp == U'\u00A0' || cp == kNoCharacter;
      EXPECT_EQ(EmptyGlyph(page.Glyph(static_cast<uint8_t>(code))), blank) << number << " code " << code;
      if (auto it = in437.find(cp); it != in437.end()) {
        EXPECT_EQ(0, memcmp(page.Glyph(static_cast<uint8_t>(code)), pc.Glyph(static_cast<uint8_t>(it->second)),
                            kGlyphRows))
            << number << " code " << code << " draws 437's code " << it->second << " otherwise";
      }
    }
  }
}

// Every character leads back to its code, through Unicode and through
// UTF-8; what a page cannot hold is refused.
TEST(CodePages, CharactersLeadBackToTheirCodes) {
  for (int number : kCodePages) {
    const CodePage& page = CodePageOf(number);
    std::string all, back;
    for (int code = 0; code < 256; ++code) {
      const char32_t cp = page.Unicode[code];
      const bool blank = cp == U'\0' || cp == U'\u00A0' || cp == kNoCharacter;
      // A PC glyph that is also one of the page's own leads to the page's.
      int want = blank ? ' ' : code;
      if (code < 0x20 || code == 0x7F)
        for (int upper = 0x80; upper < 256; ++upper)
          if (page.Unicode[upper] == cp) want = upper;
      all += static_cast<char>(code);
      back += static_cast<char>(want);
      if (blank || cp == U' ') continue;
      EXPECT_EQ(page.FromUnicode(cp), want) << number << " code " << code;
      EXPECT_EQ(page.Text(static_cast<uint8_t>(code)), Utf8Of(cp)) << number << " code " << code;
    }
    EXPECT_EQ(page.FromUtf8(page.ToUtf8(all)), back) << number;
    for (char32_t cp : {U'\u00A0', kNoCharacter, U'€', U'\U0001F600'}) EXPECT_EQ(page.FromUnicode(cp), -1) << number;
  }
  struct Case {
    int page;
    const char* utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {866, "Иван", "\x88\xA2\xA0\xAD"}, {1125, "Иван Ґ", "\x88\xA2\xA0\xAD \xF2"}, {865, "søster", "s\x9Bster"},
      {850, "§ ¶", "\xF5 \xF4"},          {865, "§ ¶", "\x15 \x14"},              {857, "şı", "\x9F\x8D"},
      {737, "άλφα", "\xE1\xA2\xAD\x98"},  {437, "ø ş ά", "? ? ?"},               {852, "ř ů", "\xFD \x85"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageOf(c.page).FromUtf8(c.utf8), c.bytes) << c.page << " " << c.utf8;
    if (c.bytes.find('?') == std::string::npos) {
      EXPECT_EQ(CodePageOf(c.page).ToUtf8(c.bytes), c.utf8) << c.page;
    }
  }
  // 857's unassigned codes show as blanks.
  for (uint8_t code : {0xD5, 0xE7, 0xF2}) EXPECT_STREQ(CodePageOf(857).Text(code), " ");
}

// Every byte the game writes itself, as its sources spell them: a "..."_cp
// literal, a Chr(n), a \x escape, and the ASCII range. The layouts' own
// letters (keyboard/) are typed characters, not the game's.
std::set<int> GameScreenBytes() {
  std::set<int> bytes;
  for (int code = 0x20; code < 0x7F; ++code) bytes.insert(code);
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
  namespace fs = std::filesystem;
  const fs::path src = fft::SourceDir() / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path relative = fs::relative(entry.path(), src);
    const std::string top = relative.begin()->string();
    if (!entry.is_regular_file() || top == "platform" || top == "keyboard") continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    // Read line by line, comments (which draw nothing) cut off.
    std::string code;
    for (std::string line; std::getline(in, line);) code += line.substr(0, line.find("//")) + "\n";
    // The "..."_cp literals, their escapes kept as written: the game's text.
    for (size_t i = 0; i < code.size(); ++i) {
      if (code[i] != '"' || (i > 0 && code[i - 1] == '\'')) continue;
      size_t end = i + 1;
      while (end < code.size() && code[end] != '"') end += code[end] == '\\' ? 2 : 1;
      if (end < code.size() && code.compare(end + 1, 3, "_cp") == 0)
        for (unsigned char b : Cp437FromUtf8(code.substr(i + 1, end - i - 1))) bytes.insert(b);
      i = end;
    }
    // Chr(n) and \x escapes, wherever they stand.
    for (size_t i = 0; i < code.size(); ++i) {
      if (code.compare(i, 4, "Chr(") == 0 && (i == 0 || !word(code[i - 1]))) {
        size_t end = i + 4;
        while (end < code.size() && std::isdigit(static_cast<unsigned char>(code[end]))) ++end;
        if (end > i + 4 && end < code.size() && code[end] == ')') bytes.insert(std::stoi(code.substr(i + 4, end - i - 4)));
      }
      if (code.compare(i, 2, "\\x") == 0 && i + 3 < code.size() && hex(code[i + 2]) && hex(code[i + 3]))
        bytes.insert(std::stoi(code.substr(i + 2, 2), nullptr, 16));
    }
  }
  return bytes;
}

// The game's boxes, blocks, arrows, notes and texts are the same character
// and the same pixels in every page, as they were on DOS, but for these:
// the pages that need the code for a letter or an accent of their own.
struct Exception {
  uint8_t code;
  int page;
  char32_t instead;
};
constexpr Exception kScreenByteExceptions[] = {
    {0xF9, 850, U'¨'},   // 437's ∙ (the explosions' small dot): 850 has the diaeresis
    {0xF9, 852, U'¨'},   // ... as has 852
    {0xF9, 857, U'¨'},   // ... and 857
    {0xF9, 1125, U'ї'},  // ... where 1125 has Ukrainian yi
    {0xFA, 852, U'˙'},   // 437's · (the explosions' last dot): 852 has the dot above
};

// Each page pairs its letters in two cases as Unicode does, where it holds
// both; a letter with no partner in the page, and all but letters, stay.
TEST(CodePages, LettersPairWithTheirOtherCaseWhereThePageHoldsIt) {
  struct Case {
    int page;
    const char* small;
    const char* capital;
  };
  const Case pairs[] = {{437, "aç\u00e9\u00f1", "AÇ\u00c9\u00d1"}, {852, "řůőč", "ŘŮŐČ"}, {866, "иван", "ИВАН"},
                        {1125, "ґії", "ҐІЇ"},  {737, "άλφας", "ΆΛΦΑΣ"}, {857, "şğ", "ŞĞ"},   {865, "øæå", "ØÆÅ"}};
  for (const Case& c : pairs) {
    const CodePage& page = CodePageOf(c.page);
    const std::string small = page.FromUtf8(c.small), capital = page.FromUtf8(c.capital);
    ASSERT_EQ(small.size(), capital.size());
    for (size_t i = 0; i < small.size(); ++i) {
      const auto s = static_cast<uint8_t>(small[i]), k = static_cast<uint8_t>(capital[i]);
      if (c.page == 737 && i == 4) {
        EXPECT_EQ(page.Upper[s], k) << "ς has Σ for its capital";
        continue;
      }
      EXPECT_EQ(page.Upper[s], k) << c.page << " " << c.small << " " << i;
      EXPECT_EQ(page.Lower[k], s) << c.page << " " << c.capital << " " << i;
      EXPECT_EQ(page.LetterKind[s], CodePage::kSmall);
      EXPECT_EQ(page.LetterKind[k], CodePage::kCapital);
    }
  }
  // A composed letter is built on its letter; others on themselves.
  const struct {
    int page;
    const char* composed;
    const char* base;
  } bases[] = {{852, "áčőů", "acou"}, {737, "άέώ", "αεω"}, {850, "ãÕ", "aO"}, {866, "ёй", "еи"}, {437, "a5─", "a5─"}};
  for (const auto& b : bases) {
    const CodePage& page = CodePageOf(b.page);
    const std::string composed = page.FromUtf8(b.composed), base = page.FromUtf8(b.base);
    ASSERT_EQ(composed.size(), base.size());
    for (size_t i = 0; i < composed.size(); ++i)
      EXPECT_EQ(page.Base[static_cast<uint8_t>(composed[i])], static_cast<uint8_t>(base[i])) << b.page << " " << b.composed;
  }
  // ß and à have no capital in 437, the digits and boxes no case.
  for (const int code : {0xE1, 0x85, int{'5'}, 0xC4, 0x01}) {
    EXPECT_EQ(CodePageOf(437).Upper[code], code) << code;
    EXPECT_EQ(CodePageOf(437).Lower[code], code) << code;
  }
}

TEST(CodePages, TheGamesOwnScreenBytesLookTheSameInEveryPage) {
  const std::set<int> bytes = GameScreenBytes();
  // The scan found the game's glyphs: lines, corners, blocks, arrows, a note.
  for (int known : {0xC4, 0xB3, 0xDA, 0xCD, 0xDB, 0xDC, 0xB1, 0xFE, 0xF9, 0x10, 0x18, 0x0E})
    EXPECT_TRUE(bytes.count(known)) << "code " << known << " not found in the game's sources";
  const CodePage& pc = DefaultCodePage();
  std::vector<std::string> differing, stated;
  for (const Exception& e : kScreenByteExceptions) {
    std::ostringstream line;
    line << std::hex << int(e.code) << " in " << std::dec << e.page << ": " << Utf8Of(e.instead);
    stated.push_back(line.str());
  }
  for (int number : kCodePages) {
    const CodePage& page = CodePageOf(number);
    for (int b : bytes) {
      const auto code = static_cast<uint8_t>(b);
      const bool same = page.Unicode[code] == pc.Unicode[code] &&
                        memcmp(page.Glyph(code), pc.Glyph(code), kGlyphRows) == 0;
      if (same) continue;
      std::ostringstream line;
      line << std::hex << b << " in " << std::dec << number << ": " << Utf8Of(page.Unicode[code]);
      differing.push_back(line.str());
    }
  }
  std::sort(differing.begin(), differing.end());
  std::sort(stated.begin(), stated.end());
  EXPECT_EQ(differing, stated);
}

}  // namespace
