#include "keyboard/desktop_layout.h"

#include "keyboard/key_table.h"
#include "platform/code_page.h"
#include "platform/key_grid.h"

namespace ff::keyboard {

int LayoutOfDesktopKeys(std::u32string_view keys) {
  Layout layouts[kLayoutCount];
  for (int n = 0; n < kLayoutCount; ++n)
    if (LayoutExists(n)) layouts[n] = LayoutOf(n);
  return LayoutOfDesktopKeys(keys, layouts);
}

int LayoutOfDesktopKeys(std::u32string_view keys, std::span<const Layout> layouts) {
  constexpr size_t kCells = platform::kGridRows * platform::kGridCols;
  if (keys.size() != kCells) return -1;
  int best = -1;
  int best_score = 0;
  for (size_t n = 0; n < layouts.size(); ++n) {
    const Layout& layout = layouts[n];
    if (layout.Name.empty()) continue;
    const std::string_view grid = layout.LayoutChars;
    // The same byte is another letter in another page (865's ø is 437's
    // ¢): the desktop's characters meet each grid as its own page reads it.
    const platform::CodePage& page = platform::CodePageOf(layout.CodePage);
    int same = 0;
    int different = 0;
    for (size_t cell = 0; cell < kCells; ++cell) {
      // Only the keys both sides know: a dead key or a key the backend
      // cannot read says nothing either way.
      const size_t at = 2 * cell;
      const char32_t ours = at < grid.size() ? page.Unicode[static_cast<unsigned char>(grid[at])] : U' ';
      if (ours == U' ' || keys[cell] == U' ') continue;
      if (keys[cell] == ours) {
        ++same;
      } else {
        ++different;
      }
    }
    // A neighbour of one of our keyboards (Swiss German, Belgian French)
    // differs on a few symbols and still plays best on it; a keyboard whose
    // letters are not ours differs on most keys and plays U.S.
    if (same < 20 || different * 8 > same) continue;
    if (best < 0 || same - different > best_score) {
      best = static_cast<int>(n);
      best_score = same - different;
    }
  }
  return best;
}

}  // namespace ff::keyboard
