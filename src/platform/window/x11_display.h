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
#pragma once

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
// Gives Xlib its own handling back.
void Unwatch();
// Whether the connection broke (set from inside whatever Xlib call met it).
bool Lost();
// Whether events wait on the connection, in Xlib's queue or on the socket
// (read if so): the wait must not sleep on the descriptor then.
bool EventsWaiting();

}  // namespace x11
}  // namespace ff::platform
