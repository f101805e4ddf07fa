// Running the real program on the headless machine, in a fresh directory.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/program.h"

namespace fft {

using ff::platform::HeadlessPlatform;
using ff::platform::Micros;

inline constexpr Micros kSecond = 1000000;
inline constexpr Micros kMs = 1000;

// A fresh directory that is the current directory for the test's lifetime.
// A fresh folder under the system's temporary folder, removed with all it
// holds (made writable first, where a test took that away).
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "fingerfall-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A TempFolder that is the current directory while it lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return folder_.path(); }
  // Copies one of the game's real paragraph files (one for each keyboard
  // layout) into the directory.
  void CopyParagraphs(const std::string& name = "FF-P0.TYP") const;
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  TempFolder folder_;
  std::filesystem::path previous_;
};

// Runs `body` in a child process (to become another user, change its
// folder or its environment without touching the test's) and returns what
// it returned; nothing when the child died or `body` gave nothing.
std::optional<std::string> InChild(const std::function<std::optional<std::string>()>& body);

// The character of the lit key under the falling bomb, if a bomb falls.
std::optional<std::string> LitBombKey(const HeadlessPlatform& h);

// The source tree (for data/FF-P0.TYP).
std::filesystem::path SourceDir();

// A scripted session: each step waits until its condition holds on the
// presented screen, then types its keys. The program runs on the headless
// machine in a fresh directory holding the paragraph file.
class Session {
 public:
  Session();
  HeadlessPlatform h;
  TempDir dir;
  // The keyboard layout asked for on the command line (none: the stored
  // one); its paragraph file is copied in when the run starts.
  std::optional<int16_t> layout;

  // When `until` holds at a wait, type `keys` (one key value each). At most
  // one step is taken at each wait, in order.
  Session& When(std::function<bool(const HeadlessPlatform&)> until, std::vector<std::string> keys);
  // When the text is on screen at (row, col), type the keys.
  Session& WhenText(int row, int col, const std::string& utf8, std::vector<std::string> keys);
  // Runs the program until it exits (or the virtual clock reaches the stop).
  ff::shell::ProgramResult Run();
  // Steps not yet taken (a test that expects all steps taken checks this).
  size_t PendingSteps() const { return steps_.size(); }

 private:
  struct Step {
    std::function<bool(const HeadlessPlatform&)> until;
    std::vector<std::string> keys;
  };
  std::deque<Step> steps_;
};

// The options file's bytes: five little-endian 16-bit records (layout,
// display kind, skill, sound, starting key count), values as stored.
std::string OptionsFile(int16_t skill, int16_t sound, int16_t startKeys, int16_t layout = 0, int16_t display = 1);
// The same with the sound as on or off.
inline std::string Options(int skill, bool sound, int startKeys) {
  return OptionsFile(static_cast<int16_t>(skill), sound ? -1 : 0, static_cast<int16_t>(startKeys));
}

// Key values.
std::string Ext(int scan);  // code 0 + scan code
inline const std::string kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77);
inline const std::string kPgUp = Ext(73), kPgDn = Ext(81);
inline const std::string kEnter = "\r", kEsc = "\x1b", kCtrlS = "\x13", kAltS = Ext(31);

// Attribute parts.
inline int Fg(uint8_t attr) { return attr & 15; }
inline int Bg(uint8_t attr) { return (attr >> 4) & 7; }
inline bool BrightBg(uint8_t attr) { return (attr & 128) != 0; }

// True when the screen shows utf8 at (row, col).
bool ShowsAt(const HeadlessPlatform& h, int row, int col, const std::string& utf8);
// Number of UTF-8 characters in a text.
int Utf8Length(const std::string& utf8);

// The main menu is up (its last item, EXIT, drawn) with the bar on `item`
// (1-6); MenuUp: with the bar anywhere. MenuAt is the first as a condition
// for Session::When.
inline bool MenuUp(const HeadlessPlatform& h) { return ShowsAt(h, 25, 29, "         EXIT         "); }
inline bool MenuShown(const HeadlessPlatform& h, int item) { return MenuUp(h) && BrightBg(h.AttrAt(19 + item, 29)); }
inline auto MenuAt(int item) {
  return [item](const HeadlessPlatform& h) { return MenuShown(h, item); };
}

// A parameterised test's name from its case number and a text that tells
// the case (letters and digits kept, any run of others one underscore), so
// that test lists show what each case is.
std::string CaseName(size_t index, const std::string& text);

}  // namespace fft
