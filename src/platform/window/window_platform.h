// The game in a desktop window: the PC's colour text mode drawn pixel for
// pixel (raster/), keys from the window's key events, the OS clocks, and an
// audio sink for the speaker. SDL2 is reached through the run-time table of
// sdl/sdl_library.h, so a player who never opens a window never maps it.
//
// The window is redrawn only when the picture changes: a new screen, the
// cursor's blink, an expose or a resize. While it is minimised (or hidden)
// the game's clock stands still, as it does while a terminal is too small.
// Closing it ends the run as a hang-up does (both files saved), and so do
// losing the display under it and the window destroyed by another program
// (x11_display.h).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_sink.h"
#include "platform/held_clock.h"
#include "platform/focus_pause.h"
#include "platform/platform.h"
#include "platform/raster/raster.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;

namespace ff::platform {

namespace sdl {
struct Library;
}

// Where the 720x400 picture goes in an output of w x h pixels: the largest
// 4:3 rectangle that fits, centred; the rest is black. (The window first
// opens at a whole multiple of 720x540, where every glyph column has the
// same width; a window the player maximises or resizes is filled as far as
// 4:3 allows.)
struct PictureRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PictureRect&) const = default;
};
PictureRect FitPicture(int w, int h);

// Scales the source rows [first, last] of a 720x400 picture into `out`
// (the rectangle's own pixels, `pitch` pixels a row, its top-left at the
// rectangle's corner) by nearest neighbour: each output row and column
// shows the source one under its centre. Returns the output rows written,
// [*y0, *y1).
void ScaleRows(const raster::Pixel* source, int first, int last, const PictureRect& rect, raster::Pixel* out,
               int pitch, int* y0, int* y1);

// How output pixels are made where the target's are not the raster's: n
// ARGB pixels into n of `bytes_per_pixel` each.
struct RowConverter {
  int bytes_per_pixel = 4;
  void (*convert)(const raster::Pixel* in, int n, uint8_t* out, void* context) = nullptr;
  void* context = nullptr;
};
// The output pixels a span covers, relative to the rectangle's corner:
// columns [x0, x1), rows [y0, y1).
struct ScaledSpan {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};
// ScaleRows for the source columns [left, right] of the rows [first, last]
// alone, into `out` (the rectangle's corner; `pitch` bytes a row) in the
// target's own pixel format: the raster's words without `convert`. Each
// distinct output row is made once; the rows that repeat it (two or three
// of them at 1080 rows) are copies.
ScaledSpan ScaleSpan(const raster::Pixel* source, int first, int last, int left, int right, const PictureRect& rect,
                     uint8_t* out, int pitch, const RowConverter* convert = nullptr);

class WindowPlatform : public Platform {
 public:
  // Half a period of the cursor's blink. The VGA blinked faster (16 of its
  // 70 frames a second); this keeps the blink to two redraws a second.
  static constexpr Micros kBlinkHalfPeriod = 500000;

  // Whether a desktop session is there to open a window on.
  static bool DisplayAvailable();
  // Shows a start-up failure in a message box of its own, where SDL can
  // show one (a player started from the desktop's menu has no terminal to
  // read it on); quietly nothing where it cannot.
  static void ShowStartUpError(const std::string& text);
  // Opens the window; then `open_sink` is called for the speaker (after the
  // video is up, so that the two never initialise SDL at the same time).
  // Null with a one-line `error` when no window can be opened.
  static std::unique_ptr<WindowPlatform> Open(const std::function<std::unique_ptr<AudioSink>()>& open_sink,
                                              std::string& error);
  ~WindowPlatform() override;
  WindowPlatform(const WindowPlatform&) = delete;
  WindowPlatform& operator=(const WindowPlatform&) = delete;

  // Whether the player closed the window.
  bool Closed() const { return closed_; }
  // Whether the window can no longer be used: the connection to the
  // display broke under it (the X server gone, or the window killed from
  // outside), or the display refused one of its requests (the window
  // destroyed by another program). The run then ends as on a hang-up, and
  // nothing is drawn any more.
  bool Broken() const;
  // The line saying why the window could not go on; empty while it can.
  std::string BrokenMessage() const;
  // Shows a message box over the desktop (for messages after the run, when
  // no terminal is there to read them).
  void ShowMessage(const std::string& text);
  // The game is being played, which losing the focus pauses (the entry
  // point knows; the platform knows nothing of the game).
  void SetPauseGate(std::function<bool()> gate) { focus_pause_.SetGate(std::move(gate)); }
  // Puts a key ahead of every key typed, as if typed before the game began
  // (the desktop menu's "Play in monochrome" types M).
  void TypeAhead(const std::string& key) { keys_.push_front(key); }

