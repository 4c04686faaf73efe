/*
 * Compares what VolumeFreeKB returns with a statvfs reading of the same file system taken by
 * FreeKB. The cases are a folder that exists, paths below it that do not, and a null, empty or
 * relative path. ExpectAbout does the comparing, with room for what is written between the two
 * readings.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "utility/QzSub.h"

namespace {

// The file system's free kilobytes as the system itself reports them.
std::int64_t FreeKB(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return -1;
  // f_bfree counts blocks of f_frsize bytes: 1000 free blocks of 4096 bytes give 4000 KB.
  return static_cast<std::int64_t>(info.f_bfree * info.f_frsize / 1024);
}

// Other programs write meanwhile; 64 MiB of slack is plenty between two reads.
void ExpectAbout(std::int32_t measured, std::int64_t expected) {
  // The routine's result has 32 bits, so the expectation is capped: 3 TiB free is 3221225472 KB
  // and is expected as 2147483647.
  EXPECT_NEAR(static_cast<double>(measured),
              static_cast<double>(std::min<std::int64_t>(expected, INT32_MAX)), 65536.0);
}

class VolumeFreeKBTest : public ::testing::Test {
protected:
  velto::testing::TempFolder folder;
};

TEST_F(VolumeFreeKBTest, MeasuresTheFileSystemOfThePath) {
  const std::int32_t measured = VolumeFreeKB(folder.Path().c_str());
  EXPECT_GT(measured, 0);
  ExpectAbout(measured, FreeKB(folder.Path()));
  ExpectAbout(VolumeFreeKB("/"), FreeKB("/"));
}

TEST_F(VolumeFreeKBTest, APathNotThereYetMeasuresItsNearestFolder) {
  ExpectAbout(VolumeFreeKB((folder.Path() + "/not/yet/made.iso").c_str()), FreeKB(folder.Path()));
  ExpectAbout(VolumeFreeKB((folder.Path() + "/not/yet/").c_str()), FreeKB(folder.Path()));
}

TEST_F(VolumeFreeKBTest, NoPathOrARelativeOneMeasuresTheCurrentFolder) {
  const std::int64_t current = FreeKB(".");
  ExpectAbout(VolumeFreeKB(nullptr), current);
  ExpectAbout(VolumeFreeKB(""), current);
  ExpectAbout(VolumeFreeKB("data/x"), current);
}

}  // namespace
