/*
 * Checks the component version report from the bottom up: reading one file's version, making a
 * line of it, and joining the lines into a list. The line and list tests get made-up versions
 * through VersionsOf, so their files need no real stamp. The later tests use the real reader on
 * prepared files and on the running program's own folders, and finally show the report as a
 * message.
 */
#include "app/shell/VersionReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <QApplication>

#include "ScriptedAnswers.h"
#include "TempFolder.h"

namespace velto {
namespace {

// Versions by file name, for files that exist.
ReadVersionFunction VersionsOf(std::map<std::string, FileVersion> versions) {
  // The map is captured by value, because the returned function is used after the parameter is
  // gone.
  return [versions](const std::string& path) -> std::optional<FileVersion> {
    // For a path without a slash, rfind gives npos, and adding one wraps to 0, so the whole text
    // is taken as the name.
    auto found = versions.find(path.substr(path.rfind('/') + 1));
    if (found == versions.end()) return std::nullopt;
    return found->second;
  };
}

TEST(FileVersionLine, NamesVersionAndLength) {
  testing::TempFolder folder;
  folder.Write("libQzSub.so", std::string(3145728, 'x'));
  folder.Write("unstamped.so", "x");
  // The two failing cases are opposites: "unstamped.so" exists but has no version, "gone.so" has a
  // version but no file. Both must give the same "not found" line.
  auto versions = VersionsOf({{"libQzSub.so", {1, 0, 12, 3}}, {"gone.so", {1, 0, 0, 0}}});
  EXPECT_EQ(FileVersionLine(folder.Path(), "libQzSub.so", versions),
            "libQzSub.so   1.0.12.3   (3.145.728 Bytes)");
  // A slash at the end of the folder must not change the line.
  EXPECT_EQ(FileVersionLine(folder.Path() + "/", "libQzSub.so", versions),
            "libQzSub.so   1.0.12.3   (3.145.728 Bytes)");
  EXPECT_EQ(FileVersionLine(folder.Path(), "unstamped.so", versions),
            "unstamped.so - Bestand niet gevonden");
  EXPECT_EQ(FileVersionLine(folder.Path(), "gone.so", versions), "gone.so - Bestand niet gevonden");
}

TEST(ComponentVersionReport, ListsProgramLibrariesThenSystemLibraries) {
  testing::TempFolder program;
  testing::TempFolder system;
  program.Write("VeltoDVD", "12345");
  system.Write("libstdc++.so.6", "1");
  auto versions = VersionsOf({{"VeltoDVD", {2, 1, 0, 7}}, {"libstdc++.so.6", {6, 0, 30, 0}}});
  std::string report =
      ComponentVersionReport({program.Path(), "VeltoDVD", system.Path()}, versions);
  // The order is fixed: the program, its libraries, an empty line, then the system libraries.
  // Missing files keep their place in the list, and no line break follows the last line.
  EXPECT_EQ(report,
            "VeltoDVD   2.1.0.7   (5 Bytes)\r\n"
            "libqzsdkpls.so - Bestand niet gevonden\r\n"
            "libRobo.so - Bestand niet gevonden\r\n"
            "libQzRoboMCPLUS.so - Bestand niet gevonden\r\n"
            "libQzRobo.so - Bestand niet gevonden\r\n"
            "libQz.so - Bestand niet gevonden\r\n"
            "libQzSub.so - Bestand niet gevonden\r\n"
            "\r\n"
            "libc.so.6 - Bestand niet gevonden\r\n"
            "libstdc++.so.6   6.0.30.0   (1 Bytes)\r\n"
            "libQt6Core.so.6 - Bestand niet gevonden\r\n"
            "libQt6Gui.so.6 - Bestand niet gevonden\r\n"
            "libQt6Widgets.so.6 - Bestand niet gevonden");
}

TEST(ReadComponentVersion, ReadsTheStampElseTheLibraryFileName) {
  testing::TempFolder folder;
  std::string stamped =
      folder.Write("stamped.so", std::string("head\0QZVERSIONINFO=3.4.5.6\0tail", 31));
  std::string real = folder.Write("libdemo.so.6.4.2", "plain");
  std::filesystem::create_symlink(real, folder.File("libdemo.so.6"));
  std::string plain = folder.Write("plain.so", "plain");

  auto version = ReadComponentVersion(stamped);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 3);
  EXPECT_EQ(version->revision, 6);
  // The link's own name ends in 6 alone, so the 4 and 2 can come just from the file it points to.
  // The fourth number is absent there and reads as 0.
  version = ReadComponentVersion(folder.File("libdemo.so.6"));
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major, 6);
  EXPECT_EQ(version->minor, 4);
  EXPECT_EQ(version->build, 2);
  EXPECT_EQ(version->revision, 0);
  EXPECT_FALSE(ReadComponentVersion(plain));
  EXPECT_FALSE(ReadComponentVersion(folder.File("missing.so")));
}

TEST(ComponentVersionReport, FindsTheRunningProgramsFolders) {
  ComponentFolders folders = RunningComponentFolders();
  // The expected name is that of this test's executable, so renaming the build target means
  // changing it here and in the last test.
  EXPECT_EQ(folders.programName, "shell_VersionReportTest");
  EXPECT_FALSE(folders.systemFolder.empty());
  // The utility library lies beside the test program and carries its stamp.
  EXPECT_NE(FileVersionLine(folders.programFolder, "libQzSub.so", ReadComponentVersion)
                .find("libQzSub.so   "),
            std::string::npos);
  // A version follows the name after three blanks, while a "not found" line has a dash there, so
  // finding this text proves that a version was read.
  EXPECT_NE(FileVersionLine(folders.systemFolder, "libQt6Core.so.6", ReadComponentVersion)
                .find("libQt6Core.so.6   6."),
            std::string::npos);
}

TEST(ShowComponentVersions, ShowsTheReportAsAMessage) {
  static int argc = 1;
  static char name[] = "VersionReportTest";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
  testing::ScriptedAnswers answers;
  // The answer has to be queued before the call, which would otherwise have nothing to reply with.
  answers.ExpectMessage("libQzSub.so   ", 0);
  ShowComponentVersions();
  EXPECT_NE(answers.LastQuestion().text.find("shell_VersionReportTest"), std::string::npos);
}

}  // namespace
}  // namespace velto
