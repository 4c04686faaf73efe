#include "common/AtomicFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <vector>

#include "TempFolder.h"

namespace velto {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
  void TearDown() override { SetWriteFunctionForTesting(nullptr); }
  testing::TempFolder folder;
};

TEST_F(AtomicFileTest, ReplacesTheFileWhole) {
  const std::string path = folder.Write("a.bin", "a much longer old content");
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  EXPECT_EQ(folder.Read("a.bin"), "new");
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = folder.Write("a.bin", "old content");
  std::size_t calls = 0;
  // The device accepts the first 4 bytes, then reports the disk full.
  SetWriteFunctionForTesting([&](int fd, const void* data, std::size_t length) -> long {
    if (calls++ > 0) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(length, 4));
  });
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(path, "new content that will not fit", &error));
  EXPECT_NE(error.find("a.bin"), std::string::npos);
  EXPECT_EQ(folder.Read("a.bin"), "old content");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST_F(AtomicFileTest, SavesThroughSymbolicLinksAndKeepsThem) {
  const std::string real = folder.Write("real.bin", "old");
  std::filesystem::create_directory(folder.File("links"));
  const std::string relative = folder.File("links/relative.bin");
  const std::string chained = folder.File("chained.bin");
  std::filesystem::create_symlink("../real.bin", relative);
  std::filesystem::create_symlink(relative, chained);  // a link to a link
  for (const std::string& link : {relative, chained}) {
    ASSERT_TRUE(WriteFileAtomically(link, "new through " + link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(folder.Read("real.bin"), "new through " + link);
  }
  // A link whose target is not there yet makes the target.
  std::filesystem::create_symlink("later.bin", folder.File("dangling.bin"));
  ASSERT_TRUE(WriteFileAtomically(folder.File("dangling.bin"), "made"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.File("dangling.bin")));
  EXPECT_EQ(folder.Read("later.bin"), "made");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 5);
}

TEST_F(AtomicFileTest, KeepsTheModeOfTheFileItReplaces) {
  using std::filesystem::perms;
  for (const perms mode : {perms::owner_read | perms::owner_write,
                           perms::owner_read | perms::owner_write | perms::group_read}) {
    const std::string path = folder.Write("private.bin", "old");
    std::filesystem::permissions(path, mode);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(std::filesystem::status(path).permissions(), mode);
    EXPECT_EQ(folder.Read("private.bin"), "new");
  }
}

TEST_F(AtomicFileTest, RemovesTheTemporaryFilesAKilledSaveLeftOfThatFileOnly) {
  const std::string path = folder.Write("a.bin", "old");
  const char* left[] = {"a.bin.~Ab12Cd", "a.bin.~zzzzzz"};
  const char* kept[] = {"b.bin.~Ab12Cd", "a.bin.~Ab12C", "a.bin.~Ab12Cde", "a.bin.~Ab-2Cd",
                        "a.bin.Ab12Cd"};
  for (const char* name : left) folder.Write(name, "half");
  for (const char* name : kept) folder.Write(name, "other");
  ASSERT_TRUE(WriteFileAtomically(path, "new"));
  for (const char* name : left) EXPECT_FALSE(std::filesystem::exists(folder.File(name))) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(folder.File(name))) << name;
  EXPECT_EQ(folder.Read("a.bin"), "new");
}

TEST_F(AtomicFileTest, LeavesTheTemporaryFileOfASaveThatIsStillRunning) {
  const std::string path = folder.Write("a.bin", "old");
  folder.Write("a.bin.~Run123", "being written");
  {
    // Another instance in the middle of a save holds the folder's shared lock.
    const int other = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_TRUE(std::filesystem::exists(folder.File("a.bin.~Run123")));
    ::close(other);
  }
  ASSERT_TRUE(WriteFileAtomically(path, "newer"));
  EXPECT_FALSE(std::filesystem::exists(folder.File("a.bin.~Run123")));
  EXPECT_EQ(folder.Read("a.bin"), "newer");
}

// A file saved again and again through its spare: each save's content, the
// replaced one kept beside it, and two files' blocks taking turns rather
// than a new file for every save.
TEST_F(AtomicFileTest, SavesThroughTheSpareTakeTurnsBetweenTwoFiles) {
  using std::filesystem::perms;
  const std::string path = folder.Write("state.json", "first, and long");
  std::filesystem::permissions(path, perms::owner_read | perms::owner_write);
  const auto inode = [&](const char* name) {
    struct stat info {};
    EXPECT_EQ(::stat(folder.File(name).c_str(), &info), 0) << name;
    return info.st_ino;
  };
  const ino_t first = inode("state.json");
  const struct {
    const char* bytes;
    bool durable;
  } saves[] = {{"second", false}, {"third, longer than the second", true}, {"4th", false}, {"", true}};
  std::string previous = "first, and long";
  std::vector<ino_t> inodes;
  for (const auto& save : saves) {
    SCOPED_TRACE(save.bytes);
    ASSERT_TRUE(WriteFileReusingSpare(path, save.bytes, nullptr, save.durable));
    EXPECT_EQ(folder.Read("state.json"), save.bytes);
    EXPECT_EQ(folder.Read("state.json.spare"), previous);
    EXPECT_EQ(std::filesystem::status(path).permissions(), perms::owner_read | perms::owner_write);
    inodes.push_back(inode("state.json"));
    previous = save.bytes;
  }
  // The second save wrote over the first file, the third over the first save's.
  EXPECT_EQ(inodes[1], first);
  EXPECT_EQ(inodes[2], inodes[0]);
  EXPECT_EQ(inodes[3], first);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
}

// A failed or killed save through the spare leaves the file as it was; the
// next save goes on from whatever it left.
TEST_F(AtomicFileTest, ASaveThroughTheSpareThatFailsLeavesTheFile) {
  const std::string path = folder.Write("state.json", "old");
  ASSERT_TRUE(WriteFileReusingSpare(path, "saved"));
  SetWriteFunctionForTesting([](int, const void*, std::size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  std::string error;
  EXPECT_FALSE(WriteFileReusingSpare(path, "lost", &error));
  EXPECT_NE(error.find("state.json"), std::string::npos) << error;
  SetWriteFunctionForTesting(nullptr);
  EXPECT_EQ(folder.Read("state.json"), "saved");
  // Names a killed save left, and a spare that is a link, make way.
  folder.Write("state.json.spare.next", "left by a killed save");
  std::filesystem::remove(folder.File("state.json.spare"));
  std::filesystem::create_symlink(folder.File("elsewhere"), folder.File("state.json.spare"));
  ASSERT_TRUE(WriteFileReusingSpare(path, "newer"));
  EXPECT_EQ(folder.Read("state.json"), "newer");
  EXPECT_EQ(folder.Read("state.json.spare"), "saved");
  EXPECT_FALSE(std::filesystem::exists(folder.File("elsewhere")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
  // A file that is not there yet is made, with no spare yet.
  ASSERT_TRUE(WriteFileReusingSpare(folder.File("new.json"), "made"));
  EXPECT_EQ(folder.Read("new.json"), "made");
  EXPECT_FALSE(std::filesystem::exists(folder.File("new.json.spare")));
}

TEST_F(AtomicFileTest, AMissingFolderFails) {
  EXPECT_FALSE(WriteFileReusingSpare(folder.File("no/such/folder/x"), "x"));
  EXPECT_FALSE(WriteFileAtomically(folder.File("no/such/folder/x"), "x"));
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(folder.File("none"), bytes));
}

}  // namespace
}  // namespace velto
