#include "intro/home_row.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "game/waits.h"
#include "intro/intro_keys.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::intro {

using namespace console;

namespace {

constexpr int kDiagramCol = 20;
constexpr int kDiagramWidth = 41;
constexpr int kKeyRow = 23;
// The keys that light, and their layout: the key at position p (from 1) of
// the layout text stands at column 4 p + 18 of the diagram's middle row.
constexpr std::string_view kLitKeys = "ASDFJKL;";
constexpr std::string_view kKeyLayout = "ASDF  JKL;";

// The cell of row r, column c in the adapter's text memory.
uint16_t CellOffset(int row, int col) { return static_cast<uint16_t>(160 * (row - 1) + 2 * (col - 1)); }

}  // namespace

void WipeIntroPage() {
  // Writing the character bytes directly leaves each cell's colours and the
  // cursor alone, so the page dissolves without repainting the background.
  for (int row = 18; row >= 5; --row) {
    for (int first : {1, 2}) {
      game::WaitFrame();
      for (int col = first; col <= 80; col += 2) PokeByte(Scheme.VideoSegment, CellOffset(row, col), 32);
    }
  }
}

void DrawHomeRowKeys() {
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  const std::string lines[] = {
      "┌───┬───┬───┬───┐       ┌───┬───┬───┬───┐"_cp,
      "│ A │ S │ D │ F │       │ J │ K │ L │ ; │"_cp,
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
  if (G.KeyIn.size() != 1 || kLitKeys.find(G.KeyIn[0]) == std::string_view::npos) return;
  const int p = static_cast<int>(kKeyLayout.find(G.KeyIn[0])) + 1;
  const int col = 4 * p + 18;
  SetColors(Scheme.KeyLitFg, Scheme.KeyLitBg);
  MoveCursor(kKeyRow, col);
  WriteText(G.KeyIn);
  for (int i = 0; i < 11; ++i) game::WaitFrame();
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
