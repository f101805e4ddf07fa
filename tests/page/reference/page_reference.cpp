// What the page is compared against, from the native build:
//
//   page_reference screens SCRIPT [MICROS [CLOCK]]
//                                   the headless machine's screens for a
//                                   script of steps (JSON on stdout); the
//                                   local time starts MICROS into a second,
//                                   and the monotonic clock at CLOCK
//                                   microseconds (0), as the page's does at
//                                   its first picture: the frame waits end
//                                   on its 60 Hz grid, so where the grid
//                                   falls matters by up to a frame
//   page_reference raster [PAGE]    the cells-to-pixels module's picture of
//                                   4000 bytes of cells (hex on stdin), as
//                                   RGBA bytes on stdout, with the glyphs of
//                                   code page PAGE (437 unless given)
//   page_reference keys LAYOUT      the layout's number, code page and keys
//                                   (JSON on stdout): each key's byte as the
//                                   game shows it, what a keyboard types for
//                                   it (UTF-8, in lower case) and the column
//                                   its bombs fall in; status 1 when no
//                                   layout has the name (one still to come)
//   page_reference progress TODAY SOURCE
//                                   the report of fingerfall --progress
//                                   --all on the U.S. layout for the
//                                   history on stdin, as of TODAY
//                                   (YYYY-MM-DD), naming the file SOURCE
//
// A script line is `name|row|col|text|keys`: once the game waits for a key,
// none is waiting and the text (UTF-8) stands at row and col, the screen is
// taken under the name (none when empty) and the keys are typed (names as
// the browser's KeyboardEvent.key gives them, separated by blanks). The page
// test runs the same script on the page.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "keyboard/key_table.h"
#include "platform/code_page.h"
#include "platform/cp437.h"
#include "platform/raster/raster.h"
#include "shell/progress_report.h"

namespace {

using ff::platform::HeadlessPlatform;

struct Step {
  std::string name;
  int row = 0;
  int col = 0;
  std::string text;
  std::vector<std::string> keys;
  std::string cells;  // hex of the screen taken
  long long at = 0;   // when, on the virtual clock (microseconds)
};

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!s.empty() && s.back() == sep) parts.emplace_back();
  return parts;
}

std::string KeyValue(const std::string& name) {
  if (name == "Enter") return "\r";
  if (name == "Escape") return "\x1b";
  if (name == "Backspace") return "\b";
  if (name == "Space") return " ";
  if (name == "ArrowUp") return fft::Ext(72);
  if (name == "ArrowDown") return fft::Ext(80);
  if (name == "ArrowLeft") return fft::Ext(75);
  if (name == "ArrowRight") return fft::Ext(77);
  if (name == "PageUp") return fft::Ext(73);
  if (name == "PageDown") return fft::Ext(81);
  return ff::platform::Cp437FromUtf8(name);
}

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Takes each step at the first wait for a key that finds its text on screen.
class ScriptedMachine : public HeadlessPlatform {
 public:
  ScriptedMachine(std::vector<Step>& steps, ff::platform::Micros clock) : steps_(steps), clock_(clock) {}
  // The program's clock reads `clock_` more than the virtual one, which
  // still starts at 0 (the steps' times count from the start).
  ff::platform::Micros Now() override { return HeadlessPlatform::Now() + clock_; }
  void SleepUntil(ff::platform::Micros t) override { HeadlessPlatform::SleepUntil(t - clock_); }
  void StartSound(const ff::platform::SoundEntry& entry, ff::platform::Micros start) override {
    HeadlessPlatform::StartSound(entry, start - clock_);
  }
  void WaitForInput(ff::platform::Micros t) override {
    if (next_ < steps_.size() && !KeysPending()) {
      Step& step = steps_[next_];
      if (fft::ShowsAt(*this, step.row, step.col, step.text)) {
        step.cells = Hex(reinterpret_cast<const uint8_t*>(&Screen().cells[0][0]), 4000);
        step.at = VirtualNow();
        for (const auto& k : step.keys) KeyAfter(0, KeyValue(k));
        if (++next_ == steps_.size()) StopAt(VirtualNow() + 1);
      }
    }
    HeadlessPlatform::WaitForInput(t == INT64_MAX ? t : t - clock_);
  }
  size_t taken() const { return next_; }

 private:
  std::vector<Step>& steps_;
  ff::platform::Micros clock_;
  size_t next_ = 0;
};

