// The PC's colour text mode as pixels: the 80x25 cells of the video memory
// drawn the way the VGA drew them, for any backend that shows pixels (the
// desktop window, the browser page) and for the tests that compare their
// screenshots against it.
//
// A cell is 9x16 pixels: the font's 8x16 glyph and a ninth column that is
// the background, except for the line-drawing codes C0-DF, whose eighth
// column repeats there so that box lines join from cell to cell. The cursor
// is an underline on the cell's last two scan lines in the cell's
// foreground colour. Pure: no library, no OS, no state.
//
// The glyphs are those of a code page (code_page.h), 437 unless a caller
// names another; the ninth column goes by the code, as on the VGA, whatever
// the page draws there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/code_page.h"
#include "platform/platform.h"

namespace ff::platform::raster {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kWidth = kCols * kCellWidth;    // 720
constexpr int kHeight = kRows * kCellHeight;  // 400
constexpr size_t kPixels = static_cast<size_t>(kWidth) * kHeight;
// The cursor's scan lines within a cell.
constexpr int kCursorFirstLine = 14;
constexpr int kCursorLastLine = 15;

// A pixel: 0xAARRGGBB in a 32-bit word (ARGB8888 in memory on a
// little-endian machine: B, G, R, A). Alpha is always 0xFF.
using Pixel = uint32_t;

// The 16 colours of the attribute byte, at the VGA's values.
extern const Pixel kPalette[16];

static_assert(kGlyphRows == kCellHeight);

// Rows of a glyph: kCellHeight bytes, the leftmost pixel in bit 7.
const uint8_t* Glyph(uint8_t code, const CodePage& page = DefaultCodePage());
// Whether the code's eighth column repeats in the ninth (C0-DF).
constexpr bool RepeatsEighthColumn(uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

// Draws the whole screen into `pixels` (kWidth x kHeight, row by row).
// The cursor shows when it is visible and `blink_on` says the blink is in
// its lit half.
void Draw(const VideoMemory& video, const CursorState& cursor, bool blink_on, Pixel* pixels,
          const CodePage& page = DefaultCodePage());
// Draws one cell (1-based row and column, as VideoMemory::at), without the
// cursor; for a backend that redraws only what changed.
void DrawCell(const Cell& cell, int row, int col, Pixel* pixels, const CodePage& page = DefaultCodePage());
// Draws the cursor's underline over the cell at the cursor (when visible).
void DrawCursor(const VideoMemory& video, const CursorState& cursor, Pixel* pixels);

// A rectangle of pixels; empty when w or h is 0.
struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};
// Brings `pixels`, which show `before` with `before_cursor` (a cursor in its
// lit half when visible), up to `after` with `after_cursor`: only the cells
// that changed are drawn again, with those the cursor left or reached.
// Returns the smallest rectangle holding every pixel that may have changed:
// empty when nothing did, as when an invisible cursor only moved.
Rect DrawChanges(const VideoMemory& before, const CursorState& before_cursor, const VideoMemory& after,
                 const CursorState& after_cursor, Pixel* pixels, const CodePage& page = DefaultCodePage());

// The same picture as bytes R, G, B, A (a browser canvas's ImageData):
// kPixels * 4 bytes.
void DrawRgba(const VideoMemory& video, const CursorState& cursor, bool blink_on, uint8_t* rgba,
              const CodePage& page = DefaultCodePage());
// Converts `count` pixels to R, G, B, A bytes.
void ToRgba(const Pixel* pixels, size_t count, uint8_t* rgba);

}  // namespace ff::platform::raster
