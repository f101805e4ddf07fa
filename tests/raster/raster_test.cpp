// The cells-to-pixels step: the font against its source file, the ninth
// column, the colours, the cursor and the byte orders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/raster/raster.h"

namespace {

using namespace ff::platform;
using namespace ff::platform::raster;

std::vector<Pixel> Blank() { return std::vector<Pixel>(kPixels, 0x12345678); }

Pixel At(const std::vector<Pixel>& p, int x, int y) { return p[static_cast<size_t>(y) * kWidth + x]; }

// The top-left pixel of a cell (1-based, as VideoMemory::at).
int CellX(int col) { return (col - 1) * kCellWidth; }
int CellY(int row) { return (row - 1) * kCellHeight; }

// The font file as the distribution ships it, decompressed.
std::string FontFileBytes() {
  std::string command = std::string("gzip -dc '") + FF_CONSOLE_FONT + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string bytes;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) bytes.append(buf, n);
  pclose(pipe);
  return bytes;
}

TEST(Raster, PaletteHasTheVgaValues) {
  const uint32_t rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(kPalette[i], 0xFF000000u | rgb[i]) << "colour " << i;
}

// Every one of the 256 glyphs, drawn, against the font file's own bits, and
// the ninth column: the eighth repeated for C0-DF only, background otherwise.
TEST(Raster, EveryGlyphIsTheFontFilesAndTheNinthColumnFollowsTheBoxCodes) {
  const std::string psf = FontFileBytes();
  ASSERT_GE(psf.size(), 4u + 256 * 16) << FF_CONSOLE_FONT;
  ASSERT_EQ(static_cast<uint8_t>(psf[0]), 0x36);
  ASSERT_EQ(psf[3], 16);
  const Pixel fg = kPalette[0x0E];
  const Pixel bg = kPalette[0x01];
  auto pixels = Blank();
  for (int code = 0; code < 256; ++code) {
    const int row = 1 + code / 16;
    const int col = 1 + code % 16 * 5;  // apart, so no cell touches another
    DrawCell({static_cast<uint8_t>(code), 0x1E}, row, col, pixels.data());
    for (int line = 0; line < kCellHeight; ++line) {
      const uint8_t bits = static_cast<uint8_t>(psf[4 + code * 16 + line]);
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(At(pixels, CellX(col) + x, CellY(row) + line), (bits & (0x80 >> x)) ? fg : bg)
            << "code " << code << " line " << line << " x " << x;
      }
      const bool lit = code >= 0xC0 && code <= 0xDF && (bits & 1);
      ASSERT_EQ(At(pixels, CellX(col) + 8, CellY(row) + line), lit ? fg : bg) << "ninth column of code " << code;
    }
    // The gap after the cell is untouched.
    ASSERT_EQ(At(pixels, CellX(col) + 9, CellY(row)), 0x12345678u);
  }
}

// Shapes that must hold whatever the font file: they catch a table in the
// wrong order or shifted by a row.
TEST(Raster, KnownShapesOfTheCodePage) {
  auto lit = [](uint8_t code, int line, int x) {
    auto pixels = Blank();
    DrawCell({code, 0x0F}, 1, 1, pixels.data());
    return At(pixels, x, line) == kPalette[15];
  };
  auto count = [&](uint8_t code) {
    int n = 0;
    for (int line = 0; line < 16; ++line)
      for (int x = 0; x < 9; ++x) n += lit(code, line, x);
    return n;
  };
  EXPECT_EQ(count(0xDB), 9 * 16);  // the full block fills the cell, ninth column too
  EXPECT_EQ(count(0x20), 0);
  EXPECT_EQ(count(0x00), 0);
  EXPECT_GT(count(0x03), 20);  // the heart
  EXPECT_TRUE(lit(0xDC, 15, 8));  // the lower half block, ninth column too
  EXPECT_FALSE(lit(0xDC, 0, 0));
  EXPECT_TRUE(lit(0xDF, 0, 8));  // the upper half block
  EXPECT_FALSE(lit(0xDF, 15, 0));
  EXPECT_EQ(count(0xDD), 4 * 16);  // the left half block: no repeat of an unlit eighth column
  EXPECT_EQ(count(0xB3), 2 * 16);  // the vertical line, outside C0-DF
  EXPECT_FALSE(lit(0xB3, 8, 8));
}

