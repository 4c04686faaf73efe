/*
 * Checks IsFileExisting, IsFileReadable, IsFileErasable and IsFolderWritable on real files in a
 * temporary folder that each test gets for itself. The functions answer 1 or 0, and a null or
 * missing path gives 0 like any other refusal. Several tests also look at the disk afterwards, for
 * contents that must be unchanged and a probe file that must be gone.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "utility/QzSub.h"

namespace {

class FileAccessTest : public ::testing::Test {
protected:
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder.File(name)); }
  velto::testing::TempFolder folder;
};

TEST_F(FileAccessTest, IsFileExistingFindsFilesFoldersAndPatterns) {
  folder.Write("data/song.mp3", "x");
  const std::string data = folder.File("data");
  EXPECT_EQ(IsFileExisting((data + "/song.mp3").c_str()), 1);
  EXPECT_EQ(IsFileExisting(data.c_str()), 1);
  EXPECT_EQ(IsFileExisting((data + "/*.mp3").c_str()), 1);
  // A pattern ignores letter case, whereas the plain name SONG.MP3 below does not find song.mp3.
  EXPECT_EQ(IsFileExisting((data + "/*.MP3").c_str()), 1);
  EXPECT_EQ(IsFileExisting((data + "/s?ng.*").c_str()), 1);
  EXPECT_EQ(IsFileExisting((data + "/*.wav").c_str()), 0);
  EXPECT_EQ(IsFileExisting((data + "/SONG.MP3").c_str()), 0);  // an exact name is exact
  EXPECT_EQ(IsFileExisting((data + "/missing").c_str()), 0);
  EXPECT_EQ(IsFileExisting((folder.File("none") + "/*").c_str()), 0);
}

// The closing slash makes the difference: the test above finds an existing folder when it is named
// without one.
TEST_F(FileAccessTest, IsFileExistingDoesNotFindARootOrAFolderWithItsSlash) {
  EXPECT_EQ(IsFileExisting("/"), 0);
  EXPECT_EQ(IsFileExisting((folder.Path() + "/").c_str()), 0);
  EXPECT_EQ(IsFileExisting(""), 0);
  EXPECT_EQ(IsFileExisting(nullptr), 0);
}

TEST_F(FileAccessTest, IsFileReadableOpensFilesOnly) {
  EXPECT_EQ(IsFileReadable(folder.Write("a.txt", "x").c_str()), 1);
  EXPECT_EQ(IsFileReadable(folder.Path().c_str()), 0);
  EXPECT_EQ(IsFileReadable(folder.File("missing").c_str()), 0);
  EXPECT_EQ(IsFileReadable(nullptr), 0);
}

TEST_F(FileAccessTest, IsFileErasableRefusesAFileAnotherHolderHasLocked) {
  const std::string path = folder.Write("a.txt", "content");
  EXPECT_EQ(IsFileErasable(path.c_str()), 1);
  const int holder = ::open(path.c_str(), O_RDONLY);
  // A flock lock belongs to the open file description, so it conflicts with a lock tried through
  // another open even within this process. A shared lock is enough for the refusal, and closing
  // the descriptor releases it.
  ASSERT_EQ(::flock(holder, LOCK_SH), 0);
  EXPECT_EQ(IsFileErasable(path.c_str()), 0);
  ::close(holder);
  EXPECT_EQ(IsFileErasable(path.c_str()), 1);
  EXPECT_EQ(folder.Read("a.txt"), "content");
}

TEST_F(FileAccessTest, IsFileErasableRefusesFoldersAndMissingFiles) {
  EXPECT_EQ(IsFileErasable(folder.Path().c_str()), 0);
  EXPECT_EQ(IsFileErasable(folder.File("missing").c_str()), 0);
  EXPECT_EQ(IsFileErasable(nullptr), 0);
}

TEST_F(FileAccessTest, WithoutPermissionsAFileIsNeitherReadableNorErasable) {
  if (::geteuid() == 0) GTEST_SKIP() << "the administrator may open any file";
  // Mode 0 takes reading and writing from the owner as well. The fixture can still delete the
  // file, because that depends on the permissions of the folder.
  const std::string path = folder.Write("locked.txt", "x");
  ::chmod(path.c_str(), 0);
  EXPECT_EQ(IsFileReadable(path.c_str()), 0);
  EXPECT_EQ(IsFileErasable(path.c_str()), 0);
}

TEST_F(FileAccessTest, IsFolderWritableLeavesNoProbeBehind) {
  EXPECT_EQ(IsFolderWritable(folder.Path().c_str()), 1);
  // Here a closing slash is accepted, unlike in IsFileExisting.
  EXPECT_EQ(IsFolderWritable((folder.Path() + "/").c_str()), 1);
  EXPECT_FALSE(Exists("~QzCheck.tmp"));
}

TEST_F(FileAccessTest, IsFolderWritableRefusesAMissingFolder) {
  EXPECT_EQ(IsFolderWritable(folder.File("missing").c_str()), 0);
  // Asking about a folder must not create it.
  EXPECT_FALSE(Exists("missing"));
  EXPECT_EQ(IsFolderWritable(folder.Write("file", "x").c_str()), 0);
  EXPECT_EQ(IsFolderWritable(""), 0);
  EXPECT_EQ(IsFolderWritable(nullptr), 0);
}

TEST_F(FileAccessTest, IsFolderWritableTakesOverAProbeLeftBehind) {
  // An ordinary file under the probe's name does not stop the check; it is removed along with the
  // probe, so its content is lost.
  folder.Write("~QzCheck.tmp", "left over");
  EXPECT_EQ(IsFolderWritable(folder.Path().c_str()), 1);
  EXPECT_FALSE(Exists("~QzCheck.tmp"));
}

// A probe name planted as a link or as a second name of another file must
// not lead the probe to that file.
TEST_F(FileAccessTest, IsFolderWritableLeavesAnotherFileAlone) {
  const std::string target = folder.Write("precious", "keep me");
  folder.Write("links/.keep", "");
  // Writing or truncating through this link would destroy precious, so the answer is 0 even though
  // the folder itself can be written.
  std::filesystem::create_symlink(target, folder.File("links/~QzCheck.tmp"));
  EXPECT_EQ(IsFolderWritable(folder.File("links").c_str()), 0);
  folder.Write("hard/.keep", "");
  // A hard link looks like an ordinary file; its link count of 2 is what tells that the content is
  // shared with precious. The name must also survive the refusal, as the last check shows.
  std::filesystem::create_hard_link(target, folder.File("hard/~QzCheck.tmp"));
  EXPECT_EQ(IsFolderWritable(folder.File("hard").c_str()), 0);
  EXPECT_EQ(folder.Read("precious"), "keep me");
  EXPECT_TRUE(Exists("hard/~QzCheck.tmp"));
}

TEST_F(FileAccessTest, AReadOnlyFolderIsNotWritable) {
  if (::geteuid() == 0) GTEST_SKIP() << "the administrator may write anywhere";
  // Write makes the parent folders, so this line is also what creates ro.
  folder.Write("ro/.keep", "");
  ::chmod(folder.File("ro").c_str(), 0555);
  // The mode is put back after this check, because .keep cannot be deleted from a folder without
  // write permission and the temporary folder would stay behind.
  EXPECT_EQ(IsFolderWritable(folder.File("ro").c_str()), 0);
  ::chmod(folder.File("ro").c_str(), 0755);
}

}  // namespace
