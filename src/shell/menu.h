// The main menu: the program's home loop, below the hall-of-fame tables.
#pragma once

#include <string>

#include "console/console.h"

namespace ff::shell {

struct MenuState {
  std::string MenuItems[7];  // items 1-6
  Flag MenuLoaded = 0;
  int MenuSelection = 0;
};

// Where the menu is entered; each entry runs on into the next.
enum class MenuEntry { Greeting, Records, Menu, Bar, Keys };

// Runs the menu from the given entry until EXIT has saved the records.
// Returns "" or the message of a save that failed.
std::string MainMenu(MenuEntry entry);
// The two clearings done before leaving the menu.
void ClearMenuArea();
void ClearRecordsArea();

}  // namespace ff::shell

namespace ff {
inline shell::MenuState Menu;
}  // namespace ff
