#include "intro/introduction.h"

#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "intro/home_row.h"
#include "intro/intro_keys.h"
#include "keyboard/key_table.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::intro {

using namespace console;

namespace {

// A line of body text, written in Cyan from column 1 of its row. The rows are
// fixed: a line of exactly 80 characters fills its row, so the next line
// still begins at column 1 of the row below. The keys a line names come from
// the layout being played (see KeysNamed), and each is one character wide, so
// the lines keep their lengths on every layout.
struct PageLine {
  int16_t row;
  const char* text;
};

// A text at its own row and column, in LightCyan (headings, keys to press)
// or in Cyan.
struct PlacedText {
  int16_t row;
  int16_t col;
  bool light;
  const char* text;
};

constexpr PlacedText kWelcomeTitle[] = {
    {5, 22, true, "Welcome to Fingerfall Touch-Typing."},
};
constexpr PlacedText kSectionOneTitle[] = {
    {5, 40, true, "1"},
    {7, 35, true, "TOUCH-TYPING"},
};
constexpr PlacedText kSectionTwoTitle[] = {
    {5, 40, true, "2"},
    {7, 31, true, "STRATEGY OF THE GAME"},
};
constexpr PlacedText kSectionThreeTitle[] = {
    {5, 40, true, "3"},
    {7, 37, true, "OPTIONS"},
};

constexpr PageLine kWelcomeText[] = {
    {8, "   This program will help you sharpen your typing skills by turning typing"},
    {9, "exercises into a game.  At first you will practice individual keys, but as you"},
    {10, "improve, you will learn to type words, phrases, and full sentences."},
    {12, "   Section One of this introduction is a brief look at the touch-typing method."},
    {13, "Section Two outlines the strategy of the game.  Section Three explains various"},
    {14, "options available."},
    {16, "   Function keys F1, F2, and F3 will take you directly to any section, and the"},
    {17, "`Esc' key will take you back to the options menu."},
};

constexpr PageLine kHomeRowText[] = {
    {10, "   With the touch-typing method, it is unnecessary to glance down at the"},
    {11, "keyboard while typing.  Your hands remain at fixed spots on the keyboard, so"},
    {12, "your eyes are free for more important matters."},
    {14, "   Place your eight fingers on the keys shown below, one finger per key.  Your"},
    {15, "index fingers should be on the {1} and {2} keys.  This set of keys is usually"},
    {16, "referred to as the `home row.'  Since these keys are the building blocks of the"},
    {17, "keyboard, they are the first you will learn.  To go on to the next page, press"},
    {18, "the space bar with your right thumb."},
};

constexpr PageLine kExerciseText[] = {
    {5, "   Without lifting your fingers from the home row, try tapping these eight keys"},
    {6, "a few times.  Watch each key light up on the screen as you press it.  When you"},
    {7, "are done, press the space bar, again with your right thumb."},
};

constexpr PageLine kFingerRegionText[] = {
    {9, "   Great!  Now suppose you had been asked to press the `{up}' key.  Can you guess"},
    {10, "which finger should be used?  It's the same finger that strikes the `{home}' key."},
    {11, "You just reach up with your left middle finger and tap the `{up}', then return your"},
    {12, "finger to the `{home}'.  Likewise, you press `{down}' by reaching down to tap the `{down}',"},
    {13, "then returning to the `{home}'."},
    {15, "   Besides the `{home}', `{up}', and `{down}', the left middle finger is also used to strike"},
    {16, "the `{digit}'.  But only the left middle finger should be used to type these four"},
    {17, "keys.  Because only one finger has the privilege of typing these keys, it is"},
    {18, "said that the keys are in a specific finger region."},
};

constexpr PageLine kRegionsTextAbove[] = {
    {5, "   In fact, the touch-typing method divides the whole keyboard into eight simple"},
    {6, "regions, so that each finger has its own set of keys:"},
};

// The keyboard picture below it, rows 9 to 12: what comes before the first
// key of each keyboard row; the ten keys of the row follow four columns
// apart, so the picture is slanted as the keyboard is.
constexpr const char* kRegionRowLead[] = {
    "                ",
    "                 ",
    "   Home row -->   ",
    "                   ",
};

constexpr PageLine kRegionsTextBelow[] = {
    {15, "   You don't have to worry about the whole keyboard right now, though.  You will"},
    {16, "be taught two keys at a time, starting with {1} and {2}.  While you are practicing,"},
    {17, "simply remember that the keyboard is divided up into finger regions."},
};

constexpr PlacedText kReviewOneText[] = {
    {8, 27, false, "To review Section One, press"},
    {10, 40, true, "F1"},
    {13, 25, false, "To proceed to Section Two, press"},
    {15, 36, true, "SPACE BAR"},
};

constexpr PageLine kStrategyText[] = {
    {10, "   Fingerfall Touch-Typing is a typing refresher, but it is also a game that"},
    {11, "encourages you to keep your eyes on the screen.  Bombs are dropped from above,"},
    {12, "and you must eliminate them before they hit your keys.  To protect yourself, you"},
    {13, "simply press the keys before the bombs hit.  "},
    {15, "   To begin, you will be given two keys, {1} and {2}, and six shields.  Shields"},
    {16, "provide a safety margin for your keyboard:  when a bomb hits one of your keys,"},
    {17, "all is not lost; you simply lose one shield.  "},
};

constexpr PageLine kScoringText[] = {
    {5, "   When you press the correct key and destroy a bomb, you earn points.  To"},
    {6, "discourage random shooting, you lose one-half of a shield when you press the"},
    {7, "wrong key.  The object of the game, then, is to preserve your keyboard and keep"},
    {8, "your shields."},
    {10, "   You start playing on Level 1, with {1} and {2}.  Level 2 adds {3} and {4}.  Level 3"},
    {11, "adds {5} and {6}, and so on.  When you know the keys in one level well enough, you"},
    {12, "will advance to the next playing level."},
    {14, "   Every fourth level there is a bonus round.  You will have the opportunity to"},
    {15, "type a paragraph based on the keys you have learned.  The faster you type, the"},
    {16, "more points you will earn.  But beware.  There is a slight penalty for typing a"},
    {17, "wrong key.  The best strategy is simply to relax and type carefully."},
};

constexpr PlacedText kReviewTwoText[] = {
    {8, 27, false, "To review Section Two, press"},
    {10, 40, true, "F2"},
    {13, 24, false, "To proceed to Section Three, press"},
    {15, 36, true, "SPACE BAR"},
};

constexpr PageLine kOptionsText[] = {
    {10, "   This game has four options, three from the menu and one from the `Esc' key."},
    {11, "The first option lets you select a new starting level.  The second lets you set"},
    {12, "the general difficulty of the game.  The third lets you turn sounds on or off."},
    {13, "A fourth option is selected by the `Esc' key.  This key suspends the program"},
    {14, "until you wish to resume."},
    {16, "   When you exit from Fingerfall Touch-Typing, your options are saved and will"},
    {17, "be restored the next time you load the program."},
};

constexpr PlacedText kReviewThreeText[] = {
    {8, 26, false, "To review Section Three, press"},
    {10, 40, true, "F3"},
    {13, 27, false, "To return to the menu, press"},
    {15, 36, true, "SPACE BAR"},
};

// The region borders of the keyboard picture: one diagonal of backslashes
// between two key columns for each i below. 4 and 6 are left out so that each
// index finger gets its double column and the keyboard shows eight regions.
constexpr int16_t kRegionBorders[] = {1, 2, 3, 5, 7, 8, 9};

// A key as the finger regions name it: what it types unshifted, but on the
// digit row its digit, which the French keyboard types with Shift.
char RegionKey(int row, int cell) {
  const char plain = keyboard::CellChar(row, cell);
  const size_t shifted = static_cast<size_t>(26 * row + 2 * cell + 1);
  if (row == 0 && (plain < '0' || plain > '9') && shifted < Keys.LayoutChars.size()) {
    const char digit = Keys.LayoutChars[shifted];
    if (digit >= '0' && digit <= '9') return digit;
  }
  return plain;
}

// The key a name in braces stands for: {1} to {6} are the first keys of the
// learning order; {home}, {up}, {down} and {digit} are the keys of the left
// middle finger, the finger the regions are explained with.
std::string NamedKey(std::string_view name) {
  if (name.size() == 1 && name[0] >= '1' && name[0] <= '6') return keyboard::KeyText(name[0] - '0');
  constexpr int kLeftMiddle = 3;  // its cell in every keyboard row
  const int row = name == "digit" ? 0 : name == "up" ? 1 : name == "home" ? 2 : 3;
  return std::string(1, RegionKey(row, kLeftMiddle));
}

std::string KeysNamed(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t end = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
    if (end == std::string_view::npos) {
      out += text[i];
      continue;
    }
    out += NamedKey(text.substr(i + 1, end - i - 1));
    i = end;
  }
  return out;
}

