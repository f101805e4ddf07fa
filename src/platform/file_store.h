// The data files' contact with the file system, kept in one place: reading a
// file as untrusted bytes, and replacing a file so that an interrupted save
// never leaves it half written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ff::platform {

// The first `limit` bytes of a regular file (fewer when it is shorter), or
// nothing when it cannot be opened or is not a regular file. With
// `createIfMissing`, a missing file is first created empty; when that fails
// (a read-only directory) the file simply reads as empty.
std::optional<std::string> ReadFileBytes(const std::string& path, size_t limit, bool createIfMissing);

// Writes `bytes` to a fresh temporary file in the same directory, flushes it
// to the disk and renames it over `path` (over the file it names, when `path`
// is a symbolic link). Returns "" or the system's reason for the failure; on
// failure the old file is untouched and the temporary file removed.
std::string ReplaceFile(const std::string& path, std::string_view bytes);

}  // namespace ff::platform
