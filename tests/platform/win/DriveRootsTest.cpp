/*
 * Checks the folder that stands for a drive letter: mount/<letter>/ inside the bench folder, which
 * VELTODVD_BENCH names or which otherwise lies in the data folder.
 */
#include "platform/win/DriveRoots.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "TempFolder.h"
#include "common/DataFolder.h"

namespace velto::testing {
namespace {

TEST(DriveRootsTest, LetterFolderLiesInTheBenchsMountFolder) {
  ScopedDataFolder data;
  ::unsetenv("VELTODVD_BENCH");
  EXPECT_EQ(DriveRootFolder('E'), DataFolder() + "/bench/mount/E/");
  EXPECT_EQ(DriveRootFolder('e'), DataFolder() + "/bench/mount/E/") << "letters are upper case";

  ::setenv("VELTODVD_BENCH", "/srv/bench/", 1);
  // The slash that ends the variable is not doubled.
  EXPECT_EQ(DriveRootFolder('D'), "/srv/bench/mount/D/");
  ::unsetenv("VELTODVD_BENCH");
}

TEST(DriveRootsTest, NoFolderForACharacterThatIsNoLetter) {
  EXPECT_EQ(DriveRootFolder('1'), "");
  EXPECT_EQ(DriveRootFolder(':'), "");
  EXPECT_EQ(DriveRootFolder('\0'), "");
}

}  // namespace
}  // namespace velto::testing
