// The page's key events as PC key values.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "harness.h"
#include "keyboard/desktop_layout.h"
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
      {"character the PC lacks", Key("\xe2\x82\xac", "KeyE"), Ext(255), true},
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
      // The national letters, as each layout's key gives them; a dead key
      // gives nothing, the letter it composes comes as a key of its own.
      {"o umlaut", Key("\xc3\xb6", "Semicolon"), "\x94", true},
      {"sharp s", Key("\xc3\x9f", "Minus"), "\xe1", true},
      {"A umlaut", Key("\xc3\x84", "Quote"), "\x8e", true},
      {"n tilde", Key("\xc3\xb1", "Semicolon"), "\xa4", true},
      {"a ring", Key("\xc3\xa5", "BracketLeft"), "\x86", true},
      {"u grave", Key("\xc3\xb9", "Quote"), "\x97", true},
      {"pound", Key("\xc2\xa3", "Digit3"), "\x9c", true},
      {"composed after a dead key", Key("\xc3\xa2", "KeyA"), "\x83", true},
  };
  for (const Case& c : cases) {
    const auto got = KeyFromEvent(c.event, ff::platform::DefaultCodePage());
    EXPECT_EQ(got.value, c.value) << c.what;
    EXPECT_EQ(got.preventDefault, c.prevent) << c.what;
  }
}

// A character becomes a byte of the running layout's page; a character that
// page lacks is the foreign key, and the page's browser action is still suppressed
// (nothing on the page takes typing while the game has the focus).
TEST(WebKeys, CharactersThroughTheCodePageInPlay) {
  const struct {
    int page;
    const char* key;
    const char* code;
    std::string value;
  } cases[] = {
      {865, "\xc3\xb8", "Quote", "\x9b"},       // ø, Danish
      {865, "\xc2\xa2", "Digit4", Ext(255)},         // ¢: 437's 9B, which 865 gave to ø
      {866, "\xd0\x98", "KeyB", "\x88"},        // И
      {737, "\xce\xb1", "KeyA", "\x98"},        // α: 437 has it at E0, ω in 737
      {737, "\xce\xac", "KeyA", "\xe1"},        // ά, composed by the tonos
      {857, "\xc5\x9f", "Semicolon", "\x9f"},   // ş
      {437, "\xc3\xb8", "Quote", Ext(255)},         // ø has no code in 437
      {865, "\xe2\x99\xa5", "KeyH", Ext(255)},      // ♥: code 3's glyph, no control key in disguise
      {865, "f", "KeyF", "f"},
  };
  for (const auto& c : cases) {
    const auto got = KeyFromEvent(Key(c.key, c.code), ff::platform::CodePageOf(c.page));
    EXPECT_EQ(got.value, c.value) << c.page << " " << c.key;
    EXPECT_TRUE(got.preventDefault) << c.page << " " << c.key;
  }
}

// The browser's layout map of a French keyboard: what each key types
// unshifted, by KeyboardEvent.code.
std::string FrenchKey(std::string_view code) {
  static const std::map<std::string_view, std::string> french = {
      {"Backquote", "\xc2\xb2"}, {"Digit1", "&"}, {"Digit2", "\xc3\xa9"}, {"Digit3", "\""}, {"Digit4", "'"},
      {"Digit5", "("}, {"Digit6", "-"}, {"Digit7", "\xc3\xa8"}, {"Digit8", "_"}, {"Digit9", "\xc3\xa7"},
      {"Digit0", "\xc3\xa0"}, {"Minus", ")"}, {"Equal", "="}, {"KeyQ", "a"}, {"KeyW", "z"}, {"KeyE", "e"},
      {"KeyR", "r"}, {"KeyT", "t"}, {"KeyY", "y"}, {"KeyU", "u"}, {"KeyI", "i"}, {"KeyO", "o"}, {"KeyP", "p"},
      {"BracketLeft", "Dead"}, {"BracketRight", "$"}, {"KeyA", "q"}, {"KeyS", "s"}, {"KeyD", "d"},
      {"KeyF", "f"}, {"KeyG", "g"}, {"KeyH", "h"}, {"KeyJ", "j"}, {"KeyK", "k"}, {"KeyL", "l"},
      {"Semicolon", "m"}, {"Quote", "\xc3\xb9"}, {"Backslash", "*"}, {"IntlBackslash", "<"}, {"KeyZ", "w"},
      {"KeyX", "x"}, {"KeyC", "c"}, {"KeyV", "v"}, {"KeyB", "b"}, {"KeyN", "n"}, {"KeyM", ","},
      {"Comma", ";"}, {"Period", ":"}, {"Slash", "!"}};
  const auto it = french.find(code);
  return it == french.end() ? "" : it->second;
}

TEST(WebKeys, TheLayoutMapGivesTheDesktopsKeysAndItsLayout) {
  const std::u32string keys = ff::platform::DesktopKeysFromLayoutMap(FrenchKey);
  ASSERT_EQ(keys.size(), 52u);
  EXPECT_EQ(keys.substr(0, 13), U"²&é\"'(-è_çà)=");
  // Tab stands under no cell; the dead circumflex is unknown.
  EXPECT_EQ(keys.substr(13, 13), U" azertyuiop $");
  EXPECT_EQ(keys.substr(26, 13), U" qsdfghjklmù*");
  EXPECT_EQ(keys.substr(39, 13), U"<wxcvbn,;:!  ");
  EXPECT_EQ(ff::keyboard::LayoutOfDesktopKeys(keys), 5);
  // A browser without a map: nothing known, no layout.
  const std::u32string none = ff::platform::DesktopKeysFromLayoutMap([](std::string_view) { return std::string(); });
  EXPECT_EQ(none, std::u32string(52, U' '));
  EXPECT_EQ(ff::keyboard::LayoutOfDesktopKeys(none), -1);
}

}  // namespace
