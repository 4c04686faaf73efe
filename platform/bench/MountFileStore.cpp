/*
 * Stores each shown file once under a name made from its fingerprint and hands out hard links to
 * it. Link computes the name, walks the numbered files that share it, and either links the one
 * whose bytes match or has AddFile write a new one first. Trim later finds the files whose only
 * remaining name is the store's own and throws away the oldest beyond the budget. Both do nothing
 * without the lock, which the object holds from construction on, so no other holder can add or
 * remove a file between a check and the step that relies on it.
 */
#include "MountFileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Trash.h"

namespace velto::bench {
namespace {

constexpr std::int64_t kDefaultBudget = std::int64_t{1} << 30;
// Atomic, so that it can be set on one thread while Trim reads it on another.
std::atomic<std::int64_t> gBudget{kDefaultBudget};

// The bytes at each end of a file that its name's fingerprint takes in.
constexpr std::int64_t kSampleBytes = 64 * 1024;
// The bytes of either file read at once while two are compared.
constexpr std::int64_t kCompareBlock = 256 * 1024;
// Marks a file still being written. Finished names end in a number, so the two cannot be confused
// when Trim clears leftovers.
constexpr char kNewSuffix[] = ".new";

// Owns a read-only descriptor for one scope. A failed open leaves it negative, so callers check
// Fd() before use; copying is barred because two owners would close the same descriptor twice.
class OpenFile {
public:
  explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Fd() const { return fd_; }

private:
  int fd_;
};

std::int64_t SizeOf(const std::vector<FileExtent>& extents) {
  std::int64_t size = 0;
  for (const FileExtent& extent : extents) size += extent.size;
  return size;
}

// FNV-1a: the fingerprint only sorts files into names; equal names are compared whole.
std::uint64_t Mix(std::uint64_t hash, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
  return hash;
}

// Mixes `size` bytes of the file's data from `at` into the hash.
bool MixBytes(const std::vector<FileExtent>& extents, std::int64_t at, std::int64_t size,
              std::uint64_t& hash) {
  std::vector<char> buffer;
  for (const FileExtent& extent : extents) {
    if (size <= 0) break;
    // Skips extents that end before `at`. With extents of 100 and 50 bytes and `at` 120, the first
    // is passed over and reading starts 20 bytes into the second.
    if (at >= extent.size) {
      at -= extent.size;
      continue;
    }
    const std::int64_t take = std::min(size, extent.size - at);
    buffer.resize(static_cast<std::size_t>(take));
    OpenFile in(extent.path);
    if (in.Fd() < 0 ||
        ::pread(in.Fd(), buffer.data(), buffer.size(), extent.offset + at) != take)
      return false;
    hash = Mix(hash, buffer.data(), buffer.size());
    size -= take;
    // Whatever is still wanted continues at the very start of the next extent.
    at = 0;
  }
  // False when the extents ran out before `size` bytes were mixed; a request for no bytes
  // succeeds.
  return size <= 0;
}

// The name shared by the files of this size and time whose first and last
// bytes are these.
bool FingerprintName(const std::vector<FileExtent>& extents, std::time_t mtime,
                     std::string& name) {
  const std::int64_t size = SizeOf(extents);
  const std::int64_t stamp = mtime;
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  hash = Mix(hash, &size, sizeof size);
  hash = Mix(hash, &stamp, sizeof stamp);
  // The two samples never overlap: a 100 KiB file gives a head of 64 KiB and a tail of 36 KiB. In
  // a 200 KiB file the middle 72 KiB go unread, so files that differ only there share a name.
  const std::int64_t head = std::min(size, kSampleBytes);
  const std::int64_t tail = std::min(size - head, kSampleBytes);
  if (!MixBytes(extents, 0, head, hash) || !MixBytes(extents, size - tail, tail, hash))
    return false;
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  name = text;
  return true;
}

// A read that fails or comes up short counts as a difference, so doubt leads to a separate file
// and not to a link to wrong bytes.
bool SameRange(int a, std::int64_t aOffset, int b, std::int64_t bOffset, std::int64_t size) {
  std::vector<char> left(static_cast<std::size_t>(std::min(size, kCompareBlock)));
  std::vector<char> right(left.size());
  for (std::int64_t done = 0; done < size;) {
    const std::int64_t take = std::min(size - done, kCompareBlock);
    const auto bytes = static_cast<std::size_t>(take);
    if (::pread(a, left.data(), bytes, aOffset + done) != take ||
        ::pread(b, right.data(), bytes, bOffset + done) != take ||
        std::memcmp(left.data(), right.data(), bytes) != 0)
      return false;
    done += take;
  }
  return true;
}

// Whether the store's file holds exactly the extents' bytes.
bool HoldsTheBytes(const std::string& path, const std::vector<FileExtent>& extents) {
  // Compares only as many bytes as the extents have; a longer stored file would pass, which is why
  // Matches checks the size beforehand.
  const OpenFile stored(path);
  if (stored.Fd() < 0) return false;
  std::int64_t at = 0;
  for (const FileExtent& extent : extents) {
    const OpenFile in(extent.path);
    if (in.Fd() < 0 || !SameRange(stored.Fd(), at, in.Fd(), extent.offset, extent.size))
      return false;
    at += extent.size;
  }
  return true;
}

bool Matches(const std::string& path, const struct stat& info,
             const std::vector<FileExtent>& extents, std::time_t mtime) {
  // The cheap checks come first, so the full comparison runs only for a regular file of the right
  // size and time. Whole seconds suffice, as AddFile stores no fraction.
  return S_ISREG(info.st_mode) && info.st_size == SizeOf(extents) && info.st_mtime == mtime &&
         HoldsTheBytes(path, extents);
}

// Writes the extents' bytes as the store's file at `path`, read-only (a
// write through one disc's folder would change every other's).
bool AddFile(const std::vector<FileExtent>& extents, std::time_t atime, std::time_t mtime,
             const std::string& path) {
  // Written under a temporary name and renamed when complete, so a file under its final name is
  // never half written.
  const std::string fresh = path + kNewSuffix;
  // Mode 0444 binds later opens only; this descriptor can still write to the new file.
  const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0444);
  if (out < 0) return false;
  const timespec times[2] = {{atime, 0}, {mtime, 0}};
  // The times are set after the copy, since writing would change the modification time again.
  bool written = CopyExtents(extents, out) && ::futimens(out, times) == 0;
  // close stands first so that it runs even after a failed copy.
  written = ::close(out) == 0 && written;
  written = written && ::rename(fresh.c_str(), path.c_str()) == 0;
  if (!written) ::unlink(fresh.c_str());
  return written;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool CopyExtents(const std::vector<FileExtent>& extents, int out) {
  for (const FileExtent& extent : extents) {
    const OpenFile in(extent.path);
    if (in.Fd() < 0) return false;
    // The source position is passed explicitly, while the null for `out` makes the kernel write at
    // that descriptor's own position and advance it, so the extents land one after another.
    loff_t from = extent.offset;
    for (std::int64_t left = extent.size; left > 0;) {
      const ssize_t moved =
          ::copy_file_range(in.Fd(), &from, out, nullptr, static_cast<std::size_t>(left), 0);
      // Zero means the source ended before the extent did. The bytes copied so far stay in `out`,
      // and the caller has to discard them.
      if (moved <= 0) return false;
      left -= moved;
    }
  }
  return true;
}

// lock_ is built from folder_, so folder_ must stay declared before it. A folder that cannot be
// created shows up later, when Link returns false and Trim finds nothing to open.
MountFileStore::MountFileStore(const std::string& mountRoot)
    : folder_(mountRoot + "/.files"), trash_(mountRoot + "/.trash"), lock_(folder_) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
}

bool MountFileStore::Link(const std::vector<FileExtent>& extents, std::time_t atime,
                          std::time_t mtime, const std::string& path) {
  std::string stem;
  if (!lock_.Locked() || !FingerprintName(extents, mtime, stem)) return false;
  // Files with the same fingerprint but different bytes are told apart by number: if "-0" holds
  // other bytes, "-1" is tried next, and the first free number takes the new file.
  for (int number = 0;; ++number) {
    const std::string stored = folder_ + "/" + stem + "-" + std::to_string(number);
    struct stat info {};
    if (::lstat(stored.c_str(), &info) != 0) {
      // Only ENOENT means the number is free; after another error nothing is known about the name,
      // so Link gives up.
      if (errno != ENOENT || !AddFile(extents, atime, mtime, stored)) return false;
      return ::link(stored.c_str(), path.c_str()) == 0;
    }
    if (Matches(stored, info, extents, mtime)) return ::link(stored.c_str(), path.c_str()) == 0;
  }
}

void MountFileStore::Trim() {
  if (!lock_.Locked()) return;
  // A store file with a link count of 1, meaning that no mount folder has a name for it.
  struct Unshown {
    timespec changed;
    std::int64_t size;
    std::string path;
  };
  std::vector<Unshown> unshown;
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder_ + "/" + name;
    // A file being added is only ever seen under the lock by its own writer.
    if (EndsWith(name, kNewSuffix)) {
      ::unlink(path.c_str());
      continue;
    }
    struct stat info {};
    // Linking or unlinking a name changes the file's status time: when it was last shown.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1)
      unshown.push_back({info.st_ctim, info.st_size, path});
  }
  ::closedir(dir);
  // Newest first, so the budget is spent on the files shown most recently.
  std::sort(unshown.begin(), unshown.end(), [](const Unshown& a, const Unshown& b) {
    return a.changed.tv_sec != b.changed.tv_sec ? a.changed.tv_sec > b.changed.tv_sec
                                                : a.changed.tv_nsec > b.changed.tv_nsec;
  });
  std::int64_t kept = 0;
  for (const Unshown& file : unshown) {
    // Discarded files count too, so once the budget is passed everything older goes. With 1 GiB
    // and files of 600, 500 and 10 MiB, newest first, the sums are 600, 1100 and 1110: only the
    // first stays, though the last would still have fitted.
    kept += file.size;
    if (kept > gBudget.load()) ThrowAway(trash_, file.path);
  }
}

void SetMountStoreBudgetForTesting(std::int64_t bytes) {
  // Zero is a real budget: the next Trim then throws away the newest unshown file that has any
  // bytes and all older ones.
  gBudget.store(bytes < 0 ? kDefaultBudget : bytes);
}

}  // namespace velto::bench
