/*
 * Runs the sector reader through real files in a temporary folder. Each test opens a file, takes
 * the positive handle and the sector count, reads through the handle and closes it. Every read
 * moves on from where the last one stopped, so the order of calls matters. The rest covers
 * refusals: odd sizes, paths that do not open, dead handles and files that are locked.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "utility/QzSub.h"

namespace {

constexpr std::size_t kSector = QZSUB_SECTOR_SIZE;

// Bytes that tell their own position, so a misplaced read shows.
std::string Numbered(std::size_t size) {
  // The values run from 1 to 251 and are never zero, so file content cannot pass for cleared
  // bytes. Since 2048 is no multiple of 251, neighbouring sectors differ: sector 0 starts with 1,
  // sector 1 with 2048 % 251 + 1 = 41.
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251 + 1);
  return bytes;
}

class SectorFileTest : public ::testing::Test {
protected:
  // Filled with X rather than zeros, so that a test can tell bytes cleared by the read from bytes
  // it left alone.
  std::vector<char> Filled(std::size_t sectors) {
    return std::vector<char>(sectors * kSector, 'X');
  }
  velto::testing::TempFolder folder;
};

TEST_F(SectorFileTest, ASizeNotInWholeKilobytesIsRefused) {
  // 77 must survive: a refused file leaves the caller's count as it was.
  std::int32_t count = 77;
  EXPECT_EQ(OpenFileInSectors(folder.Write("a.bin", std::string(3000, 'a')).c_str(), &count), -2);
  EXPECT_EQ(count, 77);
}

TEST_F(SectorFileTest, AFileThatCannotBeOpenedGivesMinusOne) {
  EXPECT_EQ(OpenFileInSectors(folder.File("missing").c_str(), nullptr), -1);
  // The folder's own path exists but is no regular file, and it gets the same -1 as a missing file
  // or a null path.
  EXPECT_EQ(OpenFileInSectors(folder.Path().c_str(), nullptr), -1);
  EXPECT_EQ(OpenFileInSectors(nullptr, nullptr), -1);
}

// 3,072 bytes: one whole sector and half of another.
TEST_F(SectorFileTest, ReadsSectorBySectorAndClearsWhatTheFileDoesNotFill) {
  const std::string content = Numbered(3072);
  std::int32_t count = 0;
  const std::int32_t file = OpenFileInSectors(folder.Write("a.bin", content).c_str(), &count);
  ASSERT_GT(file, 0);
  // Only whole sectors count: 3072 / 2048 gives 1, and the half sector is left out although it can
  // be read.
  EXPECT_EQ(count, 1);

  std::vector<char> buffer = Filled(1);
  std::int32_t read = -1;
  EXPECT_EQ(ReadFileInSectors(file, buffer.data(), 1, &read), 1);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(0, kSector));

  buffer = Filled(1);
  EXPECT_EQ(ReadFileInSectors(file, buffer.data(), 1, &read), 1);
  // The half sector is delivered, yet the number read is 0 because it counts whole sectors only. A
  // caller cannot take 0 to mean that the buffer holds nothing.
  EXPECT_EQ(read, 0);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 1024), content.substr(kSector));
  EXPECT_EQ(std::string(buffer.begin() + 1024, buffer.end()), std::string(1024, '\0'));

  buffer = Filled(1);
  // Reading past the end is still a success; the buffer comes back all zeros with 0 sectors read.
  EXPECT_EQ(ReadFileInSectors(file, buffer.data(), 1, &read), 1);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(kSector, '\0'));

  EXPECT_EQ(CloseFileInSectors(file), 1);
}

TEST_F(SectorFileTest, ReadsSeveralSectorsAtOnce) {
  const std::string content = Numbered(5 * kSector);
  const std::int32_t file = OpenFileInSectors(folder.Write("a.bin", content).c_str(), nullptr);
  ASSERT_GT(file, 0);
  std::vector<char> buffer = Filled(3);
  std::int32_t read = 0;
  EXPECT_EQ(ReadFileInSectors(file, buffer.data(), 3, &read), 1);
  EXPECT_EQ(read, 3);
  buffer = Filled(3);
  // Two sectors are left of the five, so the third in the buffer is cleared. The pointer for the
  // number read may be null.
  EXPECT_EQ(ReadFileInSectors(file, buffer.data(), 3, nullptr), 1);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 2 * kSector), content.substr(3 * kSector));
  EXPECT_EQ(buffer[2 * kSector], '\0');
  EXPECT_EQ(CloseFileInSectors(file), 1);
}

TEST_F(SectorFileTest, AnEmptyFileHasNoSectors) {
  std::int32_t count = 9;
  const std::int32_t file = OpenFileInSectors(folder.Write("empty", "").c_str(), &count);
  ASSERT_GT(file, 0);
  EXPECT_EQ(count, 0);
  std::vector<char> buffer = Filled(1);
  std::int32_t read = 9;
  EXPECT_EQ(ReadFileInSectors(file, buffer.data(), 1, &read), 1);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(CloseFileInSectors(file), 1);
}

// The count comes from the whole 64-bit size, not its low 32 bits.
TEST_F(SectorFileTest, CountsTheSectorsOfAFileBeyondFourGigabytes) {
  const std::string path = folder.File("large.bin");
  folder.Write("large.bin", "");
  std::error_code error;
  // Growing the file this way writes no data, so on most file systems it takes hardly any disk
  // space.
  std::filesystem::resize_file(path, 4294967296ull + 2 * kSector, error);
  if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
  std::int32_t count = 0;
  const std::int32_t file = OpenFileInSectors(path.c_str(), &count);
  ASSERT_GT(file, 0);
  // 4,294,967,296 / 2048 = 2,097,152, plus the 2 sectors on top. The low 32 bits alone would give
  // 2.
  EXPECT_EQ(count, 2097154);
  EXPECT_EQ(CloseFileInSectors(file), 1);
}

TEST_F(SectorFileTest, HandlesNotOpenAreRefusedAndClosingTwiceFails) {
  const std::int32_t file =
      OpenFileInSectors(folder.Write("a.bin", std::string(2048, 'a')).c_str(), nullptr);
  ASSERT_GT(file, 0);
  EXPECT_EQ(CloseFileInSectors(file), 1);
  EXPECT_EQ(CloseFileInSectors(file), -1);
  std::vector<char> buffer = Filled(1);
  std::int32_t read = 5;
  EXPECT_EQ(ReadFileInSectors(file, buffer.data(), 1, &read), -1);
  // A refused read still sets the number read to 0, so an old value is not mistaken for data.
  EXPECT_EQ(read, 0);
  EXPECT_EQ(ReadFileInSectors(-1, buffer.data(), 1, &read), -1);
  EXPECT_EQ(CloseFileInSectors(0), -1);
}

TEST_F(SectorFileTest, HoldsTheFileToItselfWhileOpen) {
  const std::string path = folder.Write("a.bin", std::string(2048, 'a'));
  const std::int32_t file = OpenFileInSectors(path.c_str(), nullptr);
  ASSERT_GT(file, 0);
  // The second open fails even within the same process, and the file counts as not erasable until
  // the handle is closed.
  EXPECT_EQ(OpenFileInSectors(path.c_str(), nullptr), -1);
  EXPECT_EQ(IsFileErasable(path.c_str()), 0);
  EXPECT_EQ(CloseFileInSectors(file), 1);
  EXPECT_EQ(IsFileErasable(path.c_str()), 1);
}

TEST_F(SectorFileTest, AFileLockedByAnotherHolderCannotBeOpened) {
  const std::string path = folder.Write("a.bin", std::string(2048, 'a'));
  const int holder = ::open(path.c_str(), O_RDONLY);
  // A flock lock belongs to the open file description, so this descriptor counts as another holder
  // although it is in the same process. Shared locks go together; the refusal shows that the open
  // does not settle for one.
  ASSERT_EQ(::flock(holder, LOCK_SH), 0);
  EXPECT_EQ(OpenFileInSectors(path.c_str(), nullptr), -1);
  ::close(holder);
}

}  // namespace
