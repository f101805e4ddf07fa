// SET STARTING LEVEL, played through the real program on the headless
// machine: from the menu into the screen, the arrows, the refusals at both
// ends, the accepting keys, and the level saved by EXIT.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "harness.h"
#include "keyboard/key_table.h"
#include "platform/cp437.h"
#include "state/colors.h"
#include "state/globals.h"

using namespace fft;
using ff::Scheme;

namespace {

int SavedStartKeys(const Session& s) {
  const std::string bytes = s.dir.Read("FF-C.TYP");
  if (bytes.size() != 10) return -1;
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[8]) | (static_cast<uint8_t>(bytes[9]) << 8));
}

// From the menu's first item, down to SET STARTING LEVEL.
const std::vector<std::string> kOpenLevel = {kDown, kDown, kEnter};
const std::vector<std::string> kExit = {kPgDn, kEnter};

bool LevelReady(const HeadlessPlatform& h) { return ShowsAt(h, 24, 34, "Bonus"); }
auto PanelShows(const std::string& keys) {
  return [keys](const HeadlessPlatform& h) { return LevelReady(h) && ShowsAt(h, 2, 51, keys); };
}
// Keeps a copy of the screen whenever `cond` holds, and holds with it.
auto Snap(HeadlessPlatform& into, std::function<bool(const HeadlessPlatform&)> cond) {
  return [&into, cond](const HeadlessPlatform& h) {
    if (!cond(h)) return false;
    into = h;
    return true;
  };
}

void Watch(Session& s, std::function<void(const HeadlessPlatform&)> look) {
  auto steps = s.h.onWait;
  s.h.onWait = [steps, look](HeadlessPlatform& p) {
    look(p);
    steps(p);
  };
}

std::string LearningOrder() {
  std::string order;
  for (int k = 1; k <= 64; ++k) order += ff::keyboard::KeyText(k);
  return order;
}
uint8_t PanelAttr() { return ff::console::Attribute(Scheme.PanelFg, Scheme.PanelBg); }
uint8_t BarAttr() { return ff::console::Attribute(Scheme.SelectFg, Scheme.SelectBg); }
uint8_t MessageAttr() { return ff::console::Attribute(Scheme.PanelFg + 8, Scheme.PanelBg); }

// Row 23 shows the learning order with keys 1 to n as the bar.
void ExpectBar(const HeadlessPlatform& h, int n) {
  EXPECT_EQ(h.TextAt(23, 8, 66), " " + LearningOrder() + " ");
  for (int k = 1; k <= 64; ++k) {
    EXPECT_EQ(h.AttrAt(23, 8 + k), k <= n ? BarAttr() : PanelAttr()) << "key " << k << " with " << n << " in the bar";
  }
}

int Beeps(const HeadlessPlatform& h) {
  int n = 0;
  for (const auto& s : h.sounds) n += s.entry == ff::platform::SoundEntry{1333, 32};
  return n;
}

TEST(Level, EntryShowsTheHelpTheLearningOrderTheBarAndTheBonus) {
  Session s;
  HeadlessPlatform shot;
  auto revealing = [](const HeadlessPlatform& h) { return h.CharAt(20, 40) != ' ' && !LevelReady(h); };
  // A Right typed while the help is still growing is thrown away on entry.
  s.When(MenuAt(1), kOpenLevel)
      .When(revealing, {kRight})
      .When(Snap(shot, LevelReady), {kEnter})
      .When(MenuAt(3), kExit);
  ASSERT_EQ(s.Run().status, 0);
  ASSERT_EQ(s.PendingSteps(), 0u);
  const auto& h = shot;
  EXPECT_EQ(h.TextAt(20, 17, 48), " Select the set of keys you wish to start with. ");
  EXPECT_EQ(h.TextAt(21, 20, 41), " ← and → select, ENTER or SPACE accepts. ");
  EXPECT_EQ(h.AttrAt(20, 18), PanelAttr());
  EXPECT_EQ(h.AttrAt(21, 59), PanelAttr());
  ExpectBar(h, 2);
  EXPECT_EQ(h.TextAt(24, 33, 12), " Bonus 0    ");
  EXPECT_EQ(h.AttrAt(24, 39), PanelAttr());
  EXPECT_TRUE(ShowsAt(h, 2, 51, "FJ"));
  EXPECT_EQ(h.AttrAt(2, 51), ff::console::Attribute(Scheme.LightCyan, Scheme.Background));
  EXPECT_EQ(SavedStartKeys(s), 2);
}

