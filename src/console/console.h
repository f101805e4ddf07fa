// Text console services: the one layer through which every screen is written,
// keys are read, and the clock, the date and random numbers are reached.
//
// Text passed to WriteText is in code page 437 bytes, as the PC screen holds
// it; write box-drawing and other glyphs with the _cp literal ("│"_cp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ff {

using Flag = int16_t;
inline constexpr Flag TRUE = -1;
inline constexpr Flag FALSE = ~TRUE;

// "│"_cp is the code page 437 text of a UTF-8 literal.
std::string operator""_cp(const char* utf8, size_t len);
// A one-character text of the given code.
inline std::string Chr(int code) { return std::string(1, static_cast<char>(code)); }
// The code of the first character of a text (0 for the empty text).
inline int Asc(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s[0]); }

}  // namespace ff

namespace ff::console {

using platform::Micros;

struct ConsoleState {
  platform::VideoMemory video;
  int row = 1;
  int col = 1;
  int fg = 7;  // 0-31
  int bg = 0;  // 0-15
  bool cursorHidden = false;
  int width = 80;
  uint32_t randomState = 5;  // 24 bits
  uint8_t equipmentByte = 0x20;
  int lastModePortValue = 0;
};

inline ConsoleState Console;

// The machine the console runs on. Set once by the entry point (or a test).
void Attach(platform::Platform* host);
platform::Platform& Host();

// ---- Screen ----
void ClearScreen();
// The border colour is taken and not kept: no backend draws the border.
void SetColors(std::optional<int> fg, std::optional<int> bg = std::nullopt,
               std::optional<int> border = std::nullopt);
void MoveCursor(std::optional<int> row, std::optional<int> col = std::nullopt);
void HideCursor();
// The cursor's shape is not kept: the game keeps the cursor hidden.
void HideCursor(int firstLine, int lastLine);
void WriteText(std::string_view text);
void WriteLine(std::string_view text = "");
void WriteNumber(std::string_view picture, double value);
void WritePlainNumber(float value);
// The text WriteNumber writes (for tests and composed messages).
std::string NumberPicture(std::string_view picture, double value);
// A number as a message writes it: a blank (or "-"), then the shortest
// decimal text with at most seven significant digits (".8", "1.234568E+07").
std::string NumberText(float value);
// The attribute byte for a foreground 0-31 and a background 0-15.
uint8_t Attribute(int fg, int bg);

// ---- Display mode and function keys ----
void SetTextMode(std::optional<int> colorBurst = std::nullopt);
void SetWidth(int columns);
// The function key line: no backend draws one, so the game's calls that
// switch it off and fill its keys keep nothing.
void FunctionKeyLineOff();
void SetFunctionKeyText(int n, std::string_view text);

// ---- Keyboard, clock, random numbers ----
std::string ReadKey();
std::string TimeOfDay();
std::string Today();
float Random();
void Reseed(int16_t seed);

// ---- Hardware access, answered by the console's own machine ----
uint8_t PeekByte(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
uint8_t ReadPort(uint16_t port);
void WritePort(uint16_t port, uint8_t value);
// The BIOS tick count (18.2 Hz since midnight) read as one consistent value.
uint32_t ReadTickCount();

// ---- Time: every wait of the program goes through these ----
// Thrown out of a wait when the run must end (a signal, or the terminal
// gone); the entry point saves the records and restores the terminal.
struct ProgramExit {
  int status;
};
// Length of one delay unit, a pass of the PC's delay loop: a fixed 1/45201 s.
inline constexpr double kMicrosPerDelayUnit = 1e6 / 45201.0;
// Length of one display frame (60 Hz).
inline constexpr Micros kFrameMicros = 16667;

Micros Now();
// Hands the video memory to the platform to be shown.
void Present();
// Shows the screen, then sleeps until t.
void SleepUntil(Micros t);
// Shows the screen, then sleeps until a key is waiting or t is reached.
void WaitForKeyUntil(Micros t);
// The PC's delay loop of n passes, as a timed wait of n delay units: no
// calibration scales it and it never spins.
void DelayUnits(long passes);
// The empty poll of a loop that only polls keys: sleeps until a key arrives
// or the seconds of the clock (as SecondsNow rounds them) next change.
void IdleUntilKeyOrClock();
// Microseconds until the rounded seconds of the time of day next change.
Micros MicrosToNextSecondChange();
// The empty poll of a loop whose only timed work is the panel's clock, which
// shows minutes: sleeps until a key arrives or the rounded minute changes,
// so that a player who leaves the menu up costs a wake-up a minute, not one
// a second.
void IdleUntilKeyOrMinute();
// Raises ProgramExit when the platform reports a signal.
void CheckSignal();

}  // namespace ff::console
