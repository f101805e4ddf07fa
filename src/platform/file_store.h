// The data files' contact with the file system, kept in one place: reading a
// file as untrusted bytes, and replacing a file so that an interrupted save
// never leaves it half written.
//
// A data file's name is never written through: the game is often played in a
// folder others can write to (a shared hall of fame), where a symbolic link
// planted under the file's name must not make the player's save overwrite
// some other file of theirs. A save replaces the folder's entry itself.
// Nor is a planted link read through where the bytes read are written back:
// they would carry a private file of the player's into a new file others
// can read. A file with a second name (a hard link) is held to the same
// rule: anyone may have given a file of the player's that name there.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ff::platform {

// Whose symbolic links a read follows.
enum class LinkRule {
  // For the files the game writes back (the options, the hall of fame): a
  // link under the name, and every link it leads through, is followed only
  // when it belongs to the player (the effective user) or to root, and the
  // file it leads to does too. Anyone else's could have been planted. A
  // file with more than one name is refused too, reached by a link or not.
  OwnOnly,
  // For a file only ever read (the paragraphs): the kernel's protected-
  // symlink rule. A link is followed unless the folder is both sticky and
  // world-writable and the link belongs to neither the player nor the
  // folder's owner.
  AsTheKernel,
};

struct FileRead {
  // The first `limit` bytes of the regular file (fewer when it is shorter),
  // or nothing when it cannot be opened, is not a regular file or lies
  // behind a link that is not followed.
  std::optional<std::string> bytes;
  bool created = false;  // the file was missing and is now there, empty
  // Why a link under the name was not followed, as the end of a sentence
  // ("it is a link of uid 1001's"); "" when nothing was refused.
  std::string refused;
};

// Reads the file `path`. With `createIfMissing`, a missing file is first
// created empty (never through a dangling link); when that fails (a read-only
// directory) the file simply reads as empty.
FileRead ReadFileBytes(const std::string& path, size_t limit, bool createIfMissing, LinkRule rule);

// The bytes ReadFilePieces hands over at a time.
inline constexpr size_t kPieceSize = 16 * 1024;

// Reads the file `path` as ReadFileBytes does (never creating it), but a
// piece at a time, for a reader that needs only its beginning: `take` gets
// the pieces in order, and reading stops when it returns false (it has all
// it wants), at the end of the file or after `limit` bytes. Nothing more
// than one piece is held, however large the file. False, with nothing
// taken, where ReadFileBytes would have no bytes.
bool ReadFilePieces(const std::string& path, size_t limit, LinkRule rule,
                    const std::function<bool(std::string_view)>& take);

// Writes `bytes` to a fresh temporary file in the same directory, flushes it
// to the disk and renames it over the directory entry `path` (a symbolic
// link or a file with a second name there is replaced, what it names never
// touched, and the new file gets a new file's permissions). A regular file
// that is there keeps its permissions; one the player made read-only is
// refused. When the directory takes no new file but the file itself (of one
// name) is writable, the file is written in place instead and flushed.
// First, the temporary files that earlier saves of `path` were cut short
// with (killed before their rename) are removed: only those named by a
// process of this machine that is gone, and that are the player's. Returns "" or the reason
// for the failure (the system's, or in a sticky folder whose entry holds the
// name); on failure the old file is untouched and the temporary file removed.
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
