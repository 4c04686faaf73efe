#include "app/shell/FreeSpace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "TempFolder.h"

namespace velto {
namespace {

VolumeFreeKBFunction Answering(std::int32_t kilobytes, std::string* asked = nullptr) {
  return [kilobytes, asked](const std::string& path) {
    if (asked) *asked = path;
    return kilobytes;
  };
}

TEST(FreeSpaceText, NamesTheFreeSpaceAndTheVolume) {
  testing::TempFolder folder;
  std::string volume = VolumeName(folder.Path());
  std::string asked;
  EXPECT_EQ(FreeSpaceText(folder.Path(), Answering(666000, &asked)), "650,39MB vrij op " + volume);
  EXPECT_EQ(asked, folder.Path());
  EXPECT_EQ(FreeSpaceText(folder.Path(), Answering(1000, nullptr)), "1.000KB vrij op " + volume);
}

TEST(FreeSpaceText, HasItsOwnTextsForUnmeasurableAndInvalid) {
  EXPECT_EQ(FreeSpaceText("/x", Answering(kUnmeasurableNetworkVolumeKB)),
            "Vrije ruimte op extern station onbekend");
  EXPECT_EQ(FreeSpaceText("/x", Answering(kInvalidPathKB)), "Ongeldige map- of bestandsnaam");
}

bool SameDevice(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev;
}

TEST(VolumeName, IsTheMountPointOfThePath) {
  testing::TempFolder folder;
  std::string volume = VolumeName(folder.Path());
  ASSERT_FALSE(volume.empty());
  EXPECT_TRUE(SameDevice(volume, folder.Path()));
  EXPECT_TRUE(volume == "/" || !SameDevice(std::filesystem::path(volume).parent_path(), volume));
  EXPECT_EQ(VolumeName(folder.Path() + "/not/yet/made"), volume);
  EXPECT_EQ(VolumeName("/"), "/");
  EXPECT_EQ(VolumeName(""), VolumeName(std::filesystem::current_path().string()));
  EXPECT_EQ(VolumeName("relative/x"), VolumeName(std::filesystem::current_path().string()));
}

}  // namespace
}  // namespace velto
