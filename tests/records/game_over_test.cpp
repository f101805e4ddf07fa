// The game-over sequence and the response report, driven directly on a
// game just lost: what the player sees at each stage and what is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "end_fixture.h"
#include "game/shields.h"
#include "records/game_over.h"

using namespace ffend;
namespace console = ff::console;

namespace {

constexpr uint8_t kPanel = (1 << 4) | 3;  // cyan on blue: PanelFg on PanelBg

// A lost game with four keys in play (F J D K): D's bomb stopped at bombRow,
// the key still lit, the gauge at five units, the label above it.
void LoseWithFourKeys(int bombRow) {
  G.KeysInPlay = 4;
  ff::game::DrawActiveKeys();
  ff::game::ChargeShields();
  G.Shields = 5;
  G.ShieldChange = 0;
  ff::game::ChangeShields();
  G.BombKey = 3;
  G.BombRow = static_cast<int16_t>(bombRow);
  G.BombCol = Keys.KeyCol[3];
  console::SetColors(Scheme.KeyLitFg, Scheme.KeyLitBg);
  console::MoveCursor(Keys.KeyRow[3], Keys.KeyCol[3]);
  console::WriteText("D");
  // J left lit too, as if its last shot had not been put out: the keys in
  // play are redrawn before they explode.
  console::MoveCursor(Keys.KeyRow[2], Keys.KeyCol[2]);
  console::WriteText("J");
  if (bombRow < 20)
    console::SetColors(Scheme.LightCyan, Scheme.Background);
  else
    console::SetColors(Scheme.PanelFg, Scheme.PanelBg);
  console::MoveCursor(bombRow, G.BombCol);
  console::WriteText(ff::Chr(254));
  G.KeyHits[1] = 1;
  G.KeyRowsFallen[1] = 7;  // quickness 0.65
  G.Score = 120;
  G.BestWpm = 0;
  G.PauseAllowed = ff::TRUE;
  G.GameOver = ff::TRUE;
}

// The changes of one cell through the film: (glyph, attribute) and the index
// of the shot where each appeared.
struct CellFilm {
  std::vector<std::pair<std::string, uint8_t>> frames;
  std::vector<size_t> at;
};
CellFilm FilmOf(const std::vector<Shot>& shots, size_t end, int row, int col) {
  CellFilm f;
  for (size_t i = 0; i < end; ++i) {
    std::pair<std::string, uint8_t> frame{shots[i].Text(row, col), shots[i].Attr(row, col)};
    if (f.frames.empty() || f.frames.back() != frame) {
      f.frames.push_back(frame);
      f.at.push_back(i);
    }
  }
  return f;
}

class Sequence : public EndOfGame, public ::testing::WithParamInterface<bool> {};

TEST_P(Sequence, ScreensComeInOrderAndTheSoundMatchesTheSwitch) {
  const bool soundOn = GetParam();
  G.SoundOn = soundOn ? ff::TRUE : ff::FALSE;
  LoseWithFourKeys(10);
  When(PromptShown, {" "});
  When(NameEntryReady, {"A", "l", kEnter});
  filming = true;
  ff::records::GameOverSequence();
  ASSERT_TRUE(steps.empty()) << "the report or the name entry never asked";
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(G.PauseAllowed, ff::FALSE);

  // Until the report's prompt, whose messages later cover the keyboard area.
  const auto prompt = std::find_if(shots.begin(), shots.end(), [](const Shot& s) {
    return s.Text(23, 20, 41) == "(Please press the space bar to continue.)";
  });
  ASSERT_NE(prompt, shots.end());
  const size_t toPrompt = static_cast<size_t>(prompt - shots.begin());

  // The last bomb is gone and its key unlit before anything waits.
  const Shot& first = shots.front();
  EXPECT_EQ(first.Text(10, G.BombCol), " ");
  EXPECT_EQ(first.Attr(10, G.BombCol), Attr(Scheme.Background, Scheme.Background));
  EXPECT_EQ(first.Text(Keys.KeyRow[3], Keys.KeyCol[3]), "D");
  EXPECT_EQ(first.Attr(Keys.KeyRow[3], Keys.KeyCol[3]), kPanel);

  // Every key in play explodes in five steps, one key after the other, and
  // ends blank.
  const std::vector<std::pair<std::string, uint8_t>> steps5 = {
      {"*", Attr(13, 1)}, {"#", Attr(15, 1)}, {"*", Attr(16, 1)}, {"∙", Attr(15, 1)}, {" ", Attr(13, 1)}};
  EXPECT_EQ(Attr(16, 1), 0x80 | 0x10) << "step 3: black with the bright-background bit";
  size_t lastBlank = 0;
  for (int j = 1; j <= 4; ++j) {
    CellFilm f = FilmOf(shots, toPrompt, Keys.KeyRow[j], Keys.KeyCol[j]);
    // J is seen lit while the tune plays, then redrawn; without the tune
    // nothing waits before the redraw.
    const size_t lead = j == 2 && soundOn ? 2 : 1;
    ASSERT_EQ(f.frames.size(), lead + 5) << "key " << j;
    EXPECT_EQ(f.frames[lead - 1], std::make_pair(Keys.KeyChars[j], kPanel)) << "key " << j;
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(f.frames[lead + i], steps5[i]) << "key " << j << " step " << i + 1;
    EXPECT_GT(f.at[lead], lastBlank) << "key " << j << " started before the key before it ended";
    lastBlank = f.at[lead + 4];
  }

  // The tune plays in the foreground: nothing explodes until its fourth
  // repetition's last note has begun.
  const size_t tuneEntries = EntriesOf({kGameOverTune, kGameOverTune, kGameOverTune, kGameOverTune}).size();
  const size_t firstExplosion = FilmOf(shots, toPrompt, Keys.KeyRow[1], Keys.KeyCol[1]).at[1];
  if (soundOn) {
    ASSERT_GE(h.sounds.size(), tuneEntries);
    EXPECT_GE(shots[firstExplosion].at, h.sounds[tuneEntries - 1].start);
    std::vector<std::string> heard(4, kGameOverTune);
    for (int j = 1; j <= 4; ++j) heard.push_back(kExplosionSound);
    for (int j = 1; j <= 4; ++j) heard.push_back("N" + std::to_string(j));
    heard.insert(heard.end(), kHallTune.begin(), kHallTune.end());
    EXPECT_EQ(Sounds(), EntriesOf(heard));
  } else {
    EXPECT_TRUE(h.sounds.empty());
  }

  // GAME OVER flies in on row 12 after the explosions: the first step shows
  // E at column 2 and O at column 77, the last GAME at 35-38 and OVER at 41-44.
  std::vector<size_t> flight;
  for (size_t i = 0; i < toPrompt; ++i)
    if (shots[i].Text(12, 1, 80) != std::string(80, ' ') &&
        (flight.empty() || shots[i].Text(12, 1, 80) != shots[flight.back()].Text(12, 1, 80)))
      flight.push_back(i);
  ASSERT_EQ(flight.size(), 37u + 36 + 35 + 34);
  EXPECT_GT(flight.front(), lastBlank);
  const Shot& start = shots[flight.front()];
  EXPECT_EQ(start.Text(12, 1, 80), " E" + std::string(74, ' ') + "O   ");
  const Shot& done = shots[flight.back()];
  EXPECT_EQ(done.Text(12, 1, 80), std::string(34, ' ') + "GAME  OVER" + std::string(36, ' '));
  for (int col : {35, 38, 41, 44}) EXPECT_EQ(done.Attr(12, col), Attr(Scheme.LightRed, Scheme.Background));
  // The gauge and its label are still there when GAME OVER stands complete.
  EXPECT_EQ(done.Text(19, 1, 7), "Shields");
  EXPECT_EQ(done.Text(25, 4), "█");

  // At the report: GAME OVER erased, the gauge emptied, the label gone, the
  // chart drawn.
  EXPECT_EQ(prompt->Text(12, 1, 80), std::string(7, ' ') + "-  █" + std::string(69, ' '))
      << "row 12 holds only the scale and the bar of F";
  for (int row = 20; row <= 25; ++row) EXPECT_EQ(prompt->Text(row, 4), " ") << "gauge row " << row;
  EXPECT_EQ(prompt->Text(19, 1, 8), std::string(8, ' '));
  EXPECT_EQ(prompt->Attr(19, 1), Attr(7, Scheme.Background));
  EXPECT_EQ(G.Shields, 0);
  for (int row = 9; row <= 15; ++row) EXPECT_EQ(prompt->Text(row, 11), "█") << row;
  EXPECT_EQ(prompt->Text(8, 11), " ");

  // The hall of fame took the score with the typed name; the messages are gone.
  const auto& end = Screen();
  EXPECT_EQ(end.TextAt(10, 10, 16), "Al" + std::string(14, ' '));
  EXPECT_EQ(end.AttrAt(10, 10), Attr(Scheme.Green, Scheme.Background));
  EXPECT_EQ(end.TextAt(10, 27, 10), "       120");
  EXPECT_EQ(end.RowText(22).substr(0, 79), std::string(79, ' '));
  EXPECT_EQ(end.RowText(23).substr(0, 79), std::string(79, ' '));
  EXPECT_EQ(Rec.ScoreList[1].Name, "Al" + std::string(14, ' '));
  EXPECT_EQ(Rec.ScoreList[1].Points, 120);
  // ComputeStartBonus ran again: level 1 on Beginner pays nothing.
  EXPECT_EQ(G.StartBonus, 0);
}

INSTANTIATE_TEST_SUITE_P(SoundOnAndOff, Sequence, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "SoundOn" : "SoundOff"; });

