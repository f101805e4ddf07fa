#include "platform/window/key_map.h"

#include <string_view>

#include "platform/key_grid.h"
#include "platform/pc_keys.h"

namespace ff::platform::window {
namespace {

// The extended keys; the keypad's only while Num Lock is off (with it on
// they type digits through text input).
int ExtendedScan(SDL_Keycode sym, bool num_lock) {
  switch (sym) {
    case SDLK_UP: return kScanUp;
    case SDLK_DOWN: return kScanDown;
    case SDLK_LEFT: return kScanLeft;
    case SDLK_RIGHT: return kScanRight;
    case SDLK_HOME: return kScanHome;
    case SDLK_END: return kScanEnd;
    case SDLK_PAGEUP: return kScanPgUp;
    case SDLK_PAGEDOWN: return kScanPgDn;
    case SDLK_INSERT: return kScanIns;
    case SDLK_DELETE: return kScanDel;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return kScanF1 + static_cast<int>(sym - SDLK_F1);
  if (num_lock) return 0;
  switch (sym) {
    case SDLK_KP_8: return kScanUp;
    case SDLK_KP_2: return kScanDown;
    case SDLK_KP_4: return kScanLeft;
    case SDLK_KP_6: return kScanRight;
    case SDLK_KP_7: return kScanHome;
    case SDLK_KP_1: return kScanEnd;
    case SDLK_KP_9: return kScanPgUp;
    case SDLK_KP_3: return kScanPgDn;
    case SDLK_KP_0: return kScanIns;
    case SDLK_KP_PERIOD: return kScanDel;
    default: return 0;
  }
}

}  // namespace

KeyPress MapKeyDown(SDL_Keycode sym, uint16_t mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // Only the left Alt: the right one is AltGr on most of the world's
  // layouts, where it types characters (AltGr-Q is "@" in Germany).
  const bool alt = (mod & KMOD_LALT) != 0;
  const bool any_alt = (mod & KMOD_ALT) != 0;
  const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
  if (enter && any_alt) return {"", true, true};
  if (int scan = ExtendedScan(sym, (mod & KMOD_NUM) != 0)) return {ScanKey(scan), true};
  if (enter) return {"\r", true};
  switch (sym) {
    case SDLK_ESCAPE: return {"\x1b", true};
    case SDLK_BACKSPACE: return {"\x08", true};
    case SDLK_TAB: return {(mod & KMOD_SHIFT) ? ScanKey(kScanBackTab) : "\t", true};
    default: break;
  }
  const bool letter = sym >= SDLK_a && sym <= SDLK_z;
  if (alt) {
    // Alt with a letter or a digit is code 0 and the key's scan code;
    // Alt with anything else types nothing on the PC.
    const int scan = (sym < 128) ? AltScanCode(static_cast<uint8_t>(sym)) : 0;
    return {scan ? ScanKey(scan) : "", true};
  }
  if (ctrl) {
    if (letter) return {std::string(1, static_cast<char>(sym - SDLK_a + 1)), true};
    if (sym == SDLK_2) return {ScanKey(3), true};  // Ctrl-@, the PC's only code 0 character
    return {"", true};
  }
  return {};
}

std::u32string DesktopKeysFromKeymap(SDL_Keycode (*key_of)(SDL_Scancode)) {
  std::u32string keys;
  for (const auto& row : kGridKeys) {
    for (const GridKey& cell : row) {
      const auto scancode = static_cast<SDL_Scancode>(cell.usage);
      const bool digit = scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0;
      const SDL_Keycode key = cell.usage == 0 || digit ? 0 : key_of(scancode);
      // Keys without a character carry their scancode with this bit set.
      const bool character = key > ' ' && key != 0x7F && (key & SDLK_SCANCODE_MASK) == 0 && key <= 0x10FFFF;
      keys += character ? static_cast<char32_t>(key) : U' ';
    }
  }
  return keys;
}

std::vector<std::string> MapTextInput(const char* utf8, const CodePage& page) {
  std::vector<std::string> keys;
  const std::string_view text(utf8);
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string character = page.FromUtf8(text.substr(i, length));
    i += length;
    if (lead < 0x80) {
      if (lead >= 0x20 && lead < 0x7F) keys.emplace_back(1, static_cast<char>(lead));
      continue;
    }
    // Only the upper half is a character: a character the page cannot hold
    // (converted to "?") and the glyphs of codes 1-31 are foreign keys.
    const auto code = static_cast<uint8_t>(character.empty() ? 0 : character[0]);
    keys.push_back(code >= 0x80 ? std::string(1, static_cast<char>(code)) : ScanKey(kScanForeign));
  }
  return keys;
}

}  // namespace ff::platform::window
