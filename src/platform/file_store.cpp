#include "platform/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ff::platform {
namespace {

std::string Reason(int error) { return std::strerror(error); }

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The permissions a new file would get, so that replacing a file the player
// created keeps it readable by the others who share the hall of fame.
mode_t ModeFor(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, size_t limit, bool createIfMissing) {
  // Non-blocking, so that a FIFO or device under the file's name cannot hang
  // the start-up; it is refused below as not a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && createIfMissing) {
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return std::string();
  }
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  std::vector<char> chunk(64 * 1024);
  while (bytes.size() < limit) {
    const size_t want = std::min(chunk.size(), limit - bytes.size());
    const ssize_t n = ::read(fd, chunk.data(), want);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or a read error: what was read stands
    bytes.append(chunk.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return bytes;
}

std::string ReplaceFile(const std::string& name, std::string_view bytes) {
  // A hall of fame shared through a symbolic link stays shared: the file the
  // link names is replaced, not the link.
  std::string path = name;
  struct stat link {};
  if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* target = ::realpath(name.c_str(), nullptr);
    if (target == nullptr) return Reason(errno);
    path = target;
    std::free(target);
  }
  // A file the player made read-only is left alone, as a file that cannot be
  // opened for writing would be; rename alone would not stop at it.
  if (::faccessat(AT_FDCWD, path.c_str(), F_OK, AT_EACCESS) == 0 &&
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return Reason(errno);

  // A unique name, so that two games leaving at once cannot write into each
  // other's temporary file; a stale one left by a crash is never reused.
  std::string temp = path + ".XXXXXX";
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Reason(errno);
  temp = pattern.data();

  const auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Reason(error);
  };
  if (!WriteAll(fd, bytes)) return fail(errno);
  if (::fchmod(fd, ModeFor(path)) != 0) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Reason(error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return Reason(error);
  }
  // The rename itself lasts only once the directory is on the disk; failing
  // that here costs nothing the player could act on.
  const int dir = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return "";
}

}  // namespace ff::platform
