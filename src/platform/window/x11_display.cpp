#include "platform/window/x11_display.h"

#include <dlfcn.h>

#include <atomic>

#include "platform/sdl/sdl_library.h"
// After the game's headers: it brings Xlib's macros (None, KeyPress...).
#include <SDL_syswm.h>

namespace ff::platform::x11 {
namespace {

// Xlib's, by their C types: XIOErrorExitHandler is not in every Xlib's
// headers.
using IoErrorHandler = int (*)(Display*);
using IoErrorExitHandler = void (*)(Display*, void*);

// The functions of the libX11 that SDL loaded, looked up in it.
struct Xlib {
  IoErrorHandler (*XSetIOErrorHandler)(IoErrorHandler) = nullptr;
  void (*XSetIOErrorExitHandler)(Display*, IoErrorExitHandler, void*) = nullptr;
  int (*XConnectionNumber)(Display*) = nullptr;
  int (*XPending)(Display*) = nullptr;
  Bool (*XCheckIfEvent)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer) = nullptr;
  Status (*XGetWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
  int (*XSelectInput)(Display*, Window, long) = nullptr;
};

Xlib g_xlib;
Display* g_display = nullptr;
IoErrorHandler g_old_handler = nullptr;
// Set by whichever thread's Xlib call met the broken connection.
std::atomic<bool> g_lost{false};

// Called by Xlib when the connection breaks, in place of its own handler
// (which prints the "broken" line and exits). Only flags: the game is in
// the middle of an Xlib call.
int OnIoError(Display*) {
  g_lost = true;
  return 0;
}

Bool AnyEvent(Display*, XEvent*, XPointer) { return True; }

// Called next, in place of exit(): returning lets Xlib return from the call
// that met the break. Xlib marks the connection dead, and its calls on it
// then return at once, those that ask the server something with nothing.
// The events Xlib had already read are dropped, so that SDL does not handle
// them with such answers: the window they speak of is gone.
void OnIoErrorExit(Display* display, void*) {
  XEvent event;
  while (g_xlib.XCheckIfEvent(display, &event, AnyEvent, nullptr)) {
  }
}

bool LoadXlib() {
  // The one SDL mapped: never a second copy.
  void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  g_xlib.XSetIOErrorHandler = reinterpret_cast<decltype(g_xlib.XSetIOErrorHandler)>(dlsym(handle, "XSetIOErrorHandler"));
  g_xlib.XSetIOErrorExitHandler =
      reinterpret_cast<decltype(g_xlib.XSetIOErrorExitHandler)>(dlsym(handle, "XSetIOErrorExitHandler"));
  g_xlib.XConnectionNumber = reinterpret_cast<decltype(g_xlib.XConnectionNumber)>(dlsym(handle, "XConnectionNumber"));
  g_xlib.XPending = reinterpret_cast<decltype(g_xlib.XPending)>(dlsym(handle, "XPending"));
  g_xlib.XCheckIfEvent = reinterpret_cast<decltype(g_xlib.XCheckIfEvent)>(dlsym(handle, "XCheckIfEvent"));
  g_xlib.XGetWindowAttributes =
      reinterpret_cast<decltype(g_xlib.XGetWindowAttributes)>(dlsym(handle, "XGetWindowAttributes"));
  g_xlib.XSelectInput = reinterpret_cast<decltype(g_xlib.XSelectInput)>(dlsym(handle, "XSelectInput"));
  // The handle stays open, as SDL's does.
  return g_xlib.XSetIOErrorHandler && g_xlib.XSetIOErrorExitHandler && g_xlib.XConnectionNumber && g_xlib.XPending &&
         g_xlib.XCheckIfEvent && g_xlib.XGetWindowAttributes && g_xlib.XSelectInput;
}

}  // namespace

int Watch(const sdl::Library& sdl, SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl.SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  if (!LoadXlib()) return -1;
  g_display = info.info.x11.display;
  g_lost = false;
  // SDL listens to every property change on the root window (to notice a
  // new colour profile, which the game does not use) and looks up each
  // one's name without checking the answer: when the server is gone (the
  // window manager's changes as it ends come first), that answer is null and
  // SDL crashes. Not listened to.
  XWindowAttributes attributes{};
  if (g_xlib.XGetWindowAttributes(g_display, info.info.x11.window, &attributes))
    g_xlib.XSelectInput(g_display, attributes.root, NoEventMask);
  g_old_handler = g_xlib.XSetIOErrorHandler(OnIoError);
  g_xlib.XSetIOErrorExitHandler(g_display, OnIoErrorExit, nullptr);
  return g_xlib.XConnectionNumber(g_display);
}

void Unwatch() {
  if (!g_display) return;
  // The exit handler stays: the connection is SDL's, open until the process
  // ends, and a break in that time still returns rather than exits.
  g_xlib.XSetIOErrorHandler(g_old_handler);
  g_display = nullptr;
}

bool Lost() { return g_lost; }

bool EventsWaiting() { return g_display && !g_lost && g_xlib.XPending(g_display) > 0; }

}  // namespace ff::platform::x11