void WriteBody(std::span<const PageLine> lines) {
  SetColors(Scheme.Cyan, Scheme.Background);
  for (const auto& line : lines) {
    MoveCursor(line.row, 1);
    WriteText(KeysNamed(line.text));
  }
}

// Ten keys of each keyboard row: the digits 1 to 0 and the letter keys below
// them.
void WriteRegionPicture() {
  SetColors(Scheme.Cyan, Scheme.Background);
  for (int r = 0; r < 4; ++r) {
    std::string text = kRegionRowLead[r];
    for (int c = 1; c <= 10; ++c) {
      if (c > 1) text += "   ";
      text += RegionKey(r, c);
    }
    MoveCursor(9 + r, 1);
    WriteText(text);
  }
}

void WritePlaced(std::span<const PlacedText> texts) {
  for (const auto& t : texts) {
    SetColors(t.light ? Scheme.LightCyan : Scheme.Cyan, Scheme.Background);
    MoveCursor(t.row, t.col);
    WriteText(t.text);
  }
}

void WriteRegionBorders() {
  SetColors(Scheme.LightCyan, Scheme.Background);
  for (int16_t i : kRegionBorders) {
    for (int j = 0; j <= 3; ++j) {
      MoveCursor(9 + j, 4 * i + j + 15);
      WriteText("\\");
    }
  }
}

