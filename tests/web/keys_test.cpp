// The page's key events as PC key values.

#include <gtest/gtest.h>

#include "harness.h"
#include "platform/web/web_keys.h"

namespace {

using ff::platform::BrowserKey;
using ff::platform::KeyFromEvent;
using fft::Ext;

struct Case {
  const char* what;
  BrowserKey event;
  std::string value;
  bool prevent;
};

BrowserKey Key(const char* key, const char* code) { return BrowserKey{key, code}; }
BrowserKey Ctrl(const char* key, const char* code) {
  BrowserKey e{key, code};
  e.ctrl = true;
  return e;
}
BrowserKey Alt(const char* key, const char* code) {
  BrowserKey e{key, code};
  e.alt = true;
  return e;
}

TEST(WebKeys, EventsBecomeThePcKeyValues) {
  BrowserKey shiftTab = Key("Tab", "Tab");
  shiftTab.shift = true;
  BrowserKey altGr = Key("@", "KeyQ");  // AltGr-Q on a German keyboard
  altGr.ctrl = altGr.alt = altGr.altGraph = true;
  BrowserKey meta = Key("s", "KeyS");
  meta.meta = true;
  const Case cases[] = {
      {"letter", Key("f", "KeyF"), "f", true},
      {"capital", Key("F", "KeyF"), "F", true},
      // The character comes from `key`: a French keyboard's A key types q.
      {"layout's character", Key("a", "KeyQ"), "a", true},
      {"space does not scroll", Key(" ", "Space"), " ", true},
      {"code page 437 letter", Key("\xc3\xa9", "Digit2"), "\x82", true},
      {"character the PC lacks", Key("\xe2\x82\xac", "KeyE"), "", true},
      {"enter", Key("Enter", "Enter"), "\r", true},
      {"keypad enter", Key("Enter", "NumpadEnter"), "\r", true},
      {"esc", Key("Escape", "Escape"), "\x1b", true},
      {"backspace", Key("Backspace", "Backspace"), "\b", true},
      {"tab keeps the focus", Key("Tab", "Tab"), "\t", true},
      {"shift-tab", shiftTab, Ext(15), true},
      {"up", Key("ArrowUp", "ArrowUp"), Ext(72), true},
      {"down", Key("ArrowDown", "ArrowDown"), Ext(80), true},
      {"page down", Key("PageDown", "PageDown"), Ext(81), true},
      {"keypad 8 without num lock", Key("ArrowUp", "Numpad8"), Ext(72), true},
      {"keypad 8 with num lock", Key("8", "Numpad8"), "8", true},
      {"F1 is not the browser's help", Key("F1", "F1"), Ext(59), true},
      {"F3 is not the browser's search", Key("F3", "F3"), Ext(61), true},
      {"F5 still reloads", Key("F5", "F5"), "", false},
      {"F12 still opens the tools", Key("F12", "F12"), "", false},
      {"ctrl-s is the sound switch, not save", Ctrl("s", "KeyS"), "\x13", true},
      // By the physical key, as the PC's scan codes are: Ctrl-S on a
      // Dvorak keyboard is the key marked O on a U.S. one.
      {"ctrl by code", Ctrl("o", "KeyS"), "\x13", true},
      {"ctrl-r still reloads", Ctrl("r", "KeyR"), "\x12", false},
      {"ctrl-plus still zooms", Ctrl("+", "Equal"), "", false},
      {"ctrl-2 is code 0", Ctrl("2", "Digit2"), Ext(3), true},
      {"ctrl-left acts as left", Ctrl("ArrowLeft", "ArrowLeft"), Ext(75), true},
      {"alt-s", Alt("s", "KeyS"), Ext(31), true},
      {"alt-s by code", Alt("\xc3\x9f", "KeyS"), Ext(31), true},  // macOS types ß
      {"alt-1", Alt("1", "Digit1"), Ext(120), true},
      {"alt with no PC code types the key", Alt(",", "Comma"), ",", true},
      {"alt-left stays the browser's back", Alt("ArrowLeft", "ArrowLeft"), "", false},
      {"altgr types its character", altGr, "@", true},
      {"system-key chords are the desktop's", meta, "", false},
      {"shift alone", Key("Shift", "ShiftLeft"), "", false},
      {"dead key", Key("Dead", "BracketLeft"), "", false},
  };
  for (const Case& c : cases) {
    const auto got = KeyFromEvent(c.event);
    EXPECT_EQ(got.value, c.value) << c.what;
    EXPECT_EQ(got.preventDefault, c.prevent) << c.what;
  }
}

}  // namespace
