// The window's end-to-end tests read its screenshots with this tool, against
// the raster module and the headless machine:
//
//   window_check expect DIR PARAGRAPHS KEY...
//       Runs the program on the headless machine, typing the keys (xdotool
//       names) one at a time: the first at 3 s of virtual time (on the title
//       screen), the others 8 s apart. DIR/N.cells is the
//       screen after N keys (the moment before key N+1 or the end), with
//       the code page it is shown in. Keys named ahead:KEY first are typed
//       ahead of the run (start-up keys). A paragraph file FF-Pn.TYP other
//       than FF-P0.TYP plays layout n, as `--layout` does.
//   window_check compare SHOT.xwd N.cells [R1:C1-R2:C2]
//       Whether the window shot shows exactly those cells as the raster
//       draws them (cursor lit or not), scaled as the window scales: every
//       pixel of the picture, the letterbox black. Cells inside the optional
//       rectangle are left out (the panel clock shows real time). Exit 1 and
//       the differing cells on a mismatch.
//   window_check text SHOT.xwd [PAGE]
//       The 25 rows of text read off the shot (each cell matched against
//       every glyph of the raster in code page PAGE, 437 unless given), for
//       waiting on a screen by its words.
//   window_check show N.cells
//       The cells' text, for reading a failure.
//   window_check digest SHOT.xwd R1:C1-R2:C2
//       A hash of the pixels of those cells, to tell whether they changed.
//   window_check rect SHOT.xwd
//       The picture's place in the shot: "x y w h".
//   window_check key LAYOUT CHARACTER
//       The layout's number, the key index of the character (UTF-8, either
//       case), the column its bombs fall in and the layout's code page:
//       "N INDEX COLUMN PAGE". Exit 1 when no layout has the name (a layout
//       still to come), 3 when the layout has no such key.
//   window_check layout LAYOUT
//       The layout's number and code page: "N PAGE"; exit 1 when no layout
//       has the name.
//   window_check first-bomb DIR SECONDS
//       The column of a game's first bomb on the headless machine, the game
//       started from the menu (Down, Enter) at SECONDS past midnight, local
//       time, in DIR (its options and paragraph file). Games started within
//       the same three seconds of the day drop the same bombs, so this is the
//       first bomb of a game the window starts at that time of day.
//   window_check close WINDOW-ID
//       Asks the window to close, as a window manager's close button does
//       (xdotool can only destroy a window, which no player does).
//   window_check icon WINDOW-ID
//       The window's icon as the task bar reads it (_NET_WM_ICON): "W H"
//       of the first, and how many of its pixels are opaque.
//   window_check lit SHOT.xwd
//       How many of the shot's pixels are not black.
//   window_check minimum WINDOW-ID
//       The smallest size the window asks of the window manager
//       (WM_NORMAL_HINTS): "W H", or "none".
//   window_check pointer
//       Whether the pointer shows: "shown" or "hidden" (no pixel of the
//       current pointer's image is opaque, as XFixes reports it).
//   window_check unfocus
//       Takes the keyboard's focus from every window, as clicking another
//       program's window does.
//   window_check minimise WINDOW-ID on|off
//       Marks the window minimised (or no more) and leaves it mapped, as a
//       compositing window manager does: _NET_WM_STATE_HIDDEN in its
//       _NET_WM_STATE (the window manager's other states kept).
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include "console/console.h"
#include "keyboard/key_table.h"
#include "platform/code_page.h"
#include "platform/headless/headless.h"
#include "platform/raster/raster.h"
#include "platform/window/window_platform.h"
#include "shell/program.h"

