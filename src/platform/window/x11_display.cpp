#include "platform/window/x11_display.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>

#include "platform/sdl/sdl_library.h"
// After the game's headers: it brings Xlib's macros (None, KeyPress...).
#include <SDL_syswm.h>

namespace ff::platform::x11 {
namespace {

// Xlib's, by their C types: XIOErrorExitHandler is not in every Xlib's
// headers.
using IoErrorHandler = int (*)(Display*);
using IoErrorExitHandler = void (*)(Display*, void*);
using ErrorHandler = int (*)(Display*, XErrorEvent*);

// The functions of the libX11 that SDL loaded, looked up in it.
struct Xlib {
  IoErrorHandler (*XSetIOErrorHandler)(IoErrorHandler) = nullptr;
  void (*XSetIOErrorExitHandler)(Display*, IoErrorExitHandler, void*) = nullptr;
  int (*XConnectionNumber)(Display*) = nullptr;
  int (*XPending)(Display*) = nullptr;
  Bool (*XCheckIfEvent)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer) = nullptr;
  Status (*XGetWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
  int (*XSelectInput)(Display*, Window, long) = nullptr;
  ErrorHandler (*XSetErrorHandler)(ErrorHandler) = nullptr;
  int (*XGetErrorText)(Display*, int, char*, int) = nullptr;
};

Xlib g_xlib;
Display* g_display = nullptr;
Window g_window = 0;
IoErrorHandler g_old_handler = nullptr;
// Set by whichever thread's Xlib call met the broken connection.
std::atomic<bool> g_lost{false};
// The first request of the window's connection that the server refused
// (an error handler runs on the thread whose Xlib call read the error).
std::atomic<bool> g_refused{false};
struct Refusal {
  int error_code = 0;
  int request_code = 0;
  int minor_code = 0;
};
Refusal g_refusal;
// Whether the window was found gone once a request was refused: 0 not
// asked yet, 1 gone, -1 there.
int g_destroyed = 0;

// Called by Xlib when the connection breaks, in place of its own handler
// (which prints the "broken" line and exits). Only flags: the game is in
// the middle of an Xlib call.
int OnIoError(Display*) {
  g_lost = true;
  return 0;
}

Bool AnyEvent(Display*, XEvent*, XPointer) { return True; }

// Called by Xlib for a refused request, in place of its own handler (which
// prints the error and exits). Only notes the first: the game is in the
// middle of an Xlib call, and each later request on a destroyed window is
// refused as well. Another connection's refusals (a message box's) are
// dropped: the window goes on.
int OnError(Display* display, XErrorEvent* error) {
  if (display != g_display || g_refused) return 0;
  g_refusal = {error->error_code, error->request_code, error->minor_code};
  g_refused = true;
  return 0;
}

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
  g_xlib.XSetErrorHandler = reinterpret_cast<decltype(g_xlib.XSetErrorHandler)>(dlsym(handle, "XSetErrorHandler"));
  g_xlib.XGetErrorText = reinterpret_cast<decltype(g_xlib.XGetErrorText)>(dlsym(handle, "XGetErrorText"));
  // The handle stays open, as SDL's does.
  return g_xlib.XSetIOErrorHandler && g_xlib.XSetIOErrorExitHandler && g_xlib.XConnectionNumber && g_xlib.XPending &&
         g_xlib.XCheckIfEvent && g_xlib.XGetWindowAttributes && g_xlib.XSelectInput && g_xlib.XSetErrorHandler &&
         g_xlib.XGetErrorText;
}

}  // namespace

int Watch(const sdl::Library& sdl, SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdl.SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  if (!LoadXlib()) return -1;
  g_display = info.info.x11.display;
  g_window = info.info.x11.window;
  g_lost = false;
  g_refused = false;
  g_destroyed = 0;
  // Before anything is asked of the server, so that no refusal meets
  // Xlib's handler.
  g_xlib.XSetErrorHandler(OnError);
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
  // ends, and a break in that time still returns rather than exits. So does
  // the error handler: a refusal after the run (the window's own end, a
  // message box) must not end the process before it has said why.
  g_xlib.XSetIOErrorHandler(g_old_handler);
  g_display = nullptr;
}

bool Lost() { return g_lost; }

bool Refused() { return g_refused; }

bool WindowDestroyed() {
  if (!g_refused || g_lost || !g_display) return false;
  if (g_destroyed == 0) {
    // Refused in turn if the window is gone: the error handler drops it.
    XWindowAttributes attributes{};
    g_destroyed = g_xlib.XGetWindowAttributes(g_display, g_window, &attributes) ? -1 : 1;
  }
  return g_destroyed > 0;
}

std::string RefusalText() {
  if (!g_refused) return "";
  char name[160] = "";
  if (g_display) g_xlib.XGetErrorText(g_display, g_refusal.error_code, name, sizeof name);
  if (!*name) std::snprintf(name, sizeof name, "error %d", g_refusal.error_code);
  char text[256];
  std::snprintf(text, sizeof text, "%s, request %d.%d", name, g_refusal.request_code, g_refusal.minor_code);
  return text;
}

bool EventsWaiting() { return g_display && !g_lost && g_xlib.XPending(g_display) > 0; }

}  // namespace ff::platform::x11
