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
// Whether events wait on the connection, in Xlib's queue or on the socket
// (read if so): the wait must not sleep on the descriptor then.
bool EventsWaiting();

}  // namespace x11
}  // namespace ff::platform
