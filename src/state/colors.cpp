/*
 * Fills the shared Scheme for a monochrome or colour display as G.ColorDisplay says, then switches
 * the adapter to match. The Scheme must be filled first, because SelectColorAdapter takes its port
 * and mode value from it.
 */
#include "state/colors.h"

#include "console/console.h"
#include "state/globals.h"

namespace ff::state {

using namespace console;

void SetUpDisplay() {
  auto& s = Scheme;
  s.DisplayKind = G.ColorDisplay != FALSE ? 1 : 0;
  if (s.DisplayKind == 0) {
    // Every dark colour shows as normal white, every bright one as bright
    // white, and Gray as black.
    s.Black = 0, s.Blue = 7, s.Green = 7, s.Cyan = 7, s.Red = 7, s.Magenta = 7, s.Brown = 7, s.White = 7;
    s.Gray = 0, s.LightBlue = 15, s.LightGreen = 15, s.LightCyan = 15, s.LightRed = 15,
    s.LightMagenta = 15, s.Yellow = 15, s.BrightWhite = 15;
    s.SelectFg = 16, s.SelectBg = 15;
    s.PanelFg = 0, s.PanelBg = 7;
    s.KeyLitFg = 15, s.KeyLitBg = 0;
    s.PromptFg = 0, s.PromptBg = 7;
    // Copies PanelBg, so the panel colours must be set before this line.
    s.ShieldFg = 0, s.ShieldBg = s.PanelBg;
    s.ColorFactor = 0;
    s.ModePort = 0x3B8, s.ModeValue = 9, s.VideoSegment = 0xB000;
    ClearScreen();
    SelectMonochromeAdapter();
  } else {
    s.Black = 0, s.Blue = 1, s.Green = 2, s.Cyan = 3, s.Red = 4, s.Magenta = 5, s.Brown = 6, s.White = 7;
    s.Gray = 8, s.LightBlue = 9, s.LightGreen = 10, s.LightCyan = 11, s.LightRed = 12,
    s.LightMagenta = 13, s.Yellow = 14, s.BrightWhite = 15;
    s.SelectFg = 17, s.SelectBg = 11;
    s.PanelFg = 3, s.PanelBg = 1;
    s.KeyLitFg = 15, s.KeyLitBg = 1;
    s.PromptFg = 3, s.PromptBg = 1;
    s.ShieldFg = 12, s.ShieldBg = s.PanelBg;
    s.ColorFactor = 1;
    s.ModePort = 0x3D8, s.ModeValue = 13, s.VideoSegment = 0xB800;
    SelectColorAdapter();
  }
}

void SelectMonochromeAdapter() {
  // Bits 4 and 5 of the BIOS equipment byte tell the mode set which display is present; both set
  // means monochrome.
  PokeByte(0x0000, 0x410, PeekByte(0x0000, 0x410) | 0x30);
  SetTextMode();
  SetWidth(40);
  SetWidth(80);
  HideCursor(13, 13);
}

void SelectColorAdapter() {
  // Clears the video enable bit, 13 becoming 5, so the picture stays off during the switch; the
  // last line of the function writes the full value back.
  WritePort(Scheme.ModePort, Scheme.ModeValue & 0xF7);
  PokeByte(0x0000, 0x410, static_cast<uint8_t>((PeekByte(0x0000, 0x410) & 0xCF) | 0x10));
  SetTextMode(1);
  SetWidth(80);
  SetColors(7, 0, 0);
  ClearScreen();
  HideCursor(7, 7);
  WritePort(Scheme.ModePort, Scheme.ModeValue);
}

}  // namespace ff::state
