#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>

namespace velto {
namespace {

std::mutex gWriteMutex;
WriteFunction gWrite;

long WriteSome(int fd, const void* data, std::size_t length) {
  {
    std::lock_guard lock(gWriteMutex);
    if (gWrite) return gWrite(fd, data, length);
  }
  return ::write(fd, data, length);
}

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long written = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno ? errno : EIO);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save of path replaces: a symbolic link is followed to what it
// points at (a chain of them to its end), so the link stays a link and its
// target gets the new content. A path that does not exist is itself.
std::string SaveTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
    std::string link(static_cast<std::size_t>(PATH_MAX), '\0');
    const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return target;
    link.resize(static_cast<std::size_t>(length));
    target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
  }
  return target;
}

constexpr char kTemporaryMark[] = ".~";
constexpr std::size_t kTemporaryRandomLength = 6;  // mkstemp's XXXXXX

// A temporary file of a save of target: "<target>.~" and six letters or digits.
bool IsTemporaryOf(const std::string& name, const std::string& targetName) {
  const std::string head = targetName + kTemporaryMark;
  if (name.size() != head.size() + kTemporaryRandomLength || name.compare(0, head.size(), head) != 0)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(head.size()), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Temporary files that a killed save left beside target. They are removed
// only while no save runs in the folder (every save holds a shared lock on
// the folder), so another running instance's file is never touched.
void RemoveLeftTemporaries(int folderFd, const std::string& target) {
  if (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) return;
  const int listFd = ::dup(folderFd);
  DIR* folder = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
  if (!folder && listFd >= 0) ::close(listFd);
  if (folder) {
    const std::string targetName = target.substr(target.rfind('/') + 1);
    while (const dirent* entry = ::readdir(folder)) {
      if (IsTemporaryOf(entry->d_name, targetName)) ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(folder);
  }
  ::flock(folderFd, LOCK_SH);
}

// The folder of a save, opened and locked shared for the save's duration;
// -1 when it cannot be opened (the save then goes on without the lock, the
// clean-up and the folder's sync).
int OpenSaveFolder(const std::string& target) {
  const int fd = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  RemoveLeftTemporaries(fd, target);
  while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
  }
  return fd;
}

// The new file keeps the mode (and, where allowed, the owner) of the file it
// replaces; a new file gets what an ordinary new file would.
void TakeModeOf(const std::string& target, int fd) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);
    ::fchmod(fd, old.st_mode & 07777);
    return;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error,
                         bool durable) {
  const std::string target = SaveTarget(path);
  const int folderFd = OpenSaveFolder(target);
  std::string temp = target + kTemporaryMark + std::string(kTemporaryRandomLength, 'X');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    SetError(error, "cannot create a temporary file beside " + target);
    if (folderFd >= 0) ::close(folderFd);
    return false;
  }
  TakeModeOf(target, fd);

  errno = 0;
  bool ok = WriteAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
  if (!ok) SetError(error, "cannot write " + path);
  if (::close(fd) != 0 && ok) {
    ok = false;
    SetError(error, "cannot write " + path);
  }
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    SetError(error, "cannot replace " + path);
  }
  if (!ok) ::unlink(temp.c_str());
  if (folderFd >= 0) {
    // The rename is in the folder's entries: without this a power cut can
    // bring the old file back. The new content itself is already on disk.
    if (ok && durable) ::fsync(folderFd);
    ::close(folderFd);
  }
  return ok;
}

namespace {

constexpr char kSpareMark[] = ".spare";
constexpr char kNextSpareMark[] = ".spare.next";

int OpenSpare(const std::string& spare) {
  return ::open(spare.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

bool WriteFileReusingSpare(const std::string& path, std::string_view bytes, std::string* error,
                           bool durable) {
  const std::string target = SaveTarget(path);
  const std::string spare = target + kSpareMark;
  const std::string nextSpare = target + kNextSpareMark;
  // The spare is written over in place; the first save makes it. A save
  // killed half-way leaves only the spare half-written.
  int fd = OpenSpare(spare);
  // Not a file to write over (a link put there by hand): it makes way.
  if (fd < 0 && ::unlink(spare.c_str()) == 0) fd = OpenSpare(spare);
  if (fd < 0) {
    SetError(error, "cannot create a spare file beside " + target);
    return false;
  }
  struct stat made {};
  if (::fstat(fd, &made) == 0 && made.st_size == 0) TakeModeOf(target, fd);
  errno = 0;
  bool written = WriteAll(fd, bytes) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
                 (!durable || ::fsync(fd) == 0);
  if (!written) SetError(error, "cannot write " + path);
  if (::close(fd) != 0 && written) {
    written = false;
    SetError(error, "cannot write " + path);
  }
  if (!written) return false;
  // The replaced file becomes the next spare; a name a killed save left goes first.
  ::unlink(nextSpare.c_str());
  const bool kept = ::link(target.c_str(), nextSpare.c_str()) == 0;
  if (::rename(spare.c_str(), target.c_str()) != 0) {
    SetError(error, "cannot replace " + path);
    if (kept) ::unlink(nextSpare.c_str());
    return false;
  }
  if (kept) ::rename(nextSpare.c_str(), spare.c_str());
  if (durable) {
    // The rename is in the folder's entries: without this a power cut can
    // bring the old file back.
    const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return ok;
}

void SetWriteFunctionForTesting(WriteFunction write) {
  std::lock_guard lock(gWriteMutex);
  gWrite = std::move(write);
}

ScopedFileLock::ScopedFileLock(const std::string& path) {
  fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
}

ScopedFileLock::~ScopedFileLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

}  // namespace velto
