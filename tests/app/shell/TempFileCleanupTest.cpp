/*
 * Runs the clean-up of leftover temporary files on real files in a scratch folder. The name
 * patterns are checked by themselves first; the fixture then writes files with chosen modification
 * times, and the tests compare the returned count with what is still on disk. With no start time
 * given, age plays no part; with one, files written since that time are kept.
 */
#include "app/shell/TempFileCleanup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "TempFolder.h"

namespace velto {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ProgramTempFileName, MatchesTheTwoPatternsInAnyCase) {
  for (const char* name :
       {"~QzJ1DB.tmp", "~QZJ12CA.TMP", "~qzcopy.Tmp", "~Qz.tmp", "~QzImage.DCP", "~qzimage.dcp"})
    EXPECT_TRUE(IsProgramTempFileName(name)) << name;
  for (const char* name :
       {"QzJ1DB.tmp", "~Qz1.tmp.bak", "~QzJ1DB.tm", "~Qz1.iso", "x~Qz1.tmp", "~Q1.tmp", "1.run"})
    EXPECT_FALSE(IsProgramTempFileName(name)) << name;
}

class TempFileCleanupTest : public ::testing::Test {
protected:
  // Writing a file stamps it with the present time, so the chosen time has to be set after the
  // write.
  std::string Make(const std::string& name, fs::file_time_type written) {
    const std::string path = folder.Write(name, "x");
    fs::last_write_time(path, written);
    return path;
  }

  testing::TempFolder folder;
  const fs::file_time_type now = fs::file_time_type::clock::now();
};

TEST_F(TempFileCleanupTest, LeftoversGoAndOtherFilesStay) {
  Make("~QzJ1DB.tmp", now);
  Make("~QZJ2CA.TMP", now);
  Make("~QzCopy3.dcp", now);
  Make("notes.tmp", now);
  Make("~Qz1.iso", now);
  // A matching name is not enough: a folder stays, and so does a matching file one level down,
  // since subfolders are not searched.
  fs::create_directory(folder.File("~QzFolder.tmp"));
  folder.Write("sub/~QzJ4DB.tmp", "x");

  EXPECT_EQ(DeleteLeftoverTempFiles(folder.Path(), std::nullopt), 3);
  EXPECT_FALSE(fs::exists(folder.File("~QzJ1DB.tmp")));
  EXPECT_FALSE(fs::exists(folder.File("~QZJ2CA.TMP")));
  EXPECT_FALSE(fs::exists(folder.File("~QzCopy3.dcp")));
  EXPECT_TRUE(fs::exists(folder.File("notes.tmp")));
  EXPECT_TRUE(fs::exists(folder.File("~Qz1.iso")));
  EXPECT_TRUE(fs::is_directory(folder.File("~QzFolder.tmp")));
  EXPECT_TRUE(fs::exists(folder.File("sub/~QzJ4DB.tmp")));
}

TEST_F(TempFileCleanupTest, FilesWrittenSinceAnotherRunningProgramStartedStay) {
  const fs::file_time_type otherStarted = now - 10min;
  Make("~QzJ1DB.tmp", otherStarted - 1h);     // left by a run before it
  Make("~QzJ2DB.tmp", otherStarted + 5min);   // its own
  Make("~QzJ3DB.tmp", otherStarted - 1s);     // within the file times' margin
  Make("~QzImage.DCP", otherStarted + 1min);  // its own

  // The start time lies ten minutes back. The file from an hour before it goes, but the one from a
  // second before it stays, so the comparison leaves a margin for coarse file times.
  EXPECT_EQ(DeleteLeftoverTempFiles(folder.Path(), otherStarted), 1);
  EXPECT_FALSE(fs::exists(folder.File("~QzJ1DB.tmp")));
  EXPECT_TRUE(fs::exists(folder.File("~QzJ2DB.tmp")));
  EXPECT_TRUE(fs::exists(folder.File("~QzJ3DB.tmp")));
  EXPECT_TRUE(fs::exists(folder.File("~QzImage.DCP")));
}

TEST_F(TempFileCleanupTest, AFolderThatIsMissingDeletesNothing) {
  EXPECT_EQ(DeleteLeftoverTempFiles(folder.File("missing"), std::nullopt), 0);
}

TEST_F(TempFileCleanupTest, ALinkIsNotFollowed) {
  const std::string target = Make("keep.dat", now);
  fs::create_symlink(target, folder.File("~QzLink.tmp"));
  // A link with a matching name is not counted as deleted, and the file it points to must survive.
  EXPECT_EQ(DeleteLeftoverTempFiles(folder.Path(), std::nullopt), 0);
  EXPECT_TRUE(fs::exists(target));
}

}  // namespace
}  // namespace velto
