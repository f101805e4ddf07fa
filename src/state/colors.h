// The colour scheme: every screen draws through these named colours, so that
// the same drawing looks right on a colour and on a monochrome display.
#pragma once

#include <cstdint>

namespace ff::state {

struct ColorScheme {
  int16_t DisplayKind = 0;  // 0 monochrome, 1 colour

  int16_t Black = 0, Blue = 0, Green = 0, Cyan = 0, Red = 0, Magenta = 0, Brown = 0, White = 0;
  int16_t Gray = 0, LightBlue = 0, LightGreen = 0, LightCyan = 0, LightRed = 0, LightMagenta = 0,
          Yellow = 0, BrightWhite = 0;

  int16_t SelectFg = 0, SelectBg = 0;
  int16_t PanelFg = 0, PanelBg = 0;
  int16_t KeyLitFg = 0, KeyLitBg = 0;
  int16_t PromptFg = 0, PromptBg = 0;
  int16_t ShieldFg = 0, ShieldBg = 0;
  int16_t ColorFactor = 0;
  int16_t Background = 0;

  uint16_t ModePort = 0;
  uint8_t ModeValue = 0;
  uint16_t VideoSegment = 0;
};

// Chooses the scheme from ColorDisplay, fills the colours, switches the
// adapter; the screen is clear and the cursor hidden on return.
void SetUpDisplay();
void SelectMonochromeAdapter();
void SelectColorAdapter();

}  // namespace ff::state

namespace ff {
inline state::ColorScheme Scheme;
}  // namespace ff
