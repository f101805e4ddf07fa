#include "platform/data_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ff::platform {

std::string UserDataDir(const char* xdg_data_home, const char* home) {
  std::string base;
  if (xdg_data_home && xdg_data_home[0] == '/') {
    base = xdg_data_home;
  } else if (home && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    return "";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/fingerfall";
}

bool EnterUserDataDir(std::string& error) {
  const std::string dir = UserDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  if (dir.empty()) {
    error = "fingerfall: neither XDG_DATA_HOME nor HOME names a folder for the options and the hall of fame";
    return false;
  }
  // Each missing folder on the way, private as the desktop's rules ask for
  // the folders a program creates there.
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "fingerfall: cannot create " + part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  if (chdir(dir.c_str()) != 0) {
    error = "fingerfall: cannot enter " + dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace ff::platform
