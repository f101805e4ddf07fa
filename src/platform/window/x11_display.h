// The window's connection to the X server, as SDL's X11 driver opened it.
//
// The window needs two things of it that SDL does not give:
//  - Its file descriptor, so that the window's wait can watch it beside the
//    signal pipe. SDL's own wait is woken from another thread through a
//    second connection of SDL's, and after the server is gone it spins on the
//    dead one until its timeout.
//  - Its loss caught. Xlib's way with a connection that breaks (the server
//    ended, or the window killed from outside: xkill) is to print "X
//    connection ... broken" and end the process, with nothing saved. Here
//    Xlib is told to return to its caller instead, the connection is marked
//    lost, and the game ends as on a hang-up, through its usual save. This
//    needs libX11 1.7 or later (XSetIOErrorExitHandler); an older one still
//    ends the process as before.
//  - Its refusals caught. Xlib's way with a request the server refuses (an X
//    protocol error: a request on the window after another program
//    destroyed it, as `xdotool windowclose` does) is to print "X Error of
//    failed request" and end the process, with nothing saved. Here the
//    refusal is noted and the game ends as on a hang-up, through its usual
//    save, saying why in one line. This replaces SDL's own handler too,
//    which only puts back a changed display mode (the game changes none)
//    before calling Xlib's.
#pragma once

#include <string>

struct SDL_Window;

namespace ff::platform {
namespace sdl {
struct Library;
}

namespace x11 {

// For a window of SDL's X11 driver: catches the loss of its connection and
// returns the connection's file descriptor. -1 for any other driver, when
// nothing was installed.
int Watch(const sdl::Library& sdl, SDL_Window* window);
// Gives Xlib its own handling of a broken connection back.
void Unwatch();
// Whether the connection broke (set from inside whatever Xlib call met it).
bool Lost();
// Whether the display refused one of the window's requests.
bool Refused();
// Whether the window is gone from the display (destroyed by another
// program), once a request was refused: asks the server, so only from the
// window's thread.
bool WindowDestroyed();
// The first refused request, as Xlib names it ("BadWindow (invalid Window
// parameter), request 131.55"): empty when none was.
std::string RefusalText();
// Sends what Xlib holds for the server, and says whether events wait in
// Xlib's own queue (read off the socket already, by a call that waited for
// an answer): the wait must not sleep on the descriptor then. Reads nothing
// from the socket: the wait's poll looks there.
bool EventsQueued();
// Whether Xlib's queue holds events, asking nothing of the connection (no
// flush, no read): for a check made often, beside the poll's word.
bool EventsInQueue();

// ---- The window's picture, handed to the server without waiting ----
//
// SDL's own window surface hands each change over and then waits for the
// server's answer (a round trip: a second wake-up for every picture, and
// the server's work on the game's time). The canvas is an image of the
// window's size in the server's own pixel format, in memory shared with
// the server where it is on this machine (else a plain one, sent over the
// connection): the game writes the changed rows into it, the rectangles
// are put on the window and the request flushed, and nothing waits. The
// server copies each rectangle in its own time; a rectangle written again
// before it has is put again after, so the window always comes to show the
// canvas as it is.
struct Canvas {
  uint8_t* pixels = nullptr;  // in the window's own pixel format
  int width = 0;
  int height = 0;
  int pitch = 0;        // bytes a row
  bool fresh = false;   // just made: nothing of it is on the window yet
  // Whether its pixels are the raster's (0x00RRGGBB words in this
  // machine's byte order), written as they are; else each is made by
  // `convert` (n 0xAARRGGBB pixels into n of `bytes_per_pixel` bytes).
  bool raster_layout = true;
  int bytes_per_pixel = 4;
  void (*convert)(const uint32_t* in, int n, uint8_t* out, void* context) = nullptr;
  void* context = nullptr;
};
struct CanvasRect {
  int x, y, w, h;
};
// The canvas for a window of w x h pixels (made anew when the size
// changed). False where the window's visual is not true colour in 16, 24
// or 32 bits a pixel: the caller draws through SDL's surface.
bool OpenCanvas(int w, int h, Canvas& canvas);
// Puts the rectangles of the canvas on the window and flushes the request.
void PutCanvas(const CanvasRect* rects, int n);
// Gives the canvas's memory back (the server done with it first).
void CloseCanvas();

}  // namespace x11
}  // namespace ff::platform
