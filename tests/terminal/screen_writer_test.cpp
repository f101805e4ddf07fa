#include "platform/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

using ff::platform::Cell;
using ff::platform::ColorMode;
using ff::platform::CursorState;
using ff::platform::ScreenWriter;
using ff::platform::VideoMemory;

// The default cursor for Render. Being hidden, it adds no placement bytes to the outputs that are
// compared exactly.
const CursorState kHidden{1, 1, false};

// A small terminal that understands exactly what a terminal with autowrap
// off does with the writer's output, and reads colours back as PC
// attributes, so that a test can compare its picture with the video memory.
class MiniTerminal {
 public:
  explicit MiniTerminal(ColorMode mode) : mode_(mode) {}

  // Nothing is carried over between calls, so a chunk has to end on a whole sequence; one cut
  // short is a failure, not something to finish later.
  void Apply(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI is expected at " << i;
        // For "\x1b[7;10H" the loop gathers "7;10" and stops with j on the H, the first byte in
        // 0x40..0x7E; i then goes on just behind it.
        size_t j = i + 2;
        std::string params;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) params += bytes[j++];
        ASSERT_LT(j, bytes.size()) << "unterminated sequence";
        Csi(params, bytes[j]);
        i = j + 1;
      } else if (b == '\r') {
        col_ = 1;
        ++i;
      } else if (b == '\b') {
        if (col_ > 1) --col_;
        ++i;
      } else if (b == '\n') {
        ASSERT_LT(row_, 25) << "a line feed on the last row would scroll";
        ++row_;
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "stray control byte " << int(b);
        // The UTF-8 lead byte gives the length: 0xE2, which starts the box-drawing glyphs, is
        // below 0xF0 and so means three bytes.
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const std::string glyph = bytes.substr(i, len);
        i += len;
        Put(glyph);
      }
    }
  }

  // Code page 437 code of the glyph at a cell, and its attribute.
  int Code(int r, int c) const { return screen_[r - 1][c - 1].code; }
  int Attr(int r, int c) const { return screen_[r - 1][c - 1].attr; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_visible() const { return cursor_visible_; }
  int clears() const { return clears_; }

 private:
  // No cell of the video memory can compare equal to -1, so a cell that was neither cleared nor
  // written fails ExpectShows.
  struct Shown {
    int code = -1;  // never written
    int attr = -1;
  };

  // "38;2;170" becomes {38, 2, 170} and an empty string an empty list. A '?' is not filtered out:
  // "?25" yields 1525, which does no harm because the h and l cases compare the raw text.
  static std::vector<int> Numbers(const std::string& params) {
    std::vector<int> n;
    if (params.empty()) return n;
    int v = 0;
    for (char ch : params) {
      if (ch == ';') {
        n.push_back(v);
        v = 0;
      } else {
        v = v * 10 + (ch - '0');
      }
    }
    n.push_back(v);
    return n;
  }

  // Swaps bits 0 and 2 and keeps bit 1: ANSI 3 (red and green) becomes 4 | 2 = 6, the PC's brown,
  // and ANSI 4 (blue) becomes 1.
  static int PcOfAnsi(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

  // The index in the table is the PC colour, so 170,85,0 gives 6. Only exact matches count; any
  // other triple is recorded as a failure and read as black so that the replay can go on.
  int PcOfRgb(int r, int g, int b) const {
    static const int rgb[16][3] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},    {0, 170, 170},
                                   {170, 0, 0},     {170, 0, 170},   {170, 85, 0},   {170, 170, 170},
                                   {85, 85, 85},    {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
                                   {255, 85, 85},   {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) {
      if (rgb[i][0] == r && rgb[i][1] == g && rgb[i][2] == b) return i;
    }
    ADD_FAILURE() << "not a VGA colour: " << r << "," << g << "," << b;
    return 0;
  }

  void Csi(const std::string& params, char final_byte) {
    const std::vector<int> n = Numbers(params);
    // A missing or zero parameter means the default, as on a real terminal: a bare H goes to 1,1.
    auto arg = [&](size_t k, int def) { return k < n.size() && n[k] != 0 ? n[k] : def; };
    switch (final_byte) {
      case 'H':
        row_ = arg(0, 1);
        col_ = arg(1, 1);
        break;
      case 'G': col_ = arg(0, 1); break;
      case 'C': col_ += arg(0, 1); break;
      case 'D': col_ -= arg(0, 1); break;
      case 'A': row_ -= arg(0, 1); break;
      case 'B': row_ += arg(0, 1); break;
      case 'J':
        ASSERT_EQ(params, "2");
        // Cleared cells become blanks in attribute 7 whatever colours are set, and the cursor
        // stays where it was.
        for (auto& r : screen_)
          for (auto& c : r) c = Shown{32, 7};
        ++clears_;
        break;
      case 'h':
      case 'l':
        ASSERT_EQ(params, "?25");
        cursor_visible_ = final_byte == 'h';
        break;
      case 'm': Sgr(n); break;
      default: ADD_FAILURE() << "unexpected CSI final " << final_byte;
    }
    // A real terminal would clamp a move past the edge and hide the mistake; here it is a failure.
    ASSERT_GE(row_, 1);
    ASSERT_LE(row_, 25);
    ASSERT_GE(col_, 1);
    ASSERT_LE(col_, 80);
  }

  // The colours set here stay in force for later glyphs and later Apply calls, until another
  // sequence changes them. "93;40" sets the foreground to 8 + 6 = 14 and the background to 0,
  // attribute 0x0E.
  void Sgr(const std::vector<int>& n) {
    if (n.empty()) {
      fg_ = 7;
      bg_ = 0;
      return;
    }
    for (size_t k = 0; k < n.size(); ++k) {
      const int v = n[k];
      if (v == 0) {
        fg_ = 7;
        bg_ = 0;
      } else if (v >= 30 && v <= 37) {
        fg_ = PcOfAnsi(v - 30);
      } else if (v >= 90 && v <= 97) {
        fg_ = 8 + PcOfAnsi(v - 90);
      } else if (v >= 40 && v <= 47) {
        bg_ = PcOfAnsi(v - 40);
      } else if (v >= 100 && v <= 107) {
        bg_ = 8 + PcOfAnsi(v - 100);
      } else if ((v == 38 || v == 48) && k + 4 < n.size() && n[k + 1] == 2) {
        ASSERT_EQ(mode_, ColorMode::kTrueColor);
        const int pc = PcOfRgb(n[k + 2], n[k + 3], n[k + 4]);
        (v == 38 ? fg_ : bg_) = pc;
        // Together with the loop's own step this passes all five numbers, so in
        // 38;2;170;85;0;48;2;0;0;170 the next value looked at is 48.
        k += 4;
      } else {
        ADD_FAILURE() << "unexpected SGR " << v;  // blink (5) among them
      }
    }
  }

  void Put(const std::string& glyph) {
    // Reverse the glyph through the code page table (codes 0 and 255 are
    // blanks too, and compare as 32).
    int code = glyph == " " ? 32 : -1;
    // The lowest matching code wins, and no match leaves -1 for the assertion below.
    for (int k = 1; k < 256 && code < 0; ++k) {
      if (glyph == ff::platform::Cp437Glyph(static_cast<uint8_t>(k))) code = k;
    }
    ASSERT_GE(code, 0) << "unknown glyph " << glyph;
    // Packed as in video memory: background 1 and foreground 14 give 16 + 14 = 0x1E.
    screen_[row_ - 1][col_ - 1] = Shown{code, bg_ * 16 + fg_};
    // Autowrap off: the cursor stays in column 80.
    if (col_ < 80) ++col_;
  }

  ColorMode mode_;
  Shown screen_[25][80];
  int row_ = 1;
  int col_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  // Starts out visible, so a hidden cursor proves that the writer sent the sequence for it.
  bool cursor_visible_ = true;
  int clears_ = 0;
};

// The code a cell shows as: 0 and 255 look like a blank.
int ShownCode(uint8_t ch) { return (ch == 0 || ch == 255) ? 32 : ch; }

// Attributes are compared for blanks too, so a wrong foreground counts even where no ink shows it.
// The first differing cell ends the comparison.
void ExpectShows(const MiniTerminal& t, const VideoMemory& v) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(t.Code(r, c), ShownCode(v.at(r, c).ch)) << "row " << r << " col " << c;
      ASSERT_EQ(t.Attr(r, c), v.at(r, c).attr) << "row " << r << " col " << c;
    }
  }
}

