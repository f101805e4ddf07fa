#include "platform/terminal/screen_writer.h"

#include <cstring>
#include <strings.h>


namespace ff::platform {
namespace {

// The colours of the VGA text palette (brown is the adapter's dark yellow
// with its green halved), by PC colour number.
constexpr uint8_t kVgaRgb[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The column a cursor has after writing into column 80 with autowrap off:
// its row is known, its column is 80 on most terminals but "past the end" on
// some, so only moves that do not depend on the column may follow.
constexpr int kPastEnd = kCols + 1;

void AppendNumber(int n, std::string& out) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

}  // namespace

ColorMode ColorModeFromEnv(const char* colorterm) {
  if (colorterm && (strcasecmp(colorterm, "truecolor") == 0 || strcasecmp(colorterm, "24bit") == 0)) {
    return ColorMode::kTrueColor;
  }
  return ColorMode::kAnsi16;
}

int AnsiIndexOfPc(int pc_color) {
  const int c = pc_color & 7;
  return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
}

void ScreenWriter::AppendFg(int pc, std::string& out) const {
  if (mode_ == ColorMode::kTrueColor) {
    out += "38;2;";
  } else {
    AppendNumber(((pc & 8) ? 90 : 30) + AnsiIndexOfPc(pc), out);
    return;
  }
  AppendNumber(kVgaRgb[pc][0], out);
  out += ';';
  AppendNumber(kVgaRgb[pc][1], out);
  out += ';';
  AppendNumber(kVgaRgb[pc][2], out);
}

void ScreenWriter::AppendBg(int pc, std::string& out) const {
  if (mode_ == ColorMode::kTrueColor) {
    out += "48;2;";
  } else {
    AppendNumber(((pc & 8) ? 100 : 40) + AnsiIndexOfPc(pc), out);
    return;
  }
  AppendNumber(kVgaRgb[pc][0], out);
  out += ';';
  AppendNumber(kVgaRgb[pc][1], out);
  out += ';';
  AppendNumber(kVgaRgb[pc][2], out);
}

void ScreenWriter::SetAttr(uint8_t attr, std::string& out) {
  const int fg = attr & 15;
  // Bit 7 is a bright background: the game keeps blinking off, as the PC's
  // mode register lets it, so it never becomes SGR 5.
  const int bg = (attr >> 4) & 15;
  if (fg == fg_ && bg == bg_) return;
  out += "\x1b[";
  if (fg != fg_) AppendFg(fg, out);
  if (bg != bg_) {
    if (fg != fg_) out += ';';
    AppendBg(bg, out);
  }
  out += 'm';
  fg_ = fg;
  bg_ = bg;
}

void ScreenWriter::MoveTo(int row, int col, std::string& out) {
  if (row == row_ && col == col_) return;
  // The absolute move always works; the relative ones below are used where
  // they are shorter. An explosion rewrites one cell frame after frame (a
  // backspace back onto it) and a laser climbs a column (up one, back one):
  // those are most of the game's moves.
  std::string best = "\x1b[";
  if (row != 1 || col != 1) AppendNumber(row, best);
  if (col != 1) {
    best += ';';
    AppendNumber(col, best);
  }
  best += 'H';
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  auto csi = [](int n, char final) {
    std::string seq = "\x1b[";
    if (n != 1) AppendNumber(n, seq);
    seq += final;
    return seq;
  };
  const bool row_known = row_ != 0;
  const bool col_known = col_ != 0 && col_ != kPastEnd;
  if (row_known) {
    // Output post-processing is off, so LF is a pure line feed; it cannot
    // scroll, as the terminal has at least 25 rows.
    std::string vertical;
    if (row < row_) vertical = csi(row_ - row, 'A');
    if (row == row_ + 1 && row_ < kRows) vertical = "\n";
    else if (row > row_) vertical = csi(row - row_, 'B');
    if (col == 1) consider(vertical + "\r");
    if (static_cast<size_t>(3 + Digits(col)) + vertical.size() < best.size()) consider(vertical + csi(col, 'G') );
    if (col_known) {
      if (col == col_) consider(vertical);
      if (col < col_ && col_ - col <= 3) consider(vertical + std::string(static_cast<size_t>(col_ - col), '\b'));
      if (col < col_) consider(vertical + csi(col_ - col, 'D'));
      if (col > col_) {
        consider(vertical + csi(col - col_, 'C'));
        // Sending the unchanged cells in between again is shorter still when
        // they are few, plain and in the current colours.
        if (row == row_) {
          std::string cells;
          bool plain = true;
          for (int c = col_; c < col && plain && cells.size() < best.size(); ++c) {
            const Cell& cell = shown_.at(row, c);
            plain = (cell.attr & 15) == fg_ && ((cell.attr >> 4) & 15) == bg_;
            cells += page_->Text(cell.ch);
          }
          if (plain) consider(cells);
        }
      }
    }
  }
  out += best;
  row_ = row;
  col_ = col;
}

void ScreenWriter::Render(const VideoMemory& video, const CursorState& cursor, std::string& out) {
  const bool full = !valid_;
  if (full) {
    // Default colours for whatever lies outside the 80x25 picture on a
    // larger terminal; every cell inside is sent below.
    out += "\x1b[0m\x1b[2J";
    fg_ = bg_ = -1;
    row_ = col_ = 0;
    cursor_visible_ = -1;
  }
  for (int r = 1; r <= kRows; ++r) {
    // Most presents change a cell or two: a row that is as shown is passed
    // over whole rather than cell by cell (a cell is its two bytes, no padding).
    static_assert(sizeof(Cell) == 2);
    if (!full && std::memcmp(video.cells[r - 1], shown_.cells[r - 1], sizeof video.cells[0]) == 0) continue;
    for (int c = 1; c <= kCols; ++c) {
      const Cell& want = video.at(r, c);
      if (!full && want == shown_.at(r, c)) continue;
      MoveTo(r, c, out);
      SetAttr(want.attr, out);
      out += page_->Text(want.ch);
      shown_.at(r, c) = want;
      col_ = c == kCols ? kPastEnd : c + 1;
    }
  }
  valid_ = true;
  if (cursor.visible) {
    MoveTo(cursor.row, cursor.col, out);
    if (cursor_visible_ != 1) out += "\x1b[?25h";
    cursor_visible_ = 1;
  } else if (cursor_visible_ != 0) {
    out += "\x1b[?25l";
    cursor_visible_ = 0;
  }
}

}  // namespace ff::platform
