/*
 * Keeps a PC text screen in Console.video and answers requests for the cursor, colours, keys,
 * clock, random numbers and hardware from that state and the attached platform. Writing changes
 * only the cells and the cursor; the host sees them when Present runs, which SleepUntil and
 * WaitForKeyUntil do before they block. Both then check for a signal and may leave by throwing
 * ProgramExit. Attach must come before anything that reaches Host, which dereferences the stored
 * pointer.
 */
#include "console/console.h"

#include <cmath>
#include <cstdio>

#include "platform/cp437.h"

namespace ff {

std::string operator""_cp(const char* utf8, size_t len) {
  return platform::Cp437FromUtf8(std::string_view(utf8, len));
}

}  // namespace ff

namespace ff::console {
namespace {

// Borrowed, not owned: nothing here deletes it, so the platform must outlive every use of Host.
platform::Platform* g_host = nullptr;

// Moving to the next row; rows 24 and 25 scroll rows 1-24 up by one.
void NextRow() {
  auto& c = Console;
  c.col = 1;
  if (c.row <= 23) {
    ++c.row;
    return;
  }
  // Copying from the top down reads each row before it is overwritten. Row 25 is neither moved nor
  // blanked, even when the cursor came from it.
  for (int r = 1; r <= 23; ++r)
    for (int col = 1; col <= platform::kCols; ++col) c.video.at(r, col) = c.video.at(r + 1, col);
  const uint8_t attr = Attribute(c.fg, c.bg);
  for (int col = 1; col <= platform::kCols; ++col) c.video.at(24, col) = {32, attr};
  c.row = 24;
}

// Rounds half away from zero, as the program converts singles to integers.
double RoundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

void ClearVideo(uint8_t attr) {
  for (auto& row : Console.video.cells)
    for (auto& cell : row) cell = {32, attr};
  Console.row = 1;
  Console.col = 1;
}

}  // namespace

void Attach(platform::Platform* host) { g_host = host; }
platform::Platform& Host() { return *g_host; }

// Bit 4 of the foreground moves to bit 7, the blink bit, and bit 3 of the background is dropped.
// Foreground 20 on background 1 gives 16 + 4 + 128 = 148.
uint8_t Attribute(int fg, int bg) {
  int attr = ((bg & 7) << 4) | (fg & 15);
  if (fg & 16) attr |= 128;
  return static_cast<uint8_t>(attr);
}

void ClearScreen() { ClearVideo(Attribute(Console.fg, Console.bg)); }

void SetColors(std::optional<int> fg, std::optional<int> bg, std::optional<int>) {
  if (fg) Console.fg = *fg & 31;
  if (bg) Console.bg = *bg & 15;
}

// Row and column are checked separately: one that is absent or off the screen keeps its old value
// while the other still applies.
void MoveCursor(std::optional<int> row, std::optional<int> col) {
  if (row && *row >= 1 && *row <= platform::kRows) Console.row = *row;
  if (col && *col >= 1 && *col <= platform::kCols) Console.col = *col;
}

void HideCursor() { Console.cursorHidden = true; }

void HideCursor(int, int) { Console.cursorHidden = true; }

void WriteText(std::string_view text) {
  auto& c = Console;
  const int n = static_cast<int>(text.size());
  // Text too long for the rest of the row starts on the next one, unless it is already at column
  // 1. At column 72 nine cells remain, so ten characters move down; at column 71 they fit.
  if (n > 81 - c.col && c.col != 1) NextRow();
  const uint8_t attr = Attribute(c.fg, c.bg);
  for (char ch : text) {
    c.video.at(c.row, c.col) = {static_cast<uint8_t>(ch), attr};
    // The wrap comes as soon as column 80 is filled, so completing row 24 or 25 scrolls the
    // screen, and WriteLine after a full row moves down twice.
    if (c.col == platform::kCols)
      NextRow();
    else
      ++c.col;
  }
}

void WriteLine(std::string_view text) {
  WriteText(text);
  NextRow();
}

// Only the first run of '#' and ',' takes the value; later ones are copied as they stand. An
// underscore makes the next character literal.
std::string NumberPicture(std::string_view picture, double value) {
  std::string out;
  bool field_done = false;
  for (size_t i = 0; i < picture.size(); ++i) {
    const char p = picture[i];
    if (p == '_' && i + 1 < picture.size()) {
      out += picture[++i];
      continue;
    }
    if (p != '#' || field_done) {
      out += p;
      continue;
    }
    // The field: a run of '#' and ',' starting here.
    size_t end = i;
    bool group = false;
    while (end < picture.size() && (picture[end] == '#' || picture[end] == ',')) {
      if (picture[end] == ',') group = true;
      ++end;
    }
    // Commas count towards the width: 29250 in "##,###" becomes "29,250" and fills all six places.
    const int width = static_cast<int>(end - i);
    const double rounded = RoundHalfAway(value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", std::fabs(rounded));
    std::string digits;
    const std::string plain = buf;
    for (size_t k = 0; k < plain.size(); ++k) {
      if (group && k > 0 && (plain.size() - k) % 3 == 0) digits += ',';
      digits += plain[k];
    }
    // A value that rounds to zero gets no minus sign: -0.4 shows as 0.
    if (rounded < 0) digits = "-" + digits;
    // A number too wide for its field is written whole behind a percent sign: 1234 in "###" gives
    // "%1234".
    if (static_cast<int>(digits.size()) > width)
      out += "%" + digits;
    else
      out += std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
    i = end - 1;
    field_done = true;
  }
  return out;
}

void WriteNumber(std::string_view picture, double value) { WriteText(NumberPicture(picture, value)); }

std::string NumberText(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7G", std::fabs(static_cast<double>(value)));
  std::string digits = buf;
  // Drops the zero before the point, so 0.8 becomes ".8"; a lone "0" stays.
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  return (value < 0 ? "-" : " ") + digits;
}

void WritePlainNumber(float value) { WriteText(NumberText(value) + " "); }

// A mode set on the PC clears the screen in grey on black and homes the cursor.
void SetTextMode(std::optional<int>) { ClearVideo(7); }

void SetWidth(int columns) {
  Console.width = columns;
  ClearVideo(7);
}

void FunctionKeyLineOff() {}

void SetFunctionKeyText(int, std::string_view) {}

std::string ReadKey() { return Host().ReadKey(); }

std::string TimeOfDay() {
  const platform::LocalTime t = Host().LocalNow();
  int h = t.hour, m = t.minute, s = t.second;
  // Rounds to the nearest second. MicrosToNextSecondChange uses the same half-second boundary, so
  // the two must change together.
  if (t.micros / 10000 >= 50) {
    if (++s == 60) {
      s = 0;
      if (++m == 60) {
        m = 0;
        ++h;  // 23:59:59.50 reads 24:00:00
      }
    }
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
  return buf;
}

std::string Today() {
  const platform::LocalTime t = Host().LocalNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return buf;
}

float Random() {
  auto& s = Console.randomState;
  // Wrapping at 32 bits is harmless because only the low 24 are kept. State 5 becomes 2814644,
  // about 0.1678 as a fraction; the largest state still gives less than 1.
  s = (214013u * s + 1744579u) & 0xFFFFFFu;
  return static_cast<float>(s) / 16777216.0f;
}

void Reseed(int16_t seed) {
  auto& s = Console.randomState;
  // Only the upper 16 bits are replaced, so the sequence after a seed also depends on the old low
  // byte: seed 1 on state 5 gives 261.
  s = (static_cast<uint32_t>(static_cast<uint16_t>(seed)) << 8) | (s & 0xFFu);
}

uint32_t ReadTickCount() {
  const platform::LocalTime t = Host().LocalNow();
  const double secs = ((t.hour * 60.0 + t.minute) * 60.0 + t.second) + t.micros / 1e6;
  return static_cast<uint32_t>(std::floor(secs * platform::kPitClockHz / 65536.0));
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  if (segment == 0xB800 || segment == 0xB000) {
    if (offset < 2 * platform::kRows * platform::kCols) {
      // A row takes 160 bytes, character first and attribute second in each cell. Offset 163 is
      // the attribute of the second cell in the second row.
      const auto& cell = Console.video.cells[offset / 160][(offset % 160) / 2];
      return offset % 2 ? cell.attr : cell.ch;
    }
    return 0;
  }
  // The count is served low byte first, with a new clock reading for each byte, so separate peeks
  // can straddle a tick.
  if (segment == 0x0040 && offset >= 0x6C && offset <= 0x6F)
    return static_cast<uint8_t>(ReadTickCount() >> (8 * (offset - 0x6C)));
  if (segment == 0x0000 && offset == 0x410) return Console.equipmentByte;
  return 0;
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  if (segment == 0xB800 || segment == 0xB000) {
    if (offset < 2 * platform::kRows * platform::kCols) {
      auto& cell = Console.video.cells[offset / 160][(offset % 160) / 2];
      (offset % 2 ? cell.attr : cell.ch) = value;
    }
    return;
  }
  if (segment == 0x0000 && offset == 0x410) Console.equipmentByte = value;
}

uint8_t ReadPort(uint16_t port) {
  if (port == 0x3DA) {
    // Bit 3 follows the frame clock: set during the first 1.25 ms of each
    // 60 Hz frame, the length of a colour adapter's vertical retrace.
    const Micros into_frame = Now() % kFrameMicros;
    return into_frame < 1250 ? 0x09 : 0x00;
  }
  return 0xFF;
}

// The mode control registers have no counterpart on a terminal; the value is
// kept only so that a test can see it was written.
void WritePort(uint16_t port, uint8_t value) {
  if (port == 0x3D8 || port == 0x3B8) Console.lastModePortValue = value;
}

Micros Now() { return Host().Now(); }

void Present() {
  platform::CursorState cursor{Console.row, Console.col, !Console.cursorHidden};
  Host().Present(Console.video, cursor);
}

void CheckSignal() {
  // The status follows the shell's convention of 128 plus the signal number, so signal 15 exits
  // with 143.
  if (int sig = Host().PendingSignal()) throw ProgramExit{128 + sig};
}

void SleepUntil(Micros t) {
  Present();
  Host().SleepUntil(t);
  CheckSignal();
}

void WaitForKeyUntil(Micros t) {
  Present();
  Host().WaitForInput(t);
  CheckSignal();
}

void DelayUnits(long passes) {
  if (passes <= 0) return;
  SleepUntil(Now() + static_cast<Micros>(std::llround(static_cast<double>(passes) * kMicrosPerDelayUnit)));
}

Micros MicrosToNextSecondChange() {
  const int us = Host().LocalNow().micros;
  // At 0.2 s into a second 300000 remain, at 0.7 s 800000; the result is never zero, so an idle
  // loop cannot spin on it.
  return us < 500000 ? 500000 - us : 1500000 - us;
}

void IdleUntilKeyOrClock() { WaitForKeyUntil(Now() + MicrosToNextSecondChange()); }

void IdleUntilKeyOrMinute() {
  // The rounded minute changes at 59.5 s past the minute (a leap second's
  // 60.x is past it, so it waits for the next one).
  const platform::LocalTime t = Host().LocalNow();
  Micros left = 59500000 - (static_cast<Micros>(t.second) * 1000000 + t.micros);
  // At exactly 59.5 s the remainder is zero and the wait would return at once, so it becomes a
  // full minute.
  if (left <= 0) left += 60000000;
  WaitForKeyUntil(Now() + left);
}

}  // namespace ff::console
