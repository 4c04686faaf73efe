#include <gtest/gtest.h>

#include <array>
#include <string>

#include "TempFolder.h"
#include "utility/QzSub.h"
#include "common/VersionResource.h"

namespace {

using Version = std::array<std::int32_t, 4>;

// The routine's result and the four parts, starting from values it must overwrite.
std::pair<std::int32_t, Version> Read(const std::string& path) {
  Version parts = {-1, -1, -1, -1};
  const std::int32_t result =
      ReadFileInfo(path.c_str(), &parts[0], &parts[1], &parts[2], &parts[3]);
  return {result, parts};
}

std::string Stamp(const std::string& version) {
  return std::string(QZ_VERSION_MARKER) + version + std::string(1, '\0');
}

class FileVersionTest : public ::testing::Test {
protected:
  velto::testing::TempFolder folder;
};

// The utility library, and the robotics libraries whose versions the support
// report lists.
TEST_F(FileVersionTest, TheLibrariesCarryTheProjectVersion) {
  for (const char* library : {QZSUB_LIBRARY_PATH, ROBO_LIBRARY_PATH, QZROBOMCPLUS_LIBRARY_PATH, QZROBO_LIBRARY_PATH})
    EXPECT_EQ(Read(library), std::make_pair(1, Version{1, 0, 0, 0})) << library;
}

TEST_F(FileVersionTest, AFileWithoutAStampHasNoVersion) {
  EXPECT_EQ(Read(folder.Write("plain.bin", std::string(100000, 'x'))),
            std::make_pair(0, Version{0, 0, 0, 0}));
  EXPECT_EQ(Read(folder.File("missing")).first, 0);
  EXPECT_EQ(Read(folder.Path()).first, 0);
  EXPECT_EQ(ReadFileInfo(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(FileVersionTest, NullOutputsAreSkipped) {
  const std::string path = folder.Write("a.bin", "head" + Stamp("2.5.1017.3") + "tail");
  std::int32_t build = 0;
  EXPECT_EQ(ReadFileInfo(path.c_str(), nullptr, nullptr, &build, nullptr), 1);
  EXPECT_EQ(build, 1017);
}

// The file is read in blocks of 64 KiB; a stamp cut by a block's end is found all the same.
class StampPlacementTest : public FileVersionTest,
                           public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StampPlacementTest, FindsTheStampWhereverItLies) {
  const std::string bytes = std::string(GetParam(), 'x') + Stamp("65535.0.12.99") + "more";
  EXPECT_EQ(Read(folder.Write("a.bin", bytes)), std::make_pair(1, Version{65535, 0, 12, 99}));
}

INSTANTIATE_TEST_SUITE_P(Offsets, StampPlacementTest,
                         ::testing::Values(0, 65536 - 30, 65536 - 10, 65536 - 1, 65536,
                                           3 * 65536 - 20));

TEST_F(FileVersionTest, AMarkerWithoutAWellFormedStampIsPassedOver) {
  const std::string bytes = std::string(QZ_VERSION_MARKER) + '\0' +     // the search text itself
                            QZ_VERSION_MARKER + "1.2.3" + '\0' +        // three parts only
                            QZ_VERSION_MARKER + "1.2.3.65536" + '\0' +  // a part too large
                            QZ_VERSION_MARKER + "1.2.3.4x" +            // not ended by a NUL
                            Stamp("7.8.9.10");
  EXPECT_EQ(Read(folder.Write("a.bin", bytes)), std::make_pair(1, Version{7, 8, 9, 10}));
  EXPECT_EQ(Read(folder.Write("b.bin", std::string(QZ_VERSION_MARKER) + "1.2.3.4")).first, 0);
}

}  // namespace