  // ---- Platform ----
  void Present(const VideoMemory& video, const CursorState& cursor) override;
  std::string ReadKey() override;
  // Monotonic time, less the time the window was minimised.
  Micros Now() override;
  void SleepUntil(Micros t) override;
  void WaitForInput(Micros t) override;
  LocalTime LocalNow() override;
  void StartSound(const SoundEntry& entry, Micros start) override;
  void StopSound() override;
  int PendingSignal() override;
  std::u32string DesktopKeys() override;
  // The cells are drawn with this page's glyphs and text input becomes its
  // bytes; a new page draws the whole picture again.
  void UseCodePage(const CodePage& page) override;
  // A window gets keys only once it is up and has the focus.
  bool StartUpKeysLate() override { return true; }

 private:
  WindowPlatform() = default;
  bool SetUp(std::string& error);
  // The first size made to fit the window manager's frame, once it is
  // known: false until then.
  bool FitFrame();
  void Wait(Micros t, bool until_key);
  // All the time the window has been out of sight.
  Micros HeldSoFar() const;
  // Sleeps until an event or a signal comes, or `wait` has passed (-1: no
  // limit).
  void WaitForEvent(Micros wait);
  // Handles every waiting event without blocking.
  void PumpEvents();
  void Handle(const SDL_Event& event);
  void SetHeld(bool hidden, bool minimised);
  bool Held() const { return hidden_ || minimised_; }
  bool EndPending() const;
  // The pause screen (the game's PauseGame) is on the screen.
  // The pointer hidden (the player types, or full screen) or shown again.
  void HidePointer(bool hide);
  // Whether the blink is in its lit half at raw time `now`.
  static bool BlinkOn(Micros raw_now) { return (raw_now / kBlinkHalfPeriod) % 2 == 0; }
  // Redraws the rows of cells that changed (or the cursor's blink), and
  // hands the display just the pixels of them that changed; `force` shows
  // the whole window.
  void Refresh(bool force);
  // Scales the changed pixels (dirty_) into the window and hands them to
  // the display; the whole picture and the letterbox when `whole`.
  void Show(bool whole);

  const sdl::Library* sdl_ = nullptr;
  SDL_Window* window_ = nullptr;
  int display_fd_ = -1;  // the X11 connection's, which the wait watches; -1 elsewhere
  // The connection may have something to read: the last poll found it so
  // (true until a first pump).
  bool display_readable_ = true;
  bool video_up_ = false;
  std::unique_ptr<AudioSink> sink_ = std::make_unique<NullAudioSink>();
  std::vector<raster::Pixel> pixels_ = std::vector<raster::Pixel>(raster::kPixels);
  // A source pixel row Refresh changed, from column x0 to x1.
  struct DirtyRow {
    int y, x0, x1;
  };
  std::vector<DirtyRow> dirty_;
  std::vector<raster::Pixel> before_;  // a row of cells as it was, to compare with
  std::vector<SDL_Rect> rects_;        // what a Show hands to the display

  VideoMemory video_;
  CursorState cursor_;
  bool has_video_ = false;
  // What pixels_ holds.
  VideoMemory drawn_video_;
  CursorState drawn_cursor_;
  bool drawn_blink_ = false;
  bool drawn_ = false;
  const CodePage* page_ = &DefaultCodePage();

  std::deque<std::string> keys_;
  bool swallow_text_ = false;
  bool full_screen_ = false;
  bool closed_ = false;
  bool hidden_ = false;
  bool minimised_ = false;
  HeldClock held_clock_;  // held while hidden or minimised
  // Until when (raw monotonic time) the window manager's frame is looked
  // for; 0 once found or given up.
  Micros frame_look_until_ = 0;
  // The whole steps of 720x540 the desktop has room for, less a frame of
  // the given sizes (top, left, bottom, right).
  std::function<int(int, int, int, int)> first_steps_;
  // The focus lost in a game: Esc is read until the pause screen shows.
  FocusPause focus_pause_;
  // The pointer hidden, where it was on the screen then.
  bool pointer_hidden_ = false;
  int pointer_x_ = 0, pointer_y_ = 0;
};

}  // namespace ff::platform
