#include "platform/pc_keys.h"

namespace ff::platform {
namespace {

// Scan codes of the letter keys, by letter, top row QWERTYUIOP from 16, home
// row ASDFGHJKL from 30, bottom row ZXCVBNM from 44.
constexpr int kLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, // N-Z
};

} // namespace

int AltScanCode(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z')
    return kLetterScan[ch - 'a'];
  if (ch >= 'A' && ch <= 'Z')
    return kLetterScan[ch - 'A'];
  // Alt-1 .. Alt-9 are 120-128, Alt-0 is 129, then Alt-- and Alt-=.
  if (ch >= '1' && ch <= '9')
    return 120 + (ch - '1');
  if (ch == '0')
    return 129;
  if (ch == '-')
    return 130;
  if (ch == '=')
    return 131;
  return 0;
}

} // namespace ff::platform