int Screens(const char* path, int startMicros, ff::platform::Micros clock) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return 2;
  }
  std::vector<Step> steps;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto f = Split(line, '|');
    if (f.size() != 5) {
      std::cerr << "bad script line: " << line << "\n";
      return 2;
    }
    Step s{f[0], std::stoi(f[1]), std::stoi(f[2]), f[3], {}, "", 0};
    for (const auto& k : Split(f[4], ' '))
      if (!k.empty()) s.keys.push_back(k);
    steps.push_back(s);
  }
  fft::TempDir dir;
  dir.CopyParagraphs();
  ScriptedMachine machine(steps, clock);
  machine.SetLocalTime({2026, 12, 22, 10, 0, 0, startMicros});
  machine.StopAt(600 * fft::kSecond);
  ff::shell::RunProgram(machine);
  if (machine.taken() != steps.size()) {
    std::cerr << "step " << machine.taken() + 1 << " (" << steps[machine.taken()].name << ") never came; the screen:\n"
              << machine.Dump();
    return 1;
  }
  std::cout << "[\n";
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    const std::string codes = ff::platform::Cp437FromUtf8(s.text);
    std::cout << "{\"name\":" << JsonString(s.name) << ",\"row\":" << s.row << ",\"col\":" << s.col << ",\"codes\":[";
    for (size_t k = 0; k < codes.size(); ++k) std::cout << (k ? "," : "") << static_cast<int>(static_cast<uint8_t>(codes[k]));
    std::cout << "],\"keys\":[";
    for (size_t k = 0; k < s.keys.size(); ++k) std::cout << (k ? "," : "") << JsonString(s.keys[k]);
    std::cout << "],\"at_us\":" << s.at << ",\"cells\":\"" << s.cells << "\"}" << (i + 1 < steps.size() ? "," : "") << "\n";
  }
  std::cout << "]\n";
  return 0;
}

int Keys(const std::string& name) {
  const int layout = ff::keyboard::LayoutNumberOf(name);
  if (layout < 0) return 1;
  ff::keyboard::BuildKeyTable(layout);
  const ff::platform::CodePage& page = ff::keyboard::CodePageInPlay();
  std::cout << "{\"number\":" << layout << ",\"page\":" << page.Number << ",\"keys\":[";
  for (int i = 1; i <= ff::Keys.KeyCount; ++i) {
    const char byte = ff::Keys.KeyChars[i][0];
    std::cout << (i > 1 ? "," : "") << "{\"code\":" << static_cast<int>(static_cast<uint8_t>(byte))
              << ",\"typed\":" << JsonString(page.Text(static_cast<uint8_t>(ff::keyboard::LowerOf(byte))))
              << ",\"column\":" << ff::Keys.KeyCol[i] << "}";
  }
  std::cout << "]}\n";
  return 0;
}

int Raster(const ff::platform::CodePage& page) {
  std::string hex;
  std::cin >> hex;
  if (hex.size() != 8000) {
    std::cerr << "expected 8000 hex digits of cells\n";
    return 2;
  }
  ff::platform::VideoMemory video;
  auto* bytes = reinterpret_cast<uint8_t*>(&video.cells[0][0]);
  for (size_t i = 0; i < 4000; ++i) bytes[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  ff::platform::CursorState cursor;
  cursor.visible = false;
  std::vector<uint8_t> rgba(ff::platform::raster::kPixels * 4);
  ff::platform::raster::DrawRgba(video, cursor, true, rgba.data(), page);
  std::fwrite(rgba.data(), 1, rgba.size(), stdout);
  return 0;
}

int Progress(const std::string& today, const std::string& source) {
  std::stringstream text;
  text << std::cin.rdbuf();
  std::cout << ff::shell::ProgressReport(0, {{source, text.str()}}, {true, today}, false);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "progress") return Progress(argv[2], argv[3]);
  if (argc >= 3 && argc <= 5 && std::string(argv[1]) == "screens")
    return Screens(argv[2], argc >= 4 ? std::stoi(argv[3]) % 1000000 : 0, argc == 5 ? std::stoll(argv[4]) : 0);
  if ((argc == 2 || argc == 3) && std::string(argv[1]) == "raster") {
    const ff::platform::CodePage* page =
        argc == 3 ? ff::platform::FindCodePage(std::atoi(argv[2])) : &ff::platform::DefaultCodePage();
    if (page) return Raster(*page);
  }
  if (argc == 3 && std::string(argv[1]) == "keys") return Keys(argv[2]);
  std::cerr << "usage: page_reference screens SCRIPT [MICROS [CLOCK]] | page_reference raster [PAGE] < CELLS\n"
               "       page_reference keys LAYOUT | page_reference progress TODAY SOURCE < HISTORY\n";
  return 2;
}