TEST(Level, ArrowsMoveTheBarTwoKeysAndTheBonusBy2000TimesTheSkill) {
  const struct {
    int skill;
    const char* bonus4;  // at row 24, column 39, with 4 and 6 keys
    const char* bonus6;
  } cases[] = {{1, " 4000    ", " 8000    "}, {2, " 8000    ", " 16000    "}, {3, " 12000    ", " 24000    "}};
  for (const auto& c : cases) {
    SCOPED_TRACE("skill " + std::to_string(c.skill));
    Session s;
    s.dir.Write("FF-C.TYP", Options(c.skill, false, 2));
    HeadlessPlatform four, six, back, two;
    s.When(MenuAt(1), kOpenLevel)
        .When(LevelReady, {kRight})
        .When(Snap(four, PanelShows("DK")), {kRight})
        .When(Snap(six, PanelShows("SL")), {kLeft})
        .When(Snap(back, PanelShows("DK")), {kLeft})
        .When(Snap(two, PanelShows("FJ")), {kRight, kEnter})
        .When(MenuAt(3), kExit);
    ASSERT_EQ(s.Run().status, 0);
    ASSERT_EQ(s.PendingSteps(), 0u);
    std::string bonus4 = c.bonus4;
    const std::string bonus6 = c.bonus6;
    ExpectBar(four, 4);
    EXPECT_EQ(four.TextAt(24, 39, static_cast<int>(bonus4.size())), bonus4);
    ExpectBar(six, 6);
    EXPECT_EQ(six.TextAt(24, 39, static_cast<int>(bonus6.size())), bonus6);
    // Shrinking gives the two keys back to the plain line; a shorter bonus
    // leaves no digit of the longer one behind.
    ExpectBar(back, 4);
    bonus4.resize(bonus6.size(), ' ');
    EXPECT_EQ(back.TextAt(24, 39, static_cast<int>(bonus6.size())), bonus4);
    ExpectBar(two, 2);
    EXPECT_EQ(two.TextAt(24, 39, 10), " 0        ");
    EXPECT_EQ(SavedStartKeys(s), 4) << "EXIT saves the level in the options' fifth record";
  }
}

TEST(Level, EnterOrSpaceAcceptsClearsTheAreaAndTheMenuReturns) {
  for (const std::string& key : {kEnter, std::string(" ")}) {
    SCOPED_TRACE(key == kEnter ? "Enter" : "space");
    Session s;
    HeadlessPlatform after;
    s.When(MenuAt(1), kOpenLevel)
        .When(LevelReady, {kRight})
        .When(PanelShows("DK"), {key})
        .When(Snap(after, MenuAt(3)), kExit);
    ASSERT_EQ(s.Run().status, 0);
    ASSERT_EQ(s.PendingSteps(), 0u);
    // Cells of the selection screen that the menu does not write again.
    const uint8_t prompt = ff::console::Attribute(Scheme.PromptFg, Scheme.PromptBg);
    for (auto [row, col] : {std::pair{20, 18}, {21, 59}, {23, 9}, {23, 72}}) {
      EXPECT_EQ(after.CharAt(row, col), ' ') << row << "," << col;
      EXPECT_EQ(after.AttrAt(row, col), prompt) << row << "," << col;
    }
    EXPECT_TRUE(ShowsAt(after, 2, 51, "DK")) << "the chosen level stays on the panel";
    EXPECT_EQ(SavedStartKeys(s), 4);
  }
}

