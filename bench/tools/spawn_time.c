/* spawn_time N ARG LABEL=PROGRAM...: N rounds of `PROGRAM ARG` for each
 * PROGRAM in turn (one run of each a round, so that a machine whose speed
 * drifts, or whose process start comes in two speeds, charges them alike),
 * each from the spawn to the exit, with stdin, stdout and stderr on
 * /dev/null. Prints a line "LABEL MEDIAN MIN" (ms) for each, or "LABEL n/a
 * n/a" when a run did not exit with status 0. PROGRAM is looked up in PATH
 * when it has no slash. posix_spawn starts the program without copying
 * this process first, so the time is the program's own: its exec, its run
 * and its exit. */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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
  if (argc < 4) return 2;
  const int n = atoi(argv[1]);
  const int programs = argc - 3;
  if (n <= 0) return 2;
  double* t = calloc((size_t)n * (size_t)programs, sizeof *t);
  int* failed = calloc((size_t)programs, sizeof *failed);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  for (int i = 0; i < n; ++i) {
    for (int p = 0; p < programs; ++p) {
      if (failed[p]) continue;
      const char* program = strchr(argv[3 + p], '=');
      program = program ? program + 1 : argv[3 + p];
      char* args[] = {(char*)program, argv[2], NULL};
      const double t0 = now_ms();
      pid_t pid;
      int status;
      if (posix_spawnp(&pid, program, &fa, NULL, args, environ) != 0 || waitpid(pid, &status, 0) != pid ||
          !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failed[p] = 1;
        continue;
      }
      t[(size_t)p * n + i] = now_ms() - t0;
    }
  }
  for (int p = 0; p < programs; ++p) {
    const char* eq = strchr(argv[3 + p], '=');
    const int label = eq ? (int)(eq - argv[3 + p]) : (int)strlen(argv[3 + p]);
    if (failed[p]) {
      printf("%.*s n/a n/a\n", label, argv[3 + p]);
      continue;
    }
    double* mine = t + (size_t)p * n;
    qsort(mine, (size_t)n, sizeof *mine, by_value);
    printf("%.*s %.2f %.2f\n", label, argv[3 + p], mine[(n - 1) / 2], mine[0]);
  }
  return 0;
}