TEST_F(EndOfGame, ABombInTheKeyboardAreaIsErasedOnThePanelColour) {
  G.SoundOn = ff::FALSE;
  LoseWithFourKeys(22);
  When(PromptShown, {" "});
  When(NameEntryReady, {kEnter});
  filming = true;
  ff::records::GameOverSequence();
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.front().Text(22, G.BombCol), " ");
  EXPECT_EQ(shots.front().Attr(22, G.BombCol), Attr(Scheme.Background, Scheme.PanelBg));
}

// A game that ended before its first bomb was drawn has no bomb to erase:
// nothing is written at whatever cell the cursor happens to be on.
TEST_F(EndOfGame, WithoutALastBombNothingIsErased) {
  G.SoundOn = ff::FALSE;
  G.KeysInPlay = 2;
  ff::game::DrawActiveKeys();
  G.BombKey = 0;
  G.BombRow = 0;
  G.BombCol = 0;
  console::SetColors(Scheme.Yellow, Scheme.Background);
  console::MoveCursor(7, 30);
  console::WriteText("x");
  console::MoveCursor(7, 30);
  When(PromptShown, {" "});
  filming = true;
  ff::records::GameOverSequence();
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots.front().Text(7, 30), "x");
  EXPECT_EQ(shots.front().Attr(7, 30), Attr(Scheme.Yellow, Scheme.Background));
}

