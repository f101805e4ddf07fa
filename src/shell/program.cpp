#include "shell/program.h"

#include <algorithm>
#include <cmath>

#include "bonus/bonus_round.h"
#include "console/console.h"
#include "console/music.h"
#include "game/bomb_round.h"
#include "panel/waits.h"
#include "intro/intro_keys.h"
#include "intro/introduction.h"
#include "keyboard/desktop_layout.h"
#include "keyboard/key_table.h"
#include "records/data_files.h"
#include "records/hall_entry.h"
#include "records/history.h"
#include "state/colors.h"
#include "state/globals.h"
#include "shell/menu.h"
#include "panel/panel.h"
#include "shell/startup.h"
#include "shell/title.h"

namespace ff::shell {

using namespace console;
using namespace panel;

void ResetProgramState() {
  Console = {};
  Music = {};
  G = {};
  Scheme = {};
  Keys = {};
  Rec = {};
  Panel = {};
  Menu = {};
  Bonus = {};
  HallEntry = {};
  Intro = {};
  IntroKeys = {};
  Round = {};
  History = {};
}

uint32_t TicksFromBytes(const uint8_t bytes[4]) {
  return static_cast<uint32_t>(bytes[3]) * 16777216u + static_cast<uint32_t>(bytes[2]) * 65536u +
         static_cast<uint32_t>(bytes[1]) * 256u + bytes[0];
}

float SpeedFactorForTicks(int64_t ticks) {
  const float t = static_cast<float>(ticks);
  return t > 2 ? 18.2f / t : 1.0f;
}

void CalibrateSpeed() {
  auto read = [] {
    const uint32_t count = ReadTickCount();
    const uint8_t bytes[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                              static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
    return TicksFromBytes(bytes);
  };
  const uint32_t before = read();
  // The counting loop the delays are measured in: 45201 passes of a 16-bit
  // counter. On any machine of today it takes far under two ticks, so the
  // factor is 1.0 and a delay unit is 1/45201 s of timed wait.
  volatile int16_t counter = -22600;
  while (counter != 22600) counter = static_cast<int16_t>(counter + 1);
  const uint32_t after = read();
  G.SpeedFactor = SpeedFactorForTicks(static_cast<int64_t>(after) - static_cast<int64_t>(before));
}

void SetGameDefaults() {
  // The stored level is repaired before the panel shows it, so that the
  // panel shows what the game will play. Options saved on another layout may
  // hold more keys than this one has: the game starts at this layout's top.
  // An odd count is the level that brings that key (63 on German, whose last
  // level brings key 63 alone); below the first level is the first.
  G.MaxStartKeys = static_cast<int16_t>(keyboard::MaxStartKeyCount());
  const long keys = std::lround(G.StartKeys);
  G.StartKeys = static_cast<float>(std::clamp<long>(keys + keys % 2, 2, std::max<long>(G.MaxStartKeys, 2)));
  panel::DrawStatusPanel();
  Panel.LastMinute = -1;
  Panel.LastDate = " ";
  G.StartBonus = 0;
  G.MaxShields = 12;
  G.KeyBackspace = Chr(8);
  G.KeySpace = " ";
  G.KeyEnter = Chr(13);
  G.KeyLeft = std::string("\0\x4b", 2);
  G.KeyRight = std::string("\0\x4d", 2);
}

void NameDataFiles() {
  G.DataFileExt = ".TYP";
  G.HallFileStem = "FF-H";
  G.OptionsFileStem = "FF-C";
  G.ParagraphFileStem = "FF-P";
}

namespace {

// Whether the options file was missing, and made just now by LoadOptions.
bool FirstRun() {
  const std::string name = records::OptionsFileName();
  for (const std::string& created : Rec.CreatedFiles)
    if (created == name) return true;
  return false;
}

}  // namespace

std::string SaveAtEnd() {
  // At the bottom row's right end, free on the menu, the title and the
  // keyboard alike (column 80 is left alone), in the panel's colours.
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  MoveCursor(25, 71);
  WriteText("Saving...");
  Present();
  Host().SaveBegins();
  return records::SaveBoth();
}

static ProgramResult RunOnce(platform::Platform& host, std::optional<int16_t> layout) {
  ResetProgramState();
  Attach(&host);
  bool loaded = false;
  try {
    NameDataFiles();
    G.VersionText = "Version 1.2";
    G.SoundOn = TRUE;
    // Plays nothing: switches all later music to the background, staccato.
    PlayMusic("MBMS");
    MoveCursor(1, 1);
    HideCursor();
    PokeByte(0xB800, 0, 0);
    const uint8_t first = PeekByte(0xB800, 0);
    for (volatile int i = 1; i <= 1000;) i = i + 1;
    PokeByte(0xB800, 0, 255);
    const uint8_t second = PeekByte(0xB800, 0);
    G.ColorDisplay = (first == 0 && second == 255) ? TRUE : FALSE;
    G.KeyIn = ReadKey();
    if (G.KeyIn == "M" || G.KeyIn == "m") G.ColorDisplay = FALSE;
    FunctionKeyLineOff();
    for (int n = 1; n <= 10; ++n) SetFunctionKeyText(n, "");
    SetTextMode();
    SetWidth(80);
    HideCursor();
    CalibrateSpeed();
    records::LoadOptions();
    if (layout) {
      records::ChooseLayout(*layout);
    } else if (FirstRun()) {
      // No options yet: the desktop's keyboard, where the backend can tell.
      if (const int desktop = keyboard::LayoutOfDesktopKeys(host.DesktopKeys()); desktop >= 0)
        records::ChooseLayout(static_cast<int16_t>(desktop));
    }
    records::LoadHallOfFame();
    if (!records::LoadParagraphs()) {
      // A start-up that stops leaves no trace: the empty files it made go.
      records::RemoveCreatedFiles();
      return {1, "File not found\n" + records::ParagraphFileNotFound()};
    }
    loaded = true;
    keyboard::BuildKeyTable(Rec.LayoutNumber);
    // The one place the running layout is set up: its page goes to the
    // backend with it, before anything of the layout is drawn or typed.
    host.UseCodePage(keyboard::CodePageInPlay());
    state::SetUpDisplay();
    G.KeyIn = ReadKey();
    // In a window the start-up keys come while the title shows.
    LateStartUpKeys late{host.StartUpKeysLate() && G.KeyIn.empty()};
    if (G.KeyIn != " ") ShowTitle(late);
    if (late.monochrome && G.ColorDisplay != FALSE) {
      G.ColorDisplay = FALSE;
      state::SetUpDisplay();
    }
    SetGameDefaults();
    // A failed save's status is RunProgram's to give.
    return {0, MainMenu(MenuEntry::Greeting)};
  } catch (const ProgramExit& exit) {
    ProgramResult result{exit.status, ""};
    if (loaded) {
      // Ending by a signal loses nothing: the records are saved as by EXIT.
      result.message = SaveAtEnd();
    }
    return result;
  }
}

ProgramResult RunProgram(platform::Platform& host, std::optional<int16_t> layout) {
  ProgramResult result = RunOnce(host, layout);
  // What start-up and the save noticed about the files (a link that was not
  // followed) is said however the run ended, once the screen is given back.
  const std::string notices = records::NoticeLines();
  if (!notices.empty()) result.message += (result.message.empty() ? "" : "\n") + notices;
  // A file that could not be written (the hall of fame or the options at
  // the end, the history at a game's chart) is a failure however the run
  // went on: status 1, unless a signal's status says how it ended.
  if (Rec.SaveFailed && result.status == 0) result.status = 1;
  return result;
}

}  // namespace ff::shell
