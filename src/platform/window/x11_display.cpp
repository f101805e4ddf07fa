#include "platform/window/x11_display.h"

#include <dlfcn.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_library.h"
// After the game's headers: it brings Xlib's macros (None, KeyPress...).
#include <SDL_syswm.h>
#include <X11/extensions/XShm.h>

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
  int (*XEventsQueued)(Display*, int) = nullptr;
  Bool (*XCheckIfEvent)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer) = nullptr;
  Status (*XGetWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
  int (*XSelectInput)(Display*, Window, long) = nullptr;
  ErrorHandler (*XSetErrorHandler)(ErrorHandler) = nullptr;
  int (*XGetErrorText)(Display*, int, char*, int) = nullptr;
  // The canvas's.
  decltype(&::XCreateGC) XCreateGC = nullptr;
  decltype(&::XFreeGC) XFreeGC = nullptr;
  decltype(&::XFlush) XFlush = nullptr;
  decltype(&::XSync) XSync = nullptr;
  decltype(&::XPutImage) XPutImage = nullptr;
  decltype(&::XCreateImage) XCreateImage = nullptr;
  decltype(&::XDisplayString) XDisplayString = nullptr;
};

// libXext's shared-memory images, which SDL's driver loads too.
struct Xext {
  decltype(&::XShmQueryExtension) XShmQueryExtension = nullptr;
  decltype(&::XShmCreateImage) XShmCreateImage = nullptr;
  decltype(&::XShmAttach) XShmAttach = nullptr;
  decltype(&::XShmDetach) XShmDetach = nullptr;
  decltype(&::XShmPutImage) XShmPutImage = nullptr;
};

Xlib g_xlib;
Xext g_xext;
bool g_xext_tried = false;
bool g_xext_loaded = false;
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
// Set while the server is asked to share memory: a server that cannot (on
// another machine, in another IPC namespace) refuses, and that refusal
// only means the canvas goes without.
bool g_probing = false;
bool g_probe_refused = false;

int OnError(Display* display, XErrorEvent* error) {
  if (display == g_display && g_probing) {
    g_probe_refused = true;
    return 0;
  }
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
  g_xlib.XEventsQueued = reinterpret_cast<decltype(g_xlib.XEventsQueued)>(dlsym(handle, "XEventsQueued"));
  g_xlib.XCheckIfEvent = reinterpret_cast<decltype(g_xlib.XCheckIfEvent)>(dlsym(handle, "XCheckIfEvent"));
  g_xlib.XGetWindowAttributes =
      reinterpret_cast<decltype(g_xlib.XGetWindowAttributes)>(dlsym(handle, "XGetWindowAttributes"));
  g_xlib.XSelectInput = reinterpret_cast<decltype(g_xlib.XSelectInput)>(dlsym(handle, "XSelectInput"));
  g_xlib.XSetErrorHandler = reinterpret_cast<decltype(g_xlib.XSetErrorHandler)>(dlsym(handle, "XSetErrorHandler"));
  g_xlib.XGetErrorText = reinterpret_cast<decltype(g_xlib.XGetErrorText)>(dlsym(handle, "XGetErrorText"));
  g_xlib.XCreateGC = reinterpret_cast<decltype(g_xlib.XCreateGC)>(dlsym(handle, "XCreateGC"));
  g_xlib.XFreeGC = reinterpret_cast<decltype(g_xlib.XFreeGC)>(dlsym(handle, "XFreeGC"));
  g_xlib.XFlush = reinterpret_cast<decltype(g_xlib.XFlush)>(dlsym(handle, "XFlush"));
  g_xlib.XSync = reinterpret_cast<decltype(g_xlib.XSync)>(dlsym(handle, "XSync"));
  g_xlib.XPutImage = reinterpret_cast<decltype(g_xlib.XPutImage)>(dlsym(handle, "XPutImage"));
  g_xlib.XCreateImage = reinterpret_cast<decltype(g_xlib.XCreateImage)>(dlsym(handle, "XCreateImage"));
  g_xlib.XDisplayString = reinterpret_cast<decltype(g_xlib.XDisplayString)>(dlsym(handle, "XDisplayString"));
  // The handle stays open, as SDL's does.
  return g_xlib.XSetIOErrorHandler && g_xlib.XSetIOErrorExitHandler && g_xlib.XConnectionNumber &&
         g_xlib.XEventsQueued && g_xlib.XFlush &&
         g_xlib.XCheckIfEvent && g_xlib.XGetWindowAttributes && g_xlib.XSelectInput && g_xlib.XSetErrorHandler &&
         g_xlib.XGetErrorText;
}

bool CanvasFunctions() {
  return g_xlib.XCreateGC && g_xlib.XFreeGC && g_xlib.XFlush && g_xlib.XSync && g_xlib.XPutImage && g_xlib.XCreateImage &&
         g_xlib.XDisplayString;
}

