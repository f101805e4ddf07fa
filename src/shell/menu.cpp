/*
 * Draws a six-item menu with a movable bar, turns key presses into a selection and runs what was
 * chosen. MainMenu loops over two stages: a switch that falls through its cases to draw as much of
 * the screen as the entry asks for, then a key loop that ends on ENTER or SPACE. Each choice but
 * the last sets the entry for the next pass, so an action that leaves the menu on screen skips the
 * redraw. The bar's place lives in the global Menu state and so outlasts every action. The last
 * item saves the records and is the one normal way out.
 */
#include "shell/menu.h"

#include "console/console.h"
#include "sound/effects.h"
#include "console/music.h"
#include "shell/game_driver.h"
#include "panel/waits.h"
#include "intro/introduction.h"
#include "panel/skill_sound.h"
#include "options/starting_level.h"
#include "records/data_files.h"
#include "records/hall_of_fame.h"
#include "state/colors.h"
#include "state/globals.h"
#include "panel/panel.h"
#include "shell/program.h"

namespace ff::shell {

using namespace console;
using namespace sound;
using namespace panel;

namespace {

// The items as the menu stores them: 22 characters each.
constexpr const char* kMenuTable[] = {
    "     INTRODUCTION     ", "         PLAY         ", "  SET STARTING LEVEL  ",
    "  CHANGE SKILL LEVEL  ", "   TURN SOUND ON/OFF  ", "         EXIT         ",
};

void DrawItem(bool asBar) {
  if (asBar)
    SetColors(Scheme.SelectFg, Scheme.SelectBg);
  else
    SetColors(Scheme.PanelFg, Scheme.PanelBg);
  // Items 1 to 6 stand on rows 20 to 25, so the selection must already be in that range here.
  MoveCursor(19 + Menu.MenuSelection, 29);
  panel::WaitFrame();
  WriteText(Menu.MenuItems[Menu.MenuSelection]);
}

void DrawMenu() {
  // The items are loaded once per program state; later calls keep the selection, so the bar
  // returns to the item last used.
  if (Menu.MenuLoaded == FALSE) {
    for (int i = 1; i <= 6; ++i) Menu.MenuItems[i] = kMenuTable[i - 1];
    Menu.MenuSelection = 1;
    Menu.MenuLoaded = TRUE;
  }
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  for (int i = 1; i <= 6; ++i) {
    MoveCursor(19 + i, 29);
    WriteText(Menu.MenuItems[i]);
  }
  const struct {
    int row, col;
    std::string text;
  } help[] = {{21, 10, "Use " + Chr(24) + " and " + Chr(25)},
              {22, 10, "to move the"},
              {23, 10, "selection"},
              {24, 10, "bar."},
              {22, 59, "Press ENTER"},
              {23, 59, "or SPACE to"},
              {24, 59, "accept."}};
  for (const auto& h : help) {
    MoveCursor(h.row, h.col);
    WriteText(h.text);
  }
}

}  // namespace

void ClearMenuArea() {
  SetColors(Scheme.PanelFg, Scheme.PanelBg);
  // Rows 20 to 25, columns 10 to 69: just the space that the items and both help texts take.
  for (int row = 25; row >= 20; --row) {
    MoveCursor(row, 10);
    WriteText(std::string(60, ' '));
  }
}

void ClearRecordsArea() {
  SetColors(7, Scheme.Background);
  for (int row = 17; row >= 6; --row) {
    MoveCursor(row, 5);
    WriteText(std::string(71, ' '));
  }
}

std::string MainMenu(MenuEntry entry) {
  for (;;) {
    switch (entry) {
      case MenuEntry::Greeting:
        if (G.SoundOn != FALSE) {
          G.EffectNumber = 1;
          PlaySoundEffect();
        }
        [[fallthrough]];
      case MenuEntry::Records:
        records::ShowHallOfFame();
        [[fallthrough]];
      case MenuEntry::Menu:
        DrawMenu();
        [[fallthrough]];
      case MenuEntry::Bar:
        DrawItem(true);
        [[fallthrough]];
      case MenuEntry::Keys:
        break;
    }
    // The key loop; it leaves by choosing where to enter the menu next.
    for (;;) {
      panel::ReadTypedKey();
      const std::string& k = G.KeyIn;
      // No key is waiting: the wait keeps the clock going, and the loop then reads again.
      if (k.empty()) {
        panel::KeepClockUntilKey();
        continue;
      }
      if (k == " " || k == Chr(13)) break;
      // Extended keys come as a zero byte and a scan code: 72 is Up, 80 Down, 73 Page Up, 81 Page
      // Down. The bar stops at either end instead of wrapping.
      if (k.size() == 2 && k[0] == '\0') {
        const int scan = static_cast<unsigned char>(k[1]);
        int next = -1;
        if (scan == 72) next = Menu.MenuSelection > 1 ? Menu.MenuSelection - 1 : 1;
        if (scan == 80) next = Menu.MenuSelection < 6 ? Menu.MenuSelection + 1 : 6;
        if (scan == 73) next = 1;
        if (scan == 81) next = 6;
        if (next > 0) {
          // The old item is redrawn without the bar before the selection changes, since DrawItem
          // works on the current selection.
          DrawItem(false);
          Menu.MenuSelection = next;
          DrawItem(true);
          continue;
        }
      }
      if (G.SoundOn != FALSE) PlayTone(1333, 1);
    }
    switch (Menu.MenuSelection) {
      case 1:
        ClearMenuArea();
        ClearRecordsArea();
        intro::RunIntroduction();
        entry = MenuEntry::Records;
        break;
      case 2:
        ClearMenuArea();
        ClearRecordsArea();
        PlayGame();
        entry = MenuEntry::Menu;
        break;
      case 3:
        ClearMenuArea();
        options::SelectStartingLevel();
        entry = MenuEntry::Menu;
        break;
      case 4:
        // Steps through 1, 2, 3 and back to 1: from 3, 3 % 3 + 1 = 1.
        G.SkillLevel = static_cast<int16_t>((G.SkillLevel % 3) + 1);
        panel::ApplySkill();
        entry = MenuEntry::Keys;
        break;
      case 5:
        panel::ToggleSound();
        entry = MenuEntry::Keys;
        break;
      default: {
        const std::string failure = SaveAtEnd();
        SetColors(Scheme.White, Scheme.Black, Scheme.Black);
        ClearScreen();
        Present();
        return failure;
      }
    }
  }
}

}  // namespace ff::shell