// The report of 64 keys: each key's bar from its statistics.
TEST_F(EndOfGame, ReportDrawsEachKeysBarLabelAndNote) {
  struct KeyCase {
    int key;
    float hits, rows;
    int top;  // first row of the bar; 16 for none, 0 for no label either
  };
  const KeyCase cases[] = {
      {1, 1, 7, 9},    // quickness 0.65: 7 cells
      {2, 2, 39, 16},  // below 0.05: the label only
      {3, 0, 0, 0},    // never resolved: an empty column
      {4, 3, 0, 6},    // all destroyed at row 4: the full bar, up to "Better"
      {5, 1, 19, 15},  // landed on the home row: exactly 0.05, one cell
      {7, 1, -10, 6},  // a fall no game makes: the bar still stops at the scale's top
      {64, 1, 10, 11}, // the last key, at column 74
  };
  G.KeysInPlay = 64;
  for (int j = 1; j <= 64; ++j) {
    G.KeyHits[j] = 1;
    G.KeyRowsFallen[j] = 10;
  }
  for (const auto& c : cases) {
    G.KeyHits[c.key] = c.hits;
    G.KeyRowsFallen[c.key] = c.rows;
  }
  // Left-overs in the report's rows are cleared.
  console::MoveCursor(9, 76);
  console::WriteText("junk");
  console::MoveCursor(15, 76);
  console::WriteText("junk");
  When(PromptShown, {" "});
  filming = true;
  ff::records::ResponseReport();
  const auto prompt = std::find_if(shots.begin(), shots.end(), [](const Shot& s) {
    return s.Text(23, 20, 41) == "(Please press the space bar to continue.)";
  });
  ASSERT_NE(prompt, shots.end());
  const Shot& r = *prompt;

  const uint8_t bright = Attr(Scheme.BrightWhite, Scheme.Background);
  EXPECT_EQ(r.Text(6, 1, 6), "Better");
  EXPECT_EQ(r.Text(15, 1, 5), "Worse");
  EXPECT_EQ(r.Attr(6, 1), bright);
  EXPECT_EQ(r.Attr(15, 1), bright);
  for (int row = 6; row <= 15; ++row) {
    EXPECT_EQ(r.Text(row, 8), "-") << row;
    EXPECT_EQ(r.Attr(row, 8), bright) << row;
  }
  EXPECT_EQ(r.Text(9, 75, 6), "      ");
  EXPECT_EQ(r.Text(15, 75, 6), "      ");

  auto check = [&](int key, int top) {
    const int c = key + 10;
    for (int row = 6; row <= 15; ++row) {
      const bool bar = top != 0 && row >= top;
      EXPECT_EQ(r.Text(row, c), bar ? "█" : " ") << "key " << key << " row " << row;
      if (bar) {
        EXPECT_EQ(r.Attr(row, c), Attr(Scheme.White, Scheme.Background)) << key;
      }
    }
    EXPECT_EQ(r.Text(16, c), top == 0 ? " " : Keys.KeyChars[key]) << "key " << key;
    if (top != 0) {
      EXPECT_EQ(r.Attr(16, c), bright) << key;
    }
  };
  for (const auto& c : cases) check(c.key, c.top);
  for (int key = 8; key <= 63; ++key) check(key, 11);
  check(6, 11);
  EXPECT_EQ(r.Text(5, 1, 80), std::string(80, ' '));
  EXPECT_EQ(r.Text(16, 75), " ");
  EXPECT_EQ(r.Text(16, 74), "}");

  const std::string label = "Your average response time for each key.";
  EXPECT_EQ(r.Text(18, 21, static_cast<int>(label.size())), label);
  EXPECT_EQ(r.Attr(18, 21), Attr(Scheme.LightCyan, Scheme.Background));
  EXPECT_EQ(r.Attr(23, 20), Attr(Scheme.PromptFg, Scheme.PromptBg));

  // A note for every key, the unresolved one too, climbing in semitones.
  std::vector<std::string> notes;
  for (int j = 1; j <= 64; ++j) notes.push_back("N" + std::to_string(j));
  EXPECT_EQ(Sounds(), EntriesOf(notes));

  // Answered: the chart and the prompt are gone.
  const auto& after = Screen();
  for (int row = 6; row <= 18; ++row) {
    EXPECT_EQ(after.RowText(row), std::string(80, ' ')) << row;
    EXPECT_EQ(after.AttrAt(row, 40), Attr(Scheme.White, Scheme.Background)) << row;
  }
  EXPECT_EQ(after.TextAt(23, 20, 41), std::string(41, ' '));
}

