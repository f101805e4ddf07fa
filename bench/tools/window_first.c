/* window_first TITLE PROGRAM ARGS...: starts PROGRAM (on the X display of
 * DISPLAY) and times its window: from the exec to the window named TITLE
 * being mapped, and to its first picture, the first time any pixel of the
 * picture's top band (the title's logo, rows 1-4 of the 25, at its middle
 * columns) is not black. Prints "MAP_MS FIRST_MS" and ends the program
 * (SIGTERM, waited for). The window is looked at every millisecond with a
 * small XGetImage of that band; nothing else is asked of the server.
 * cc -O2 -o window_first window_first.c -lX11 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int named(Display* d, Window w, const char* title) {
  char* name = NULL;
  int same = 0;
  if (XFetchName(d, w, &name) && name) {
    same = strcmp(name, title) == 0;
    XFree(name);
  }
  return same;
}

/* Whether the logo's band of the picture shows anything but black. */
static int lit(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return 0;
  int pw = a.width, ph = a.height;
  if ((long)a.height * 4 / 3 < pw) pw = (int)((long)a.height * 4 / 3);
  ph = pw * 3 / 4;
  const int px = (a.width - pw) / 2, py = (a.height - ph) / 2;
  const int x0 = px + pw * 30 / 80, x1 = px + pw * 49 / 80, y1 = py + ph * 4 / 25;
  if (x1 <= x0 || y1 <= py) return 0;
  XImage* img = XGetImage(d, w, x0, py, (unsigned)(x1 - x0), (unsigned)(y1 - py), AllPlanes, ZPixmap);
  if (!img) return 0;
  int any = 0;
  for (int y = 0; y < img->height && !any; ++y)
    for (int x = 0; x < img->width && !any; ++x) any = (XGetPixel(img, x, y) & 0xFFFFFF) != 0;
  XDestroyImage(img);
  return any;
}

static int ignore_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: window_first TITLE PROGRAM ARGS...\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "window_first: no display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  const double start = now_ms();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  Window win = 0;
  double mapped = -1, first = -1;
  while (now_ms() - start < 20000 && first < 0) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      /* Its own map is reported to whoever listens on the window itself:
       * the window manager reparents it into a frame first. */
      if (e.type == CreateNotify && !win) XSelectInput(d, e.xcreatewindow.window, StructureNotifyMask);
      if (e.type == MapNotify && !win && named(d, e.xmap.window, argv[1])) {
        win = e.xmap.window;
        mapped = now_ms();
      }
    }
    if (win && lit(d, win)) {
      first = now_ms();
      break;
    }
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 1);
  }
  kill(pid, SIGTERM);
  waitpid(pid, NULL, 0);
  if (first < 0) {
    fprintf(stderr, "window_first: %s\n", win ? "no picture" : "no window");
    return 1;
  }
  printf("%.1f %.1f\n", mapped - start, first - start);
  return 0;
}