// Given a code page, every way of drawing takes its glyphs; given none,
// 437's. The ninth column still goes by the code: 850's ã at C6 and 866's
// line at C4 alike.
TEST(Raster, DrawsTheGlyphsOfTheCodePageItIsGiven) {
  const CodePage& nordic = CodePageOf(865);
  const CodePage& cyrillic = CodePageOf(866);
  VideoMemory video;
  video.at(2, 3) = {0x9B, 0x07};  // ¢ in 437, ø in 865
  video.at(2, 4) = {0xE0, 0x07};  // α in 437, р in 866
  video.at(2, 5) = {0xC6, 0x07};
  video.at(2, 6) = {0xC4, 0x07};
  const auto drawn = [&](const std::vector<Pixel>& pixels, int col, const CodePage& page) {
    const uint8_t code = video.at(2, col).ch;
    for (int line = 0; line < kCellHeight; ++line) {
      const uint8_t bits = page.Glyph(code)[line];
      for (int x = 0; x < 9; ++x) {
        const bool lit = x < 8 ? (bits & (0x80 >> x)) : (RepeatsEighthColumn(code) && (bits & 1));
        if (At(pixels, CellX(col) + x, CellY(2) + line) != (lit ? kPalette[7] : kPalette[0])) return false;
      }
    }
    return true;
  };
  for (const CodePage* page : {&nordic, &cyrillic, &CodePageOf(850)}) {
    auto whole = Blank();
    Draw(video, CursorState{1, 1, false}, true, whole.data(), *page);
    auto changed = Blank();
    Draw(VideoMemory{}, CursorState{1, 1, false}, true, changed.data(), *page);
    DrawChanges(VideoMemory{}, CursorState{1, 1, false}, video, CursorState{1, 1, false}, changed.data(), *page);
    EXPECT_EQ(changed, whole) << page->Number;
    std::vector<uint8_t> rgba(kPixels * 4), converted(kPixels * 4);
    DrawRgba(video, CursorState{1, 1, false}, true, rgba.data(), *page);
    ToRgba(whole.data(), kPixels, converted.data());
    EXPECT_EQ(rgba, converted) << page->Number;
    for (int col = 3; col <= 6; ++col) EXPECT_TRUE(drawn(whole, col, *page)) << page->Number << " column " << col;
  }
  auto pc = Blank();
  Draw(video, CursorState{1, 1, false}, true, pc.data());
  for (int col = 3; col <= 6; ++col) EXPECT_TRUE(drawn(pc, col, DefaultCodePage())) << col;
  EXPECT_NE(memcmp(nordic.Glyph(0x9B), DefaultCodePage().Glyph(0x9B), kCellHeight), 0);
  EXPECT_NE(memcmp(cyrillic.Glyph(0xE0), DefaultCodePage().Glyph(0xE0), kCellHeight), 0);
  EXPECT_EQ(Glyph(0x9B), DefaultCodePage().Glyph(0x9B));
  EXPECT_EQ(Glyph(0x9B, nordic), nordic.Glyph(0x9B));
}

// Box lines join across cells: a row of horizontal lines is one unbroken
// line, and a corner meets the line beside it.
TEST(Raster, BoxLinesJoinFromCellToCell) {
  struct Case {
    uint8_t left, right;
  };
  for (const Case c : {Case{0xC4, 0xC4}, Case{0xCD, 0xCD}, Case{0xDA, 0xC4}, Case{0xC9, 0xCD}, Case{0xC4, 0xBF}}) {
    VideoMemory video;
    video.at(5, 10) = {c.left, 0x07};
    video.at(5, 11) = {c.right, 0x07};
    auto pixels = Blank();
    Draw(video, CursorState{1, 1, false}, true, pixels.data());
    // The lines where the left cell reaches its eighth column.
    int joined_lines = 0;
    for (int line = 0; line < kCellHeight; ++line) {
      const int y = CellY(5) + line;
      if (At(pixels, CellX(10) + 7, y) != kPalette[7]) continue;
      bool unbroken = true;
      for (int x = CellX(10) + 7; x <= CellX(11); ++x) unbroken = unbroken && At(pixels, x, y) == kPalette[7];
      joined_lines += unbroken;
    }
    EXPECT_GE(joined_lines, 1) << std::hex << int(c.left) << " " << int(c.right);
  }
}

TEST(Raster, AttributesPickTheColoursAndCellsTheirPlace) {
  struct Case {
    uint8_t attr;
    int fg, bg;
  };
  // Bit 7 brightens the background (no blinking text).
  for (const Case c : {Case{0x07, 7, 0}, Case{0x1E, 14, 1}, Case{0x4F, 15, 4}, Case{0x8F, 15, 8}, Case{0xF0, 0, 15}}) {
    VideoMemory video;
    video.at(25, 80) = {0xDC, c.attr};  // lower half block: top half background, bottom half foreground
    video.at(1, 1) = {0xDB, c.attr};
    auto pixels = Blank();
    Draw(video, CursorState{1, 1, false}, true, pixels.data());
    EXPECT_EQ(At(pixels, kWidth - 1, kHeight - 1), kPalette[c.fg]) << std::hex << int(c.attr);
    EXPECT_EQ(At(pixels, kWidth - 9, kHeight - 16), kPalette[c.bg]) << std::hex << int(c.attr);
    EXPECT_EQ(At(pixels, 0, 0), kPalette[c.fg]);
    EXPECT_EQ(At(pixels, 8, 15), kPalette[c.fg]);
    EXPECT_EQ(At(pixels, 9, 0), kPalette[0]);  // the blank cell beside it: light grey on black
  }
}

