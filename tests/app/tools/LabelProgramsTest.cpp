/*
 * Checks how label programs are found and started. The path of a recent design is picked out of
 * raw bytes, and a start command is read from the registry and run with its arguments. The fixture
 * writes what each test needs, registry values and small shell scripts, into a data folder made
 * anew for every test, so nothing depends on programs installed on the machine.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "ToolsTestApp.h"
#include "app/tools/LabelPrograms.h"
#include "platform/win/Registry.h"
#include "tests/support/EventWait.h"
#include "tests/support/TempFolder.h"

namespace velto {
namespace {

using testing::ScopedDataFolder;

class LabelPrograms : public ::testing::Test {
protected:
  void SetUp() override { testing::EnsureApplication(); }
  static void SetString(win::HKEY root, const std::string& key, const std::string& name,
                        const std::string& value) {
    win::HKEY handle = 0;
    ASSERT_EQ(win::RegCreateKeyEx(root, key, &handle), win::ERROR_SUCCESS);
    win::RegSetValueEx(handle, name, win::REG_SZ, value.data(), static_cast<std::uint32_t>(value.size()));
    win::RegCloseKey(handle);
  }
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = data.Folder().Write(name, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  ScopedDataFolder data;
};

TEST_F(LabelPrograms, RecentFilePathsByDriveLetterOrRoot) {
  const std::string design = data.Folder().Write("design.std", "x");
  // Enough zero bytes to end the path and fill the block that is read when wholeBlock is set.
  const std::string padded = std::string(300, '\0');
  const struct {
    std::string bytes;
    bool wholeBlock;
    std::string path;
  } cases[] = {
      {std::string("\x01\x02", 2) + design + padded, true, design},
      {design + padded, true, design},  // a path at the very start
      {std::string("\x01", 1) + design, false, design},  // the file ends early: what is there
      {std::string("\x01", 1) + design, true, ""},       // the whole block is needed
      {std::string("\x01", 1) + data.Folder().File("gone.std") + padded, true, ""},
      {"no path here" + padded, true, ""},
  };
  // A path counts only if its file exists, so gone.std gives an empty text although its bytes are
  // well formed.
  for (const auto& c : cases) EXPECT_EQ(PathInRecentFile(c.bytes, c.wholeBlock), c.path);
}

TEST_F(LabelPrograms, DiscusIsStartedWithItsArgumentsAndNoShell) {
  const std::string marker = data.Folder().File("started");
  const std::string program = Script("discus", "echo \"$1|$2\" > \"" + marker + "\"");
  // A shell would take the semicolon as the end of the command and run rm; here ;rm must arrive as
  // the plain second argument.
  SetString(win::HKEY_LOCAL_MACHINE, "SOFTWARE\\MagicMouse\\Discus\\AppPath", "",
            "\"" + program + "\" \"two words\" ;rm");
  EXPECT_EQ(GetDiscusAppPath().substr(1, program.size()), program);
  EXPECT_TRUE(StartCommand(GetDiscusAppPath(), true));
  // The marker is read without waiting, so StartCommand called with true has to return after the
  // script has ended.
  EXPECT_EQ(data.Folder().Read("started"), "two words|;rm\n");
}

TEST_F(LabelPrograms, WithoutRegistrationNothingIsFound) {
  EXPECT_EQ(GetDiscusAppPath(), "");
  EXPECT_FALSE(IsLabelerRegistered());
  EXPECT_FALSE(IsLabelerInstalled());
  EXPECT_EQ(GetLabelerRecentFile(), "");
  EXPECT_FALSE(StartCommand("", false));
}

}  // namespace
}  // namespace velto
