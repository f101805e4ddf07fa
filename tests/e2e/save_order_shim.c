/* Loaded into the game with LD_PRELOAD by save_order.sh: records, in the
 * order they return, the calls that decide whether a save outlasts a crash
 * (each flush to the disk and each rename), with the full paths they were
 * made on, one line each in the file FF_SAVE_ORDER_LOG names:
 *   fsync /dir/FF-H0.TYP.fingerfall-save.4711.Ab12Cd.host
 *   rename /dir/FF-H0.TYP.fingerfall-save.4711.Ab12Cd.host /dir/FF-H0.TYP
 * Each call itself is passed on untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void note(const char *what, const char *a, const char *b) {
  const char *log = getenv("FF_SAVE_ORDER_LOG");
  if (!log) return;
  const int saved = errno;
  char line[3 * PATH_MAX];
  const int n = snprintf(line, sizeof line, "%s %s%s%s\n", what, a, b ? " " : "", b ? b : "");
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) {
    if (n > 0) (void)!write(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    close(fd);
  }
  errno = saved;
}

/* The path a descriptor stands for (AT_FDCWD: the current directory). */
static void path_of(int fd, char *out, size_t size) {
  char proc[64];
  if (fd == AT_FDCWD)
    snprintf(proc, sizeof proc, "/proc/self/cwd");
  else
    snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(proc, out, size - 1);
  out[n < 0 ? 0 : n] = '\0';
}

/* A name relative to a directory descriptor, made absolute. */
static void full_path(int dir, const char *name, char *out, size_t size) {
  if (name[0] == '/') {
    snprintf(out, size, "%s", name);
    return;
  }
  char base[PATH_MAX];
  path_of(dir, base, sizeof base);
  snprintf(out, size, "%s/%s", base, name);
}

static void note_flush(int fd, int result) {
  if (result != 0) return;
  char path[PATH_MAX];
  path_of(fd, path, sizeof path);
  note("fsync", path, NULL);
}

static void note_rename(int olddir, const char *oldname, int newdir, const char *newname, int result) {
  if (result != 0) return;
  char from[PATH_MAX + 8], to[PATH_MAX + 8];
  full_path(olddir, oldname, from, sizeof from);
  full_path(newdir, newname, to, sizeof to);
  note("rename", from, to);
}

int fsync(int fd) {
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  const int result = real(fd);
  note_flush(fd, result);
  return result;
}

int fdatasync(int fd) {
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  const int result = real(fd);
  note_flush(fd, result);
  return result;
}

int rename(const char *oldname, const char *newname) {
  int (*real)(const char *, const char *) = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
  const int result = real(oldname, newname);
  note_rename(AT_FDCWD, oldname, AT_FDCWD, newname, result);
  return result;
}

int renameat(int olddir, const char *oldname, int newdir, const char *newname) {
  int (*real)(int, const char *, int, const char *) =
      (int (*)(int, const char *, int, const char *))dlsym(RTLD_NEXT, "renameat");
  const int result = real(olddir, oldname, newdir, newname);
  note_rename(olddir, oldname, newdir, newname, result);
  return result;
}

int renameat2(int olddir, const char *oldname, int newdir, const char *newname, unsigned int flags) {
  int (*real)(int, const char *, int, const char *, unsigned int) =
      (int (*)(int, const char *, int, const char *, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  const int result = real(olddir, oldname, newdir, newname, flags);
  note_rename(olddir, oldname, newdir, newname, result);
  return result;
}
