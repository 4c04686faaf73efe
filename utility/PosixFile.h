#pragma once
// A file descriptor that closes itself, and whole reads that carry on after
// short reads and interrupted calls.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace velto::qzsub {

class PosixFile {
public:
  PosixFile() = default;
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() { Close(); }
  PosixFile(PosixFile&& other) noexcept : fd_(other.Release()) {}
  PosixFile& operator=(PosixFile&& other) noexcept;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Opens an existing file for reading. A folder cannot be opened as a file.
  static PosixFile OpenForReading(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  int Release();
  // False when the system reports that closing failed.
  bool Close();

private:
  int fd_ = -1;
};

// Reads until length bytes are in or the file ends. Returns the bytes read,
// or -1 when a read fails.
ssize_t ReadFully(int fd, void* buffer, std::size_t length);

}  // namespace velto::qzsub