TEST_F(EndOfGame, ThePromptEndsOnlyOnTheSpaceBarF1ToF3OrEsc) {
  const std::pair<const char*, std::string> enders[] = {
      {"space", " "}, {"F1", Ext(59)}, {"F2", Ext(60)}, {"F3", Ext(61)}, {"Esc", kEsc}};
  for (const auto& [name, ender] : enders) {
    StartOver();
    G.SoundOn = ff::FALSE;
    G.KeysInPlay = 2;
    G.KeyHits[1] = 1;
    std::vector<std::string> keys = {"a", Ext(62), kEnter, ender};
    size_t typed = 0;
    // One key each time the report waits with its prompt up.
    player = [&](HeadlessPlatform& p) {
      if (PromptShown(p) && !p.KeysPending() && typed < keys.size()) p.KeyAfter(0, keys[typed++]);
    };
    ff::records::ResponseReport();
    EXPECT_EQ(typed, keys.size()) << name << ": the report ended early";
    EXPECT_FALSE(h.KeysPending()) << name;
    EXPECT_EQ(Screen().TextAt(23, 20, 41), std::string(41, ' ')) << name;
    EXPECT_EQ(Screen().TextAt(16, 11, 1), " ") << name;
  }
}

TEST(ReportValues, QuicknessAndBarTopFollowTheRounding) {
  const struct {
    float hits, rows, quickness;
    int top;
  } cases[] = {{1, 0, 1.0f, 6}, {1, 7, 0.65f, 9}, {2, 39, 0.025f, 16}, {1, 20, 0.0f, 16}, {4, 30, 0.625f, 10}};
  for (const auto& c : cases) {
    G.KeyHits[1] = c.hits;
    G.KeyRowsFallen[1] = c.rows;
    EXPECT_NEAR(ff::records::Quickness(1), c.quickness, 1e-6) << c.hits << "/" << c.rows;
    EXPECT_EQ(ff::records::BarTop(1), c.top) << c.hits << "/" << c.rows;
  }
}

}  // namespace
