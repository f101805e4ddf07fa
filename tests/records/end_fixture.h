// The end of a game driven directly: a headless machine set up as start-up
// leaves it, a game state to lose, a film of every presented screen, and
// scripted keys typed when the screen asks for them.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/music.h"
#include "harness.h"
#include "keyboard/key_table.h"
#include "platform/code_page.h"
#include "records/data_files.h"
#include "state/colors.h"
#include "state/globals.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace ff::platform {
inline void PrintTo(const SoundEntry& e, std::ostream* os) { *os << "{" << e.frequency << " Hz, " << e.units << "}"; }
}  // namespace ff::platform

namespace ffend {

using namespace fft;
using ff::G;
using ff::Keys;
using ff::Rec;
using ff::Scheme;
using ff::platform::SoundEntry;
using ff::platform::VideoMemory;

// One presented screen and when it was presented.
struct Shot {
  Micros at = 0;
  VideoMemory video;
  // As the running layout's code page shows the cells.
  std::string Text(int row, int col, int len = 1) const {
    std::string out;
    for (int c = col; c < col + len; ++c) out += ff::keyboard::CodePageInPlay().Text(video.at(row, c).ch);
    return out;
  }
  uint8_t Attr(int row, int col) const { return video.at(row, col).attr; }
};

inline uint8_t Attr(int fg, int bg) { return ff::console::Attribute(fg, bg); }

// The game-over tune, the explosion sound, and the hall-of-fame tune.
inline const std::string kGameOverTune = "MFT255L64O2CBC#A#DAD#G#EGFF#F#FGEG#D#ADA#C#BCMB";
inline const std::string kExplosionSound = "T255L64O0CO2CO4CO5C";
inline const std::vector<std::string> kHallTune = {"T200 MB MS L8 O3 CFGAGFGA4F4F2", "O2 CFGAGFGA4F4F2",
                                                   "O3 DGAGDO2A#O3DGDO2A#O3DG2", "O2 CFGFCO1AO2CFCO1AO2CF2"};
inline const SoundEntry kRefusalTone{1333, 32};

// The entries the given strings queue, one after the other, after start-up's
// "MBMS" (the player's settings carry from string to string).
inline std::vector<SoundEntry> EntriesOf(const std::vector<std::string>& strings) {
  auto settings = ff::console::ParseMusic("MBMS", {})->settings;
  std::vector<SoundEntry> out;
  for (const auto& s : strings) {
    auto parsed = ff::console::ParseMusic(s, settings);
    EXPECT_TRUE(parsed.has_value()) << s;
    if (!parsed) continue;
    for (const auto& step : parsed->steps) out.push_back(step.entry);
    settings = parsed->settings;
  }
  return out;
}

class EndOfGame : public ::testing::Test {
 protected:
  void SetUp() override { StartOver(); }

  // The machine as start-up leaves it, with an empty hall of fame; also lets
  // a test of several cases begin each one afresh.
  void StartOver() {
    ff::shell::ResetProgramState();
    h = HeadlessPlatform();
    ff::console::Attach(&h);
    G.DataFileExt = ".TYP";
    G.OptionsFileStem = "FF-C";
    G.HallFileStem = "FF-H";
    G.ParagraphFileStem = "FF-P";
    Rec.LayoutDigit = "0";
    G.SoundOn = ff::TRUE;
    ff::console::PlayMusic("MBMS");
    G.ColorDisplay = ff::TRUE;
    G.SkillLevel = 1;
    ff::records::DecodeHallOfFame("");
    ff::keyboard::BuildKeyTable();
    h.UseCodePage(ff::keyboard::CodePageInPlay());
    ff::state::SetUpDisplay();
    ff::shell::SetGameDefaults();
    shots.clear();
    steps.clear();
    player = nullptr;
    h.onWait = [this](HeadlessPlatform& p) {
      if (filming) shots.push_back({p.VirtualNow(), p.Screen()});
      while (!steps.empty() && steps.front().until(p)) {
        for (auto& k : steps.front().keys) p.KeyAfter(0, k);
        steps.pop_front();
      }
      if (player) player(p);
    };
  }

  // When `until` holds at a wait, type the keys.
  void When(std::function<bool(const HeadlessPlatform&)> until, std::vector<std::string> keys) {
    steps.push_back({std::move(until), std::move(keys)});
  }

  // The screen as the console holds it now (after a routine returned).
  const HeadlessPlatform& Screen() {
    ff::console::Present();
    return h;
  }

  std::vector<SoundEntry> Sounds() const {
    std::vector<SoundEntry> out;
    for (const auto& s : h.sounds) out.push_back(s.entry);
    return out;
  }
  int Tones() const {
    int n = 0;
    for (const auto& s : h.sounds) n += s.entry == kRefusalTone;
    return n;
  }

  struct Step {
    std::function<bool(const HeadlessPlatform&)> until;
    std::vector<std::string> keys;
  };

  TempDir dir;
  HeadlessPlatform h;
  bool filming = false;
  std::vector<Shot> shots;
  std::deque<Step> steps;
  std::function<void(HeadlessPlatform&)> player;
};

inline bool PromptShown(const HeadlessPlatform& h) {
  return ShowsAt(h, 23, 20, "(Please press the space bar to continue.)");
}

// The name entry's second message, fully revealed: the entry loop is reading keys.
inline const std::string kTypeYourName = "Type your name in the space provided.  When done, press ENTER.";
// The first column of a message RevealMessage centres on column 39.
inline int CentredAt39(const std::string& text) { return 40 - (static_cast<int>(text.size()) + 1) / 2; }
inline bool NameEntryReady(const HeadlessPlatform& h) {
  return ShowsAt(h, 23, CentredAt39(kTypeYourName), kTypeYourName);
}

}  // namespace ffend
