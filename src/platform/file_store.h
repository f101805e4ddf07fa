// The data files' contact with the file system, kept in one place: reading a
// file as untrusted bytes, and replacing a file so that an interrupted save
// never leaves it half written.
//
// A data file's name is never written through: the game is often played in a
// folder others can write to (a shared hall of fame), where a symbolic link
// planted under the file's name must not make the player's save overwrite
// some other file of theirs. A save replaces the folder's entry itself; a
// read follows a link only where the kernel's protected-symlink rule would.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ff::platform {

// The first `limit` bytes of a regular file (fewer when it is shorter), or
// nothing when it cannot be opened or is not a regular file. A symbolic link
// under the name is followed only when the folder is not both sticky and
// world-writable, or the link belongs to the user running the game or to the
// folder's owner; a link that is not followed reads as nothing. With
// `createIfMissing`, a missing file is first created empty (never through a
// dangling link); when that fails (a read-only directory) the file simply
// reads as empty. `created`, when given, tells whether the file was created.
std::optional<std::string> ReadFileBytes(const std::string& path, size_t limit, bool createIfMissing,
                                         bool* created = nullptr);

// Writes `bytes` to a fresh temporary file in the same directory, flushes it
// to the disk and renames it over the directory entry `path` (a symbolic
// link there is replaced, its target never touched). A regular file that is
// there keeps its permissions; one the player made read-only is refused.
// When the directory takes no new file but the file itself is writable, the
// file is written in place instead and flushed. Returns "" or the system's
// reason for the failure; on failure the old file is untouched and the
// temporary file removed.
std::string ReplaceFile(const std::string& path, std::string_view bytes);

// Removes the file `path` when it is an empty regular file (what a start-up
// that went no further left), never through a link.
void RemoveIfEmpty(const std::string& path);

// An exclusive lock on the directory that `path` lies in, shared by every
// game that saves there, so that one game's read-merge-write of a file is
// not interleaved with another's. Waits a little for another game's save;
// a lock that cannot be had (a directory that cannot be opened, or held far
// longer than any save takes) is gone without: the save itself still works.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& path);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace ff::platform
