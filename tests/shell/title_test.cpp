// The title screen as the player meets it at start-up, on the headless
// machine: what is drawn where and in which colours, how long it stays, what
// ends it, what skips it, and the arpeggios it queues.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/music.h"
#include "harness.h"

using namespace fft;

namespace {

constexpr uint8_t kShade = 177;

// The colour pair of each picture row 1-21, as the title's colour table gives them.
constexpr int kBand[22][2] = {{0, 0},   {8, 1},   {9, 0},   {9, 1},   {9, 3},   {11, 1},  {11, 3}, {11, 2},
                              {10, 3},  {10, 2},  {10, 6},  {14, 2},  {14, 6},  {14, 4},  {12, 6}, {12, 4},
                              {12, 5},  {13, 4},  {13, 5},  {13, 7},  {15, 5},  {15, 7}};

// Options with the sound switched on (colour display, Beginner, level 1).
const std::string kSoundOnOptions("\0\0\1\0\1\0\xff\xff\2\0", 10);

// Calls `look` at every wait, before the session's own steps.
void Watch(Session& s, std::function<void(const HeadlessPlatform&)> look) {
  auto steps = s.h.onWait;
  s.h.onWait = [steps, look](HeadlessPlatform& p) {
    look(p);
    steps(p);
  };
}

bool LogoShown(const HeadlessPlatform& h) { return h.CharAt(1, 31) == 219 && h.AttrAt(1, 31) == 15; }
// The credit's first character is the last one its reveal draws.
bool CreditComplete(const HeadlessPlatform& h) { return LogoShown(h) && h.CharAt(25, 15) != ' '; }
bool ScreenBlank(const HeadlessPlatform& h) {
  for (int row = 1; row <= 25; ++row)
    if (h.RowText(row) != std::string(80, ' ')) return false;
  return true;
}
int ShadedCells(const HeadlessPlatform& h) {
  int n = 0;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) n += h.CharAt(row, col) == kShade;
  return n;
}

TEST(Title, DrawsLogoPictureVersionAndCredit) {
  Session s;
  HeadlessPlatform shot;
  bool taken = false;
  s.When([&](const HeadlessPlatform& h) {
     if (!CreditComplete(h)) return false;
     shot = h;
     taken = true;
     return true;
   }, {})
      .When(MenuUp, {kPgDn, kEnter});
  ASSERT_EQ(s.Run().status, 0);
  ASSERT_TRUE(taken);
  const auto& h = shot;

  // The picture: 480 shaded cells, all in the colour bands, each in its row's pair.
  EXPECT_EQ(ShadedCells(h), 480);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      if (h.CharAt(row, col) != kShade) continue;
      ASSERT_LE(row, 21) << "cell at " << row << "," << col;
      EXPECT_EQ(h.AttrAt(row, col), kBand[row][0] + 16 * kBand[row][1]) << "cell at " << row << "," << col;
    }

  // The logo: rows 1-4, columns 31-49, only blocks and blanks in 15 on 0.
  bool left_edge = false, right_edge = false;
  for (int row = 1; row <= 4; ++row) {
    for (int col = 31; col <= 49; ++col) {
      const uint8_t ch = h.CharAt(row, col);
      EXPECT_TRUE(ch == 219 || ch == 220 || ch == 223 || ch == ' ') << row << "," << col;
      EXPECT_EQ(h.AttrAt(row, col), 15) << row << "," << col;
    }
    left_edge |= h.CharAt(row, 31) != ' ';
    right_edge |= h.CharAt(row, 49) != ' ';
    for (int col : {30, 50}) EXPECT_NE(h.AttrAt(row, col), 15) << "logo colour at " << row << "," << col;
  }
  EXPECT_TRUE(left_edge && right_edge) << "the logo spans all 19 columns";

  // The version in white and the 51-character credit in bright white, both
  // centred on column 40.
  EXPECT_EQ(h.TextAt(23, 34, 13), " Version 1.2 ");
  EXPECT_EQ(h.AttrAt(23, 35), 7);
  EXPECT_EQ(h.CharAt(25, 14), ' ');
  EXPECT_NE(h.CharAt(25, 15), ' ');
  EXPECT_NE(h.CharAt(25, 65), ' ');
  EXPECT_EQ(h.CharAt(25, 66), ' ');
  for (int col = 15; col <= 65; ++col) EXPECT_EQ(h.AttrAt(25, col), 15) << col;
  EXPECT_EQ(h.RowText(22), std::string(80, ' '));
  EXPECT_EQ(h.RowText(24), std::string(80, ' '));
}

