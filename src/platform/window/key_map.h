// The window's key events as PC key values.
//
// Characters come from text input, so that whatever keyboard layout the
// desktop has types what its keys show. The keys with no character (arrows,
// PgUp/PgDn, Home/End, Ins/Del, F1-F10), Enter, Esc, Backspace, Tab and the
// Ctrl and Alt combinations come from key codes. A key press that is taken
// as a combination also swallows the text input the system sends after it
// (Alt-S must not type an "s" as well).
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/code_page.h"

namespace ff::platform::window {

struct KeyPress {
  std::string key;           // the PC key value ("" when the key's text input supplies it)
  bool swallow_text = false;  // drop the text input that follows this press
  bool toggle_full_screen = false;  // Alt-Enter
};

// A key press: its key code and the modifiers held.
KeyPress MapKeyDown(SDL_Keycode sym, uint16_t mod);

// What the desktop's layout types on the grid's keys (Platform::DesktopKeys),
// from SDL's key code for each key's scancode: the unshifted character (an
// SDL key code is the character's Unicode). SDL names the digit row by its
// digits on every layout (an AZERTY keyboard's "&" key is SDLK_1), so those
// ten keys tell nothing and are left unknown; so are the keys SDL has no
// character for (dead keys).
std::u32string DesktopKeysFromKeymap(SDL_Keycode (*key_of)(SDL_Scancode));

// Text input (UTF-8) as PC key values, one per character: a byte of the code
// page in play, or ScanKey(kScanForeign) for a character the page cannot
// hold and for the glyphs of the control codes.
std::vector<std::string> MapTextInput(const char* utf8, const CodePage& page);

}  // namespace ff::platform::window
