#include "platform/window/window_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

#include "platform/os_clock.h"
#include "platform/quiet_stderr.h"
#include "platform/sdl/sdl_library.h"
#include "platform/window/key_map.h"
#include "platform/window/x11_display.h"

namespace ff::platform {
namespace {

constexpr const char* kTitle = "Fingerfall Touch-Typing";
// The picture at 4:3, as a monitor of the time showed the 720x400 mode.
constexpr int kAspectWidth = raster::kWidth;          // 720
constexpr int kAspectHeight = raster::kWidth * 3 / 4;  // 540
// Keys not yet taken are dropped beyond this many, as the PC's type-ahead
// buffer dropped keys when full.
constexpr size_t kMaxQueuedKeys = 1024;
// How long after it opens the window looks for the window manager's frame
// (FitFrame): a window manager frames a new window within moments, and one
// that never does has no frame.
constexpr Micros kFrameLookTime = 2500000;

// ---- Signals ----
// A Ctrl-C, a Ctrl-\ or a kill from the shell that started the window ends
// the run as in the terminal (both files saved). The handler only flags and
// writes a byte to a pipe. On X11 the window's wait watches that pipe beside
// the display's connection; on any other display a thread turns the byte into
// an SDL event, which is what wakes SDL's own wait.
std::atomic<int> g_end_signal{0};
int g_signal_pipe[2] = {-1, -1};
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_old_actions[std::size(kEndSignals)];
// A write to the display's connection after the X server is gone raises
// SIGPIPE, which would end the process before Xlib sees the error and the
// game saves (x11_display.h): ignored, the write fails instead.
struct sigaction g_old_pipe_action;

void OnEndSignal(int sig) {
  const int saved_errno = errno;
  int none = 0;
  g_end_signal.compare_exchange_strong(none, sig);
  const char byte = 1;
  [[maybe_unused]] ssize_t n = write(g_signal_pipe[1], &byte, 1);
  errno = saved_errno;
}

class SignalWatcher {
 public:
  // `sdl` null: no thread; the wait reads the pipe itself.
  bool Start(const sdl::Library* sdl) {
    if (pipe2(g_signal_pipe, O_CLOEXEC) != 0) return false;
    // A handler never blocks on a full pipe: one byte waiting is enough.
    fcntl(g_signal_pipe[1], F_SETFL, O_NONBLOCK);
    if (!sdl) fcntl(g_signal_pipe[0], F_SETFL, O_NONBLOCK);
    g_end_signal = 0;
    if (sdl) {
      thread_ = std::thread([sdl] {
        char byte = 0;
        // A 0 byte is the destructor's: time to go.
        while (read(g_signal_pipe[0], &byte, 1) == 1 && byte != 0) {
          SDL_Event wake{};
          wake.type = SDL_USEREVENT;
          sdl->SDL_PushEvent(&wake);
        }
      });
    }
    for (size_t i = 0; i < std::size(kEndSignals); ++i) {
      struct sigaction sa {};
      sa.sa_handler = OnEndSignal;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = SA_RESTART;
      sigaction(kEndSignals[i], &sa, &g_old_actions[i]);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &g_old_pipe_action);
    return true;
  }
  ~SignalWatcher() {
    if (g_signal_pipe[0] < 0) return;
    for (size_t i = 0; i < std::size(kEndSignals); ++i) sigaction(kEndSignals[i], &g_old_actions[i], nullptr);
    sigaction(SIGPIPE, &g_old_pipe_action, nullptr);
    if (thread_.joinable()) {
      const char stop = 0;
      // Blocking again: the stop byte must get through.
      fcntl(g_signal_pipe[1], F_SETFL, 0);
      [[maybe_unused]] ssize_t n = write(g_signal_pipe[1], &stop, 1);
      thread_.join();
    }
    close(g_signal_pipe[0]);
    close(g_signal_pipe[1]);
    g_signal_pipe[0] = g_signal_pipe[1] = -1;
  }
  // Empties the pipe (no thread reads it).
  static void Drain() {
    char bytes[64];
    while (read(g_signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
  }

 private:
  std::thread thread_;
};

#ifdef FF_WINDOW_ICON
#include "window_icon.inc"
#endif

bool SameCursor(const CursorState& a, const CursorState& b) {
  return a.row == b.row && a.col == b.col && a.visible == b.visible;
}


}  // namespace

PictureRect FitPicture(int w, int h) {
  if (w <= 0 || h <= 0) return {};
  // The widest 4:3 rectangle inside.
  const int pw = std::min(w, static_cast<int>(static_cast<int64_t>(h) * kAspectWidth / kAspectHeight));
  const int ph = static_cast<int>(static_cast<int64_t>(pw) * kAspectHeight / kAspectWidth);
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

bool WindowPlatform::DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

void WindowPlatform::ShowStartUpError(const std::string& text) {
  const sdl::Library* sdl = sdl::Load();
  if (!sdl) return;
  QuietStderr quiet;
  // Through the display's own driver: without one, SDL tries a helper
  // program first, which may not be there.
  if (!sdl->SDL_WasInit(SDL_INIT_VIDEO)) {
    sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  }
  sdl->SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, text.c_str(), nullptr);
}

namespace {
// The display the session names, as a player would say it: "the display
// :0", "the Wayland display wayland-0".
std::string DisplayNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland && !(x11 && *x11)) return std::string("the Wayland display ") + wayland;
  if (x11 && *x11) return std::string("the display ") + x11;
  return "a display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}
}  // namespace

std::unique_ptr<WindowPlatform> WindowPlatform::Open(const std::function<std::unique_ptr<AudioSink>()>& open_sink,
                                                     std::string& error) {
  std::unique_ptr<WindowPlatform> platform(new WindowPlatform());
  if (!platform->SetUp(error)) return nullptr;
  if (open_sink) {
    if (auto sink = open_sink()) platform->sink_ = std::move(sink);
  }
  return platform;
}

namespace {
// One watcher for the one window a process opens.
std::unique_ptr<SignalWatcher> g_watcher;
}  // namespace

bool WindowPlatform::SetUp(std::string& error) {
  sdl_ = sdl::Load();
  if (!sdl_) {
    error = "fingerfall: no window can be opened: SDL2's library (libSDL2-2.0.so.0) is missing";
    return false;
  }
  // The game's own signal handling, not SDL's (which would turn Ctrl-C into
  // a closed window); the screen saver stays allowed, as for any program
  // that is not playing a film.
  sdl_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl_->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's surface handed to the display as it is (on X11, shared
  // memory), rather than through a renderer SDL would otherwise put behind
  // it, which redraws the whole window for each change: without a GPU that
  // costs a third of a core in play.
  sdl_->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  sdl_->SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
  int init = 0;
  {
    QuietStderr quiet;
    init = sdl_->SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (init != 0) {
    error = "fingerfall: no window can be opened: cannot connect to " + DisplayNamed();
    return false;
  }
  video_up_ = true;
  // With no desktop to reach, SDL falls back on drivers that show nothing
  // (offscreen) or take over the console: a window nobody sees is no window.
  // A driver the player asked for by SDL_VIDEODRIVER is theirs to choose.
  const char* driver = sdl_->SDL_GetCurrentVideoDriver();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  const bool desktop = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
  if (!desktop && !(chosen && *chosen)) {
    error = "fingerfall: no window can be opened: cannot connect to " + DisplayNamed();
    return false;
  }
  // The largest whole multiple of 720x540 the desktop has room for: its
  // usable area (less its panels) less the window manager's frame.
  SDL_Rect usable{};
  const bool known = sdl_->SDL_GetDisplayUsableBounds(0, &usable) == 0;
  auto steps = [known, usable](int top, int left, int bottom, int right) {
    if (!known) return 1;
    return std::max(1, std::min((usable.w - left - right) / kAspectWidth, (usable.h - top - bottom) / kAspectHeight));
  };
  first_steps_ = steps;
  const int scale = steps(0, 0, 0, 0);
  window_ = sdl_->SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kAspectWidth * scale,
                                   kAspectHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error = std::string("fingerfall: cannot open a window: ") + sdl_->SDL_GetError();
    return false;
  }
  // Below one step, nearest neighbour would drop rows and columns of the
  // glyphs ("Beginner" would read "Bcginncr"): the window gets no smaller.
  sdl_->SDL_SetWindowMinimumSize(window_, kAspectWidth, kAspectHeight);
#ifdef FF_WINDOW_ICON
  // The project's icon (data/fingerfall.svg, rendered at build time), for
  // task bars and window lists.
  if (SDL_Surface* icon = sdl_->SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<unsigned char*>(kIconPixels), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_RGBA32)) {
    sdl_->SDL_SetWindowIcon(window_, icon);
    sdl_->SDL_FreeSurface(icon);
  }
#endif
  // No renderer: the game changes a few cells at a time, and only the
  // pixel rows that changed are scaled and handed to the display (without
  // a GPU, a renderer would redraw the whole window for each bomb's step).
  // On X11 they go into a canvas of the window's own (x11_display.h), put
  // on the window with no wait for the server; elsewhere into SDL's window
  // surface. No vsync wait either: the display shows what it was handed at
  // its next refresh.
  display_fd_ = x11::Watch(*sdl_, window_);
  int w = 0, h = 0;
  sdl_->SDL_GetWindowSize(window_, &w, &h);
  x11::Canvas canvas;
  if (!(display_fd_ >= 0 && x11::OpenCanvas(w, h, canvas)) && !sdl_->SDL_GetWindowSurface(window_)) {
    error = std::string("fingerfall: cannot draw in the window: ") + sdl_->SDL_GetError();
    return false;
  }
  sdl_->SDL_StartTextInput();
  g_watcher = std::make_unique<SignalWatcher>();
  if (!g_watcher->Start(display_fd_ >= 0 ? nullptr : sdl_)) {
    error = std::string("fingerfall: cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  // A black window until the game's first screen, which follows at once:
  // the start-up keys, which a window gets only once it is up and has the
  // focus, are taken while the title shows (StartUpKeysLate).
  Show(true);
  frame_look_until_ = MonotonicMicros() + kFrameLookTime;
  return true;
}

WindowPlatform::~WindowPlatform() {
  sink_.reset();
  g_watcher.reset();
  if (display_fd_ >= 0) {
    x11::CloseCanvas();
    x11::Unwatch();
  }
  // A window on a lost display is gone with it, and so is a destroyed one.
  if (window_ && !Broken()) sdl_->SDL_DestroyWindow(window_);
  // SDL's video stays initialised: the window is gone, and the process
  // ends next. Shutting it down would unload the display libraries SDL
  // brought in, with the allocations they keep for the process's life
  // (the desktop bus's connection among them) still held: the leak checker
  // then sees them orphaned.
}

void WindowPlatform::ShowMessage(const std::string& text) {
  // A box of its own (on a connection of its own) when the window is gone.
  if (sdl_) sdl_->SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, text.c_str(), Broken() ? nullptr : window_);
}

bool WindowPlatform::Broken() const { return display_fd_ >= 0 && (x11::Lost() || x11::Refused()); }

std::string WindowPlatform::BrokenMessage() const {
  if (display_fd_ < 0) return "";
  if (x11::Lost()) return "fingerfall: the connection to the display was lost";
  if (!x11::Refused()) return "";
  if (x11::WindowDestroyed()) return "fingerfall: the window was destroyed by another program";
  return "fingerfall: the display refused a request of the window: " + x11::RefusalText();
}

bool WindowPlatform::FitFrame() {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (sdl_->SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return false;
  if (top + left + bottom + right == 0) return false;
  const int first = first_steps_(0, 0, 0, 0);
  const int steps = first_steps_(top, left, bottom, right);
  if (steps < first) {
    sdl_->SDL_SetWindowSize(window_, kAspectWidth * steps, kAspectHeight * steps);
    sdl_->SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  return true;
}

// ---- Screen ----

void WindowPlatform::Present(const VideoMemory& video, const CursorState& cursor) {
  video_ = video;
  cursor_ = cursor;
  has_video_ = true;
  PumpEvents();
  if (!Held()) Refresh(false);
}

void WindowPlatform::Refresh(bool force) {
  static_assert(sizeof(Cell) == 2, "rows of cells compare as bytes");
  dirty_.clear();
  if (!has_video_) {
    if (force) Show(true);
    return;
  }
  const bool blink = cursor_.visible && BlinkOn(MonotonicMicros());
  const bool cursor_moved = !SameCursor(cursor_, drawn_cursor_) || blink != drawn_blink_;
  for (int row = 1; row <= kRows; ++row) {
    // The cells that changed, from the first to the last; and those the
    // cursor left or reached.
    int first = kCols + 1, last = 0;
    if (!drawn_) {
      first = 1;
      last = kCols;
    } else if (std::memcmp(video_.cells[row - 1], drawn_video_.cells[row - 1], sizeof video_.cells[row - 1]) != 0) {
      const Cell* now = video_.cells[row - 1];
      const Cell* was = drawn_video_.cells[row - 1];
      first = 1;
      while (now[first - 1] == was[first - 1]) ++first;
      last = kCols;
      while (now[last - 1] == was[last - 1]) --last;
    }
    if (cursor_moved) {
      for (const CursorState* c : {&cursor_, &drawn_cursor_}) {
        if (c->row != row || c->col < 1 || c->col > kCols) continue;
        first = std::min(first, c->col);
        last = std::max(last, c->col);
      }
    }
    if (first > last) continue;
    // The band of those cells' pixels as it was, to see what changed.
    const int left = (first - 1) * raster::kCellWidth, width = (last - first + 1) * raster::kCellWidth;
    raster::Pixel* band = pixels_.data() + static_cast<size_t>(row - 1) * raster::kCellHeight * raster::kWidth;
    before_.resize(static_cast<size_t>(raster::kCellHeight * width));
    for (int line = 0; line < raster::kCellHeight; ++line)
      std::memcpy(&before_[static_cast<size_t>(line * width)], band + static_cast<size_t>(line * raster::kWidth + left),
                  static_cast<size_t>(width) * sizeof(raster::Pixel));
    for (int col = first; col <= last; ++col) raster::DrawCell(video_.at(row, col), row, col, pixels_.data(), *page_);
    if (blink && row == cursor_.row) raster::DrawCursor(video_, cursor_, pixels_.data());
    // Only the pixel rows that came out different, and of them only the
    // columns that did: a dash moving one cell is a few rows of two cells.
    for (int line = 0; line < raster::kCellHeight; ++line) {
      const raster::Pixel* now = band + static_cast<size_t>(line) * raster::kWidth + left;
      const raster::Pixel* was = &before_[static_cast<size_t>(line * width)];
      if (std::memcmp(now, was, static_cast<size_t>(width) * sizeof(raster::Pixel)) == 0) continue;
      int x0 = 0, x1 = width - 1;
      while (now[x0] == was[x0]) ++x0;
      while (now[x1] == was[x1]) --x1;
      dirty_.push_back({(row - 1) * raster::kCellHeight + line, left + x0, left + x1});
    }
  }
  drawn_video_ = video_;
  drawn_cursor_ = cursor_;
  drawn_blink_ = blink;
  drawn_ = true;
  if (force || !dirty_.empty()) Show(force);
}

namespace {
// The source row or column an output one shows: the one under its centre,
// as a graphics card samples a texture by nearest neighbour.
int SourceOf(int out, int out_size, int source_size) {
  return static_cast<int>((2 * static_cast<int64_t>(out) + 1) * source_size / (2 * static_cast<int64_t>(out_size)));
}

// The first output row or column (of out_size) that shows source `s` or one
// after it.
int FirstShowing(int s, int out_size, int source_size) {
  int o = std::max(0, static_cast<int>(static_cast<int64_t>(s) * out_size / source_size) - 1);
  while (o < out_size && SourceOf(o, out_size, source_size) < s) ++o;
  return o;
}
}  // namespace

ScaledSpan ScaleSpan(const raster::Pixel* source, int first, int last, int left, int right, const PictureRect& rect,
                     uint8_t* out, int pitch, const RowConverter* convert) {
  ScaledSpan span;
  first = std::max(first, 0);
  last = std::min(last, raster::kHeight - 1);
  left = std::max(left, 0);
  right = std::min(right, raster::kWidth - 1);
  if (rect.w <= 0 || rect.h <= 0 || first > last || left > right) return span;
  span.y0 = FirstShowing(first, rect.h, raster::kHeight);
  span.y1 = FirstShowing(last + 1, rect.h, raster::kHeight);
  span.x0 = FirstShowing(left, rect.w, raster::kWidth);
  span.x1 = FirstShowing(right + 1, rect.w, raster::kWidth);
  const int n = span.x1 - span.x0;
  if (n <= 0 || span.y1 <= span.y0) return {};
  const int bytes = convert ? convert->bytes_per_pixel : static_cast<int>(sizeof(raster::Pixel));
  // The source column of each output column, and the row being built when
  // the target's pixels are not the raster's.
  thread_local std::vector<int> columns;
  thread_local std::vector<raster::Pixel> scaled;
  columns.resize(static_cast<size_t>(n));
  for (int x = 0; x < n; ++x) columns[static_cast<size_t>(x)] = SourceOf(span.x0 + x, rect.w, raster::kWidth);
  if (convert) scaled.resize(static_cast<size_t>(n));
  const uint8_t* made = nullptr;  // the last output row computed
  int made_from = -1;             // its source row
  for (int y = span.y0; y < span.y1; ++y) {
    uint8_t* o = out + static_cast<size_t>(y) * static_cast<size_t>(pitch) + static_cast<size_t>(span.x0) * static_cast<size_t>(bytes);
    const int sy = SourceOf(y, rect.h, raster::kHeight);
    if (sy == made_from) {
      // The same source row as the output row above: the same pixels.
      std::memcpy(o, made, static_cast<size_t>(n) * static_cast<size_t>(bytes));
      continue;
    }
    const raster::Pixel* in = source + static_cast<size_t>(sy) * raster::kWidth;
    raster::Pixel* row = convert ? scaled.data() : reinterpret_cast<raster::Pixel*>(o);
    for (int x = 0; x < n; ++x) row[x] = in[columns[static_cast<size_t>(x)]];
    if (convert) convert->convert(row, n, o, convert->context);
    made = o;
    made_from = sy;
  }
  return span;
}

void ScaleRows(const raster::Pixel* source, int first, int last, const PictureRect& rect, raster::Pixel* out,
               int pitch, int* y0, int* y1) {
  const ScaledSpan span = ScaleSpan(source, first, last, 0, raster::kWidth - 1, rect, reinterpret_cast<uint8_t*>(out),
                                    pitch * static_cast<int>(sizeof(raster::Pixel)));
  *y0 = span.y0;
  *y1 = span.y1;
}

namespace {
// SDL's conversion of ARGB pixels into a surface's format, a row at a time.
struct SurfaceConversion {
  const sdl::Library* sdl;
  SDL_Surface* surface;
};
void ConvertIntoSurface(const raster::Pixel* in, int n, uint8_t* out, void* context) {
  const auto* c = static_cast<const SurfaceConversion*>(context);
  c->sdl->SDL_ConvertPixels(n, 1, SDL_PIXELFORMAT_ARGB8888, in, n * static_cast<int>(sizeof(raster::Pixel)),
                            c->surface->format->format, out, c->surface->pitch);
}
// Source rows this close together go to the display as one rectangle: each
// rectangle is a request of its own for the server.
constexpr int kJoinGap = 4;
}  // namespace

void WindowPlatform::Show(bool whole) {
  if (Broken()) return;
  // Where the pixels go: the canvas on X11, else SDL's surface (anew after
  // a resize).
  int w = 0, h = 0;
  sdl_->SDL_GetWindowSize(window_, &w, &h);
  x11::Canvas canvas;
  SDL_Surface* surface = nullptr;
  uint8_t* target = nullptr;
  int pitch = 0;
  int bytes = 4;
  RowConverter converter;
  bool direct = true;
  if (display_fd_ >= 0 && x11::OpenCanvas(w, h, canvas)) {
    whole = whole || canvas.fresh;
    target = canvas.pixels;
    pitch = canvas.pitch;
    bytes = canvas.bytes_per_pixel;
    direct = canvas.raster_layout;
    converter = {bytes, canvas.convert, canvas.context};
  } else {
    surface = sdl_->SDL_GetWindowSurface(window_);
    if (!surface) return;
    w = surface->w;
    h = surface->h;
    bytes = surface->format->BytesPerPixel;
    pitch = surface->pitch;
  }
  const PictureRect fit = FitPicture(w, h);
  const bool lock = surface && SDL_MUSTLOCK(surface);
  if (lock) sdl_->SDL_LockSurface(surface);
  if (surface) target = static_cast<uint8_t*>(surface->pixels);
  // Straight into the target when its pixels are the raster's (xRGB words);
  // else each output row is made once and converted.
  SurfaceConversion conversion{sdl_, surface};
  if (surface) {
    converter = {bytes, &ConvertIntoSurface, &conversion};
    direct = surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  }
  uint8_t* corner = target + static_cast<size_t>(fit.y) * static_cast<size_t>(pitch) + static_cast<size_t>(fit.x) * static_cast<size_t>(bytes);
  rects_.clear();
  if (whole) {
    if (surface) {
      sdl_->SDL_FillRect(surface, nullptr, sdl_->SDL_MapRGB(surface->format, 0, 0, 0));
    } else {
      for (int y = 0; y < h; ++y) std::memset(target + static_cast<size_t>(y) * static_cast<size_t>(pitch), 0, static_cast<size_t>(w) * static_cast<size_t>(bytes));
    }
    if (drawn_) ScaleSpan(pixels_.data(), 0, raster::kHeight - 1, 0, raster::kWidth - 1, fit, corner, pitch, direct ? nullptr : &converter);
    rects_.push_back({0, 0, w, h});
  } else if (drawn_) {
    // Runs of dirty source rows (they come in order), each with the columns
    // that changed in any of its rows.
    for (size_t i = 0; i < dirty_.size();) {
      int first = dirty_[i].y, last = first, left = dirty_[i].x0, right = dirty_[i].x1;
      for (++i; i < dirty_.size() && dirty_[i].y - last <= kJoinGap; ++i) {
        last = dirty_[i].y;
        left = std::min(left, dirty_[i].x0);
        right = std::max(right, dirty_[i].x1);
      }
      const ScaledSpan s = ScaleSpan(pixels_.data(), first, last, left, right, fit, corner, pitch, direct ? nullptr : &converter);
      if (s.x1 > s.x0 && s.y1 > s.y0) rects_.push_back({fit.x + s.x0, fit.y + s.y0, s.x1 - s.x0, s.y1 - s.y0});
    }
  }
  if (lock) sdl_->SDL_UnlockSurface(surface);
  if (rects_.empty()) return;
  if (!surface) {
    static_assert(sizeof(x11::CanvasRect) == sizeof(SDL_Rect), "the same four ints");
    x11::PutCanvas(reinterpret_cast<const x11::CanvasRect*>(rects_.data()), static_cast<int>(rects_.size()));
  } else if (whole) {
    sdl_->SDL_UpdateWindowSurface(window_);
  } else {
    sdl_->SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
}

// ---- Events ----

void WindowPlatform::PumpEvents() {
  // On X11 the events come on the connection, which the wait's poll
  // watches: when it last found nothing there, and nothing waits in Xlib's
  // queue or SDL's, there is nothing to pump (and SDL would try the socket
  // a few times for nothing). What comes meanwhile wakes the next wait, and
  // what a call that waited for an answer read off the socket is found by
  // the next wait's look at Xlib's queue.
  const bool pump = display_fd_ < 0 || display_readable_ || x11::EventsInQueue() ||
                    sdl_->SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  display_readable_ = false;
  SDL_Event event;
  while (pump && !Broken() && sdl_->SDL_PollEvent(&event)) Handle(event);
  // The window manager frames the window once it is shown: a title bar
  // that would push the bottom rows off the screen takes a step off the
  // first size.
  if (frame_look_until_ != 0 && !Broken()) {
    if (FitFrame() || MonotonicMicros() >= frame_look_until_) frame_look_until_ = 0;
  }
}

void WindowPlatform::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: closed_ = true; return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: closed_ = true; return;
        // Held while the window cannot be seen, as SDL's own flags tell
        // (the events of hiding and minimising come in either order).
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_SHOWN: {
          const Uint32 flags = sdl_->SDL_GetWindowFlags(window_);
          SetHeld((flags & SDL_WINDOW_HIDDEN) != 0, (flags & SDL_WINDOW_MINIMIZED) != 0);
          return;
        }
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (!Held()) Refresh(true);
          return;
        // The player turned to another window in a game: it pauses as Esc
        // pauses it, and waits for them.
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focus_pause_.Request();
          return;
        default: return;
      }
    // The pointer comes back when the mouse moves (and not for a motion
    // SDL reports when the window moves under a still pointer).
    case SDL_MOUSEMOTION:
      if (pointer_hidden_) {
        int x = 0, y = 0;
        sdl_->SDL_GetGlobalMouseState(&x, &y);
        if (x != pointer_x_ || y != pointer_y_) HidePointer(false);
      }
      return;
    case SDL_KEYDOWN: {
      const window::KeyPress press = window::MapKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      swallow_text_ = press.swallow_text;
      // Out of the way of the picture while the player types.
      HidePointer(true);
      if (press.toggle_full_screen) {
        if (event.key.repeat) return;
        full_screen_ = !full_screen_;
        sdl_->SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
      }
      // A key typed while the game is held would act on a game nobody
      // sees; it is dropped.
      if (press.key.empty() || Held()) return;
      if (keys_.size() < kMaxQueuedKeys) keys_.push_back(press.key);
      return;
    }
    case SDL_TEXTINPUT: {
      if (swallow_text_) {
        swallow_text_ = false;
        return;
      }
      if (Held()) return;
      for (std::string& key : window::MapTextInput(event.text.text, *page_)) {
        if (keys_.size() < kMaxQueuedKeys) keys_.push_back(std::move(key));
      }
      return;
    }
    default: return;
  }
}

void WindowPlatform::SetHeld(bool hidden, bool minimised) {
  const bool was = Held();
  hidden_ = hidden;
  minimised_ = minimised;
  if (!was && Held()) held_clock_.Hold(MonotonicMicros());
  if (was && !Held()) {
    held_clock_.Release(MonotonicMicros());
    Refresh(true);
  }
}

void WindowPlatform::HidePointer(bool hide) {
  if (hide == pointer_hidden_) return;
  pointer_hidden_ = hide;
  if (hide) sdl_->SDL_GetGlobalMouseState(&pointer_x_, &pointer_y_);
  sdl_->SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
}

// The line the game's pause screen writes at row 6, column 15.
bool WindowPlatform::EndPending() const { return closed_ || g_end_signal != 0 || Broken(); }

int WindowPlatform::PendingSignal() {
  if (g_end_signal) return g_end_signal;
  // Closing the window is the desktop's hang-up, and so is losing the
  // display under it or the window itself.
  if (closed_ || Broken()) return SIGHUP;
  return 0;
}

// ---- Keys and time ----

std::u32string WindowPlatform::DesktopKeys() { return window::DesktopKeysFromKeymap(sdl_->SDL_GetKeyFromScancode); }

void WindowPlatform::UseCodePage(const CodePage& page) {
  if (&page == page_) return;
  page_ = &page;
  // Every cell again at the next refresh: the same bytes are other glyphs.
  drawn_ = false;
}

std::string WindowPlatform::ReadKey() {
  PumpEvents();
  return focus_pause_.Next(keys_, video_);
}

Micros WindowPlatform::Now() {
  return held_clock_.Now(MonotonicMicros());
}

Micros WindowPlatform::HeldSoFar() const {
  const Micros raw = MonotonicMicros();
  return raw - held_clock_.Now(raw);
}

void WindowPlatform::Wait(Micros t, bool until_key) {
  const Micros held_before = HeldSoFar();
  for (;;) {
    PumpEvents();
    if (EndPending()) return;
    // A wait for keys after a hold returns, so that its caller reads the
    // time of day again (outside a game it has caught up meanwhile).
    if (until_key && !Held() && HeldSoFar() != held_before) return;
    // Nothing to draw and no clock running while held: sleep until the
    // window comes back (or is closed, or a signal comes).
    Micros wait = -1;
    if (!Held()) {
      Refresh(false);  // the cursor's blink
      const Micros now = Now();
      if (until_key && !keys_.empty()) return;
      if (now >= t) return;
      wait = t - now;
      if (has_video_ && cursor_.visible) {
        const Micros raw = MonotonicMicros();
        const Micros toggle = (raw / kBlinkHalfPeriod + 1) * kBlinkHalfPeriod;
        wait = std::min(wait, toggle - raw);
      }
    }
    WaitForEvent(wait);
  }
}

void WindowPlatform::WaitForEvent(Micros wait) {
  // Rounded up to milliseconds: a wake-up a little late, never a busy loop
  // over the last fraction of one.
  const int ms = wait < 0 ? -1 : static_cast<int>(std::min<Micros>((wait + 999) / 1000, 1 << 30));
  if (display_fd_ < 0) {
    if (ms < 0) {
      sdl_->SDL_WaitEvent(nullptr);
    } else {
      sdl_->SDL_WaitEventTimeout(nullptr, ms);
    }
    return;
  }
  // Events Xlib has already read (while drawing, say) would never wake the
  // poll.
  if (Broken() || x11::EventsQueued()) {
    display_readable_ = true;
    return;
  }
  pollfd fds[2] = {{display_fd_, POLLIN, 0}, {g_signal_pipe[0], POLLIN, 0}};
  poll(fds, 2, ms);  // interrupted by a signal: the caller looks again
  if (fds[0].revents != 0) display_readable_ = true;
  if (fds[1].revents != 0) SignalWatcher::Drain();
}

void WindowPlatform::SleepUntil(Micros t) { Wait(t, false); }

void WindowPlatform::WaitForInput(Micros t) { Wait(t, true); }

// The time of day as far as the game's clock has gone: within a game,
// behind the real one by every span the window was out of sight.
LocalTime WindowPlatform::LocalNow() {
  return LocalTimeNow(held_clock_.TimeOfDayBehind(HeldSoFar(), focus_pause_.GameInPlay()));
}

// ---- Sound ----

void WindowPlatform::StartSound(const SoundEntry& entry, Micros start) { sink_->Start(entry, start); }

void WindowPlatform::StopSound() { sink_->Stop(); }

}  // namespace ff::platform