TEST(Level, RefusalsAtBothEndsShowTwoSecondsAndDiscardTheKeysTypedMeanwhile) {
  const struct {
    int start;
    std::string refused, other;  // the refused arrow, and the one that would be accepted
    std::string text;
    int col;
    std::string panel;
  } cases[] = {
      {2, kLeft, kRight, "You must start with at least F and J.", 22, "FJ"},
      {64, kRight, kLeft, "Sorry, there are no higher levels.", 24, "{}"},
  };
  for (const auto& c : cases) {
    for (bool typeMeanwhile : {false, true}) {
      SCOPED_TRACE(c.text + (typeMeanwhile ? " (keys typed meanwhile)" : ""));
      Session s;
      s.dir.Write("FF-C.TYP", Options(1, true, c.start));
      auto shown = [&c](const HeadlessPlatform& h) { return ShowsAt(h, 25, c.col, c.text); };
      Micros shown_at = -1, gone_at = -1;
      uint8_t attr = 0;
      HeadlessPlatform gone;
      int beeps_before = -1;
      Watch(s, [&](const HeadlessPlatform& h) {
        if (shown_at < 0 && shown(h)) {
          shown_at = h.VirtualNow();
          attr = h.AttrAt(25, c.col);
        } else if (shown_at >= 0 && gone_at < 0 && h.TextAt(25, 17, 61) == std::string(61, ' ')) {
          gone_at = h.VirtualNow();
          gone = h;
        }
      });
      std::vector<std::string> meanwhile;
      if (typeMeanwhile) meanwhile = {c.other, c.other, c.other};
      s.When(MenuAt(1), kOpenLevel)
          .When([&](const HeadlessPlatform& h) {
            if (!PanelShows(c.panel)(h)) return false;
            beeps_before = Beeps(h);
            return true;
          }, {c.refused})
          .When(shown, meanwhile)
          .When([&](const HeadlessPlatform&) { return gone_at >= 0; }, {kEnter})
          .When(MenuAt(3), kExit);
      ASSERT_EQ(s.Run().status, 0);
      ASSERT_EQ(s.PendingSteps(), 0u);
      EXPECT_EQ(attr, MessageAttr());
      if (!typeMeanwhile) {
        // WaitSeconds(2) counts two changes of the clock's seconds.
        EXPECT_GT(gone_at - shown_at, 1 * kSecond);
        EXPECT_LE(gone_at - shown_at, 2 * kSecond);
      }
      EXPECT_EQ(Beeps(s.h) - beeps_before, 1) << "one beep for the refusal, none for discarded keys";
      ExpectBar(gone, c.start);
      EXPECT_TRUE(ShowsAt(gone, 2, 51, c.panel));
      EXPECT_EQ(SavedStartKeys(s), c.start);
    }
  }
}

// The screen shows the layout's own order, and the refusal at the bottom
// names the layout's first two keys.
TEST(Level, OnEachLayoutTheOrderAndTheRefusalAreItsOwn) {
  const struct {
    int16_t layout;
    const char* order;
    const char* refusal;
  } cases[] = {
      {1, "UHETONASIDRLCP.GYFMWB,KV;J:X?QZ1483759206$/#(%)&-'_\"*=!@+^<>[]{}", "You must start with at least U and H."},
      {2, "TNSERIAOHDLUCP.FGMWYB,KV;J:X?QZ1483759206$/#(%)&-'_\"*=!@+^<>[]{}", "You must start with at least T and N."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    Session s;
    s.layout = c.layout;
    s.dir.Write("FF-C.TYP", Options(1, false, 2));
    HeadlessPlatform order, refused;
    s.When(MenuAt(1), kOpenLevel)
        .When(Snap(order, LevelReady), {kLeft})
        .When(Snap(refused, [&c](const HeadlessPlatform& h) { return ShowsAt(h, 25, 22, c.refusal); }), {})
        .When([](const HeadlessPlatform& h) { return LevelReady(h) && h.TextAt(25, 17, 61) == std::string(61, ' '); },
              {kEnter})
        .When(MenuAt(3), kExit);
    ASSERT_EQ(s.Run().status, 0);
    ASSERT_EQ(s.PendingSteps(), 0u);
    EXPECT_EQ(order.TextAt(23, 9, 64), c.order);
  }
}

// A layout with fewer than 64 keys: the strip ends early and reaches its
// last level, which brings one key where the layout has an odd number; a
// damaged level below the first starts at the first.
TEST(Level, ALayoutWithFewerKeysEndsItsStripEarly) {
  const struct {
    int16_t layout;
    int stored, shown;  // starting key count stored, and as the screen opens
    const char* order;  // UTF-8
    const char* panel;
  } cases[] = {
      {4, 64, 64, "FJDKSLAÖHENIRT.UGC,MOBWZÄÜ-PßV:Y?XQ1483759206$/#(%)&;'_\"*=!+<>°", "° "},
      {8, 62, 62, "FJDKSLAÖHENRITÄ.GOMUV,ÅPB-YC:?WXQZ1483759206/#(%)&'_\"*=!+<>½;", "; "},
      {4, -1, 2, "FJDKSLAÖHENIRT.UGC,MOBWZÄÜ-PßV:Y?XQ1483759206$/#(%)&;'_\"*=!+<>°", "FJ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.layout) + " " + std::to_string(c.stored));
    Session s;
    s.dir.Write("FF-P" + std::to_string(c.layout) + ".TYP", "fj\r\n");
    s.dir.Write("FF-C.TYP", OptionsFile(1, 0, static_cast<int16_t>(c.stored), c.layout));
    const bool atTop = c.shown == c.stored;
    HeadlessPlatform order, refused;
    const std::string refusal = atTop ? "Sorry, there are no higher levels." : "You must start with at least F and J.";
    s.When(MenuAt(1), kOpenLevel)
        .When(Snap(order, PanelShows(c.panel)), {atTop ? kRight : kLeft})
        .When(Snap(refused, [&](const HeadlessPlatform& h) { return ShowsAt(h, 25, atTop ? 24 : 22, refusal); }), {})
        .When([](const HeadlessPlatform& h) { return LevelReady(h) && h.TextAt(25, 17, 61) == std::string(61, ' '); },
              {kEnter})
        .When(MenuAt(3), kExit);
    ASSERT_EQ(s.Run().status, 0);
    ASSERT_EQ(s.PendingSteps(), 0u);
    const std::string keys = c.order;
    const int count = static_cast<int>(ff::platform::Cp437FromUtf8(keys).size());
    EXPECT_EQ(order.TextAt(23, 9, 64), keys + std::string(64 - count, ' '));
    for (int k = 1; k <= count; ++k) {
      EXPECT_EQ(order.AttrAt(23, 8 + k), k <= c.shown ? BarAttr() : PanelAttr()) << "key " << k;
    }
    EXPECT_EQ(SavedStartKeys(s), c.shown);
  }
}

TEST(Level, OtherKeysOnlyBeepAndCtrlSSwitchesTheSoundOff) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, true, 6));
  int beeps_before = -1, beeps_after = -1;
  HeadlessPlatform last;
  s.When(MenuAt(1), kOpenLevel)
      .When([&](const HeadlessPlatform& h) {
        if (!PanelShows("SL")(h)) return false;
        beeps_before = Beeps(h);
        return true;
      }, {kUp, kDown, "a", "7", kEsc, kPgUp, kCtrlS})
      .When([&](const HeadlessPlatform& h) {
        if (!(LevelReady(h) && ShowsAt(h, 1, 58, " "))) return false;
        beeps_after = Beeps(h);
        last = h;
        return true;
      }, {kEnter})
      .When(MenuAt(3), kExit);
  ASSERT_EQ(s.Run().status, 0);
  ASSERT_EQ(s.PendingSteps(), 0u);
  EXPECT_EQ(beeps_after - beeps_before, 6);
  ExpectBar(last, 6);
  EXPECT_TRUE(ShowsAt(last, 2, 51, "SL"));
  EXPECT_EQ(s.dir.Read("FF-C.TYP").substr(6, 2), std::string(2, '\0')) << "sound saved off";
  EXPECT_EQ(SavedStartKeys(s), 6);
}

