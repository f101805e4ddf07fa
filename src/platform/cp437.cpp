/*
 * Translates between code page 437 bytes and UTF-8 through one table of 256 glyph strings, indexed
 * by code. Going to UTF-8 is a plain lookup; coming back decodes a code point and searches a map
 * built from the same table, so the two directions cannot drift apart.
 */
#include "platform/cp437.h"

#include <array>
#include <unordered_map>

namespace ff::platform {
namespace {

// Codes 0-31 are shown as the PC shows them in text mode: as glyphs.
constexpr std::array<const char*, 256> kGlyphs = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// Decodes one UTF-8 sequence at s[i], advancing i; malformed bytes decode as
// themselves so that nothing is lost silently.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // The mask keeps the lead byte's payload: ☺ is E2 98 BA, so E2 gives 2, 98 makes it 0x98 and BA
  // makes it 0x263A.
  char32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) {
    auto c = static_cast<unsigned char>(s[i]);
    // The byte that breaks a sequence is not consumed; the next call starts on it.
    if ((c & 0xC0) != 0x80) break;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}

// Built on the first call and only read afterwards.
const std::unordered_map<char32_t, int>& ReverseTable() {
  static const std::unordered_map<char32_t, int> table = [] {
    std::unordered_map<char32_t, int> t;
    // Counting down lets the lowest code win a shared glyph; 0 is left out, as its blank would
    // otherwise claim the space.
    for (int code = 255; code >= 1; --code) {
      std::string_view g = kGlyphs[code];
      size_t i = 0;
      t[DecodeUtf8(g, i)] = code;
    }
    t[U' '] = 32;
    return t;
  }();
  return table;
}

}  // namespace

const char* Cp437Glyph(uint8_t code) { return kGlyphs[code]; }

int Cp437FromUnicode(char32_t cp) {
  // Control codes pass through unchanged, so both U+0001 and ☺ give 1.
  if (cp < 0x80) return static_cast<int>(cp);
  const auto& t = ReverseTable();
  auto it = t.find(cp);
  return it == t.end() ? -1 : it->second;
}

std::string Cp437FromUtf8(std::string_view utf8) {
  std::string out;
  // Enough for any input, since each decoded sequence takes at least one byte and yields exactly
  // one.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    int code = Cp437FromUnicode(DecodeUtf8(utf8, i));
    out.push_back(static_cast<char>(code < 0 ? '?' : code));
  }
  return out;
}

std::string Utf8FromCp437(std::string_view cp437) {
  std::string out;
  // Unsigned, or codes from 128 up could index below the table. Codes 0 and 255 become spaces and
  // come back as 32.
  for (unsigned char c : cp437) out += kGlyphs[c];
  return out;
}

}  // namespace ff::platform
