#include "intro/home_row.h"

#include <string>

#include "console/console.h"
#include "panel/waits.h"
#include "intro/intro_keys.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::intro {

using namespace console;
using namespace panel;

namespace {

constexpr int kDiagramCol = 20;
constexpr int kDiagramWidth = 41;
constexpr int kKeyRow = 23;
// The home row's keys under the fingers: cells 1 to 4 and 7 to 10 of the
// layout's home row, the two cells between them the index fingers' reaches.
constexpr int kHomeRow = 2;
char HomeKey(int finger) { return keyboard::CellChar(kHomeRow, finger < 4 ? finger + 1 : finger + 3); }

// The keys that light ("ASDFJKL;" on the U.S. layout).
std::string LitKeys() {
  std::string keys;
  for (int f = 0; f < 8; ++f) keys += HomeKey(f);
  return keys;
}

// Their column layout ("ASDF  JKL;"): the key at position p (from 1) stands
// at column 4 p + 18 of the diagram's middle row.
std::string KeyLayout() {
  const std::string keys = LitKeys();
  return keys.substr(0, 4) + "  " + keys.substr(4);
}

// The cell of row r, column c in the adapter's text memory.
uint16_t CellOffset(int row, int col) { return static_cast<uint16_t>(160 * (row - 1) + 2 * (col - 1)); }

}  // namespace

void WipeIntroPage() {
  // Writing the character bytes directly leaves each cell's colours and the
  // cursor alone, so the page dissolves without repainting the background.
  for (int row = 18; row >= 5; --row) {
    for (int first : {1, 2}) {
      panel::WaitFrame();
      for (int col = first; col <= 80; col += 2) PokeByte(Scheme.VideoSegment, CellOffset(row, col), 32);
    }
  }
}

void DrawHomeRowKeys() {
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  std::string keys = "│"_cp;
  for (int f = 0; f < 8; ++f) {
    keys += std::string(" ") + HomeKey(f) + " " + "│"_cp;
    if (f == 3) keys += "       " + "│"_cp;
  }
  const std::string lines[] = {
      "┌───┬───┬───┬───┐       ┌───┬───┬───┬───┐"_cp,
      keys,
      "└───┴───┴───┴───┘       └───┴───┴───┴───┘"_cp,
  };
  for (int i = 0; i < 3; ++i) {
    MoveCursor(22 + i, kDiagramCol);
    WriteText(lines[i]);
  }
}

void EraseHomeRowKeys() {
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  for (int row = 24; row >= 22; --row) {
    MoveCursor(row, kDiagramCol);
    WriteText(std::string(kDiagramWidth, ' '));
  }
}

void LightHomeRowKey() {
  // Only a one-character key can be one of the eight; an extended key's scan
  // code must not pass for a letter.
  if (G.KeyIn.size() != 1 || LitKeys().find(G.KeyIn[0]) == std::string::npos) return;
  const int p = static_cast<int>(KeyLayout().find(G.KeyIn[0])) + 1;
  const int col = 4 * p + 18;
  SetColors(Scheme.KeyLitFg, Scheme.KeyLitBg);
  MoveCursor(kKeyRow, col);
  WriteText(G.KeyIn);
  for (int i = 0; i < 11; ++i) panel::WaitFrame();
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  MoveCursor(kKeyRow, col);
  WriteText(G.KeyIn);
}

void HomeRowExercise() {
  for (;;) {
    ReadIntroKey();
    if (IntroKeys.LastKeyCode == 32 || IntroKeys.IntroJump != FALSE) return;
    LightHomeRowKey();
  }
}

}  // namespace ff::intro