// Each layout's top level is its own: options kept from a layout with more
// keys (the U.S. 64) start a layout with fewer at its last level, shown as
// that level on the panel and played as it, and the strip reaches it.
TEST(Level, EachLayoutStartsAndEndsAtItsOwnTop) {
  struct Case {
    const char* name;
    int16_t layout, stored;
    int repaired;
    const char* panel;   // the panel's two cells: the last level's key(s)
    const char* banner;  // the first level played
  } cases[] = {
      {"U.S. at 64", 0, 64, 64, "{}", "Level 32.  New keys:  { }"},
      {"German at 64", 4, 64, 64, "° ", "Level 32.  New key:  °"},
      {"German at its 63 keys", 4, 63, 64, "° ", "Level 32.  New key:  °"},
      {"Swedish at 64", 8, 64, 62, "; ", "Level 31.  New key:  ;"},
      {"Swedish above any top", 8, 900, 62, "; ", "Level 31.  New key:  ;"},
  };
  for (const auto& c : cases) {
    Session s;
    s.dir.Write("FF-C.TYP", OptionsFile(1, 0, c.stored, c.layout));
    s.dir.CopyParagraphs("FF-P" + std::to_string(c.layout) + ".TYP");
    std::string panel, banner;
    s.When([&](const HeadlessPlatform& h) {
      if (!MenuUp(h)) return false;
      panel = h.TextAt(2, 51, 2);
      return true;
    }, {kDown, kEnter})
        .When([&](const HeadlessPlatform& h) {
          if (!ShowsAt(h, 12, 25, "Level")) return false;
          banner = h.RowText(12);
          return true;
        }, {});
    s.h.StopAt(120 * kSecond);
    s.Run();
    EXPECT_EQ(panel, c.panel) << c.name;
    EXPECT_NE(banner.find(c.banner), std::string::npos) << c.name << ": " << banner;
    EXPECT_EQ(SavedStartKeys(s), c.repaired) << c.name;
  }
}

}  // namespace
