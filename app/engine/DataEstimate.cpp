/*
 * Converts counts of kilobytes, folders and files into a sector estimate; the slot overload only
 * gathers a job's counts and file system code for the other one.
 */
#include "DataEstimate.h"

#include <algorithm>
#include <limits>

#include "JobSlots.h"

namespace velto {
namespace {

constexpr std::int64_t kLeadSectors = 150;

// Directory records per file system: ISO packs 16 file records into a
// sector, Joliet's longer names 8; UDF adds file entries of its own.
std::int64_t FileSystemOverhead(std::int64_t folders, std::int64_t files, std::int32_t fileSystem) {
  switch (fileSystem) {
    case 0:
    case 1:
    case 2:
      return folders + files / 16 + 22;
    case 3:
      return folders + files / 8 + 22;
    case 4:
      return 3 * folders + files + files / 16 + 256;
    case 5:
      return 3 * folders + files + files / 8 + 256;
    // An unknown code adds no overhead, leaving data and lead sectors.
    default:
      return 0;
  }
}

}  // namespace

std::int32_t EstimateDataSectors(std::int32_t dataKB, std::int32_t folders, std::int32_t files,
                                 std::int32_t cdFileSystem) {
  // Summed in 64 bits so the total cannot overflow before the clamp. For 10,000 KB, 20 folders and
  // 320 files, code 0 gives 5000 + 150 + (20 + 20 + 22) = 5212.
  const std::int64_t estimate =
      std::int64_t{dataKB} / 2 + kLeadSectors + FileSystemOverhead(folders, files, cdFileSystem);
  const std::int64_t limit = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(estimate, MinimumDataEstimate, limit));
}

std::int32_t EstimateDataSectors(int slot) {
  const JobRunState& state = Jobs().RunState(slot);
  return EstimateDataSectors(state.DataKB, state.FolderCount, state.FileCount,
                             Jobs().Record(slot).CdFileSystem);
}

}  // namespace velto
