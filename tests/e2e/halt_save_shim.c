/* Loaded into the game with LD_PRELOAD by killed_saves.sh: a save is cut
 * short at its worst moment, with its temporary file written and not yet
 * renamed into place. A rename onto a file named FF_HALT_AT_RENAME (its
 * last part) first raises the signal FF_HALT_SIGNAL (a number) in the
 * process: SIGKILL is a save killed for good, SIGSTOP one that is still
 * running, to be continued. Every other call is passed on untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>

static void halt_before(const char *newname) {
  const char *name = getenv("FF_HALT_AT_RENAME");
  const char *sig = getenv("FF_HALT_SIGNAL");
  if (!name || !sig) return;
  const char *slash = strrchr(newname, '/');
  if (strcmp(slash ? slash + 1 : newname, name) == 0) raise(atoi(sig));
}

int rename(const char *oldname, const char *newname) {
  int (*real)(const char *, const char *) = (int (*)(const char *, const char *))dlsym(RTLD_NEXT, "rename");
  halt_before(newname);
  return real(oldname, newname);
}

int renameat(int olddir, const char *oldname, int newdir, const char *newname) {
  int (*real)(int, const char *, int, const char *) =
      (int (*)(int, const char *, int, const char *))dlsym(RTLD_NEXT, "renameat");
  halt_before(newname);
  return real(olddir, oldname, newdir, newname);
}

int renameat2(int olddir, const char *oldname, int newdir, const char *newname, unsigned int flags) {
  int (*real)(int, const char *, int, const char *, unsigned int) =
      (int (*)(int, const char *, int, const char *, unsigned int))dlsym(RTLD_NEXT, "renameat2");
  halt_before(newname);
  return real(olddir, oldname, newdir, newname, flags);
}
