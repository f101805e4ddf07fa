/*
 * Gives tests a throwaway working directory, scripted runs of the program and small text helpers.
 * A Session puts the paragraph file in its directory and queues steps; during Run, each wait
 * checks the front step and types its keys once its condition holds. The current directory belongs
 * to the whole process, so TempDirs that overlap must end in reverse order.
 */
#include "harness.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fft {

namespace fs = std::filesystem;

TempDir::TempDir() {
  previous_ = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "fingerfall-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fs::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Leaves the directory before removing it; the error_code overloads keep the destructor from
  // throwing.
  fs::current_path(previous_, ec);
  // A test may have taken away write permission, which would block the removal.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

fs::path SourceDir() {
  if (const char* dir = std::getenv("FF_SOURCE_DIR")) return dir;
  return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

void TempDir::CopyParagraphs() const {
  fs::copy_file(SourceDir() / "data" / "FF-P0.TYP", path_ / "FF-P0.TYP", fs::copy_options::overwrite_existing);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(const std::string& name) const { return fs::exists(path_ / name); }

Session::Session() {
  dir.CopyParagraphs();
  // The callback keeps this, so the Session must not be moved or copied.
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
  return When([=](const HeadlessPlatform& p) { return ShowsAt(p, row, col, utf8); }, std::move(keys));
}

ff::shell::ProgramResult Session::Run() { return ff::shell::RunProgram(h); }

std::string OptionsFile(int16_t skill, int16_t sound, int16_t startKeys, int16_t layout, int16_t display) {
  std::string bytes;
  // File order, not parameter order; a sound of -1 becomes FF FF.
  for (int16_t v : {layout, display, skill, sound, startKeys}) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  }
  return bytes;
}

std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

std::string CaseName(size_t index, const std::string& text) {
  std::string name = std::to_string(index);
  // Starts true so that an underscore parts the index from the text: 4 and "vt F1" give "4_vt_F1".
  // The index keeps names distinct when texts reduce to the same letters.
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
  // Skips continuation bytes (10xxxxxx), so C3 A9 counts as one.
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

bool ShowsAt(const HeadlessPlatform& h, int row, int col, const std::string& utf8) {
  return h.TextAt(row, col, Utf8Length(utf8)) == utf8;
}

}  // namespace fft
