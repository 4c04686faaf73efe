#include "RunningInstances.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "common/DataFolder.h"

namespace velto {
namespace {

constexpr char kMarkExtension[] = ".run";
// Another process may hold a leftover mark of our number for the moment it
// takes to remove it; we wait that long, no longer.
constexpr int kLockAttempts = 5;
constexpr auto kLockRetryDelay = std::chrono::milliseconds(20);

bool SameFile(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Opens the mark and locks it; -1 when that failed.
int LockMark(const std::string& path) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // A leftover mark of the same number may have been removed between our
      // open and our lock; then ours is no longer the file of that name.
      if (SameFile(fd, path)) return fd;
    }
    ::close(fd);
    std::this_thread::sleep_for(kLockRetryDelay);
  }
  return -1;
}

bool IsMarkName(const std::filesystem::path& path) { return path.extension() == kMarkExtension; }

}  // namespace

std::string RunningInstancesFolder() { return DataPath("instances"); }

InstanceMark::InstanceMark(std::string folder) : folder_(std::move(folder)) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  path_ = folder_ + "/" + std::to_string(::getpid()) + kMarkExtension;
  fd_ = LockMark(path_);
  // The mark's modification time records the start of this process.
  if (fd_ >= 0) ::futimens(fd_, nullptr);
}

InstanceMark::~InstanceMark() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());  // while still locked, so no one takes it for a leftover
  ::close(fd_);
}

std::optional<std::filesystem::file_time_type> InstanceMark::EarliestOtherStart() const {
  std::optional<std::filesystem::file_time_type> earliest;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string path = entry.path().string();
    if (!IsMarkName(entry.path()) || path == path_) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());  // nobody holds it: its process has ended
    } else if (errno == EWOULDBLOCK) {
      std::error_code timeError;
      const auto started = std::filesystem::last_write_time(entry.path(), timeError);
      if (!timeError && (!earliest || started < *earliest)) earliest = started;
    }
    ::close(fd);
  }
  return earliest;
}

}  // namespace velto