// What happens once the title is complete: when it is cleared, how many
// frames pass on the blank screen, and where the menu bar first stands.
struct Ending {
  Micros complete = -1, cleared = -1;
  int waits_to_clear = 0;  // waits from the completed title to the first blank screen
  int blank_waits = 0;
  bool bar_on_first_item = false;
};

Ending RunToMenu(Session& s, const std::vector<std::string>& keysAtTitle) {
  Ending e;
  int waits_since = 0;
  Watch(s, [&](const HeadlessPlatform& h) {
    if (e.complete < 0) {
      if (CreditComplete(h)) e.complete = h.VirtualNow();
      return;
    }
    ++waits_since;
    if (!ScreenBlank(h)) return;
    if (e.cleared < 0) {
      e.cleared = h.VirtualNow();
      e.waits_to_clear = waits_since;
    }
    ++e.blank_waits;
  });
  // The keys are typed at the first wait of the completed title.
  s.When(CreditComplete, keysAtTitle).When([&](const HeadlessPlatform& h) {
    // The bar is drawn a frame after the items.
    int bar = 0;
    for (int item = 1; item <= 6; ++item)
      if (BrightBg(h.AttrAt(19 + item, 29))) bar = item;
    if (!MenuUp(h) || bar == 0) return false;
    e.bar_on_first_item = bar == 1;
    return true;
  }, {kPgDn, kEnter});
  EXPECT_EQ(s.Run().status, 0);
  return e;
}

TEST(Title, StaysEightSecondsThenClearsForThirtyFrames) {
  Session s;
  const Ending e = RunToMenu(s, {});
  ASSERT_GE(e.complete, 0);
  ASSERT_GE(e.cleared, 0);
  // The wait counts whole seconds of the clock: more than 7, at most 8.
  EXPECT_GT(e.cleared - e.complete, 7 * kSecond);
  EXPECT_LE(e.cleared - e.complete, 8 * kSecond);
  EXPECT_EQ(e.blank_waits, 30);
}

TEST(Title, AKeyEndsItAtOnceAndDoesNotReachTheMenu) {
  Session s;
  const Ending e = RunToMenu(s, {kDown});
  ASSERT_GE(e.cleared, 0);
  EXPECT_EQ(e.waits_to_clear, 1) << "the screen after the key is the cleared one";
  EXPECT_EQ(e.blank_waits, 30);
  EXPECT_TRUE(e.bar_on_first_item) << "the Down that ended the title moved the menu bar";
}

TEST(Title, ASpaceAfterTheFirstTypedKeySkipsIt) {
  const struct {
    std::vector<std::string> ahead;
    bool shown;
  } cases[] = {
      {{}, true},
      {{" "}, true},  // the monochrome check takes the first key
      {{"M", " "}, false},
      {{"x", " "}, false},
      {{"x", "y"}, true},
  };
  for (const auto& c : cases) {
    Session s;
    for (const auto& k : c.ahead) s.h.TypeAhead(k);
    bool seen = false;
    Watch(s, [&](const HeadlessPlatform& h) { seen |= LogoShown(h); });
    s.When(MenuUp, {kPgDn, kEnter});
    ASSERT_EQ(s.Run().status, 0);
    std::string keys;
    for (const auto& k : c.ahead) keys += "[" + k + "]";
    EXPECT_EQ(seen, c.shown) << "typed ahead: " << keys;
  }
}