// The text has 35 characters and each row starts 7 further on, so neighbouring rows differ and the
// pattern repeats every five rows. Cell 1,1 takes index 8, an 'l'. The three bands of attributes
// make the colours change within a frame.
VideoMemory Sample() {
  VideoMemory v;
  const std::string text = "Fingerfall \x01\x03\x0e\xb0\xb1\xb2\xdb\xc4\xcd\xfa\xf9 Touch-Typing";
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      v.at(r, c) = Cell{static_cast<uint8_t>(text[(r * 7 + c) % text.size()]),
                        static_cast<uint8_t>(r < 4 ? 0x1E : r > 20 ? 0x70 : 0x07)};
    }
  }
  return v;
}

// Returns this frame's bytes alone. Even when a caller drops them, the writer counts the frame as
// sent, which is how some tests get past the first full redraw.
std::string Render(ScreenWriter& w, const VideoMemory& v, const CursorState& cursor = kHidden) {
  std::string out;
  w.Render(v, cursor, out);
  return out;
}

TEST(ScreenWriter, FirstFrameIsAFullRedrawAndAnUnchangedFrameSendsNothing) {
  ScreenWriter w;
  MiniTerminal t(ColorMode::kAnsi16);
  const VideoMemory v = Sample();
  const std::string first = Render(w, v);
  // rfind from position 0 can match only at the start, so this is a prefix check. The colour reset
  // has to precede the clear, so that the screen is cleared in the default colours.
  EXPECT_EQ(first.rfind("\x1b[0m\x1b[2J", 0), 0u);
  t.Apply(first);
  ExpectShows(t, v);
  EXPECT_FALSE(t.cursor_visible());
  EXPECT_EQ(Render(w, v), "");
  EXPECT_EQ(Render(w, v), "");
}

