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
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string dir = UserDataDir(xdg, home);
  if (dir.empty()) {
    error = "fingerfall: neither XDG_DATA_HOME nor HOME names a folder for the options and the hall of fame";
    return false;
  }
  // The folder it is made in must be there already: a home folder
  // that is missing (not mounted yet, or a stale HOME) is not the place to
  // start a new one, and creating it would hide the fault.
  const bool fromXdg = xdg && xdg[0] == '/';
  std::string base = fromXdg ? std::string(xdg) : std::string(home);
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  struct stat st {};
  const bool there = ::stat(base.c_str(), &st) == 0;
  if (!there || !S_ISDIR(st.st_mode)) {
    error = "fingerfall: cannot keep the options and the hall of fame in " + dir + ": " +
            (fromXdg ? "XDG_DATA_HOME, " : "the home folder, ") + base + ", " +
            (there ? std::string("is not a folder") : errno == ENOENT ? std::string("is missing")
                                                                      : "cannot be reached: " + std::string(std::strerror(errno)));
    return false;
  }
  // Each missing folder below it, private as the desktop's rules ask for
  // the folders a program creates there.
  for (size_t slash = dir.find('/', base.size() + 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "fingerfall: cannot create " + part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  if (::chdir(dir.c_str()) != 0) {
    error = "fingerfall: cannot enter " + dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace ff::platform