namespace {

using namespace ff::platform;
namespace raster = ff::platform::raster;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// ---- Keys by their xdotool names ----
std::string PcKey(const std::string& name) {
  static const std::map<std::string, std::string> named = {
      {"space", " "},  {"Return", "\r"}, {"Escape", "\x1b"}, {"BackSpace", "\x08"}, {"Tab", "\t"},
      {"Up", {'\0', 72}}, {"Down", {'\0', 80}}, {"Left", {'\0', 75}}, {"Right", {'\0', 77}},
      {"Prior", {'\0', 73}}, {"Next", {'\0', 81}}, {"Home", {'\0', 71}}, {"End", {'\0', 79}},
      {"ctrl+s", "\x13"}, {"alt+s", {'\0', 31}},
  };
  if (auto it = named.find(name); it != named.end()) return it->second;
  if (name.size() >= 2 && name[0] == 'F') return {'\0', static_cast<char>(58 + std::stoi(name.substr(1)))};
  if (name.size() == 1) return name;
  std::cerr << "window_check: unknown key " << name << "\n";
  std::exit(2);
}

// ---- Cells files: 2000 cells (character, attribute), then the cursor, then
// the number of the code page the cells are shown in (16 bits, little end
// first) ----
void WriteCells(const std::string& path, const VideoMemory& video, const CursorState& cursor, int page) {
  std::string bytes(reinterpret_cast<const char*>(video.cells), sizeof video.cells);
  bytes += static_cast<char>(cursor.row);
  bytes += static_cast<char>(cursor.col);
  bytes += static_cast<char>(cursor.visible);
  bytes += static_cast<char>(page & 0xFF);
  bytes += static_cast<char>(page >> 8);
  std::ofstream(path, std::ios::binary) << bytes;
}

bool ReadCells(const std::string& path, VideoMemory& video, CursorState& cursor, const CodePage*& page) {
  const std::string bytes = ReadFile(path);
  if (bytes.size() != sizeof video.cells + 5) return false;
  std::memcpy(video.cells, bytes.data(), sizeof video.cells);
  const auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[sizeof video.cells + i]); };
  cursor.row = at(0);
  cursor.col = at(1);
  cursor.visible = at(2) != 0;
  page = FindCodePage(at(3) | at(4) << 8);
  return page != nullptr;
}

int Expect(const std::string& dir, const std::string& paragraphs, std::vector<std::string> keys) {
  HeadlessPlatform h;
  while (!keys.empty() && keys.front().rfind("ahead:", 0) == 0) {
    h.TypeAhead(PcKey(keys.front().substr(6)));
    keys.erase(keys.begin());
  }
  // The first key at 3 s, inside the title's 8 s (which the window's test
  // also waits for), then 8 s apart: time for every page to be drawn whole.
  // Page n is the screen as it stood when key n + 1 came (the last: when the
  // run was stopped); a menu may sleep to the next minute, so pages are
  // taken at the waits around those times, not at a wait of each.
  constexpr Micros kApart = 8000000;
  constexpr Micros kFirst = 3000000;
  for (size_t i = 0; i < keys.size(); ++i) h.KeyAt(kFirst + static_cast<Micros>(i) * kApart, PcKey(keys[i]));
  size_t typed = 0;
  VideoMemory shown{};
  CursorState cursor{};
  h.onWait = [&](HeadlessPlatform& p) {
    for (; typed < keys.size() && p.VirtualNow() >= kFirst + static_cast<Micros>(typed) * kApart; ++typed)
      WriteCells(dir + "/" + std::to_string(typed) + ".cells", shown, cursor, p.Page().Number);
    shown = p.Screen();
    cursor = p.Cursor();
  };
  h.StopAt(static_cast<Micros>(keys.size() + 2) * kApart);
  // FF-Pn.TYP: layout n's paragraphs, and layout n played.
  const std::string name = paragraphs.substr(paragraphs.rfind('/') + 1);
  int layout = 0;
  if (std::sscanf(name.c_str(), "FF-P%d.TYP", &layout) != 1 || !ff::keyboard::LayoutExists(layout)) layout = 0;
  std::ofstream(dir + "/FF-P" + std::to_string(layout) + ".TYP", std::ios::binary) << ReadFile(paragraphs);
  if (chdir(dir.c_str()) != 0) return 2;
  const ff::shell::ProgramResult result =
      layout ? ff::shell::RunProgram(h, static_cast<int16_t>(layout)) : ff::shell::RunProgram(h);
  // Stopped: the screen of the last wait, before the stop's "Saving...". A
  // run that ended first (EXIT) leaves its last screen as the rest.
  const bool stopped = result.status == 128 + SIGTERM;
  for (; typed <= keys.size(); ++typed)
    WriteCells(std::to_string(typed) + ".cells", stopped ? shown : h.Screen(), stopped ? cursor : h.Cursor(),
               h.Page().Number);
  return 0;
}

