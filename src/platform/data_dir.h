// The player's data folder for a game started from the desktop, where no
// current directory was chosen: $XDG_DATA_HOME/fingerfall, else
// ~/.local/share/fingerfall. The options and the hall of fame live there,
// never loose in the home folder.
#pragma once

#include <string>

namespace ff::platform {

// The folder from the two variables ("" when neither gives one). A relative
// XDG_DATA_HOME is ignored, as the desktop's rules say.
std::string UserDataDir(const char* xdg_data_home, const char* home);

// Creates the folder (and the folders on the way to it, XDG_DATA_HOME's
// among them, each private) when missing and makes it the current
// directory; false with a one-line `error` otherwise. The home folder is
// never made: when the folder lies in it, it must be there already.
bool EnterUserDataDir(std::string& error);

}  // namespace ff::platform