TEST(ScreenWriter, OneChangedCellCostsAtMostTwentyBytes) {
  struct Case {
    int row, col;
    Cell cell;
  };
  // From plain ASCII in the same colours to a three-byte glyph in new
  // colours in the far corner.
  const Case cases[] = {
      {10, 40, {'X', 0x07}}, {1, 1, {'X', 0x07}},   {25, 80, {0xDB, 0x07}},
      {12, 5, {'*', 0x0E}},  {25, 80, {0xB1, 0x41}}, {4, 79, {0x10, 0x4F}},
  };
  // A new writer for each case keeps the position and colours left by one case from making the
  // next one cheaper.
  for (const Case& c : cases) {
    ScreenWriter w;
    MiniTerminal t(ColorMode::kAnsi16);
    VideoMemory v = Sample();
    t.Apply(Render(w, v));
    v.at(c.row, c.col) = c.cell;
    const std::string out = Render(w, v);
    // The longest forms still fit: 8 bytes for \x1b[25;80H, 8 for \x1b[34;41m and 3 for the glyph
    // make 19.
    EXPECT_LE(out.size(), 20u) << "row " << c.row << " col " << c.col << ": " << testing::PrintToString(out);
    t.Apply(out);
    ExpectShows(t, v);
  }
}

TEST(ScreenWriter, NeighbouringCellsNeedNoCursorMove) {
  ScreenWriter w;
  VideoMemory v;
  Render(w, v);
  for (int c = 10; c < 15; ++c) v.at(7, c) = Cell{'a', 7};
  const std::string out = Render(w, v);
  // One move serves all five cells, since each glyph leaves the cursor on the next; attribute 7 is
  // already in force, so no colour is sent.
  EXPECT_EQ(out, "\x1b[7;10Haaaaa");
}

// The game's two commonest moves: an explosion rewrites one cell frame after
// frame, and a laser climbs a column one cell at a time.
TEST(ScreenWriter, RewritingACellAndClimbingAColumnUseShortMoves) {
  ScreenWriter w;
  MiniTerminal t(ColorMode::kAnsi16);
  VideoMemory v;
  t.Apply(Render(w, v));
  v.at(10, 40) = Cell{'+', 7};
  t.Apply(Render(w, v));
  v.at(10, 40) = Cell{'*', 7};
  const std::string again = Render(w, v);
  // Writing the '+' left the cursor in column 41, so one backspace is the whole move.
  EXPECT_EQ(again, "\b*");
  t.Apply(again);
  for (int row = 19; row >= 4; --row) v.at(row, 44) = Cell{0xB3, 7};
  const std::string laser = Render(w, v);
  t.Apply(laser);
  ExpectShows(t, v);
  // Sixteen cells of a three-byte glyph, sent from the top row down: every
  // move after the first is a line feed and a backspace.
  EXPECT_LE(laser.size(), 8u + 16 * 3 + 15 * 2) << testing::PrintToString(laser);
}

