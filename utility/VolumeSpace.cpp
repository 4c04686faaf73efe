// Free space of the file system that holds a path. All free blocks count,
// including those kept for the administrator, as the system always counted
// a volume's total free bytes.

#include <sys/statvfs.h>

#include <cstdint>
#include <string>

#include "Outputs.h"
#include "QzSub.h"

namespace {

// A relative path (or none) means the current folder's file system; a path
// that does not exist yet means that of the nearest folder above it that does.
bool MeasureFrom(std::string path, struct statvfs& info) {
  if (path.empty() || path.front() != '/') path = ".";
  while (::statvfs(path.c_str(), &info) != 0) {
    if (path == "/" || path == ".") return false;
    const std::size_t slash = path.find_last_of('/', path.find_last_not_of('/'));
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
  return true;
}

}  // namespace

int32_t VolumeFreeKB(const char* path) {
  struct statvfs info {};
  if (!MeasureFrom(std::string(velto::qzsub::TextArgument(path)), info)) return 0;
  const std::uint64_t blocks = info.f_bfree;
  const std::uint64_t blockBytes = info.f_frsize;
  if (blockBytes != 0 && blocks > UINT64_MAX / blockBytes)
    return velto::qzsub::Saturated(UINT64_MAX);
  return velto::qzsub::Saturated(blocks * blockBytes / 1024);
}