bool Jumped() { return IntroKeys.IntroJump != FALSE; }

// The usual end of a page: the prompt, then the wipe. True when the page
// ended on a navigation key, so the section must return at once.
bool EndPage() {
  WaitForSpaceBar();
  WipeIntroPage();
  return Jumped();
}

// The home-row page has no prompt (the diagram holds its row): only the space
// bar and the navigation keys act there, other keys do nothing.
void WaitForSpaceOrJump() {
  do {
    ReadIntroKey();
  } while (IntroKeys.LastKeyCode != 32 && !Jumped());
}

}  // namespace

void RunIntroduction() {
  Intro.IntroPage = 0;
  IntroKeys.LastKeyCode = 0;
  IntroKeys.FirstKeyCode = 0;
  for (;;) {
    switch (Intro.IntroPage + 1) {
      case 1: ShowWelcomePage(); break;
      case 2: ShowSectionOne(); break;
      case 3: ShowSectionTwo(); break;
      case 4: ShowSectionThree(); break;
    }
    const int last = IntroKeys.LastKeyCode;
    if (last == 27) return;
    if (IntroKeys.FirstKeyCode == 0 && last >= 59 && last <= 61) {
      // F1 inside section one therefore starts it again from its first page.
      Intro.IntroPage = static_cast<int16_t>(last - 58);
      continue;
    }
    if (last == 32) {
      Intro.IntroPage = static_cast<int16_t>(Intro.IntroPage + 1);
      if (Intro.IntroPage > 3) return;
      continue;
    }
    return;
  }
}

void ShowWelcomePage() {
  WritePlaced(kWelcomeTitle);
  WriteBody(kWelcomeText);
  EndPage();
}

void ShowSectionOne() {
  // The home row, with the diagram and no prompt: the diagram occupies the
  // prompt's row.
  WritePlaced(kSectionOneTitle);
  WriteBody(kHomeRowText);
  DrawHomeRowKeys();
  WaitForSpaceOrJump();
  if (Jumped()) {
    EraseHomeRowKeys();
    WipeIntroPage();
    return;
  }
  WipeIntroPage();

  // The exercise; its three lines stay above the next page.
  WriteBody(kExerciseText);
  HomeRowExercise();
  EraseHomeRowKeys();
  if (Jumped()) {
    WipeIntroPage();
    return;
  }

  // Finger regions.
  WriteBody(kFingerRegionText);
  WaitForSpaceBar();
  if (Jumped()) {
    EraseHomeRowKeys();
    WipeIntroPage();
    return;
  }
  WipeIntroPage();

  // The eight regions.
  WriteBody(kRegionsTextAbove);
  WriteRegionPicture();
  WriteRegionBorders();
  WriteBody(kRegionsTextBelow);
  if (EndPage()) return;

  // Review or proceed.
  WritePlaced(kReviewOneText);
  EndPage();
}

void ShowSectionTwo() {
  WritePlaced(kSectionTwoTitle);
  WriteBody(kStrategyText);
  if (EndPage()) return;
  WriteBody(kScoringText);
  if (EndPage()) return;
  WritePlaced(kReviewTwoText);
  EndPage();
}

void ShowSectionThree() {
  WritePlaced(kSectionThreeTitle);
  WriteBody(kOptionsText);
  if (EndPage()) return;
  WritePlaced(kReviewThreeText);
  EndPage();
}

}  // namespace ff::intro
