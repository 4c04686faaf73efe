#pragma once
// Saving a file: the bytes go to a temporary file "<file>.~XXXXXX" in the same
// folder, which is flushed and then renamed over the old file; then the
// folder is flushed too. The old file is never deleted first, so a save that
// fails half-way leaves it as it was.
//
// A symbolic link is saved through: the temporary file is made beside the
// link's target and replaces the target, so the link stays. The new file
// keeps the old one's mode (a private 0600 file stays private). Temporary
// files that a killed save left beside the file are removed by its next
// save, but only while no other save runs in that folder.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velto {

// Writes bytes to path atomically. On failure returns false, leaves any
// previous file untouched, removes its temporary file and describes the
// failure in *error (when given). A save that need not outlive a crash of
// the machine (durable false) skips flushing the data and the folder to the
// disk.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr, bool durable = true);

// As WriteFileAtomically, for a file saved again and again: the replaced
// file is kept as "<file>.spare", and the next save writes the new bytes over
// the spare's in place and renames it in. A save then neither allocates nor
// frees the disk's blocks, which on a disk that discards freed blocks cost
// several times the write. Saves of one file must not overlap (the caller
// holds a lock), and the spare, the file's older content, lies beside it.
bool WriteFileReusingSpare(const std::string& path, std::string_view bytes,
                           std::string* error = nullptr, bool durable = true);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Tests replace the low-level write to make a save fail part-way: the function
// receives (file descriptor, data, length) and returns what write(2) would.
using WriteFunction = std::function<long(int, const void*, std::size_t)>;
void SetWriteFunctionForTesting(WriteFunction write);

// Serialises work on a shared file between threads and processes: holds an
// exclusive lock on "<path>.lock" for its lifetime.
class ScopedFileLock {
public:
  explicit ScopedFileLock(const std::string& path);
  ~ScopedFileLock();
  ScopedFileLock(const ScopedFileLock&) = delete;
  ScopedFileLock& operator=(const ScopedFileLock&) = delete;
  bool Locked() const { return fd_ >= 0; }
  // The lock file itself: holders may keep a few bytes of their own in it.
  int Fd() const { return fd_; }

private:
  int fd_ = -1;
};

}  // namespace velto