// In a window the start-up keys come only once it is up: the title is drawn
// at once, and M and Space typed while it shows are taken as a terminal's
// player types them ahead (M: monochrome from the menu on; Space: the rest
// of the title skipped, nothing cleared and no frames let pass). A terminal
// keeps its own rule: keys typed while the title draws are dropped.
TEST(Title, InAWindowTheStartUpKeysAreTakenWhileItShows) {
  constexpr Micros kMs = 1000;
  const struct {
    const char* what;
    bool late;
    bool sound;
    std::vector<std::pair<Micros, std::string>> keys;
    bool skipped;  // the menu's first picture within 300 ms of the last key
    bool blank;    // the cleared screen's frames passed
    bool mono;     // the menu in monochrome
  } cases[] = {
      {"M, Space as it draws", true, false, {{100 * kMs, "m"}, {150 * kMs, " "}}, true, false, true},
      {"Space alone as it draws", true, false, {{100 * kMs, " "}}, true, false, false},
      {"M alone: the title stays", true, false, {{100 * kMs, "M"}}, false, true, true},
      {"Space in its wait", true, false, {{3 * kSecond, " "}}, true, false, false},
      {"M in its wait ends it as any key", true, false, {{3 * kSecond, "m"}}, false, true, true},
      {"another key in its wait ends it as ever", true, false, {{3 * kSecond, "x"}}, false, true, false},
      {"Space under the arpeggios", true, true, {{200 * kMs, " "}}, true, false, false},
      {"a terminal drops keys typed as it draws", false, false, {{100 * kMs, "m"}, {150 * kMs, " "}}, false, true, false},
  };
  for (const auto& c : cases) {
    Session s;
    s.h.SetStartUpKeysLate(c.late);
    if (c.sound) s.dir.Write("FF-C.TYP", kSoundOnOptions);
    for (const auto& [at, key] : c.keys) s.h.KeyAt(at, key);
    Micros first_logo = -1, menu = -1;
    bool blank = false;
    Watch(s, [&](const HeadlessPlatform& h) {
      if (first_logo < 0 && LogoShown(h)) first_logo = h.VirtualNow();
      blank |= first_logo >= 0 && menu < 0 && ScreenBlank(h);
      // The panel is the menu's screen's first part.
      if (menu < 0 && h.CharAt(1, 1) != ' ' && !LogoShown(h)) menu = h.VirtualNow();
    });
    uint8_t panel = 0;
    bool arpeggios_stopped = false;
    s.When([&](const HeadlessPlatform& h) {
      if (!MenuUp(h)) return false;
      panel = h.AttrAt(20, 1);
      arpeggios_stopped = h.stops > 0;
      return true;
    }, {kPgDn, kEnter});
    ASSERT_EQ(s.Run().status, 0) << c.what;
    EXPECT_GE(first_logo, 0) << c.what;
    EXPECT_LT(first_logo, 50 * kMs) << c.what << ": the title's first picture";
    EXPECT_EQ(menu >= 0 && menu - c.keys.back().first < 300 * kMs, c.skipped)
        << c.what << ": the panel came at " << menu / kMs << " ms";
    EXPECT_EQ(blank, c.blank) << c.what;
    EXPECT_EQ(panel == 0x70, c.mono) << c.what << ": the panel's colours " << int(panel);
    if (c.sound) {
      EXPECT_TRUE(arpeggios_stopped) << c.what << ": the arpeggios left to play over the menu";
    }
  }
}

// Sound entries queued until the title was cleared, and whether the drawing
// was ever held back (a wait showing the logo before the whole picture).
struct TitleSound {
  std::vector<ff::platform::SoundEntry> entries;
  bool held_back = false;
};

TitleSound RunTitle(bool soundOn) {
  Session s;
  if (soundOn) s.dir.Write("FF-C.TYP", kSoundOnOptions);
  TitleSound t;
  bool logo_seen = false, cleared = false;
  Watch(s, [&](const HeadlessPlatform& h) {
    if (cleared) return;
    if (LogoShown(h)) {
      logo_seen = true;
      t.held_back |= ShadedCells(h) < 480;
    } else if (logo_seen && ScreenBlank(h)) {
      for (const auto& snd : h.sounds) t.entries.push_back(snd.entry);
      cleared = true;
    }
  });
  s.When(MenuUp, {kPgDn, kEnter});
  EXPECT_EQ(s.Run().status, 0);
  EXPECT_TRUE(cleared);
  return t;
}

TEST(Title, WithSoundOnQueues63ArpeggiosOfStaccatoSixtyFourths) {
  const TitleSound t = RunTitle(true);
  std::vector<int> notes;
  for (int j = 80; j >= 18; --j)
    for (int n : {j - 12, j - 8, j - 4, j}) notes.push_back(n);
  ASSERT_EQ(notes.size(), 252u);
  ASSERT_EQ(t.entries.size(), 2 * notes.size());
  for (size_t i = 0; i < notes.size(); ++i) {
    const int n = notes[i];
    const ff::platform::SoundEntry tone{ff::console::NoteFrequency((n - 1) / 12, (n - 1) % 12), 6};
    const ff::platform::SoundEntry rest{0, 2};
    EXPECT_EQ(t.entries[2 * i], tone) << "note " << i << " (N" << n << ")";
    EXPECT_EQ(t.entries[2 * i + 1], rest) << "note " << i;
  }
  EXPECT_TRUE(t.held_back) << "the full note queue holds the drawing back";
}

TEST(Title, WithSoundOffIsSilentAndThePictureFollowsTheLogoAtOnce) {
  const TitleSound t = RunTitle(false);
  EXPECT_TRUE(t.entries.empty());
  EXPECT_FALSE(t.held_back);
}

}  // namespace
