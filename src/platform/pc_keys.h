// The PC's key values for the keys that have no character of their own: the
// BIOS reports them as a 0 byte followed by the key's scan code. One table
// for every backend, whatever it reads keys from (a terminal's sequences, a
// window's key events, a page's key events).
#pragma once

#include <cstdint>
#include <string>

namespace ff::platform {

inline constexpr int kScanF1 = 59;  // F1-F10 are 59-68
inline constexpr int kScanF11 = 133;
inline constexpr int kScanF12 = 134;
inline constexpr int kScanHome = 71;
inline constexpr int kScanUp = 72;
inline constexpr int kScanPgUp = 73;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanDown = 80;
inline constexpr int kScanPgDn = 81;
inline constexpr int kScanIns = 82;
inline constexpr int kScanDel = 83;
inline constexpr int kScanBackTab = 15;  // Shift-Tab
// Ctrl-2 (Ctrl-@): the one key whose character code is 0, so the PC reports
// it as code 0 plus its scan code.
inline constexpr int kScanCtrlAt = 3;

// A character typed that the code page in play cannot hold (ã on a layout of
// code page 437, the euro sign), or a glyph the page shows below the space
// (which would arrive as a control key in disguise, Enter or Esc among
// them): code 0 and a scan code no PC key has. Every screen takes it as a
// key that is no key of the layout (a miss in a bomb round, an error in the
// race, a beep at the name), and no byte of another character is written.
inline constexpr int kScanForeign = 255;

// The key value ReadKey gives for a scan code: code 0, then the scan code.
inline std::string ScanKey(int scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// The scan code the PC reports with code 0 for Alt and a character key (a
// letter of either case, a digit, '-' or '='); 0 when Alt and that key give
// no key value.
int AltScanCode(uint8_t ch);

} // namespace ff::platform
