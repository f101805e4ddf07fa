/*
 * Lets tests run the whole program in a scratch directory on a headless machine, with the keys
 * typed by a script. Building a Session makes its directory current and copies in a paragraph
 * file; When and WhenText queue steps, and Run starts the program, whose waits call back to take
 * those steps. The screen helpers read the machine's cells for conditions and checks, while
 * InChild brings an answer back from a forked process over a pipe.
 */
#include "harness.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/console.h"
#include "state/colors.h"

namespace fft {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so the real name is known only after this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Errors go into ec because a destructor must not throw.
  std::error_code ec;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

TempDir::TempDir() : previous_(fs::current_path()) { fs::current_path(folder_.path()); }

// Steps out first: folder_ is destroyed after this body, and the directory should no longer be
// current when it is removed.
TempDir::~TempDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

std::optional<std::string> InChild(const std::function<std::optional<std::string>()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    const std::optional<std::string> result = body();
    // "+" first, so that an empty answer is told from a child that died.
    const std::string report = result ? "+" + *result : "";
    const ssize_t n = ::write(fds[1], report.data(), report.size());
    ::_exit(n == static_cast<ssize_t>(report.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string report;
  char buf[512];
  // Reads to end of file before waiting for the child; the other way round, a report larger than
  // the pipe's buffer would block both processes. End of file comes only because the parent has
  // closed its own write end.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty()) return std::nullopt;
  return report.substr(1);
}

std::optional<std::string> LitBombKey(const HeadlessPlatform& h) {
  const uint8_t lit = ff::console::Attribute(ff::Scheme.KeyLitFg, ff::Scheme.KeyLitBg);
  for (int row = 4; row <= 19; ++row)
    for (int col = 1; col <= 80; ++col)
      if (h.CharAt(row, col) == 254)
        for (int keyRow = 21; keyRow <= 24; ++keyRow)
          if (h.CharAt(keyRow, col) != ' ' && h.AttrAt(keyRow, col) == lit) return h.TextAt(keyRow, col, 1);
  return std::nullopt;
}

fs::path SourceDir() {
  if (const char* dir = std::getenv("FF_SOURCE_DIR")) return dir;
  // Three steps up: from tests/support/harness.cpp to tests/support, to tests, to the root.
  return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

void TempDir::CopyParagraphs(const std::string& name) const {
  fs::copy_file(SourceDir() / "data" / name, path() / name, fs::copy_options::overwrite_existing);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path() / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path() / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(const std::string& name) const { return fs::exists(path() / name); }

Session::Session() {
  dir.CopyParagraphs();
  h.onWait = [this](HeadlessPlatform& p) {
    // One step a wait, so that a step sees what the keys of the step before
    // it have done.
    if (!steps_.empty() && steps_.front().until(p)) {
      for (auto& k : steps_.front().keys) p.KeyAfter(0, k);
      steps_.pop_front();
    }
  };
}

Session& Session::When(std::function<bool(const HeadlessPlatform&)> until, std::vector<std::string> keys) {
  steps_.push_back(Step{std::move(until), std::move(keys)});
  return *this;
}

Session& Session::WhenText(int row, int col, const std::string& utf8, std::vector<std::string> keys) {
  // Captures copies, since the condition runs later, inside Run.
  return When([=](const HeadlessPlatform& p) { return ShowsAt(p, row, col, utf8); }, std::move(keys));
}

ff::shell::ProgramResult Session::Run() {
  if (layout) dir.CopyParagraphs("FF-P" + std::to_string(*layout) + ".TYP");
  return ff::shell::RunProgram(h, layout);
}

std::string OptionsFile(int16_t skill, int16_t sound, int16_t startKeys, int16_t layout, int16_t display) {
  std::string bytes;
  // The records' order in the file, which differs from the parameters' order. A sound of -1
  // becomes FF FF, and a value of 300 becomes 2C 01.
  for (int16_t v : {layout, display, skill, sound, startKeys}) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  }
  return bytes;
}

std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

std::string CaseName(size_t index, const std::string& text) {
  std::string name = std::to_string(index);
  // Starting with a gap puts an underscore after the number: index 3 with "Alt-S" gives 3_Alt_S. A
  // gap at the end adds nothing.
  bool gap = true;
  for (unsigned char c : text) {
    if (name.size() >= 48) break;
    if (std::isalnum(c)) {
      if (gap) name += '_';
      name += static_cast<char>(c);
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

int Utf8Length(const std::string& utf8) {
  int n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool ShowsAt(const HeadlessPlatform& h, int row, int col, const std::string& utf8) {
  return h.TextAt(row, col, Utf8Length(utf8)) == utf8;
}

}  // namespace fft
