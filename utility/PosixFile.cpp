/*
 * Gives each open descriptor one owner that closes it, and reads on through short and interrupted
 * reads.
 */
#include "PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velto::qzsub {

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

PosixFile PosixFile::OpenForReading(const std::string& path) {
  // Non-blocking, so that a named pipe without a writer cannot hang the caller.
  PosixFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  // Opening a folder read-only succeeds, so its type has to be checked afterwards; on refusal the
  // destructor of file closes the descriptor.
  struct stat info {};
  if (!file.IsOpen() || ::fstat(file.Descriptor(), &info) != 0 || S_ISDIR(info.st_mode))
    return PosixFile();
  return file;
}

int PosixFile::Release() { return std::exchange(fd_, -1); }

bool PosixFile::Close() {
  if (fd_ < 0) return true;
  // The member is -1 before close runs, so a failed close is not tried again on a number that may
  // since be reused.
  return ::close(std::exchange(fd_, -1)) == 0;
}

ssize_t ReadFully(int fd, void* buffer, std::size_t length) {
  auto* bytes = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::read(fd, bytes + done, length - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace velto::qzsub