int KeyOf(const std::string& name, const std::string& character) {
  const int layout = ff::keyboard::LayoutNumberOf(name);
  if (layout < 0) return 1;
  ff::keyboard::BuildKeyTable(layout);
  const std::string code = ff::keyboard::CodePageInPlay().FromUtf8(character);
  // A character the page lacks converts to "?", which is no answer.
  const bool held = code.size() == 1 && (code != "?" || character == "?");
  const int key = held ? ff::keyboard::KeyIndexOfCode(static_cast<uint8_t>(code[0])) : -1;
  if (key < 1) return 3;
  std::printf("%d %d %d %d\n", layout, key, ff::Keys.KeyCol[key], ff::Keys.CodePage);
  return 0;
}

int FirstBomb(const std::string& dir, int seconds) {
  HeadlessPlatform h;
  // The title skipped at once (a key, then Space typed ahead); PLAY chosen at
  // 5 s, when the clock reads `seconds`.
  constexpr Micros kPlayAt = 5000000;
  const int start = seconds - 5;
  h.SetLocalTime({2026, 12, 22, start / 3600, start / 60 % 60, start % 60, 0});
  h.TypeAhead("x");
  h.TypeAhead(" ");
  h.KeyAt(kPlayAt, PcKey("Down"));
  h.KeyAt(kPlayAt + 100000, PcKey("Return"));
  int column = 0;
  h.onWait = [&](HeadlessPlatform& p) {
    for (int row = 4; row <= 22 && column == 0; ++row)
      for (int col = 1; col <= kCols; ++col)
        if (p.CharAt(row, col) == 254) column = col;
    if (column != 0) p.RaiseSignal(SIGTERM);
  };
  h.StopAt(60000000);
  if (chdir(dir.c_str()) != 0) return 2;
  ff::shell::RunProgram(h);
  std::printf("%d\n", column);
  return column ? 0 : 1;
}

// ---- XWD screenshots (ZPixmap, 24 or 32 bits a pixel) ----
struct Shot {
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * w + x]; }
};

bool ReadXwd(const std::string& path, Shot& shot) {
  const std::string b = ReadFile(path);
  auto card = [&](size_t i) -> uint32_t {
    if (b.size() < 4 * i + 4) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(b.data()) + 4 * i;
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  };
  const uint32_t header = card(0), format = card(2), width = card(4), height = card(5), byte_order = card(7),
                 bpp = card(11), line = card(12), red = card(14), green = card(15), blue = card(16), ncolors = card(19);
  if (b.size() < 100 || card(1) != 7 || format != 2 || (bpp != 32 && bpp != 24)) return false;
  const size_t start = header + static_cast<size_t>(ncolors) * 12;
  if (b.size() < start + static_cast<size_t>(line) * height) return false;
  shot.w = static_cast<int>(width);
  shot.h = static_cast<int>(height);
  shot.rgb.resize(static_cast<size_t>(width) * height);
  // A channel of any width as eight bits: a 10-bit screen's top eight.
  auto channel = [](uint32_t v, uint32_t mask) {
    if (!mask) return 0u;
    while (!(mask & 1)) {
      mask >>= 1;
      v >>= 1;
    }
    v &= mask;
    while (mask > 0xFF) {
      mask >>= 1;
      v >>= 1;
    }
    return v;
  };
  const size_t bytes = bpp / 8;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(b.data()) + start + static_cast<size_t>(y) * line + x * bytes;
      uint32_t v = 0;
      for (size_t i = 0; i < bytes; ++i) v |= uint32_t{p[i]} << (byte_order == 0 ? 8 * i : 8 * (bytes - 1 - i));
      shot.rgb[static_cast<size_t>(y) * width + x] =
          (channel(v, red) << 16) | (channel(v, green) << 8) | channel(v, blue);
    }
  return true;
}