TEST(ScreenWriter, RandomEditsAlwaysLeaveTheTerminalShowingTheVideo) {
  for (ColorMode mode : {ColorMode::kAnsi16, ColorMode::kTrueColor}) {
    ScreenWriter w(mode);
    MiniTerminal t(mode);
    VideoMemory v = Sample();
    t.Apply(Render(w, v));
    // The fixed seed gives the same edits on every run, so a failing frame can be reproduced.
    std::mt19937 rng(7);
    for (int frame = 0; frame < 300; ++frame) {
      // Runs, scattered cells and cells two or three apart, as animations
      // change them, with colours that change and stay.
      const int edits = 1 + static_cast<int>(rng() % 12);
      for (int e = 0; e < edits; ++e) {
        const int r = 1 + static_cast<int>(rng() % 25);
        int c = 1 + static_cast<int>(rng() % 80);
        const int len = 1 + static_cast<int>(rng() % 4);
        const uint8_t attr = rng() % 3 == 0 ? static_cast<uint8_t>(rng()) : 0x07;
        // Steps of one to three columns leave gaps of up to two unchanged cells, where the writer
        // may choose between moving and rewriting. A run ends at column 80.
        for (int k = 0; k < len && c <= 80; ++k, c += 1 + static_cast<int>(rng() % 3)) {
          // Any byte may come up, including codes such as 0x1B, which must reach the terminal as
          // glyphs and not as controls.
          v.at(r, c) = Cell{static_cast<uint8_t>(rng()), attr};
        }
      }
      t.Apply(Render(w, v));
      ExpectShows(t, v);
      // A fatal failure in the helpers returns only from them; without this check the remaining
      // frames would all run on a picture already wrong.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ScreenWriter, PcColoursBecomeAnsiColours) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  // PC order is blue-green-red from bit 0; ANSI is red-green-blue. Bit 7 is
  // a bright background, never blinking.
  const Case cases[] = {
      {0x01, "\x1b[34;40m"},  {0x04, "\x1b[31;40m"},  {0x06, "\x1b[33;40m"},  {0x03, "\x1b[36;40m"},
      {0x07, "\x1b[37;40m"},  {0x08, "\x1b[90;40m"},  {0x0E, "\x1b[93;40m"},  {0x0F, "\x1b[97;40m"},
      {0x10, "\x1b[30;44m"},  {0x40, "\x1b[30;41m"},  {0x60, "\x1b[30;43m"},  {0x70, "\x1b[30;47m"},
      {0x9E, "\x1b[93;104m"}, {0xC7, "\x1b[37;101m"}, {0xFF, "\x1b[97;107m"}, {0x80, "\x1b[30;100m"},
  };
  for (const Case& c : cases) {
    ScreenWriter w;
    VideoMemory v;
    for (auto& row : v.cells)
      for (auto& cell : row) cell.attr = c.attr;
    // Take 0x9E: background 9 is bright blue, 100 + 4, and foreground 14 is bright yellow, 90 + 3.
    // A first frame names both colours, even for the default 0x07.
    const std::string out = Render(w, v);
    EXPECT_NE(out.find(c.sgr), std::string::npos) << int(c.attr) << ": " << testing::PrintToString(out.substr(0, 40));
  }
}

TEST(ScreenWriter, OnlyTheColourThatChangesIsSent) {
  ScreenWriter w;
  VideoMemory v;
  Render(w, v);
  v.at(5, 5) = Cell{'a', 0x0C};  // new foreground, same background
  EXPECT_EQ(Render(w, v), "\x1b[5;5H\x1b[91ma");
  v.at(5, 6) = Cell{'b', 0x2C};  // same foreground, new background
  // Background 2 is green, 42. The cursor already stands in column 6 after the 'a', so no move is
  // sent either.
  EXPECT_EQ(Render(w, v), "\x1b[42mb");
}

TEST(ScreenWriter, TrueColourUsesTheVgaPalette) {
  ScreenWriter w(ColorMode::kTrueColor);
  VideoMemory v;
  for (auto& row : v.cells)
    for (auto& cell : row) cell.attr = 0x16;  // brown on blue
  const std::string out = Render(w, v);
  EXPECT_NE(out.find("\x1b[38;2;170;85;0;48;2;0;0;170m"), std::string::npos) << testing::PrintToString(out.substr(0, 60));
}

TEST(ScreenWriter, ColourModeFollowsColorterm) {
  using ff::platform::ColorModeFromEnv;
  EXPECT_EQ(ColorModeFromEnv("truecolor"), ColorMode::kTrueColor);
  EXPECT_EQ(ColorModeFromEnv("24bit"), ColorMode::kTrueColor);
  EXPECT_EQ(ColorModeFromEnv("TrueColor"), ColorMode::kTrueColor);
  EXPECT_EQ(ColorModeFromEnv("yes"), ColorMode::kAnsi16);
  EXPECT_EQ(ColorModeFromEnv(""), ColorMode::kAnsi16);
  // A null pointer is what getenv gives for a variable that is not set.
  EXPECT_EQ(ColorModeFromEnv(nullptr), ColorMode::kAnsi16);
}

TEST(ScreenWriter, InvalidateRedrawsEverythingOnce) {
  ScreenWriter w;
  MiniTerminal t(ColorMode::kAnsi16);
  const VideoMemory v = Sample();
  t.Apply(Render(w, v));
  w.Invalidate();
  const std::string full = Render(w, v);
  // The screen has 80 * 25 = 2000 cells and each takes at least one byte, so a partial update
  // would fall short.
  EXPECT_GT(full.size(), 2000u);
  // A terminal that lost its picture gets it all back.
  MiniTerminal fresh(ColorMode::kAnsi16);
  fresh.Apply(full);
  ExpectShows(fresh, v);
  EXPECT_EQ(fresh.clears(), 1);
  EXPECT_EQ(Render(w, v), "");
}

// The cells' bytes are characters of the running layout's page: the same
// bytes show other letters in another page, and a new page sends the whole
// screen again, since what the terminal shows is the old page's.
TEST(ScreenWriter, CellsAreWrittenAsTheCodePagesCharacters) {
  VideoMemory v;
  const std::string bytes = "\x88\xA2\xA0\xAD \x9B\xE0\xDB\xC9";
  for (size_t i = 0; i < bytes.size(); ++i) v.at(3, 11 + static_cast<int>(i)) = Cell{static_cast<uint8_t>(bytes[i]), 7};
  const struct {
    int page;
    const char* shows;
  } cases[] = {
      {437, "êóá¡ ¢α█╔"},
      {866, "Иван Ыр█╔"},
      {865, "êóá¡ øα█╔"},
      {737, "Ιλιφ δω█╔"},
  };
  for (const auto& c : cases) {
    ScreenWriter w;
    w.SetCodePage(ff::platform::CodePageOf(c.page));
    EXPECT_NE(Render(w, v).find(c.shows), std::string::npos) << c.page;
  }
  ScreenWriter w;
  Render(w, v);
  w.SetCodePage(ff::platform::DefaultCodePage());
  EXPECT_EQ(Render(w, v), "") << "the same page again changes nothing";
  w.SetCodePage(ff::platform::CodePageOf(866));
  const std::string again = Render(w, v);
  EXPECT_EQ(again.rfind("\x1b[0m\x1b[2J", 0), 0u) << "a new page redraws the screen";
  EXPECT_NE(again.find("Иван"), std::string::npos);
  // A cell between two changed ones may be sent again in place of a cursor
  // move: as the same page's character too.
  VideoMemory edited = v;
  edited.at(3, 11).ch = 'X';
  edited.at(3, 13).ch = 'Y';
  EXPECT_EQ(Render(w, edited), "\x1b[3;11HXвY");
}

TEST(ScreenWriter, AVisibleCursorIsPlacedAndShown) {
  ScreenWriter w;
  MiniTerminal t(ColorMode::kAnsi16);
  VideoMemory v = Sample();
  t.Apply(Render(w, v, CursorState{12, 34, true}));
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(t.row(), 12);
  EXPECT_EQ(t.col(), 34);
  // An unchanged cursor costs nothing, just like an unchanged picture.
  EXPECT_EQ(Render(w, v, CursorState{12, 34, true}), "");
  v.at(3, 3) = Cell{'z', 7};
  t.Apply(Render(w, v, CursorState{12, 34, true}));
  // Drawing the cell at 3,3 took the cursor away, so the writer has to bring it back to 12,34 in
  // the same frame.
  EXPECT_EQ(t.row(), 12);
  EXPECT_EQ(t.col(), 34);
  t.Apply(Render(w, v, CursorState{12, 34, false}));
  EXPECT_FALSE(t.cursor_visible());
  ExpectShows(t, v);
}

}  // namespace