// libXext, for shared memory; false without it (the canvas is then sent
// over the connection).
bool LoadXext() {
  if (g_xext_tried) return g_xext_loaded;
  g_xext_tried = true;
  void* handle = dlopen("libXext.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  g_xext.XShmQueryExtension = reinterpret_cast<decltype(g_xext.XShmQueryExtension)>(dlsym(handle, "XShmQueryExtension"));
  g_xext.XShmCreateImage = reinterpret_cast<decltype(g_xext.XShmCreateImage)>(dlsym(handle, "XShmCreateImage"));
  g_xext.XShmAttach = reinterpret_cast<decltype(g_xext.XShmAttach)>(dlsym(handle, "XShmAttach"));
  g_xext.XShmDetach = reinterpret_cast<decltype(g_xext.XShmDetach)>(dlsym(handle, "XShmDetach"));
  g_xext.XShmPutImage = reinterpret_cast<decltype(g_xext.XShmPutImage)>(dlsym(handle, "XShmPutImage"));
  g_xext_loaded = g_xext.XShmQueryExtension && g_xext.XShmCreateImage && g_xext.XShmAttach && g_xext.XShmDetach &&
                  g_xext.XShmPutImage;
  return g_xext_loaded;
}

// ---- The canvas ----
// How a raster pixel becomes one of the window's: each colour's eight bits
// widened or narrowed to its mask, the bytes in the image's order.
struct PixelFormat {
  int shift[3] = {};  // red, green, blue
  int bits[3] = {};
  int bytes = 4;
  bool msb_first = false;
};

int LowBit(unsigned long mask) {
  int n = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++n;
  }
  return n;
}
int Bits(unsigned long mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += static_cast<int>(mask & 1);
  return n;
}

void ConvertPixels(const uint32_t* in, int n, uint8_t* out, void* context) {
  const auto& f = *static_cast<const PixelFormat*>(context);
  for (int i = 0; i < n; ++i) {
    uint32_t value = 0;
    for (int c = 0; c < 3; ++c) {
      const uint32_t v = (in[i] >> (16 - 8 * c)) & 0xFF;
      const int bits = f.bits[c];
      // Eight bits to more: repeated into the low ones, so that white is
      // all ones; to fewer: the top ones.
      const uint32_t widened = bits >= 8 ? (v << (bits - 8)) | (v >> (16 - bits)) : v >> (8 - bits);
      value |= widened << f.shift[c];
    }
    uint8_t* o = out + static_cast<size_t>(i) * static_cast<size_t>(f.bytes);
    for (int b = 0; b < f.bytes; ++b) o[b] = static_cast<uint8_t>(value >> (8 * (f.msb_first ? f.bytes - 1 - b : b)));
  }
}

struct CanvasState {
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool shared = false;
  GC gc = nullptr;
  bool unusable = false;  // not a visual the canvas can draw for
  bool raster_layout = true;
  PixelFormat format;
};
CanvasState g_canvas;

// Whether the server is on this machine, where it can share memory.
bool LocalServer() {
  const char* name = g_xlib.XDisplayString(g_display);
  return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// The pixels are 32-bit words in this machine's byte order, 8 bits to a
// colour, red highest: as the raster's.
bool RasterLayout(const XImage* image, const Visual* visual) {
  const uint16_t one = 1;
  const bool little = *reinterpret_cast<const uint8_t*>(&one) == 1;
  return image->bits_per_pixel == 32 && (image->byte_order == LSBFirst) == little && visual->red_mask == 0xFF0000 &&
         visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
}

// Whether the canvas can make the visual's pixels: true colour, whole
// bytes of 16 to 32 bits.
bool Drawable(const XImage* image, const Visual* visual) {
  const int bpp = image->bits_per_pixel;
  return (visual->c_class == TrueColor || visual->c_class == DirectColor) && (bpp == 16 || bpp == 24 || bpp == 32) &&
         visual->red_mask && visual->green_mask && visual->blue_mask;
}

void DropImage() {
  CanvasState& c = g_canvas;
  if (!c.image) return;
  if (c.shared) {
    // The server may still be reading it.
    if (!g_lost) g_xlib.XSync(g_display, False);
    if (!g_lost) g_xext.XShmDetach(g_display, &c.shm);
    shmdt(c.shm.shmaddr);
    c.image->data = nullptr;
  }
  c.image->f.destroy_image(c.image);  // frees the plain image's pixels too
  c.image = nullptr;
  c.shared = false;
}

// An image in memory shared with the server, or null.
XImage* SharedImage(Visual* visual, int depth, int w, int h) {
  CanvasState& c = g_canvas;
  if (!LoadXext() || !LocalServer() || !g_xext.XShmQueryExtension(g_display)) return nullptr;
  XImage* image = g_xext.XShmCreateImage(g_display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &c.shm,
                                         static_cast<unsigned>(w), static_cast<unsigned>(h));
  if (!image) return nullptr;
  c.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h), IPC_CREAT | 0600);
  if (c.shm.shmid < 0) {
    image->f.destroy_image(image);
    return nullptr;
  }
  c.shm.shmaddr = image->data = static_cast<char*>(shmat(c.shm.shmid, nullptr, 0));
  c.shm.readOnly = False;
  bool attached = c.shm.shmaddr != reinterpret_cast<char*>(-1);
  if (attached) {
    // Asked once, and answered before anything else is sent.
    g_probing = true;
    g_probe_refused = false;
    attached = g_xext.XShmAttach(g_display, &c.shm);
    g_xlib.XSync(g_display, False);
    attached = attached && !g_probe_refused;
    g_probing = false;
  }
  // Gone once both sides let go of it: nothing is left behind however the
  // process ends.
  shmctl(c.shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (c.shm.shmaddr != reinterpret_cast<char*>(-1)) shmdt(c.shm.shmaddr);
    image->data = nullptr;
    image->f.destroy_image(image);
    return nullptr;
  }
  c.shared = true;
  return image;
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

