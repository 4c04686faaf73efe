#include "app/engine/DataEstimate.h"

#include <gtest/gtest.h>

#include "app/engine/JobSlots.h"

namespace velto {
namespace {

TEST(EstimateDataSectors, ByFileSystem) {
  const struct {
    std::int32_t kb, folders, files, fileSystem, sectors;
  } cases[] = {
      // A single 1-byte file under ISO level 1 counts 2 KB: 1 + 22 + 150 = 173, so the minimum.
      {2, 0, 1, 0, 300},
      // 1,000 files in 10 folders, 500,000 KB, Joliet.
      {500000, 10, 1000, 3, 250000 + (10 + 125 + 22) + 150},
      {500000, 10, 1000, 0, 250000 + (10 + 62 + 22) + 150},
      {500000, 10, 1000, 1, 250000 + (10 + 62 + 22) + 150},
      {500000, 10, 1000, 2, 250000 + (10 + 62 + 22) + 150},
      {500000, 10, 1000, 4, 250000 + (30 + 1000 + 62 + 256) + 150},
      {500000, 10, 1000, 5, 250000 + (30 + 1000 + 125 + 256) + 150},
      {500000, 10, 1000, 6, 250000 + 150},
      {500000, 10, 1000, -1, 250000 + 150},
      // Odd kilobytes round down; just above the minimum stays as it is.
      {301, 0, 0, 0, 150 + 150 + 22},
      {0, 0, 0, 99, 300},
      // A total beyond what 32 bits hold stays at the largest size.
      {2147483647, 2147483647, 2147483647, 5, 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EstimateDataSectors(c.kb, c.folders, c.files, c.fileSystem), c.sectors)
        << c.kb << " KB, " << c.folders << " folders, " << c.files << " files, file system "
        << c.fileSystem;
  }
}

TEST(EstimateDataSectors, OfAJobSlot) {
  Jobs().ResetAll();
  Jobs().Record(2).Kind = JobKindData;
  Jobs().Record(2).CdFileSystem = 3;
  Jobs().Record(2).DvdFileSystem = 0;  // does not enter
  JobRunState& state = Jobs().RunState(2);
  state.DataKB = 500000;
  state.FolderCount = 10;
  state.FileCount = 1000;
  EXPECT_EQ(EstimateDataSectors(2), 250307);
  Jobs().ResetAll();
}

}  // namespace
}  // namespace velto
