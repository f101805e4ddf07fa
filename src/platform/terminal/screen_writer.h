// Video memory to terminal output bytes.
//
// The game redraws single cells all the time (a bomb falls one row, a key
// lights up), so the writer keeps what the terminal shows and sends only the
// cells that changed, with a cursor move only where the next changed cell
// does not follow the last one written, and a colour code only where the
// colours change. Pure: it appends bytes to a string and never writes a file
// descriptor, so that tests read its output directly.
#pragma once

#include <string>

#include "platform/code_page.h"
#include "platform/platform.h"

namespace ff::platform {

enum class ColorMode {
  kAnsi16,     // SGR 30-37/90-97 and 40-47/100-107: the terminal's palette
  kTrueColor,  // 38;2;r;g;b: the exact VGA colours, whatever the theme
};

// Picks the colour mode from the value of COLORTERM (null when unset).
ColorMode ColorModeFromEnv(const char* colorterm);

// The ANSI colour index (0-7) of a PC colour's low three bits: the PC orders
// blue-green-red from bit 0, ANSI red-green-blue.
int AnsiIndexOfPc(int pc_color);

class ScreenWriter {
 public:
  explicit ScreenWriter(ColorMode mode = ColorMode::kAnsi16) : mode_(mode) {}

  // The code page whose characters the cells' bytes are (437 until set). A
  // new page redraws every cell: the same bytes are other characters now.
  void SetCodePage(const CodePage& page) {
    if (&page != page_) Invalidate();
    page_ = &page;
  }

  // Appends to `out` what turns the terminal's picture into `video` and the
  // cursor into `cursor`. The terminal must have autowrap off.
  void Render(const VideoMemory& video, const CursorState& cursor, std::string& out);

  // Forgets what the terminal shows: the next Render clears the screen and
  // sends every cell (after a resize, a resume, or another program's output).
  void Invalidate() { valid_ = false; }

 private:
  void MoveTo(int row, int col, std::string& out);
  void SetAttr(uint8_t attr, std::string& out);
  void AppendFg(int pc, std::string& out) const;
  void AppendBg(int pc, std::string& out) const;

  ColorMode mode_;
  const CodePage* page_ = &DefaultCodePage();
  bool valid_ = false;
  VideoMemory shown_;
  // The terminal's cursor (0 when unknown) and current colours (-1 unknown).
  int row_ = 0;
  int col_ = 0;
  int fg_ = -1;
  int bg_ = -1;
  int cursor_visible_ = -1;
};

}  // namespace ff::platform
