// The program from start-up to the menu and out through EXIT, on the
// headless machine.
#include <gtest/gtest.h>

#include <csignal>

#include "console/console.h"
#include "harness.h"
#include "state/colors.h"
#include "state/globals.h"
#include "shell/menu.h"
#include "shell/program.h"

using namespace fft;
using ff::G;

namespace {

constexpr uint8_t kColourBar = 0x80 | (3 << 4) | 1;  // blue on light cyan
constexpr uint8_t kMonoBar = 0x80 | (7 << 4) | 0;    // black on bright white
constexpr uint8_t kColourPanel = (1 << 4) | 3;       // cyan on blue

TEST(StartUp, ShowsThePanelTheHallOfFameAndTheMenu) {
  Session s;
  s.h.SetLocalTime({2026, 1, 5, 9, 5, 0, 0});
  HeadlessPlatform* shot = nullptr;
  HeadlessPlatform snapshot;
  s.When([&](const HeadlessPlatform& h) {
    if (!MenuAt(1)(h)) return false;
    snapshot = h;
    shot = &snapshot;
    return true;
  }, {kPgDn, kEnter});
  const auto result = s.Run();
  ASSERT_EQ(result.status, 0) << result.message;
  ASSERT_NE(shot, nullptr);
  const auto& h = *shot;
  // Status panel.
  EXPECT_TRUE(ShowsAt(h, 1, 4, "Fingerfall"));
  EXPECT_TRUE(ShowsAt(h, 2, 4, "Touch-Typing"));
  EXPECT_TRUE(ShowsAt(h, 1, 21, "9:05 am "));
  EXPECT_TRUE(ShowsAt(h, 2, 21, "1/5/26  "));
  EXPECT_TRUE(ShowsAt(h, 1, 34, "Skill:  Beginner"));
  EXPECT_TRUE(ShowsAt(h, 2, 34, "Starting Level:"));
  EXPECT_TRUE(ShowsAt(h, 1, 62, "Score:"));
  EXPECT_TRUE(ShowsAt(h, 2, 60, "Top WPM:"));
  EXPECT_EQ(h.RowText(3), "└" + [] {
    std::string rule;
    for (int c = 2; c <= 79; ++c) rule += (c == 18 || c == 31 || c == 57) ? "┴" : "─";
    return rule;
  }() + "┘");
  EXPECT_TRUE(ShowsAt(h, 1, 18, "│"));
  EXPECT_TRUE(ShowsAt(h, 2, 80, "│"));
  EXPECT_EQ(h.AttrAt(1, 4), 3);    // cyan on black
  EXPECT_EQ(h.AttrAt(1, 42), 11);  // light cyan
  // A first run: sound off (no indicator); the stored level 0 is repaired
  // before the panel shows it, to the first level the game will play.
  EXPECT_TRUE(ShowsAt(h, 1, 58, " "));
  EXPECT_TRUE(ShowsAt(h, 2, 51, "FJ"));
  // The hall of fame, empty.
  EXPECT_TRUE(ShowsAt(h, 6, 18, "BEST SCORES"));
  EXPECT_TRUE(ShowsAt(h, 6, 58, "BEST WPM'S"));
  // The menu and its help, the bar on INTRODUCTION.
  EXPECT_TRUE(ShowsAt(h, 20, 29, "     INTRODUCTION     "));
  EXPECT_EQ(h.AttrAt(20, 29), kColourBar);
  EXPECT_EQ(h.AttrAt(21, 29), kColourPanel);
  EXPECT_TRUE(ShowsAt(h, 21, 10, "Use ↑ and ↓"));
  EXPECT_TRUE(ShowsAt(h, 22, 59, "Press ENTER"));
  EXPECT_TRUE(ShowsAt(h, 24, 59, "accept."));
  // The keyboard area is painted to column 79; column 80 keeps the screen.
  EXPECT_EQ(h.AttrAt(25, 79), kColourPanel);
  EXPECT_EQ(Bg(h.AttrAt(25, 80)), 0);
}

TEST(StartUp, MTypedAheadChoosesMonochrome) {
  for (const char* key : {"M", "m"}) {
    Session s;
    s.h.TypeAhead(key);
    uint8_t bar = 0, panel = 0;
    s.When(MenuAt(1), {}).When([&](const HeadlessPlatform& h) {
      bar = h.AttrAt(20, 29);
      panel = h.AttrAt(21, 29);
      return true;
    }, {kPgDn, kEnter});
    ASSERT_EQ(s.Run().status, 0);
    EXPECT_EQ(bar, kMonoBar) << key;
    EXPECT_EQ(panel, (7 << 4) | 0) << key;  // black on white
    EXPECT_EQ(s.dir.Read("FF-C.TYP")[2], 0) << "DisplayKind saved as monochrome";
  }
}

TEST(Prompts, AreBlackOnWhiteInMonochromeAndCyanOnBlueInColour) {
  // The introduction's first prompt, in each scheme.
  for (const auto& [key, attr] : {std::pair{"M", 7 << 4}, {"x", (1 << 4) | 3}}) {
    Session s;
    s.h.TypeAhead(key);
    int shown = -1;
    s.When(MenuAt(1), {kEnter}).When([&](const HeadlessPlatform& h) {
      if (!ShowsAt(h, 23, 20, "(Please press the space bar to continue.)")) return false;
      shown = h.AttrAt(23, 20);
      s.h.RaiseSignal(SIGTERM);
      return true;
    }, {});
    s.Run();
    EXPECT_EQ(shown, attr) << key;
  }
}

TEST(StartUp, MissingParagraphFileStopsWithFileNotFoundSaysWhereAndLeavesNoTrace) {
  TempDir dir;
  // Files of an earlier run stay; only the empty ones this start-up made go.
  dir.Write("FF-C.TYP", Options(2, false, 2));
  HeadlessPlatform h;
  const auto result = ff::shell::RunProgram(h);
  EXPECT_EQ(result.status, 1);
  const std::string first = result.message.substr(0, result.message.find('\n'));
  EXPECT_EQ(first, "File not found");
  const std::string where = result.message.substr(first.size());
  EXPECT_NE(where.find("FF-P0.TYP"), std::string::npos) << result.message;
  EXPECT_NE(where.find(std::filesystem::current_path().string()), std::string::npos) << result.message;
  EXPECT_NE(where.find("share/"), std::string::npos) << "the installed place is not named: " << result.message;
  EXPECT_TRUE(dir.Exists("FF-C.TYP"));
  EXPECT_FALSE(dir.Exists("FF-H0.TYP"));
}

TEST(Menu, BarMovesWithArrowsAndPagesAndDoesNotWrap) {
  // Each step waits until its keys have all been read and the bar has come
  // to rest where they lead; keys that wrapped would lead elsewhere, so the
  // step would never be taken. From item 1: Up stays (a wrap would go to 6),
  // so Up, Down ends on 2. From 6: Down stays (a wrap would go to 1), so
  // Down, Up ends on 5.
  Session s;
  auto restsOn = [](int item) {
    return [item](const HeadlessPlatform& h) { return !h.KeysPending() && MenuAt(item)(h) && ff::Menu.MenuSelection == item; };
  };
  s.When(MenuAt(1), {kUp, kUp, kDown})
      .When(restsOn(2), {kPgDn, kDown, kDown, kUp})
      .When(restsOn(5), {kPgUp})
      .When(restsOn(1), {kPgDn, kEnter});
  s.h.StopAt(120 * kSecond);
  ASSERT_EQ(s.Run().status, 0);
  EXPECT_EQ(s.PendingSteps(), 0u);
}

TEST(Menu, SkillCyclesInPlaceAndTheBarStays) {
  Session s;
  std::vector<std::string> names;
  auto skill_is = [&](const char* name) {
    return [&, name](const HeadlessPlatform& h) {
      if (!ShowsAt(h, 1, 42, name)) return false;
      names.push_back(name);
      return true;
    };
  };
  s.When(MenuAt(1), {kDown, kDown, kDown, kEnter})
      .When(skill_is("Intermediate"), {kEnter})
      .When(skill_is("Advanced  "), {kEnter})
      .When(skill_is("Beginner  "), {kPgDn, kEnter});
  ASSERT_EQ(s.Run().status, 0);
  EXPECT_EQ(names.size(), 3u);
  EXPECT_EQ(G.SkillLevel, 1);
  EXPECT_EQ(ff::Menu.MenuSelection, 6);
}

TEST(Menu, SoundSwitchesByItemFiveAndByCtrlSAndAltS) {
  Session s;
  auto sound = [](bool on) {
    return [on](const HeadlessPlatform& h) { return ShowsAt(h, 1, 58, on ? "♫" : " "); };
  };
  s.When(MenuAt(1), {kDown, kDown, kDown, kDown, kEnter})
      .When(sound(true), {kCtrlS})
      .When(sound(false), {kAltS})
      .When(sound(true), {kPgDn, kEnter});
  ASSERT_EQ(s.Run().status, 0);
  EXPECT_EQ(s.PendingSteps(), 0u);
  EXPECT_EQ(G.SoundOn, ff::TRUE);
  EXPECT_EQ(s.dir.Read("FF-C.TYP").substr(6, 2), std::string("\xff\xff", 2));
}

TEST(Menu, OtherKeysChangeNothing) {
  Session s;
  s.When(MenuAt(1), {"a", "7", Ext(59), kEsc, kLeft}).When(MenuAt(1), {kPgDn, kEnter});
  ASSERT_EQ(s.Run().status, 0);
  EXPECT_EQ(G.SkillLevel, 1);
  EXPECT_EQ(G.SoundOn, ff::FALSE);
}

TEST(Menu, SoundsTheGreetingTheRefusalBeepAndTheSwitchOnBeep) {
  Session s;
  s.dir.Write("FF-C.TYP", Options(1, true, 2));
  s.h.TypeAhead("x");  // taken by the monochrome check
  s.h.TypeAhead(" ");  // skips the title and its arpeggios
  size_t at_menu = 0, after_up = 0, after_letter = 0, after_off = 0;
  s.When(MenuAt(1), {kUp})
      .When([&](const HeadlessPlatform& h) {
        at_menu = h.sounds.size();
        return true;
      }, {})
      .When([&](const HeadlessPlatform& h) {
        after_up = h.sounds.size();
        return true;
      }, {"q"})
      .When([&](const HeadlessPlatform& h) {
        after_letter = h.sounds.size();
        return true;
      }, {kCtrlS})
      .When([&](const HeadlessPlatform& h) { return ShowsAt(h, 1, 58, " "); }, {})
      .When([&](const HeadlessPlatform& h) {
        after_off = h.sounds.size();
        return true;
      }, {kCtrlS})
      .When([](const HeadlessPlatform& h) { return ShowsAt(h, 1, 58, "♫"); }, {kPgDn, kEnter});
  ASSERT_EQ(s.Run().status, 0);
  const auto& snd = s.h.sounds;
  // The greeting, effect 1: 63 staccato sixty-fourth notes, the first note 24
  // (B of octave 1, 247 Hz), each 6 units of tone and 2 of silence.
  ASSERT_EQ(at_menu, 125u);  // 62 notes of two entries and one rest (note 0)
  EXPECT_EQ(snd[0].entry, (ff::platform::SoundEntry{247, 6}));
  EXPECT_EQ(snd[1].entry, (ff::platform::SoundEntry{0, 2}));
  EXPECT_EQ(after_up, at_menu) << "Up on item 1 redraws the bar without a beep";
  ASSERT_EQ(after_letter, after_up + 1);
  EXPECT_EQ(snd[after_up].entry, (ff::platform::SoundEntry{1333, 32}));
  EXPECT_EQ(after_off, after_letter) << "switching the sound off is silent";
  // Switched on: "T255L32N38", C# of octave 3 for 3/4 of 17 units.
  ASSERT_GE(snd.size(), after_off + 2);
  EXPECT_EQ(snd[after_off].entry, (ff::platform::SoundEntry{554, 12}));
  EXPECT_EQ(snd[after_off + 1].entry, (ff::platform::SoundEntry{0, 4}));
}

TEST(Exit, WritesTheOptionsAndTheHallOfFame) {
  Session s;
  s.When(MenuAt(1), {kPgDn, kEnter});
  ASSERT_EQ(s.Run().status, 0);
  const std::string options = s.dir.Read("FF-C.TYP");
  EXPECT_EQ(options, std::string("\0\0\1\0\1\0\0\0\2\0", 10));
  const std::string hall = s.dir.Read("FF-H0.TYP");
  ASSERT_EQ(hall.size(), 432u);
  // A never-filled slot: a name of code 0, a score of 0, the blanks of the
  // score field and a skill letter of code 0.
  EXPECT_EQ(hall.substr(0, 27), std::string(20, '\0') + std::string(6, ' ') + std::string(1, '\0'));
  // The screen is left cleared in white on black.
  EXPECT_EQ(s.h.RowText(20), std::string(80, ' '));
  EXPECT_EQ(s.h.AttrAt(20, 29), 7);
}

TEST(Exit, ASignalSavesAsExitDoes) {
  Session s;
  s.When(MenuAt(1), {kDown, kDown, kDown, kEnter});  // Intermediate
  s.h.StopAt(30 * kSecond, SIGTERM);
  const auto result = s.Run();
  EXPECT_EQ(result.status, 128 + SIGTERM);
  EXPECT_EQ(s.dir.Read("FF-C.TYP"), std::string("\0\0\1\0\2\0\0\0\2\0", 10));
  EXPECT_EQ(s.dir.Read("FF-H0.TYP").size(), 432u);
}

// The menu's only timed work is the panel's clock, which shows minutes: it
// wakes when the minute changes (at 59.5 s, as the rounded seconds read
// it), not each second, and the clock keeps time.
TEST(Idle, TheMenuWakesOnceAMinute) {
  Session s;
  long waits_at_menu = -1;
  long idle_waits = -1;
  HeadlessPlatform later;
  s.When([&](const HeadlessPlatform& h) {
    if (!MenuAt(1)(h)) return false;
    waits_at_menu = h.waits;
    return true;
  }, {}).When([&](const HeadlessPlatform& h) {
    if (h.VirtualNow() <= 180 * kSecond) return false;
    idle_waits = h.waits - waits_at_menu;
    later = h;
    return true;
  }, {kPgDn, kEnter});
  ASSERT_EQ(s.Run().status, 0);
  EXPECT_EQ(idle_waits, 4);  // at 59.5, 119.5, 179.5 and 239.5 s
  EXPECT_EQ(later.VirtualNow(), 239500000);
  EXPECT_TRUE(ShowsAt(later, 1, 21, "10:04 am")) << later.Dump();
}

}  // namespace
