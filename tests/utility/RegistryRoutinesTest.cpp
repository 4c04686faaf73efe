/*
 * Exercises the routines that register a file type, store binary blocks and read or write the
 * autorun switch, all against a registry store and a data folder that belong to the test.
 * Registering writes class keys to the registry as well as an application entry and a MIME type
 * file for the desktop, and the tests read both sides back. Registering returns an error code,
 * with 0 for success; the block and drive routines return 1 for success and 0 or -1 otherwise.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/win/Registry.h"
#include "utility/QzSub.h"

namespace {

using namespace velto::win;

// A registry store and a desktop data folder of the test's own.
class RegistryRoutinesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The text getenv points to may change at the next setenv, so it is copied. An unset and an
    // empty variable are treated alike, and both end up unset.
    if (const char* old = std::getenv("XDG_DATA_HOME")) previousXdg_ = old;
    ::setenv("XDG_DATA_HOME", desktop.Path().c_str(), 1);
  }
  void TearDown() override {
    if (previousXdg_.empty())
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", previousXdg_.c_str(), 1);
  }

  static std::string Classes(const std::string& key) {
    // The fallback text sets an absent key apart from one that holds an empty string.
    return RegReadString(HKEY_CLASSES_ROOT, key, "", "<missing>");
  }
  std::string DesktopFile(const std::string& name) const { return desktop.Read(name); }

  velto::testing::ScopedDataFolder data;
  velto::testing::TempFolder desktop;

private:
  std::string previousXdg_;
};

constexpr const char* kJobCommand = "\"/opt/Velto DVD/VeltoDVD\" \"%1\"";

TEST_F(RegistryRoutinesTest, ExtensionRegWritesTheClassesAndTheDesktopsAssociation) {
  EXPECT_EQ(ExtensionReg(".qzj", "Dravik.Velto20", "VeltoDVD Job", kJobCommand,
                         "/opt/Velto DVD/libQzSub.so,0"),
            0);
  EXPECT_EQ(Classes(".qzj"), "Dravik.Velto20");
  EXPECT_EQ(Classes("Dravik.Velto20"), "VeltoDVD Job");
  EXPECT_EQ(Classes("Dravik.Velto20\\Shell\\Open\\Command"), kJobCommand);
  EXPECT_EQ(Classes("Dravik.Velto20\\DefaultIcon"), "/opt/Velto DVD/libQzSub.so,0");

  // The program id is lower-cased for the file names and the MIME type: Dravik.Velto20 gives
  // veltodvd-dravik.velto20 and application/x-dravik.velto20.
  const std::string entry = DesktopFile("applications/veltodvd-dravik.velto20.desktop");
  // The quoted "%1" turns into a bare %f, while the program's path keeps the quotes it needs for
  // its space.
  EXPECT_NE(entry.find("\nExec=\"/opt/Velto DVD/VeltoDVD\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nMimeType=application/x-dravik.velto20;\n"), std::string::npos);
  EXPECT_NE(entry.find("\nName=VeltoDVD Job\n"), std::string::npos);
  const std::string type = DesktopFile("mime/packages/veltodvd-dravik.velto20.xml");
  EXPECT_NE(type.find("<mime-type type=\"application/x-dravik.velto20\">"), std::string::npos);
  EXPECT_NE(type.find("<glob pattern=\"*.qzj\"/>"), std::string::npos) << type;
  EXPECT_NE(type.find("<comment>VeltoDVD Job</comment>"), std::string::npos);
}

TEST_F(RegistryRoutinesTest, RegisteringAtEveryStartLeavesUnchangedFilesAlone) {
  const std::string path = desktop.File("applications/veltodvd-dravik.discface.desktop");
  ASSERT_EQ(ExtensionReg(".qzf", "Dravik.DiscFace", "VeltoDVD Disc Face", kJobCommand, "x,1"), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_EQ(ExtensionReg(".qzf", "Dravik.DiscFace", "VeltoDVD Disc Face", kJobCommand, "x,1"), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);  // a save would have renamed a new file over it
}

// What the caller passes can neither add lines to the desktop's files nor
// change what the command runs.
TEST_F(RegistryRoutinesTest, TextsAreQuotedForTheDesktopsFiles) {
  // The line break becomes a space, so Exec=rm stays part of the name. In the command, % is
  // doubled, and $ and the backquote get two backslashes, since the entry is unescaped once as a
  // text and once as a quoted argument. The bare %1 still becomes %f.
  ASSERT_EQ(ExtensionReg(".qzj", "Dravik.Velto20", "Job <&>\nExec=rm -rf ~",
                         "/opt/v/VeltoDVD --title \"50% $HOME `id`\" %1", "i"),
            0);
  const std::string entry = DesktopFile("applications/veltodvd-dravik.velto20.desktop");
  EXPECT_NE(entry.find("\nName=Job <&> Exec=rm -rf ~\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=/opt/v/VeltoDVD --title \"50%% \\\\$HOME \\\\`id\\\\`\" %f\n"),
            std::string::npos)
      << entry;
  const std::string type = DesktopFile("mime/packages/veltodvd-dravik.velto20.xml");
  EXPECT_NE(type.find("<comment>Job &lt;&amp;&gt; Exec=rm -rf ~</comment>"), std::string::npos)
      << type;
}

TEST_F(RegistryRoutinesTest, NamesThatCannotFormTheDesktopsFilesAreRefused) {
  struct Case {
    const char* extension;
    const char* progId;
    const char* command;
  };
  // A program id with path parts would lead the file names out of their folders, an extension may
  // not hold a slash, and a command with a line break or no text cannot form an Exec line.
  for (const Case& c :
       {Case{".q/../x", "Dravik.Velto20", kJobCommand}, Case{".qzj", "../../evil", kJobCommand},
        Case{".qzj", "Dravik.Velto20", "VeltoDVD\n%1"}, Case{".qzj", "Dravik.Velto20", ""}}) {
    EXPECT_EQ(ExtensionReg(c.extension, c.progId, "d", c.command, "i"), ERROR_INVALID_PARAMETER)
        << c.extension << " " << c.progId;
  }
  // The names are checked before anything is written, so not even the folder exists.
  EXPECT_FALSE(std::filesystem::exists(desktop.File("applications")));
  EXPECT_EQ(ExtensionReg(nullptr, "Dravik.Velto20", "d", kJobCommand, "i"),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryRoutinesTest, AFolderThatCannotBeWrittenIsReported) {
  // A plain file of that name keeps the folder from being created.
  desktop.Write("applications", "a file where the folder should be");
  EXPECT_EQ(ExtensionReg(".qzj", "Dravik.Velto20", "d", kJobCommand, "i"), ERROR_CANTWRITE);
}

TEST_F(RegistryRoutinesTest, BlocksRoundTripAndAWrongLengthLeavesTheBufferAlone) {
  // The length is given as 11, 3 bytes plus the 8 of "settings", because the zero byte would
  // otherwise end the text.
  const std::string block("\x01\x00\xFFsettings", 11);
  EXPECT_EQ(WriteRegBlock("Software\\Dravik\\Velto", "Columns", block.data(), 11), 1);
  std::array<char, 11> read{};
  EXPECT_EQ(ReadRegBlock("Software\\Dravik\\Velto", "Columns", read.data(), 11), 1);
  EXPECT_EQ(std::string(read.data(), read.size()), block);

  std::array<char, 12> other;
  other.fill('#');
  // Eleven bytes are stored, so asking for 12 gives 0, which differs from the -1 for a value that
  // is missing.
  EXPECT_EQ(ReadRegBlock("Software\\Dravik\\Velto", "Columns", other.data(), 12), 0);
  EXPECT_EQ(std::string(other.data(), other.size()), std::string(12, '#'));
  EXPECT_EQ(ReadRegBlock("Software\\Dravik\\Velto", "Missing", other.data(), 12), -1);
  // A null buffer is accepted with length 0 but refused with length 4 below.
  EXPECT_EQ(WriteRegBlock("Software\\Dravik\\Velto", "Empty", nullptr, 0), 1);
  EXPECT_EQ(ReadRegBlock("Software\\Dravik\\Velto", "Empty", nullptr, 0), 1);
  EXPECT_EQ(WriteRegBlock("Software\\Dravik\\Velto", "Bad", nullptr, 4), -1);
  EXPECT_EQ(WriteRegBlock("Software\\Dravik\\Velto", "Bad", block.data(), -1), -1);
}

TEST_F(RegistryRoutinesTest, ABlockLongerThanTheReadLimitIsNotRead) {
  // Writing takes one byte more than reading allows: the block is stored but cannot be read back,
  // though the length asked for matches. Exactly the limit still reads.
  const std::vector<char> big(QZSUB_REG_BLOCK_LIMIT + 1, 'b');
  ASSERT_EQ(WriteRegBlock("Software\\Dravik", "Big", big.data(), static_cast<int>(big.size())), 1);
  std::vector<char> buffer(big.size());
  EXPECT_EQ(ReadRegBlock("Software\\Dravik", "Big", buffer.data(), static_cast<int>(big.size())),
            -1);
  const std::vector<char> largest(QZSUB_REG_BLOCK_LIMIT, 'l');
  ASSERT_EQ(WriteRegBlock("Software\\Dravik", "Largest", largest.data(), QZSUB_REG_BLOCK_LIMIT), 1);
  EXPECT_EQ(ReadRegBlock("Software\\Dravik", "Largest", buffer.data(), QZSUB_REG_BLOCK_LIMIT), 1);
}

TEST_F(RegistryRoutinesTest, DriveSetting9598RefusesOnTheNtFamily) {
  std::int32_t disconnect = 7;
  EXPECT_EQ(DriveSetting9598("E", 0, &disconnect, nullptr, nullptr), -1);
  EXPECT_EQ(disconnect, 7);
}

TEST_F(RegistryRoutinesTest, DriveSettingNTReadsAndWritesTheAutorunSwitch) {
  std::int32_t autorun = 0x55555555;
  // Without the key the read reports 0 but still fills in 1.
  EXPECT_EQ(DriveSettingNT(0, &autorun), 0);  // no CD-ROM service key yet
  EXPECT_EQ(autorun, 1);
  EXPECT_EQ(DriveSettingNT(1, &autorun), 0);

  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom", &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  autorun = 0x100;  // only the low byte is stored
  EXPECT_EQ(DriveSettingNT(1, &autorun), 1);
  autorun = 0x55555555;  // what the caller's variable held before does not mix in
  EXPECT_EQ(DriveSettingNT(0, &autorun), 1);
  EXPECT_EQ(autorun, 0);
  autorun = 1;
  EXPECT_EQ(DriveSettingNT(1, &autorun), 1);
  // All bits are set, so a read that filled only one byte of the variable would not give 1.
  autorun = -1;
  EXPECT_EQ(DriveSettingNT(0, &autorun), 1);
  EXPECT_EQ(autorun, 1);
}

}  // namespace
