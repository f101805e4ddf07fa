/* launch FILE PROGRAM ARGS...: writes the time (seconds since the epoch)
 * and the CPU time this process has had so far (nanoseconds, from
 * /proc/self/schedstat) to FILE, then becomes PROGRAM, so that start-up is
 * timed from the exec itself and not from a shell around it, and the
 * program's own CPU time is what it adds after. A small C program, so that
 * the exec has little of the launcher's own to tear down: an interpreter's
 * address space would be unmapped on the program's account (about a
 * millisecond for perl on a virtual machine). */
#include <stdio.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  unsigned long long cpu = 0;
  FILE* ss = fopen("/proc/self/schedstat", "r");
  if (ss) {
    if (fscanf(ss, "%llu", &cpu) != 1) cpu = 0;
    fclose(ss);
  }
  FILE* out = fopen(argv[1], "w");
  if (!out) {
    perror(argv[1]);
    return 1;
  }
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  fprintf(out, "%lld.%06ld %llu\n", (long long)t.tv_sec, t.tv_nsec / 1000, cpu);
  fclose(out);
  execvp(argv[2], argv + 2);
  perror(argv[2]);
  return 127;
}
