// Reading a file in 2048-byte sectors, the unit of a DDP master on tape.
// The file is held with an exclusive lock while it is read, so that another
// holder that locks it (or a check for erasing it) sees it in use.

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "HandleTable.h"
#include "Outputs.h"
#include "PosixFile.h"
#include "QzSub.h"

namespace {

using velto::qzsub::PosixFile;

constexpr std::int32_t kCannotOpen = -1;
constexpr std::int32_t kNotWholeKilobytes = -2;
constexpr std::int32_t kFailed = -1;
constexpr off_t kSizeUnit = 1024;

// The lock keeps a read and a close of the same handle apart.
struct SectorFile {
  std::mutex mutex;
  PosixFile file;
};

velto::qzsub::HandleTable<SectorFile>& OpenFiles() {
  static velto::qzsub::HandleTable<SectorFile> table;
  return table;
}

}  // namespace

int32_t OpenFileInSectors(const char* path, int32_t* sectorCount) {
  if (!path) return kCannotOpen;
  PosixFile file = PosixFile::OpenForReading(path);
  struct stat info {};
  if (!file.IsOpen() || ::flock(file.Descriptor(), LOCK_EX | LOCK_NB) != 0 ||
      ::fstat(file.Descriptor(), &info) != 0)
    return kCannotOpen;
  if (info.st_size % kSizeUnit != 0) return kNotWholeKilobytes;
  if (::lseek(file.Descriptor(), 0, SEEK_SET) != 0) return kCannotOpen;
  velto::qzsub::WriteNumber(
      sectorCount,
      velto::qzsub::Saturated(static_cast<std::uint64_t>(info.st_size) / QZSUB_SECTOR_SIZE));
  auto entry = std::make_shared<SectorFile>();
  entry->file = std::move(file);
  return OpenFiles().Add(std::move(entry));
}

int32_t ReadFileInSectors(int32_t file, void* buffer, int32_t count, int32_t* sectorsRead) {
  velto::qzsub::WriteNumber(sectorsRead, 0);
  if (!buffer || count < 0) return kFailed;
  const std::size_t length = static_cast<std::size_t>(count) * QZSUB_SECTOR_SIZE;
  std::memset(buffer, 0, length);
  const auto entry = OpenFiles().Find(file);
  if (!entry) return kFailed;
  std::lock_guard<std::mutex> lock(entry->mutex);
  if (!entry->file.IsOpen()) return kFailed;
  const ssize_t got = velto::qzsub::ReadFully(entry->file.Descriptor(), buffer, length);
  if (got < 0) return kFailed;
  velto::qzsub::WriteNumber(
      sectorsRead, static_cast<std::int32_t>(static_cast<std::size_t>(got) / QZSUB_SECTOR_SIZE));
  return 1;
}

int32_t CloseFileInSectors(int32_t file) {
  const auto entry = OpenFiles().Remove(file);
  if (!entry) return kFailed;
  std::lock_guard<std::mutex> lock(entry->mutex);
  return entry->file.Close() ? 1 : kFailed;
}
