#include "keyboard/desktop_layout.h"

#include "keyboard/key_table.h"
#include "platform/key_grid.h"

namespace ff::keyboard {

int LayoutOfDesktopKeys(std::string_view keys) {
  constexpr size_t kCells = platform::kGridRows * platform::kGridCols;
  if (keys.size() != kCells) return -1;
  int best = -1;
  int best_score = 0;
  for (int n = 0; n < kLayoutCount; ++n) {
    if (!LayoutExists(n)) continue;
    const std::string_view grid = LayoutOf(n).LayoutChars;
    int same = 0;
    int different = 0;
    for (size_t cell = 0; cell < kCells; ++cell) {
      // Only the keys both sides know: a dead key or a key the backend
      // cannot read says nothing either way.
      const size_t at = 2 * cell;
      const char ours = at < grid.size() ? grid[at] : ' ';
      if (ours == ' ' || keys[cell] == ' ') continue;
      if (keys[cell] == ours) {
        ++same;
      } else {
        ++different;
      }
    }
    // A neighbour of one of our keyboards (Swiss German, Belgian French,
    // Danish) differs on a few symbols and still plays best on it; a keyboard
    // whose letters are not ours differs on most keys and plays U.S.
    if (same < 20 || different * 8 > same) continue;
    if (best < 0 || same - different > best_score) {
      best = n;
      best_score = same - different;
    }
  }
  return best;
}

}  // namespace ff::keyboard
