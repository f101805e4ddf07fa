// A browser's key event as the PC keyboard would have reported it.
//
// The page hands every keydown to KeyFromEvent with the event's `key` (what
// the key types under the player's layout), its `code` (the physical key)
// and the modifiers. Characters come from `key`, so a French or German
// keyboard types its own letters; the keys without a character and the Alt
// and Ctrl chords come from `code`, as the PC's scan codes named the key, not
// the letter. Pure, so that the native tests cover it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace ff::platform {

struct BrowserKey {
  std::string_view key;   // KeyboardEvent.key: "a", "Enter", "ArrowUp", "Dead", ...
  std::string_view code;  // KeyboardEvent.code: "KeyA", "Enter", "ArrowUp", ...
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool meta = false;      // the system key: its chords belong to the desktop
  bool altGraph = false;  // getModifierState("AltGraph"): the chord types a character
};

struct KeyHandling {
  // The key value for the type-ahead buffer: one character, code 0 and a
  // scan code, or "" for a key the PC would not have reported.
  std::string value;
  // Whether the browser's own action for the key is to be suppressed. True for
  // every key the game takes, so that Space, Backspace and the arrows do not
  // scroll, Tab does not move the focus and Esc, F1, F3 and Ctrl-S do not open
  // the browser's help, search or save; false for the chords the game has no
  // use for (Ctrl-R, Ctrl-W, F5, F11, F12 ...), which keep the browser's meaning.
  bool preventDefault = false;
};

// Characters become bytes of `page`, the code page in play.
KeyHandling KeyFromEvent(const BrowserKey& event, const CodePage& page);

// What the player's layout types on the grid's keys (Platform::DesktopKeys),
// from the browser's keyboard layout map: `key_of` gives the map's entry for a
// KeyboardEvent.code ("KeyA" -> "q" on an AZERTY keyboard), "" for a key the
// map lacks. Each cell its unshifted character, ' ' where the map has none.
std::u32string DesktopKeysFromLayoutMap(const std::function<std::string(std::string_view code)>& key_of);

}  // namespace ff::platform
