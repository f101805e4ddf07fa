#include "platform/web/web_keys.h"

#include <cstdint>

#include "platform/key_grid.h"
#include "platform/pc_keys.h"

namespace ff::platform {
namespace {

struct NamedScan {
  std::string_view name;
  int scan;
};

// The keys that give code 0 and a scan code, by their KeyboardEvent name
// (the same in `code` and `key` for these keys). F5, F11 and F12 are not
// here: reload, full screen and the developer tools keep working.
constexpr NamedScan kExtendedKeys[] = {
    {"F1", kScanF1},         {"F2", kScanF1 + 1},     {"F3", kScanF1 + 2},     {"F4", kScanF1 + 3},
    {"F6", kScanF1 + 5},     {"F7", kScanF1 + 6},     {"F8", kScanF1 + 7},     {"F9", kScanF1 + 8},
    {"F10", kScanF1 + 9},    {"Home", kScanHome},     {"ArrowUp", kScanUp},    {"PageUp", kScanPgUp},
    {"ArrowLeft", kScanLeft}, {"ArrowRight", kScanRight}, {"End", kScanEnd},   {"ArrowDown", kScanDown},
    {"PageDown", kScanPgDn}, {"Insert", kScanIns},    {"Delete", kScanDel},
};

int ExtendedScan(std::string_view name) {
  for (const auto& k : kExtendedKeys)
    if (k.name == name) return k.scan;
  return 0;
}

// The one code point of a UTF-8 text, or -1 when it holds none or several
// (the names of the keys without a character: "Enter", "Dead", "Shift").
int32_t SingleCodePoint(std::string_view text) {
  if (text.empty()) return -1;
  const auto b = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  size_t len;
  int32_t cp;
  if (b(0) < 0x80) {
    len = 1;
    cp = b(0);
  } else if ((b(0) & 0xE0) == 0xC0) {
    len = 2;
    cp = b(0) & 0x1F;
  } else if ((b(0) & 0xF0) == 0xE0) {
    len = 3;
    cp = b(0) & 0x0F;
  } else if ((b(0) & 0xF8) == 0xF0) {
    len = 4;
    cp = b(0) & 0x07;
  } else {
    return -1;
  }
  if (text.size() != len) return -1;
  for (size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  return cp;
}

// The letter or digit a physical key carries on the U.S. keyboard the scan
// codes were named after: "KeyS" is 's' on every layout.
char CodeChar(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return static_cast<char>(code[3] - 'A' + 'a');
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  return 0;
}

}  // namespace

KeyHandling KeyFromEvent(const BrowserKey& e, const CodePage& page) {
  if (e.meta) return {};
  // AltGr chords (reported by some systems as Ctrl + Alt) type characters.
  const bool ctrl = e.ctrl && !e.altGraph;
  const bool alt = e.alt && !e.altGraph && !e.ctrl;
  if (ctrl && !e.alt) {
    const char c = CodeChar(e.code);
    if (c >= 'a' && c <= 'z') {
      // Every Ctrl-letter reaches the game as its control code; only Ctrl-S,
      // the sound switch, is kept from the browser (its "save page").
      return {std::string(1, static_cast<char>(c - 'a' + 1)), c == 's'};
    }
    if (c == '2') return {ScanKey(3), true};  // Ctrl-@: the key whose character is code 0
  }
  if (alt) {
    if (const int scan = AltScanCode(static_cast<uint8_t>(CodeChar(e.code)))) return {ScanKey(scan), true};
  }
  if (e.key == "Enter") return {"\r", true};
  if (e.key == "Escape") return {"\x1b", true};
  if (e.key == "Backspace") return {"\b", true};
  if (e.key == "Tab") return {e.shift ? ScanKey(15) : "\t", true};
  // Alt with the cursor keys is the browser's history (Alt-Left is Back);
  // the game has no use for the chord, so it is left alone. Ctrl and Shift
  // with these keys act as the plain key, as on the terminal.
  int scan = ExtendedScan(e.code);
  if (scan == 0 && e.code.substr(0, 6) == "Numpad") scan = ExtendedScan(e.key);
  if (scan != 0) return alt ? KeyHandling{} : KeyHandling{ScanKey(scan), true};
  const int32_t cp = SingleCodePoint(e.key);
  if (cp < 32) return {};
  // Ctrl with a character key that is not a letter (Ctrl-+ zooms): the browser's.
  if (ctrl) return {};
  const int ch = page.FromUnicode(static_cast<char32_t>(cp));
  // A character the code page in play lacks is a foreign key (and the
  // browser's action is still suppressed: nothing on the page takes typing
  // while the game has the focus). So is a character the page shows below
  // the space (☺ ♪ ►): it would arrive as a control key in disguise, Enter
  // or Esc among them.
  if (ch <= 0 || (cp >= 0x80 && ch < 0x80)) return {ScanKey(kScanForeign), true};
  return {std::string(1, static_cast<char>(ch)), true};
}

std::u32string DesktopKeysFromLayoutMap(const std::function<std::string(std::string_view code)>& key_of) {
  std::u32string keys;
  for (const auto& row : kGridKeys) {
    for (const GridKey& cell : row) {
      const int32_t cp = cell.code.empty() ? -1 : SingleCodePoint(key_of(cell.code));
      keys += cp > ' ' && cp != 0x7F ? static_cast<char32_t>(cp) : U' ';
    }
  }
  return keys;
}

}  // namespace ff::platform
