/*
 * Checks two routines that fill a fixed buffer with a folder path ending in a slash. The temporary
 * folder follows TMPDIR, which a scoped object changes and puts back; the program folder comes
 * from a registry value written by the fixture. Both helpers put a guard byte behind the buffer,
 * and the tests go right up to the longest path that fits.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "platform/win/Registry.h"
#include "utility/QzSub.h"

namespace {

// Sets $TMPDIR (or removes it) for one test.
class ScopedTempDir {
public:
  explicit ScopedTempDir(const std::optional<std::string>& value) {
    // Copied at once, because the pointer from getenv need not survive the change below.
    if (const char* old = std::getenv("TMPDIR")) previous_ = old;
    if (value)
      ::setenv("TMPDIR", value->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  ~ScopedTempDir() {
    // An unset variable is removed again, not left behind as an empty one.
    if (previous_)
      ::setenv("TMPDIR", previous_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

private:
  std::optional<std::string> previous_;
};

std::pair<std::int32_t, std::string> TempPath() {
  char buffer[QZSUB_TEMP_PATH_SIZE + 16];
  std::memset(buffer, '#', sizeof buffer);
  const std::int32_t length = GetWinTempPath(buffer);
  EXPECT_EQ(buffer[QZSUB_TEMP_PATH_SIZE], '#');  // nothing past the 128 bytes
  // strnlen keeps the read within the buffer even if no terminator was written.
  return {length, std::string(buffer, strnlen(buffer, QZSUB_TEMP_PATH_SIZE))};
}

TEST(GetWinTempPathTest, GivesTheTemporaryFolderWithATrailingSlash) {
  {
    ScopedTempDir tmp(std::nullopt);
    // The length counts the added slash but not the terminator. The blocks let each setting be
    // undone before the next one is made.
    EXPECT_EQ(TempPath(), std::make_pair(5, std::string("/tmp/")));
  }
  {
    ScopedTempDir tmp(std::string("/var/tmp/u"));
    EXPECT_EQ(TempPath(), std::make_pair(11, std::string("/var/tmp/u/")));
  }
  {
    ScopedTempDir tmp(std::string("/scratch/"));
    // A slash already there is not doubled.
    EXPECT_EQ(TempPath(), std::make_pair(9, std::string("/scratch/")));
  }
  {
    ScopedTempDir tmp(std::string(""));
    EXPECT_EQ(TempPath().second, "/tmp/");
  }
}

TEST(GetWinTempPathTest, AFolderTooLongForTheBufferLeavesItUnchanged) {
  const std::string fits = "/" + std::string(126, 'f');  // 127 with the slash added: fits
  {
    // 126 characters and the slash make 127; the terminator fills byte 128.
    ScopedTempDir tmp(fits.substr(0, 126));
    EXPECT_EQ(TempPath().first, 127);
  }
  ScopedTempDir tmp(fits);  // 128 with the slash, 129 with the terminator
  char buffer[QZSUB_TEMP_PATH_SIZE];
  std::strcpy(buffer, "unchanged");
  // When the path does not fit, the result is the size needed, terminator included: 127 + 1 + 1 =
  // 129. On success the terminator is not counted, so a result above 128 tells the caller that
  // nothing was written.
  EXPECT_EQ(GetWinTempPath(buffer), 129);
  EXPECT_STREQ(buffer, "unchanged");
  // A null buffer is allowed and also gives the size needed.
  EXPECT_EQ(GetWinTempPath(nullptr), 129);
}

class GetProgamFilesFolderTest : public ::testing::Test {
protected:
  void SetValue(const std::string& value) {
    using namespace velto::win;
    HKEY key = 0;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", &key),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "ProgramFilesDir", REG_SZ, value.c_str(),
                            static_cast<std::uint32_t>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  std::string Folder() {
    char buffer[QZSUB_PROGRAM_FILES_SIZE + 16];
    std::memset(buffer, '#', sizeof buffer);
    // The result is 0 in every case here, also when the value is missing or too long; only the
    // text tells them apart.
    EXPECT_EQ(GetProgamFilesFolder(buffer), 0);
    EXPECT_EQ(buffer[QZSUB_PROGRAM_FILES_SIZE], '#');
    return std::string(buffer, strnlen(buffer, QZSUB_PROGRAM_FILES_SIZE));
  }
  velto::testing::ScopedDataFolder data;
};

TEST_F(GetProgamFilesFolderTest, WithoutTheValueTheFolderIsTheRoot) { EXPECT_EQ(Folder(), "/"); }

TEST_F(GetProgamFilesFolderTest, GivesTheRegisteredFolderWithATrailingSlash) {
  SetValue("/opt/programs");
  EXPECT_EQ(Folder(), "/opt/programs/");
}

// The value may hold 128 bytes with its terminator; a longer one is not read.
TEST_F(GetProgamFilesFolderTest, AValueTooLongIsNotRead) {
  SetValue("/" + std::string(126, 'p'));
  // 127 characters and the terminator are exactly 128 bytes. One more makes 129, and the folder
  // falls back to the root.
  EXPECT_EQ(Folder(), "/" + std::string(126, 'p') + "/");
  SetValue("/" + std::string(127, 'p'));
  EXPECT_EQ(Folder(), "/");
}

}  // namespace
