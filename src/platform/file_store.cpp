#include "platform/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace ff::platform {
namespace {

std::string Reason(int error) { return std::strerror(error); }

// A path as its directory and the name of its entry there.
struct Entry {
  std::string dir;
  std::string name;
};

Entry Split(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Closes a descriptor when the scope ends, keeping errno as it was.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
    }
  }
};

// O_PATH: a directory the player may enter but not list (mode 711) still
// works, as opening the file by its path always did.
int OpenDirectory(const std::string& dir) { return ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

// The kernel's protected-symlink rule: in a sticky world-writable folder
// (/tmp, a shared drop folder) a link is followed only when it belongs to
// the one following it or to the folder's owner, since anyone there could
// have planted it.
bool MayFollow(const struct stat& dir, const struct stat& link) {
  const bool openToAll = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  return !openToAll || link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

// The player's own links and files, and root's, are the only ones nobody
// else could have put there.
bool Trusted(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// "uid 1001's" reads as well as "mallory's", and is what a player sees when
// the owner has no name here.
std::string Whose(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buf[1024];
  if (::getpwuid_r(uid, &entry, buf, sizeof buf, &found) == 0 && found) return std::string(found->pw_name) + "'s";
  return "uid " + std::to_string(uid) + "'s";
}

// A file with a second name (a hard link) may be anyone's file, linked here
// by anyone: where fs.protected_hardlinks is 0 another user may give a
// private file of the player's a name in a folder of theirs. So it is never
// taken for the player's own, whoever owns it: "has 2 names (hard links)"
// for such a file, "" for a file of one name.
std::string SecondName(const struct stat& st) {
  if (st.st_nlink <= 1) return "";
  return "has " + std::to_string(st.st_nlink) + " names (hard links)";
}
constexpr const char* kMaybeLinkedHere = ", so it may be a file of yours that someone else linked here";

// The kernel gives up after 40 links in a row; so does the walk below.
constexpr int kMaxLinks = 40;

// Follows the link `name` in `dir` one link at a time, each held to the
// player's-or-root's rule, and opens the regular file it leads to (with
// `flags`). Each link is read through a descriptor of its own, so that one
// swapped in between the look and the read is never the one read; the file
// at the end is checked on the very descriptor that is read. -1 when the
// file cannot be reached or is not a regular file, with `refused` set when
// it was refused by the rule.
int OpenThroughOwnLinks(int dir, const std::string& name, int flags, std::string& refused) {
  Fd here{::fcntl(dir, F_DUPFD_CLOEXEC, 0)};
  if (here.fd < 0) return -1;
  std::string entry = name;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    Fd link{::openat(here.fd, entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)};
    struct stat st {};
    if (link.fd < 0 || ::fstat(link.fd, &st) != 0) return -1;
    if (!S_ISLNK(st.st_mode)) {
      // Looked at before it is opened: opening a device can have effects of
      // its own.
      if (!S_ISREG(st.st_mode)) return -1;
      Fd file{::openat(here.fd, entry.c_str(), flags | O_NOFOLLOW)};
      struct stat opened {};
      if (file.fd < 0 || ::fstat(file.fd, &opened) != 0) return -1;
      if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return -1;  // swapped meanwhile
      if (!Trusted(opened.st_uid)) {
        refused = "the file it leads to is " + Whose(opened.st_uid);
        return -1;
      }
      if (const std::string names = SecondName(opened); !names.empty()) {
        refused = "it leads to a file that " + names + kMaybeLinkedHere;
        return -1;
      }
      const int fd = file.fd;
      file.fd = -1;
      return fd;
    }
    if (!Trusted(st.st_uid)) {
      refused = (hop == 0 ? "it is a link of " : "it leads through a link of ") + Whose(st.st_uid);
      return -1;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(link.fd, "", target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) == sizeof target) return -1;
    const std::string to(target, static_cast<size_t>(n));
    const auto slash = to.rfind('/');
    entry = slash == std::string::npos ? to : to.substr(slash + 1);
    if (slash != std::string::npos) {
      // The folders on the way are the kernel's to resolve, as for any path
      // the player gives.
      Fd next{::openat(here.fd, slash == 0 ? "/" : to.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
      if (next.fd < 0) return -1;
      std::swap(here.fd, next.fd);
    }
    if (entry.empty()) return -1;  // "name/": a folder, never a file
  }
  return -1;
}

// Why a save was refused. In a sticky folder only an entry's owner (or the
// folder's, or root) may replace it, so a refusal there is about whose entry
// holds the name, which the system's "Operation not permitted" does not say.
std::string Refusal(int dir, const std::string& name, int error) {
  struct stat folder {};
  struct stat entry {};
  if ((error == EPERM || error == EACCES) && ::fstat(dir, &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
      ::fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && entry.st_uid != ::geteuid())
    return std::string(S_ISLNK(entry.st_mode) ? "a link" : "a file") + " of " + Whose(entry.st_uid) +
           " holds the name, and in this sticky folder only its owner may replace it";
  return Reason(error);
}

bool WriteAll(int fd, std::string_view bytes, off_t at = -1) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = at < 0 ? ::write(fd, bytes.data() + done, bytes.size() - done)
                             : ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Six letters or digits, fresh for every try, so that two games leaving at
// once never meet in one temporary file and a stale one is never reused.
std::string RandomSuffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[6];
  if (::getentropy(raw, sizeof raw) != 0) {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    unsigned long long seed = static_cast<unsigned long long>(ts.tv_nsec) ^ (static_cast<unsigned long long>(::getpid()) << 20);
    for (auto& byte : raw) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      byte = static_cast<unsigned char>(seed >> 56);
    }
  }
  std::string out;
  for (unsigned char byte : raw) out += kChars[byte % (sizeof kChars - 1)];
  return out;
}

// Why a file with a second name is not written where it stands: the other
// name may be a file of the player's that is not the game's at all.
std::string NotInPlace(const struct stat& st, int error) {
  return "the folder takes no new file (" + Reason(error) + "), and the file " + SecondName(st) +
         ", which is not written over in place: its other name may be a file of yours that is not the game's";
}

// ---- The save's temporary files ----
//
// A save killed between writing its temporary file and renaming it (a
// SIGKILL, a crash) leaves the file behind, as large as the file it was
// to replace. Each is named so that a later save can tell it for one of
// this game's and see that its writer is gone:
//   FF-H0.TYP.fingerfall-save.<pid>.<six letters>.<host>
// The host, because a folder on a network disk is shared by machines whose
// pids say nothing of each other.

constexpr const char* kTempMark = ".fingerfall-save.";

// The machine's name, as it may stand in a file name.
const std::string& HostPart() {
  static const std::string host = [] {
    char buf[256] = {};
    std::string out = ::gethostname(buf, sizeof buf - 1) == 0 && buf[0] ? buf : "localhost";
    for (char& c : out)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_')) c = '_';
    return out.substr(0, 64);
  }();
  return host;
}

std::string TempName(const std::string& name, const std::string& suffix) {
  return name + kTempMark + std::to_string(::getpid()) + "." + suffix + "." + HostPart();
}

// Whether `entry` in the folder is a temporary file of a save of `name`
// that was cut short: named by a process of this machine that is gone, and
// the player's (a save only ever makes its own). Anything less certain is
// left alone: a save still running, another player's, another machine's.
bool AbandonedTemp(int dir, const std::string& name, const char* entry) {
  const std::string prefix = name + kTempMark;
  const std::string_view e(entry);
  if (e.size() <= prefix.size() || e.substr(0, prefix.size()) != prefix) return false;
  const std::string_view rest = e.substr(prefix.size());
  const auto dot = rest.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 9) return false;
  long pid = 0;
  for (char c : rest.substr(0, dot)) {
    if (c < '0' || c > '9') return false;
    pid = pid * 10 + (c - '0');
  }
  const std::string_view after = rest.substr(dot + 1);
  if (after.size() < 8 || after[6] != '.' || after.substr(7) != HostPart()) return false;
  if (pid <= 0 || pid == ::getpid()) return false;
  if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;
  struct stat st {};
  return ::fstatat(dir, entry, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
         st.st_uid == ::geteuid();
}

// Removes what saves of `name` cut short left in the folder (first, so that
// a disk they filled has room for this save). A folder that cannot be
// listed keeps them.
void RemoveAbandonedTemps(int dir, const std::string& name) {
  const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = ::fdopendir(fd);
  if (!listing) {
    ::close(fd);
    return;
  }
  std::vector<std::string> gone;
  while (const dirent* e = ::readdir(listing))
    if (AbandonedTemp(fd, name, e->d_name)) gone.emplace_back(e->d_name);
  for (const std::string& entry : gone) ::unlinkat(fd, entry.c_str(), 0);
  ::closedir(listing);
}

// The old way of saving, for a directory that takes no new file: the bytes
// written over the file itself (never through a link, nor into a file with
// a second name), then the rest cut off, then flushed.
std::string WriteInPlace(int dir, const std::string& name, std::string_view bytes, int error) {
  Fd file{::openat(dir, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return Reason(errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return Reason(errno);
  if (!S_ISREG(st.st_mode)) return Reason(EINVAL);
  // Looked at again on the descriptor written: a link made since the look
  // before is caught here.
  if (st.st_nlink > 1) return NotInPlace(st, error);
  if (!WriteAll(file.fd, bytes, 0)) return Reason(errno);
  if (::ftruncate(file.fd, static_cast<off_t>(bytes.size())) != 0) return Reason(errno);
  if (::fsync(file.fd) != 0) return Reason(errno);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) return Reason(errno);
  return "";
}

}  // namespace

namespace {

// Opens the file `path` for reading under the link rule (and creates it
// empty when missing and asked to): the open descriptor, or -1 with `out`
// saying why or holding the empty bytes of a file that could not be made.
int OpenForReading(const std::string& path, bool createIfMissing, LinkRule rule, FileRead& out) {
  const Entry entry = Split(path);
  Fd dir{OpenDirectory(entry.dir)};
  if (dir.fd < 0) return -1;
  const char* name = entry.name.c_str();
  // Non-blocking, so that a FIFO or device under the file's name cannot hang
  // the start-up; it is refused below as not a regular file.
  const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  Fd file;
  struct stat st {};
  if (::fstatat(dir.fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    if (rule == LinkRule::OwnOnly) {
      file.fd = OpenThroughOwnLinks(dir.fd, entry.name, flags, out.refused);
    } else {
      struct stat folder {};
      if (::fstat(dir.fd, &folder) != 0 || !MayFollow(folder, st)) return -1;
      // What the link names is looked at before it is opened: opening a
      // device can have effects of its own.
      struct stat target {};
      if (::fstatat(dir.fd, name, &target, 0) == 0 && !S_ISREG(target.st_mode)) return -1;
      file.fd = ::openat(dir.fd, name, flags);
    }
  } else {
    // A link swapped in since the look above is not followed.
    file.fd = ::openat(dir.fd, name, flags | O_NOFOLLOW);
    if (file.fd < 0 && errno == ENOENT && createIfMissing) {
      // O_EXCL: a dangling link under the name is not followed either.
      file.fd = ::openat(dir.fd, name, O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
      if (file.fd < 0) {
        out.bytes = std::string();
        return -1;
      }
      out.created = true;
    }
  }
  if (file.fd < 0) return -1;
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if (rule == LinkRule::OwnOnly) {
    if (const std::string names = SecondName(st); !names.empty()) {
      out.refused = "the file " + names + kMaybeLinkedHere;
      return -1;
    }
  }
  const int fd = file.fd;
  file.fd = -1;
  return fd;
}

// One read of at most `size` bytes into `chunk`: how many came, 0 at the
// end (or on a read error: what was read before stands).
size_t ReadSome(int fd, char* chunk, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, chunk, size);
    if (n < 0 && errno == EINTR) continue;
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
}

}  // namespace

FileRead ReadFileBytes(const std::string& path, size_t limit, bool createIfMissing, LinkRule rule) {
  FileRead out;
  Fd file{OpenForReading(path, createIfMissing, rule, out)};
  if (file.fd < 0) return out;
  std::string bytes;
  std::vector<char> chunk(64 * 1024);
  while (bytes.size() < limit) {
    const size_t n = ReadSome(file.fd, chunk.data(), std::min(chunk.size(), limit - bytes.size()));
    if (n == 0) break;
    bytes.append(chunk.data(), n);
  }
  out.bytes = std::move(bytes);
  return out;
}

bool ReadFilePieces(const std::string& path, size_t limit, LinkRule rule,
                    const std::function<bool(std::string_view)>& take) {
  FileRead ignored;
  Fd file{OpenForReading(path, false, rule, ignored)};
  if (file.fd < 0) return false;
  char chunk[kPieceSize];
  for (size_t read = 0; read < limit;) {
    const size_t n = ReadSome(file.fd, chunk, std::min(sizeof chunk, limit - read));
    if (n == 0) break;
    read += n;
    if (!take(std::string_view(chunk, n))) break;
  }
  return true;
}

std::string ReplaceFile(const std::string& path, std::string_view bytes) {
  const Entry entry = Split(path);
  Fd dir{OpenDirectory(entry.dir)};
  if (dir.fd < 0) return Reason(errno);
  const char* name = entry.name.c_str();
  struct stat old {};
  const bool regular = ::fstatat(dir.fd, name, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  // A file with a second name is not taken for the game's file (see
  // SecondName): like a link, it is replaced and never written through.
  const bool single = regular && old.st_nlink == 1;
  const bool own = single && old.st_uid == ::geteuid();
  // A file the player made read-only is left alone, as a file that cannot be
  // opened for writing would be; rename alone would not stop at it. Another
  // player's file is the folder's to let replace or not: in a shared folder
  // it is read-only to the rest only because its owner's umask made it so,
  // and a sticky folder refuses the rename by itself.
  if (own && ::faccessat(dir.fd, name, W_OK, AT_EACCESS) != 0) return Refusal(dir.fd, entry.name, errno);
  // But another's file the player cannot read was not merged with this
  // save: replacing it would lose what it holds.
  if (single && !own && ::faccessat(dir.fd, name, R_OK, AT_EACCESS) != 0)
    return "it is " + Whose(old.st_uid) + ", and you may not read it: saving over it would lose what it holds";
  // A link, a file with a second name or anything else under the name gets
  // the permissions a new file would: never those of what a link names, nor
  // those of a file that may be another's.
  mode_t mode = single ? (old.st_mode & 07777) : NewFileMode();
  RemoveAbandonedTemps(dir.fd, entry.name);

  std::string temp;
  Fd file;
  for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
    temp = TempName(entry.name, RandomSuffix());
    file.fd = ::openat(dir.fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file.fd < 0 && errno != EEXIST) break;
  }
  if (file.fd < 0) {
    const int error = errno;
    // A directory that takes no new file (read-only, while its files are
    // writable): the file is written where it stands.
    if ((error == EACCES || error == EPERM) && regular)
      return single ? WriteInPlace(dir.fd, entry.name, bytes, error) : NotInPlace(old, error);
    return Reason(error);
  }

  const auto fail = [&](int error) {
    ::close(file.fd);
    file.fd = -1;
    ::unlinkat(dir.fd, temp.c_str(), 0);
    return Reason(error);
  };
  if (single) {
    // The file's permissions are kept with its group. The new file gets the
    // folder's group (a setgid folder's) or the player's: when that is not
    // the old file's, it takes the old one's where the player may give it
    // (a group they are in), and otherwise the group bits are not carried
    // over to a group they were never meant for: that group gets no more
    // than both the old file and the player's umask give it.
    struct stat made {};
    if (::fstat(file.fd, &made) != 0) return fail(errno);
    if (made.st_gid != old.st_gid && ::fchown(file.fd, static_cast<uid_t>(-1), old.st_gid) != 0)
      mode &= ~(S_IRWXG & ~NewFileMode());
  }
  if (!WriteAll(file.fd, bytes)) return fail(errno);
  if (::fchmod(file.fd, mode) != 0) return fail(errno);
  if (::fsync(file.fd) != 0) return fail(errno);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlinkat(dir.fd, temp.c_str(), 0);
    return Reason(error);
  }
  // The directory entry itself is replaced: a link there is replaced by the
  // file, and whatever it pointed to stays as it was.
  if (::renameat(dir.fd, temp.c_str(), dir.fd, name) != 0) {
    const int error = errno;
    ::unlinkat(dir.fd, temp.c_str(), 0);
    return Refusal(dir.fd, entry.name, error);
  }
  // The rename itself lasts only once the directory is on the disk; failing
  // that here costs nothing the player could act on.
  Fd listing{::open(entry.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (listing.fd >= 0) ::fsync(listing.fd);
  return "";
}

void RemoveIfEmpty(const std::string& path) {
  const Entry entry = Split(path);
  Fd dir{OpenDirectory(entry.dir)};
  if (dir.fd < 0) return;
  struct stat st {};
  if (::fstatat(dir.fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
    ::unlinkat(dir.fd, entry.name.c_str(), 0);
}

DirectoryLock::DirectoryLock(const std::string& path) {
  const int fd = ::open(Split(path).dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // A save takes milliseconds; two seconds is far beyond any honest wait.
  for (int tries = 0; tries < 200; ++tries) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  ::close(fd);
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace ff::platform
