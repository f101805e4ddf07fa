// The end of a game: the keyboard explodes, GAME OVER flies in, the response
// chart, and the hall of fame takes the score.
#pragma once

#include <string_view>

namespace ff::records {

// A key's explosion in five steps: glyph i of the text with colour addend i
// (the two-digit numbers of the second text, added to ColorFactor).
inline constexpr std::string_view kExplosionGlyphs = "*#*\xf9 ";  // code 249 is the small centred dot
inline constexpr std::string_view kExplosionColors = "1214151412";

// The four passes of GAME OVER on row 12, inner letters first: the left text
// is written at column i, the right one at column 78 - i, for i = 1 to last.
struct LetterFlight {
  std::string_view left;
  std::string_view right;
  int last;
};
inline constexpr LetterFlight kLetterFlights[] = {
    {" E", "O ", 37},
    {" M", "V ", 36},
    {" A", "E ", 35},
    {" G", "R ", 34},
};

// Runs the whole sequence; on return the menu draws itself again under the
// hall-of-fame tables.
void GameOverSequence();
// The bar chart of each key's average response, until the continue prompt
// is answered.
void ResponseReport();

// Key j's response as a fraction: 1 when its bombs were all resolved at row
// 4, 0 when they fell 20 rows on average. Only for a key with KeyHits > 0.
float Quickness(int j);
// The top row of key j's bar; 16 or more means no bar.
int BarTop(int j);
// The cells of key j's bar as drawn, 0-10 (the history keeps them).
int BarCells(int j);

}  // namespace ff::records