TEST(Raster, CursorIsABlinkingUnderlineOnTheLastTwoLinesOnlyWhileVisible) {
  struct Case {
    bool visible, blink_on, drawn;
  };
  for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}, Case{false, false, false}}) {
    VideoMemory video;
    video.at(12, 40) = {' ', 0x1A};  // light green on blue
    auto pixels = Blank();
    Draw(video, CursorState{12, 40, c.visible}, c.blink_on, pixels.data());
    int lit = 0;
    for (int line = 0; line < kCellHeight; ++line)
      for (int x = 0; x < kCellWidth; ++x) {
        const Pixel p = At(pixels, CellX(40) + x, CellY(12) + line);
        const bool under = line >= 14 && c.drawn;
        EXPECT_EQ(p, under ? kPalette[10] : kPalette[1]) << "line " << line << " x " << x;
        lit += p == kPalette[10];
      }
    EXPECT_EQ(lit, c.drawn ? 2 * kCellWidth : 0);
    // Only the cursor's cell carries it.
    EXPECT_EQ(At(pixels, CellX(41), CellY(12) + 15), kPalette[0]);
    EXPECT_EQ(At(pixels, CellX(40), CellY(13) + 15), kPalette[0]);
  }
  // A cursor outside the screen is not drawn (and writes nowhere).
  VideoMemory video;
  auto pixels = Blank();
  Draw(video, CursorState{26, 81, true}, true, pixels.data());
  Draw(video, CursorState{0, 0, true}, true, pixels.data());
  for (Pixel p : pixels) ASSERT_EQ(p, kPalette[0]);
}

TEST(Raster, RgbaBytesAreRedGreenBlueAlpha) {
  VideoMemory video;
  video.at(1, 1) = {0xDB, 0x06};  // brown: 170, 85, 0
  video.at(3, 7) = {'A', 0x5B};
  std::vector<uint8_t> rgba(kPixels * 4);
  DrawRgba(video, CursorState{3, 7, true}, true, rgba.data());
  EXPECT_EQ(rgba[0], 170);
  EXPECT_EQ(rgba[1], 85);
  EXPECT_EQ(rgba[2], 0);
  EXPECT_EQ(rgba[3], 255);
  auto pixels = Blank();
  Draw(video, CursorState{3, 7, true}, true, pixels.data());
  std::vector<uint8_t> converted(kPixels * 4);
  ToRgba(pixels.data(), kPixels, converted.data());
  EXPECT_EQ(rgba, converted);
}

// Redrawing what changed: the pixels end as a whole redraw of the new screen
// would leave them, and the rectangle returned is the changed cells' (and
// the cursor's old and new cells while it shows), empty when nothing changed.
TEST(Raster, DrawChangesRedrawsOnlyTheChangedCellsAndSaysWhere) {
  VideoMemory before;
  before.at(3, 5) = {'A', 0x1E};
  before.at(12, 40) = {'x', 0x07};
  struct Case {
    const char* what;
    void (*change)(VideoMemory&, CursorState&);
    Rect want;
  };
  const CursorState hidden{12, 40, false};
  const Case cases[] = {
      {"nothing", [](VideoMemory&, CursorState&) {}, {}},
      {"a hidden cursor moved", [](VideoMemory&, CursorState& c) { c.row = 20, c.col = 3; }, {}},
      {"one cell", [](VideoMemory& v, CursorState&) { v.at(7, 10) = {'8', 0x0F}; }, {9 * 9, 6 * 16, 9, 16}},
      {"a colour only", [](VideoMemory& v, CursorState&) { v.at(3, 5).attr = 0x4E; }, {4 * 9, 2 * 16, 9, 16}},
      {"two cells apart", [](VideoMemory& v, CursorState&) { v.at(2, 70) = {'R', 0x07}, v.at(9, 4) = {'0', 0x07}; },
       {3 * 9, 1 * 16, 67 * 9, 8 * 16}},
      {"the cursor shown", [](VideoMemory&, CursorState& c) { c.visible = true; }, {39 * 9, 11 * 16, 9, 16}},
  };
  for (const Case& c : cases) {
    VideoMemory after = before;
    CursorState cursor = hidden;
    c.change(after, cursor);
    auto pixels = Blank();
    Draw(before, hidden, true, pixels.data());
    const Rect r = DrawChanges(before, hidden, after, cursor, pixels.data());
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}), std::vector<int>({c.want.x, c.want.y, c.want.w, c.want.h})) << c.what;
    auto whole = Blank();
    Draw(after, cursor, true, whole.data());
    EXPECT_EQ(pixels, whole) << c.what;
  }
  // A shown cursor that moves: the cell it left and the one it reached.
  CursorState from{12, 40, true}, to{12, 44, true};
  auto pixels = Blank();
  Draw(before, from, true, pixels.data());
  const Rect r = DrawChanges(before, from, before, to, pixels.data());
  EXPECT_EQ(std::vector<int>({r.x, r.y, r.w, r.h}), std::vector<int>({39 * 9, 11 * 16, 5 * 9, 16}));
  auto whole = Blank();
  Draw(before, to, true, whole.data());
  EXPECT_EQ(pixels, whole);
}

}  // namespace
