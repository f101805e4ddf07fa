/* spawn_time N PROGRAM ARGS...: the median of N runs of PROGRAM, in ms,
 * from the spawn to the exit, with stdin, stdout and stderr on /dev/null;
 * "n/a" when a run does not exit with status 0. PROGRAM is looked up in
 * PATH when it has no slash. posix_spawn starts the
 * program without copying this process first, so the time is the
 * program's own: its exec, its run and its exit. */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const int n = atoi(argv[1]);
  if (n <= 0) return 2;
  double* t = calloc((size_t)n, sizeof *t);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  for (int i = 0; i < n; ++i) {
    const double t0 = now_ms();
    pid_t pid;
    int status;
    if (posix_spawnp(&pid, argv[2], &fa, NULL, argv + 2, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      puts("n/a");
      return 0;
    }
    t[i] = now_ms() - t0;
  }
  qsort(t, (size_t)n, sizeof *t, by_value);
  printf("%.2f\n", t[(n - 1) / 2]);
  return 0;
}
