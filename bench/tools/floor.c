/* floor WAKEUPS WRITES BYTES: the machine's floor for a pattern of
 * wake-ups. Sleeps in ppoll on stdin and a pipe (as the game sleeps on the
 * terminal and its signal pipe), waking WAKEUPS times a second on an
 * absolute schedule, and on WRITES of those wake-ups a second writes BYTES
 * bytes to stdout (a cursor move home and asterisks, harmless on a
 * terminal). It does no other work, so the CPU it costs is what the kernel
 * and the machine charge for that many wake-ups and writes. Runs until
 * killed. */
#define _GNU_SOURCE
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const double wakeups = atof(argv[1]), writes = atof(argv[2]);
  int bytes = atoi(argv[3]);
  if (wakeups <= 0) return 2;
  if (bytes < 3) bytes = 3;
  if (bytes > 4000) bytes = 4000;
  static char out[4096];
  memcpy(out, "\033[H", 3);
  memset(out + 3, '*', (size_t)bytes - 3);
  int p[2];
  if (pipe(p) != 0) return 1;
  struct pollfd fds[2] = {{p[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  const long long period = (long long)(1e9 / wakeups);
  const double write_share = writes / wakeups;
  double credit = 0;
  long long next = now_ns() + period;
  char sink[256];
  for (;;) {
    long long left = next - now_ns();
    if (left > 0) {
      struct timespec t = {left / 1000000000LL, left % 1000000000LL};
      if (ppoll(fds, 2, &t, NULL) > 0 && (fds[1].revents & POLLIN)) {
        if (read(STDIN_FILENO, sink, sizeof sink) <= 0) return 0;
        continue;
      }
    }
    next += period;
    credit += write_share;
    if (credit >= 1) {
      credit -= 1;
      if (write(STDOUT_FILENO, out, (size_t)bytes) < 0) return 0;
    }
  }
}
