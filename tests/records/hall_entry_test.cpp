// Taking a finished game into the hall of fame: who qualifies, where the new
// entries go, the name typed into both rows, and what EXIT then saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "end_fixture.h"
#include "platform/pc_keys.h"
#include "records/data_files.h"
#include "records/hall_entry.h"
#include "records/hall_of_fame.h"

using namespace ffend;
using ff::HallEntry;

namespace {

constexpr uint8_t kCursor = (1 << 4) | 3;  // PanelFg on PanelBg
constexpr uint8_t kTyping = 10;            // LightGreen on Background
constexpr uint8_t kDone = 2;               // Green on Background

std::string Padded(const std::string& name) { return name + std::string(16 - name.size(), ' '); }

class NameEntry : public EndOfGame {
 protected:
  // Types the keys one at a time, each when the entry is waiting for a key,
  // and keeps the screen seen before each key (the last one after them all
  // is read from the console once the entry returns).
  void Type(std::vector<std::string> keys) {
    typing = std::move(keys);
    next = 0;
    player = [this](HeadlessPlatform& p) {
      if (!NameEntryReady(p) || p.KeysPending() || next >= typing.size()) return;
      before.push_back({p.VirtualNow(), p.Screen()});
      p.KeyAfter(0, typing[next++]);
    };
  }
  void Enter() {
    ff::records::EnterHallOfFame();
    EXPECT_EQ(next, typing.size()) << "the entry ended before every key was typed";
  }
  void FillScores(const std::vector<float>& points) {
    for (int r = 1; r <= 8; ++r)
      Rec.ScoreList[r] = {Padded("P" + std::to_string(r)), points[r - 1], "A"};
  }
  void FillSpeeds(const std::vector<float>& speeds) {
    for (int r = 1; r <= 8; ++r) Rec.WpmList[r] = {Padded("W" + std::to_string(r)), speeds[r - 1]};
  }
  // Each case of a table starts from a fresh machine.
  void Fresh() {
    StartOver();
    typing.clear();
    next = 0;
    before.clear();
  }
  std::vector<std::string> typing;
  size_t next = 0;
  std::vector<Shot> before;
};

TEST_F(NameEntry, AScoreGoesAboveEqualOnesAndPushesTheEighthOut) {
  const std::vector<float> list = {9000, 8000, 5000, 5000, 4000, 3000, 2000, 1000};
  const struct {
    float score;
    int place;  // 0: does not qualify
  } cases[] = {{5000, 3}, {1000, 8}, {12000, 1}, {999, 0}};
  for (const auto& c : cases) {
    Fresh();
    G.SoundOn = ff::FALSE;
    G.SkillLevel = 2;
    FillScores(list);
    G.Score = c.score;
    G.BestWpm = 0;
    if (c.place != 0) Type({"Z", "o", "e", kEnter});
    ff::records::EnterHallOfFame();
    const auto& s = Screen();
    EXPECT_TRUE(ShowsAt(s, 6, 18, "BEST SCORES")) << c.score;
    if (c.place == 0) {
      EXPECT_TRUE(before.empty()) << c.score << " asked for a name";
      EXPECT_EQ(s.RowText(22), std::string(80, ' ')) << c.score;
      for (int r = 1; r <= 8; ++r) EXPECT_EQ(Rec.ScoreList[r].Points, list[r - 1]) << c.score;
      continue;
    }
    EXPECT_EQ(next, 4u) << c.score;
    // Above the new entry nothing moved; below it every entry moved down one
    // place and the old eighth is gone.
    for (int r = 1; r <= 8; ++r) {
      const auto& e = Rec.ScoreList[r];
      if (r < c.place) {
        EXPECT_EQ(e.Name, Padded("P" + std::to_string(r))) << c.score << " place " << r;
      } else if (r == c.place) {
        EXPECT_EQ(e.Name, Padded("Zoe")) << c.score;
        EXPECT_EQ(e.Points, c.score);
        EXPECT_EQ(e.SkillLetter, "I");
      } else {
        EXPECT_EQ(e.Name, Padded("P" + std::to_string(r - 1))) << c.score << " place " << r;
        EXPECT_EQ(e.Points, list[r - 2]) << c.score << " place " << r;
      }
    }
    const int row = 9 + c.place;
    EXPECT_EQ(s.TextAt(row, 10, 16), Padded("Zoe")) << c.score;
    EXPECT_EQ(s.TextAt(row, 27, 10), ff::console::NumberPicture("##,###,###", c.score)) << c.score;
    EXPECT_EQ(s.TextAt(row, 40, 1), "I");
    for (int col : {10, 27, 40}) EXPECT_EQ(s.AttrAt(row, col), kDone) << c.score << " col " << col;
    // The speed list was not touched: a game without a bonus round has no speed.
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(Rec.WpmList[r].Speed, 0) << r;
  }
}

TEST_F(NameEntry, TheMessageNamesWhatWasMadeAndTheNameGoesWhereItBelongs) {
  const struct {
    float score, wpm;
    const char* made;  // nullptr: nothing qualifies
    int scoreRow, wpmRow;
  } cases[] = {
      {0, 0, nullptr, 0, 0},
      {300, 0, "score", 10, 0},
      {0, 40, "WPM", 0, 10},
      {300, 40, "score and WPM", 10, 10},
  };
  for (const auto& c : cases) {
    Fresh();
    G.SoundOn = ff::FALSE;
    G.Score = c.score;
    G.BestWpm = c.wpm;
    if (c.made) Type({"Q", kEnter});
    ff::records::EnterHallOfFame();
    const std::string label = c.made ? c.made : "none";
    if (!c.made) {
      EXPECT_TRUE(before.empty());
      EXPECT_EQ(Rec.ScoreList[1].Points, 0);
      EXPECT_EQ(Rec.WpmList[1].Speed, 0);
      continue;
    }
    ASSERT_EQ(before.size(), 2u) << label;
    const Shot& ready = before[0];
    const std::string message = std::string("Great ") + c.made + "!!!  You made it into the hall of fame.";
    EXPECT_EQ(ready.Text(22, CentredAt39(message), static_cast<int>(message.size())), message) << label;
    EXPECT_EQ(ready.Attr(22, 39), kCursor) << label;
    // The typed Q stands in the rows made and nowhere else.
    const Shot& typed = before[1];
    EXPECT_EQ(typed.Text(10, 10), c.scoreRow ? "Q" : "-") << label;
    EXPECT_EQ(typed.Text(10, 56), c.wpmRow ? "Q" : "-") << label;
    EXPECT_EQ(Rec.ScoreList[1].Points, c.score) << label;
    EXPECT_EQ(Rec.WpmList[1].Speed, c.wpm) << label;
    EXPECT_EQ(Rec.ScoreList[1].Name, c.scoreRow ? Padded("Q") : std::string(16, '\0')) << label;
    EXPECT_EQ(Rec.WpmList[1].Name, c.wpmRow ? Padded("Q") : std::string(16, '\0')) << label;
  }
}

TEST_F(NameEntry, BothListsShowEveryKeyInBothRowsAndExitSavesTheBlanks) {
  FillScores({9000, 4000, 3000, 0, 0, 0, 0, 0});
  FillSpeeds({90, 80, 70, 60, 30, 20, 0, 0});
  // Empty slots as a new file holds them.
  for (int r = 4; r <= 8; ++r) Rec.ScoreList[r] = {std::string(16, '\0'), 0, std::string(1, '\0')};
  for (int r = 7; r <= 8; ++r) Rec.WpmList[r] = {std::string(16, '\0'), 0};
  G.Score = 4000;  // ties place 2
  G.BestWpm = 45;  // place 5
  Type({"B", "o", "b", kEnter});
  filming = true;
  Enter();
  ASSERT_EQ(before.size(), 4u);
  // Score row 11 from column 10, speed row 14 from column 56.
  const char* shown[] = {"", "B", "Bo", "Bob"};
  for (int k = 0; k < 4; ++k) {
    const Shot& s = before[k];
    const std::string text = Padded(shown[k]);
    EXPECT_EQ(s.Text(11, 10, 16), text) << "after " << k << " keys";
    EXPECT_EQ(s.Text(14, 56, 16), text) << "after " << k << " keys";
    // Typed cells are plain, the cursor's is highlighted; the cells not yet
    // reached keep the blanks the report left.
    for (int i = 0; i < 16; ++i) {
      for (int col : {10 + i, 56 + i}) {
        const uint8_t attr = s.Attr(col < 56 ? 11 : 14, col);
        if (i < k) {
          EXPECT_EQ(attr, kTyping) << "after " << k << " keys, column " << col;
        }
        if (i == k) {
          EXPECT_EQ(attr, kCursor) << "after " << k << " keys, column " << col;
        }
        if (i > k) {
          EXPECT_NE(attr, kCursor) << "after " << k << " keys, column " << col;
        }
      }
    }
  }
  // While typing, the rest of the new rows is picked out in LightGreen and
  // the others stay Green.
  EXPECT_EQ(before[0].Attr(11, 27), kTyping);
  EXPECT_EQ(before[0].Attr(14, 73), kTyping);
  EXPECT_EQ(before[0].Attr(12, 27), kDone);
  EXPECT_EQ(before[0].Text(12, 10, 2), "P2") << "the old second place moved down";
  EXPECT_EQ(before[0].Text(15, 56, 2), "W5");

  const auto& s = Screen();
  EXPECT_EQ(s.TextAt(11, 10, 16), Padded("Bob"));
  EXPECT_EQ(s.TextAt(14, 56, 16), Padded("Bob"));
  for (int col = 10; col <= 25; ++col) EXPECT_EQ(s.AttrAt(11, col), kDone) << col;
  for (int col = 56; col <= 71; ++col) EXPECT_EQ(s.AttrAt(14, col), kDone) << col;
  for (int row : {22, 23}) {
    EXPECT_EQ(s.RowText(row).substr(0, 79), std::string(79, ' ')) << row;
    EXPECT_EQ(s.AttrAt(row, 1), kCursor) << row;
    EXPECT_EQ(s.AttrAt(row, 79), kCursor) << row;
  }

  // EXIT writes the lists: the name with its trailing blanks, the skill letter.
  ASSERT_EQ(ff::records::SaveHallOfFame(), "");
  const std::string bytes = dir.Read("FF-H0.TYP");
  ASSERT_EQ(bytes.size(), 432u);
  const std::string scoreRecord = bytes.substr(1 * 27, 27);
  EXPECT_EQ(scoreRecord.substr(0, 16), "Bob" + std::string(13, ' '));
  EXPECT_EQ(scoreRecord[26], 'B');
  EXPECT_EQ(bytes.substr(2 * 27, 16), Padded("P2"));
  const std::string speedRecord = bytes.substr((8 + 4) * 27, 27);
  EXPECT_EQ(speedRecord.substr(0, 16), "Bob" + std::string(13, ' '));
  EXPECT_EQ(speedRecord.substr(16, 2), std::string("\x2d\x00", 2));
  EXPECT_EQ(bytes.substr((8 + 5) * 27, 16), Padded("W5"));
}

// A national keyboard's letters go into the name as the game's own bytes
// (code page 437), are shown as those letters and saved in the layout's hall.
TEST_F(NameEntry, NationalLettersAreSavedAsTheirCodePageBytes) {
  ff::records::ChooseLayout(4);
  G.Score = 50;
  Type({"J", "\x81", "r", "g", "e", "n", " ", "B", "\x84", "r", " ", "\xE1", "\x99", kEnter});
  Enter();
  const std::string name = "J\x81rgen B\x84r \xE1\x99";
  EXPECT_EQ(Rec.ScoreList[1].Name, Padded(name));
  EXPECT_EQ(Screen().TextAt(10, 10, 16), "Jürgen Bär ßÖ   ");
  EXPECT_EQ(Tones(), 0) << "no letter was refused";
  ASSERT_EQ(ff::records::SaveHallOfFame(), "");
  const std::string bytes = dir.Read("FF-H4.TYP");
  ASSERT_EQ(bytes.size(), 432u);
  EXPECT_EQ(bytes.substr(0, 16), Padded(name));
  EXPECT_FALSE(dir.Exists("FF-H0.TYP"));
}

// A character the layout's code page lacks (ã typed on German's 437) comes as
// the foreign key: refused with the tone, and the name keeps the rest.
TEST_F(NameEntry, ACharacterThePageLacksIsRefusedAndTheNameKeepsTheRest) {
  ff::records::ChooseLayout(4);
  G.Score = 50;
  G.SoundOn = ff::TRUE;
  const std::string foreign = ff::platform::ScanKey(ff::platform::kScanForeign);
  Type({"J", foreign, "o", foreign, kEnter});
  Enter();
  EXPECT_EQ(Rec.ScoreList[1].Name, Padded("Jo"));
  EXPECT_EQ(Tones(), 2);
}

TEST_F(NameEntry, EditingKeysMoveTheCursorWithoutErasingAndPosition16IsOverwritten) {
  G.Score = 50;
  const std::string Bksp = "\b";
  Type({"A", "B", "C", kLeft, kLeft, Bksp, Bksp, "X", kRight, kRight,
        "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", kRight, "W", kEnter});
  Enter();
  ASSERT_EQ(before.size(), typing.size());
  // Shot k is the screen after k keys; the cursor is the highlighted cell.
  auto cursorAt = [&](size_t k) {
    int at = 0;
    for (int i = 1; i <= 16; ++i)
      if (before[k].Attr(10, 9 + i) == kCursor) at = at ? -1 : i;
    return at;
  };
  const struct {
    size_t keys;
    std::string text;
    int cursor;
  } seen[] = {
      {3, "ABC", 4},  {4, "ABC", 3},  {6, "ABC", 1},  {7, "ABC", 1}, {8, "XBC", 2},
      {10, "XBC", 4}, {23, "XBCDEFGHIJKLMNOP", 16}, {24, "XBCDEFGHIJKLMNOQ", 16},
      {26, "XBCDEFGHIJKLMNOR", 16}, {27, "XBCDEFGHIJKLMNOW", 16},
  };
  for (const auto& e : seen) {
    EXPECT_EQ(before[e.keys].Text(10, 10, 16), Padded(e.text)) << "after " << e.keys << " keys";
    EXPECT_EQ(cursorAt(e.keys), e.cursor) << "after " << e.keys << " keys";
  }
  // Backspace at the first position and Right at the last could not move.
  EXPECT_EQ(Tones(), 2);
  EXPECT_EQ(Rec.ScoreList[1].Name, "XBCDEFGHIJKLMNOW");
}

TEST_F(NameEntry, ControlKeysAndEscOnlySoundTheRefusalAndCtrlSSwitchesTheSound) {
  G.Score = 50;
  const std::vector<std::string> refused = {kEsc, "\x01", "\t", Ext(59), kUp, kDown, kLeft, "\b", Ext(83), Ext(71)};
  std::vector<std::string> keys = refused;
  keys.push_back(kCtrlS);
  keys.push_back(kEsc);  // sound now off: nothing heard
  keys.push_back(kEnter);
  Type(keys);
  filming = true;
  Enter();
  EXPECT_EQ(Tones(), static_cast<int>(refused.size()));
  EXPECT_EQ(G.SoundOn, ff::FALSE);
  EXPECT_EQ(Screen().TextAt(1, 58, 1), " ") << "the panel's sound indicator is off";
  for (size_t k = 0; k < before.size(); ++k) {
    EXPECT_EQ(before[k].Text(10, 10, 16), std::string(16, ' ')) << k;
    EXPECT_EQ(before[k].Attr(10, 10), kCursor) << k;
  }
  for (const Shot& s : shots)
    ASSERT_EQ(s.Text(6, 1, 80).find("halted"), std::string::npos) << "the pause screen appeared";
  // An empty name is accepted as sixteen blanks.
  EXPECT_EQ(Rec.ScoreList[1].Name, std::string(16, ' '));
  // The refusal tones came after the hall-of-fame tune.
  std::vector<ff::platform::SoundEntry> heard = EntriesOf(kHallTune);
  heard.insert(heard.end(), refused.size(), kRefusalTone);
  EXPECT_EQ(Sounds(), heard);
}

}  // namespace