// The 720x400 picture read back from the shot: each source pixel sampled at
// the middle of the span the scaling gave it.
std::vector<uint32_t> Unscale(const Shot& shot, const PictureRect& r) {
  std::vector<uint32_t> out(raster::kPixels);
  for (int sy = 0; sy < raster::kHeight; ++sy) {
    const int y = r.y + static_cast<int>((sy + 0.5) * r.h / raster::kHeight);
    for (int sx = 0; sx < raster::kWidth; ++sx) {
      const int x = r.x + static_cast<int>((sx + 0.5) * r.w / raster::kWidth);
      out[static_cast<size_t>(sy) * raster::kWidth + sx] = shot.At(x, y);
    }
  }
  return out;
}

std::vector<uint32_t> Expected(const VideoMemory& video, const CursorState& cursor, bool blink, const CodePage& page) {
  std::vector<raster::Pixel> pixels(raster::kPixels);
  raster::Draw(video, cursor, blink, pixels.data(), page);
  for (auto& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

struct Ignore {
  int r1 = 0, c1 = 0, r2 = -1, c2 = -1;
  bool Has(int row, int col) const { return row >= r1 && row <= r2 && col >= c1 && col <= c2; }
};

// Every row of the window: black outside the picture; inside it, exactly one
// of the source rows near its place, each column the source column under
// its centre (nearest neighbour, as the window scales).
std::string CheckScaling(const Shot& shot, const PictureRect& r, const std::vector<uint32_t>& source) {
  for (int y = 0; y < shot.h; ++y)
    for (int x = 0; x < shot.w; ++x) {
      const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (!inside && shot.At(x, y) != 0) return "the letterbox is not black at " + std::to_string(x) + "," + std::to_string(y);
    }
  std::vector<int> columns(static_cast<size_t>(r.w));
  for (int x = 0; x < r.w; ++x)
    columns[static_cast<size_t>(x)] = static_cast<int>((2 * static_cast<int64_t>(x) + 1) * raster::kWidth / (2 * static_cast<int64_t>(r.w)));
  for (int y = 0; y < r.h; ++y) {
    const int nominal = y * raster::kHeight / r.h;
    bool found = false;
    for (int sy = std::max(0, nominal - 1); sy <= std::min(raster::kHeight - 1, nominal + 1) && !found; ++sy) {
      bool same = true;
      for (int x = 0; x < r.w && same; ++x)
        same = shot.At(r.x + x, r.y + y) == source[static_cast<size_t>(sy) * raster::kWidth + columns[static_cast<size_t>(x)]];
      found = same;
    }
    if (!found) return "window row " + std::to_string(y) + " is no source row scaled";
  }
  return "";
}

int Compare(const std::string& shot_path, const std::string& cells_path, const Ignore& ignore) {
  Shot shot;
  VideoMemory video;
  CursorState cursor;
  const CodePage* page = nullptr;
  if (!ReadXwd(shot_path, shot)) return std::cerr << "cannot read " << shot_path << "\n", 2;
  if (!ReadCells(cells_path, video, cursor, page)) return std::cerr << "cannot read " << cells_path << "\n", 2;
  const PictureRect r = FitPicture(shot.w, shot.h);
  const std::vector<uint32_t> seen = Unscale(shot, r);
  std::string report;
  for (bool blink : {true, false}) {
    const std::vector<uint32_t> want = Expected(video, cursor, blink, *page);
    report.clear();
    int differing = 0;
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) {
        if (ignore.Has(row, col)) continue;
        bool same = true;
        for (int line = 0; line < raster::kCellHeight && same; ++line)
          for (int x = 0; x < raster::kCellWidth && same; ++x) {
            const size_t i = static_cast<size_t>((row - 1) * raster::kCellHeight + line) * raster::kWidth +
                             static_cast<size_t>((col - 1) * raster::kCellWidth + x);
            same = seen[i] == want[i];
          }
        if (!same && ++differing <= 12) {
          char line[96];
          std::snprintf(line, sizeof line, "  row %d col %d: expected %s (code %d) attr %02X\n", row, col,
                        page->Text(video.at(row, col).ch), video.at(row, col).ch, video.at(row, col).attr);
          report += line;
        }
      }
    if (differing == 0) {
      const std::string scaling = CheckScaling(shot, r, seen);
      if (!scaling.empty()) return std::cerr << scaling << "\n", 1;
      return 0;
    }
    report = std::to_string(differing) + " cells differ:\n" + report;
  }
  std::cerr << report;
  return 1;
}

// The cell's text: the first code (fewest lit pixels first: a blank before
// a full block) whose glyph in the cell's two colours gives its pixels.
std::string Text(const std::string& shot_path, const CodePage& page) {
  Shot shot;
  if (!ReadXwd(shot_path, shot)) return "";
  const PictureRect r = FitPicture(shot.w, shot.h);
  const std::vector<uint32_t> seen = Unscale(shot, r);
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    std::string line;
    for (int col = 1; col <= kCols; ++col) {
      auto px = [&](int l, int x) {
        return seen[static_cast<size_t>((row - 1) * raster::kCellHeight + l) * raster::kWidth +
                    static_cast<size_t>((col - 1) * raster::kCellWidth + x)];
      };
      const uint32_t bg = px(0, 8);  // the ninth column is the background but for the box codes
      uint8_t found = '?';
      for (int code = 0; code < 256; ++code) {
        const uint8_t* g = raster::Glyph(static_cast<uint8_t>(code), page);
        bool ok = true;
        uint32_t fg = bg;
        bool has_fg = false;
        for (int l = 0; l < raster::kCellHeight - 2 && ok; ++l)  // the cursor's lines left out
          for (int x = 0; x < 8 && ok; ++x) {
            const bool lit = g[l] & (0x80 >> x);
            const uint32_t p = px(l, x);
            if (!lit) {
              ok = p == bg;
            } else if (!has_fg) {
              fg = p;
              has_fg = true;
              ok = p != bg;
            } else {
              ok = p == fg;
            }
          }
        if (ok) {
          found = static_cast<uint8_t>(code == 0 || code == 255 ? 32 : code);
          break;
        }
      }
      line += page.Text(found);
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "expect" && argc >= 4) return Expect(argv[2], argv[3], std::vector<std::string>(argv + 4, argv + argc));
  if (command == "compare" && (argc == 4 || argc == 5)) {
    Ignore ignore;
    if (argc == 5 && std::sscanf(argv[4], "%d:%d-%d:%d", &ignore.r1, &ignore.c1, &ignore.r2, &ignore.c2) != 4) return 2;
    return Compare(argv[2], argv[3], ignore);
  }
  if (command == "text" && (argc == 3 || argc == 4)) {
    const CodePage* page = argc == 4 ? FindCodePage(std::atoi(argv[3])) : &DefaultCodePage();
    if (!page) return 2;
    std::fputs(Text(argv[2], *page).c_str(), stdout);
    return 0;
  }
  if (command == "key" && argc == 4) return KeyOf(argv[2], argv[3]);
  if (command == "layout" && argc == 3) {
    const int layout = ff::keyboard::LayoutNumberOf(argv[2]);
    if (layout < 0) return 1;
    std::printf("%d %d\n", layout, ff::keyboard::LayoutOf(layout).CodePage);
    return 0;
  }
  if (command == "show" && argc == 3) {
    VideoMemory video;
    CursorState cursor;
    const CodePage* page = nullptr;
    if (!ReadCells(argv[2], video, cursor, page)) return 2;
    for (int row = 1; row <= kRows; ++row) {
      std::string line;
      for (int col = 1; col <= kCols; ++col) line += page->Text(video.at(row, col).ch);
      std::printf("%s\n", line.c_str());
    }
    return 0;
  }
  if (command == "digest" && argc == 4) {
    Shot shot;
    Ignore cells;
    if (!ReadXwd(argv[2], shot) || std::sscanf(argv[3], "%d:%d-%d:%d", &cells.r1, &cells.c1, &cells.r2, &cells.c2) != 4)
      return 2;
    const std::vector<uint32_t> seen = Unscale(shot, FitPicture(shot.w, shot.h));
    uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < raster::kHeight; ++y)
      for (int x = 0; x < raster::kWidth; ++x)
        if (cells.Has(1 + y / raster::kCellHeight, 1 + x / raster::kCellWidth))
          hash = (hash ^ seen[static_cast<size_t>(y) * raster::kWidth + x]) * 1099511628211ull;
    std::printf("%016llx\n", static_cast<unsigned long long>(hash));
    return 0;
  }
  if (command == "rect" && argc == 3) {
    Shot shot;
    if (!ReadXwd(argv[2], shot)) return 2;
    const PictureRect r = FitPicture(shot.w, shot.h);
    std::printf("%d %d %d %d\n", r.x, r.y, r.w, r.h);
    return 0;
  }
  if (command == "first-bomb" && argc == 4) return FirstBomb(argv[2], std::stoi(argv[3]));
  if (command == "close" && argc == 3) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(std::stoul(argv[2]));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
  }
  if (command == "minimise" && argc == 4) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Window window = static_cast<Window>(std::stoul(argv[2]));
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    std::vector<Atom> states;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i)
        if (atoms[i] != hidden) states.push_back(atoms[i]);
      XFree(data);
    }
    if (std::strcmp(argv[3], "on") == 0) states.push_back(hidden);
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    XCloseDisplay(display);
    return 0;
  }
  if (command == "icon" && argc == 3) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, static_cast<Window>(std::stoul(argv[2])), icon, 0, 1 << 20, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) != Success || !data || count < 2) {
      std::puts("none");
      return 1;
    }
    // Format 32 comes as longs (sign-extended: only the low 32 bits count).
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    const unsigned long w = v[0], h = v[1];
    unsigned long opaque = 0;
    for (unsigned long i = 0; i < w * h && 2 + i < count; ++i) opaque += ((v[2 + i] >> 24) & 0xFF) == 0xFF;
    std::printf("%lu %lu %lu\n", w, h, opaque);
    XFree(data);
    XCloseDisplay(display);
    return 0;
  }
  if (command == "lit" && argc == 3) {
    Shot shot;
    if (!ReadXwd(argv[2], shot)) return 2;
    size_t lit = 0;
    for (uint32_t p : shot.rgb) lit += p != 0;
    std::printf("%zu\n", lit);
    return 0;
  }
  if (command == "minimum" && argc == 3) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(display, static_cast<Window>(std::stoul(argv[2])), &hints, &supplied) && (hints.flags & PMinSize))
      std::printf("%d %d\n", hints.min_width, hints.min_height);
    else
      std::puts("none");
    XCloseDisplay(display);
    return 0;
  }
  if (command == "pointer" && argc == 2) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return 2;
    bool shown = false;
    for (int i = 0; i < image->width * image->height; ++i) shown = shown || (image->pixels[i] >> 24) != 0;
    std::puts(shown ? "shown" : "hidden");
    XFree(image);
    XCloseDisplay(display);
    return 0;
  }
  if (command == "unfocus" && argc == 2) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XSetInputFocus(display, None, RevertToNone, CurrentTime);
    XCloseDisplay(display);
    return 0;
  }
  std::fputs("usage: window_check expect DIR PARAGRAPHS KEY... | compare SHOT CELLS [R1:C1-R2:C2] | text SHOT | rect SHOT | first-bomb DIR SECONDS | icon ID | pointer | unfocus | close ID | minimise ID on|off\n", stderr);
  return 2;
}
