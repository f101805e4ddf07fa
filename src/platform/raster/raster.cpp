/*
 * Turns character cells into pixels. DrawCell paints one cell and DrawCursor lays the underline
 * over it, so the cursor has to come after its cell. Draw does this for the whole screen, while
 * DrawChanges compares two screens and repaints just the cells that differ, reporting the area
 * touched. The RGBA form draws into a temporary buffer first and then reorders the bytes.
 */
#include "platform/raster/raster.h"

#include <algorithm>
#include <vector>

namespace ff::platform::raster {

namespace {

bool InScreen(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }

}  // namespace

const Pixel kPalette[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

const uint8_t* Glyph(uint8_t code, const CodePage& page) { return page.Glyph(code); }

void DrawCell(const Cell& cell, int row, int col, Pixel* pixels, const CodePage& page) {
  // Outside the screen the offset below would leave the buffer, so nothing is drawn.
  if (!InScreen(row, col)) return;
  // Bit 7 is a bright background, not blinking: the game sets no blink.
  const Pixel fg = kPalette[cell.attr & 0x0F];
  // Attribute 0x1F gives foreground 15, white, on background 1, blue.
  const Pixel bg = kPalette[(cell.attr >> 4) & 0x0F];
  const uint8_t* glyph = page.Glyph(cell.ch);
  const bool repeat = RepeatsEighthColumn(cell.ch);
  // Row 2, column 3 starts at pixel 1 * 16 * 720 + 2 * 9 = 11538.
  Pixel* top = pixels + static_cast<size_t>(row - 1) * kCellHeight * kWidth + static_cast<size_t>(col - 1) * kCellWidth;
  for (int line = 0; line < kCellHeight; ++line) {
    Pixel* out = top + static_cast<size_t>(line) * kWidth;
    const uint8_t bits = glyph[line];
    for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
    // Bit 0 is the glyph's eighth column, copied here for the repeating codes alone.
    out[8] = (repeat && (bits & 0x01)) ? fg : bg;
  }
}

void DrawCursor(const VideoMemory& video, const CursorState& cursor, Pixel* pixels) {
  if (!cursor.visible || !InScreen(cursor.row, cursor.col)) return;
  const Pixel fg = kPalette[video.at(cursor.row, cursor.col).attr & 0x0F];
  for (int line = kCursorFirstLine; line <= kCursorLastLine; ++line) {
    Pixel* out = pixels + static_cast<size_t>(((cursor.row - 1) * kCellHeight + line) * kWidth) +
                 static_cast<size_t>((cursor.col - 1) * kCellWidth);
    for (int x = 0; x < kCellWidth; ++x) out[x] = fg;
  }
}

void Draw(const VideoMemory& video, const CursorState& cursor, bool blink_on, Pixel* pixels, const CodePage& page) {
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) DrawCell(video.at(row, col), row, col, pixels, page);
  if (blink_on) DrawCursor(video, cursor, pixels);
}

Rect DrawChanges(const VideoMemory& before, const CursorState& before_cursor, const VideoMemory& after,
                 const CursorState& after_cursor, Pixel* pixels, const CodePage& page) {
  // An invisible or off-screen cursor counts as absent on either side, so moving it marks no cell
  // as changed.
  const bool had = before_cursor.visible && InScreen(before_cursor.row, before_cursor.col);
  const bool has = after_cursor.visible && InScreen(after_cursor.row, after_cursor.col);
  // Cells and cursor are compared, the code page is not: after a change of page the same codes
  // need a full Draw.
  const auto is_cursor = [](bool shown, const CursorState& c, int row, int col) {
    return shown && c.row == row && c.col == col;
  };
  // The bounds start crossed, so the first changed cell sets all four, and bottom still 0 at the
  // end means that nothing changed.
  int top = kRows + 1, bottom = 0, left = kCols + 1, right = 0;
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const bool was = is_cursor(had, before_cursor, row, col), is = is_cursor(has, after_cursor, row, col);
      // A cursor that stays on its cell needs no redraw unless the cell's
      // colour, which it is drawn in, changes.
      if (after.at(row, col) == before.at(row, col) && was == is) continue;
      DrawCell(after.at(row, col), row, col, pixels, page);
      // Repainting the cell has wiped its underline.
      if (is) DrawCursor(after, after_cursor, pixels);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, col);
      right = std::max(right, col);
    }
  }
  if (bottom == 0) return {};
  // Changes at row 2, column 3 and row 4, column 10 give x 18, y 16, width 72 and height 48,
  // unchanged cells between them included.
  return {(left - 1) * kCellWidth, (top - 1) * kCellHeight, (right - left + 1) * kCellWidth, (bottom - top + 1) * kCellHeight};
}

void ToRgba(const Pixel* pixels, size_t count, uint8_t* rgba) {
  for (size_t i = 0; i < count; ++i) {
    const Pixel p = pixels[i];
    // Shifts take the channels from the value, so the result does not depend on the machine's byte
    // order.
    rgba[4 * i + 0] = static_cast<uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p);
    rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
  }
}

void DrawRgba(const VideoMemory& video, const CursorState& cursor, bool blink_on, uint8_t* rgba,
              const CodePage& page) {
  std::vector<Pixel> pixels(kPixels);
  Draw(video, cursor, blink_on, pixels.data(), page);
  ToRgba(pixels.data(), kPixels, rgba);
}

}  // namespace ff::platform::raster
