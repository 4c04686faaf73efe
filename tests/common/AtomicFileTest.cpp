#include "common/AtomicFile.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>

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

TEST_F(AtomicFileTest, AMissingFolderFails) {
  EXPECT_FALSE(WriteFileAtomically(folder.File("no/such/folder/x"), "x"));
  std::string bytes;
  EXPECT_FALSE(ReadWholeFile(folder.File("none"), bytes));
}

}  // namespace
}  // namespace velto