bool EventsInQueue() { return g_display && !g_lost && QLength(g_display) > 0; }

bool EventsQueued() {
  if (!g_display || g_lost) return false;
  g_xlib.XFlush(g_display);
  return !g_lost && g_xlib.XEventsQueued(g_display, QueuedAlready) > 0;
}

bool OpenCanvas(int w, int h, Canvas& canvas) {
  CanvasState& c = g_canvas;
  if (!g_display || g_lost || c.unusable || w <= 0 || h <= 0 || !CanvasFunctions()) return false;
  canvas.fresh = false;
  if (c.image && (c.image->width != w || c.image->height != h)) DropImage();
  if (!c.image) {
    XWindowAttributes attributes{};
    if (!g_xlib.XGetWindowAttributes(g_display, g_window, &attributes) || !attributes.visual) return false;
    XImage* image = SharedImage(attributes.visual, attributes.depth, w, h);
    if (!image) {
      image = g_xlib.XCreateImage(g_display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                                  nullptr, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
      if (!image) return false;
      image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line), static_cast<size_t>(h)));
      if (!image->data) {
        image->f.destroy_image(image);
        return false;
      }
    }
    c.image = image;
    if (!Drawable(image, attributes.visual)) {
      // A visual of colour maps: SDL's surface is left to it.
      DropImage();
      c.unusable = true;
      return false;
    }
    c.raster_layout = RasterLayout(image, attributes.visual);
    const unsigned long masks[3] = {attributes.visual->red_mask, attributes.visual->green_mask,
                                    attributes.visual->blue_mask};
    for (int i = 0; i < 3; ++i) {
      c.format.shift[i] = LowBit(masks[i]);
      c.format.bits[i] = std::min(Bits(masks[i]), 16);
    }
    c.format.bytes = image->bits_per_pixel / 8;
    c.format.msb_first = image->byte_order == MSBFirst;
    if (!c.gc) c.gc = g_xlib.XCreateGC(g_display, g_window, 0, nullptr);
    canvas.fresh = true;
  }
  canvas.pixels = reinterpret_cast<uint8_t*>(c.image->data);
  canvas.width = c.image->width;
  canvas.height = c.image->height;
  canvas.pitch = c.image->bytes_per_line;
  canvas.raster_layout = c.raster_layout;
  canvas.bytes_per_pixel = c.format.bytes;
  canvas.convert = &ConvertPixels;
  canvas.context = &c.format;
  return true;
}

void PutCanvas(const CanvasRect* rects, int n) {
  CanvasState& c = g_canvas;
  if (!c.image || g_lost || g_refused) return;
  for (int i = 0; i < n; ++i) {
    const CanvasRect& r = rects[i];
    if (r.w <= 0 || r.h <= 0) continue;
    // No completion event asked for, and no sync: nothing comes back to
    // wake the game for.
    if (c.shared) {
      g_xext.XShmPutImage(g_display, g_window, c.gc, c.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                          static_cast<unsigned>(r.h), False);
    } else {
      g_xlib.XPutImage(g_display, g_window, c.gc, c.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                       static_cast<unsigned>(r.h));
    }
  }
  g_xlib.XFlush(g_display);
}

void CloseCanvas() {
  CanvasState& c = g_canvas;
  DropImage();
  if (c.gc && !g_lost) g_xlib.XFreeGC(g_display, c.gc);
  c.gc = nullptr;
  c.unusable = false;
}

}  // namespace ff::platform::x11
