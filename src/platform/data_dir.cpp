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

namespace {

std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

bool EnterUserDataDir(std::string& error) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string dir = UserDataDir(xdg, home);
  if (dir.empty()) {
    error = "fingerfall: neither XDG_DATA_HOME nor HOME names a folder for the options and the hall of fame";
    return false;
  }
  const bool fromXdg = xdg && xdg[0] == '/';
  const std::string homeDir = home && home[0] == '/' ? Trimmed(home) : "";
  const std::string xdgDir = fromXdg ? Trimmed(xdg) : "";
  // The home folder must be there already: one that is missing (not
  // mounted yet, or a stale HOME) is not the place to start a new one, and
  // creating it would hide the fault. That holds for an XDG_DATA_HOME in
  // it too. Any other XDG_DATA_HOME is made when missing, as the desktop's
  // rules ask; one that is there must be a folder.
  const bool inHome = !homeDir.empty() && (!fromXdg || xdgDir == homeDir || xdgDir.rfind(homeDir + "/", 0) == 0);
  // "" when `base` is a folder (or, when it may be made, missing), else why not.
  const auto problem = [](const std::string& base, bool mayBeMade) -> std::string {
    struct stat st {};
    if (::stat(base.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "" : "is not a folder";
    if (errno == ENOENT) return mayBeMade ? "" : "is missing";
    return std::string("cannot be reached: ") + std::strerror(errno);
  };
  const std::string whyNot = inHome ? problem(homeDir, false) : "";
  const std::string xdgWhyNot = whyNot.empty() && fromXdg ? problem(xdgDir, true) : "";
  if (!whyNot.empty() || !xdgWhyNot.empty()) {
    error = "fingerfall: cannot keep the options and the hall of fame in " + dir + ": " +
            (whyNot.empty() ? "XDG_DATA_HOME, " + xdgDir + ", " + xdgWhyNot : "the home folder, " + homeDir + ", " + whyNot);
    return false;
  }
  // Each missing folder below the home folder (or below / for an
  // XDG_DATA_HOME elsewhere), private as the desktop's rules ask for the
  // folders a program creates there.
  const std::string base = inHome ? homeDir : "/";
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
