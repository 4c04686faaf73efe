/*
 * Tests the plain-text support report at two levels: the collectors that turn installed files and
 * registry values into version lines, and the composer that joins such lines with contact, printer
 * and machine data. The collector tests pass in a version reader backed by a map, so a version is
 * found by its exact path string. The report tests share a fixture that fills one ReportSources
 * with a fake machine, fake printers and a reader that knows no versions, and each test composes
 * or writes a report from it. Registry values and files must be in place before a collector is
 * called.
 */
#include "report/ReportWriter.h"

#include <gtest/gtest.h>

#include "FakePrinters.h"
#include "FixtureWorld.h"
#include "TempFolder.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"
#include "report/SoftwareVersions.h"

namespace velto::report {
namespace {

using testing::FixtureWorld;

// A failed ASSERT in a void helper leaves the helper, not the calling test, so the test would go
// on without the value.
void SetRegistryText(const std::string& key, const std::string& name, const std::string& value) {
  win::HKEY handle = 0;
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, key, &handle), win::ERROR_SUCCESS);
  // The size of a REG_SZ value counts the closing NUL, hence the + 1: "7.5.1" is passed as 6
  // bytes.
  win::RegSetValueEx(handle, name, win::REG_SZ, value.c_str(),
                     static_cast<std::uint32_t>(value.size() + 1));
  win::RegCloseKey(handle);
}

// Versions of a made-up installation: every file whose name is listed.
FileVersionReader VersionsOf(std::map<std::string, std::string> versions) {
  // The map is captured by copy because the returned reader outlives the function's argument.
  return [versions](const std::string& path) -> std::optional<std::string> {
    const auto found = versions.find(path);
    // A path that is not listed yields nullopt, which the collectors turn into "Not Installed" or
    // "?.?.?.?" depending on the section.
    if (found == versions.end()) return std::nullopt;
    return found->second;
  };
}

class SoftwareVersionsTest : public ::testing::Test {
protected:
  testing::ScopedDataFolder data;
  ProductFolders folders{"/opt/velto/", "/home/u/.local/share/VeltoDVD/"};
};

TEST_F(SoftwareVersionsTest, MainApplicationBesideTheProgramWhenTheRegistryNamesNone) {
  const testing::TempFolder program;
  program.Write("VeltoDVD", "stamped");
  // No registry value is set in this test, so the application has to be found through the program
  // folder handed in here.
  ProductFolders beside{program.Path() + "/", "/data/"};
  const std::string app = program.Path() + "/";
  const SoftwareVersions software = CollectSoftwareVersions(
      beside, VersionsOf({{app + "VeltoDVD", "1.0.0.0"}, {app + "libQzRoboMCPLUS.so", "1.2.3.4"},
                          {app + "libQz.so", "1.0.0.7"}}));
  EXPECT_TRUE(software.mainApplicationFound);
  EXPECT_EQ(software.installPath, app);
  // One search string spans four lines, so it checks their order as well as their texts. The
  // Qzrobo line stays "Not Installed" because the map lists the MCPLUS library but not the plain
  // one.
  EXPECT_NE(software.lines.find("VeltoDVD Version: 1.0.0.0\nVeltoDVD Install Path: " + app +
                                "\nQzrobo (Velto) Version: Not Installed\n"
                                "QzroboMCPLUS (Velto) Version: 1.2.3.4\n"),
            std::string::npos);
  EXPECT_NE(software.lines.find("Robo (Velto) Version: Not Installed\n\nSureThing Version: "
                                "Not Installed\n\nCTBurn Version: Not Installed\n"),
            std::string::npos);
  EXPECT_NE(software.lines.find("QzEngine Version: 1.0.0.7\n"), std::string::npos);
}

TEST_F(SoftwareVersionsTest, WithoutTheMainApplicationItsEightLinesAreNotInstalled) {
  const SoftwareVersions software = CollectSoftwareVersions(folders, VersionsOf({}));
  EXPECT_FALSE(software.mainApplicationFound);
  // The text is cut just before "SureThing", so the comparison covers the eight lines and the
  // blank line that closes the block. The install path is the exception among them: it is left
  // empty instead of reading "Not Installed".
  EXPECT_EQ(software.lines.substr(0, software.lines.find("SureThing")),
            "VeltoDVD Version: Not Installed\nVeltoDVD Install Path: \n"
            "Qzrobo (Velto) Version: Not Installed\nQzroboMCPLUS (Velto) Version: Not Installed\n"
            "QzroboMC (Velto) Version: Not Installed\n"
            "QzroboGRANDEPLUS (Velto) Version: Not Installed\n"
            "QzroboTOP (Velto) Version: Not Installed\nRobo (Velto) Version: Not Installed\n\n");
}

TEST_F(SoftwareVersionsTest, JobServerEditionFromItsSetupFile) {
  const testing::TempFolder server;
  // The two values play different parts: AppPath leads to the binaries whose versions are read,
  // DataPath to the folder where CTSETUP.INI is looked up. Neither ends in a slash, while the
  // reader's keys have one before the file name, so the collector has to supply it.
  SetRegistryText("Software\\Calvora\\CTBurn", "AppPath", "/opt/ctburn");
  SetRegistryText("Software\\Calvora\\CTBurn", "DataPath", server.Path());
  const auto versions = VersionsOf({{"/opt/ctburn/CTBurn", "3.1.0.0"},
                                    {"/opt/ctburn/libqzsdkpls.so", "9.0.0.1"}});
  struct Case {
    const char* setup;  // nullptr: no CTSETUP.INI
    const char* banner;
    bool sdk, network;
  };
  // A missing setup file counts as the network edition, the same as NW_VERSION. A file with an
  // unknown edition is different: it gives neither flag and no banner.
  const Case cases[] = {
      {nullptr, "** CTBURN Network Software Version Installed **\n", false, true},
      {"SDK_VERSION", "** CTBURN SDK Version Installed **\n", true, false},
      {"NW_VERSION", "** CTBURN Network Software Version Installed **\n", false, true},
      {"OTHER", nullptr, false, false},
  };
  for (const Case& c : cases) {
    // Each case starts without a setup file, so no edition carries over from the round before. In
    // the first round there is nothing to delete and the result of remove is ignored.
    std::remove((server.Path() + "/CTSETUP.INI").c_str());
    if (c.setup)
      win::WritePrivateProfileString("CTBurn_Settings", "SERVER_VERSION", c.setup,
                                     server.Path() + "/CTSETUP.INI");
    const SoftwareVersions software = CollectSoftwareVersions(folders, versions);
    EXPECT_EQ(software.sdkEdition, c.sdk);
    EXPECT_EQ(software.networkEdition, c.network);
    // The version lines follow the banner: for "OTHER" they must be missing too, although the
    // reader still knows both files.
    const bool installed = c.banner != nullptr;
    EXPECT_EQ(software.lines.find("CTBurn Version: 3.1.0.0\n") != std::string::npos, installed);
    EXPECT_EQ(software.lines.find("CTBurn QZSDK Version: 9.0.0.1\n\n") != std::string::npos,
              installed);
    if (c.banner) EXPECT_NE(software.lines.find(c.banner), std::string::npos);
    if (!c.banner) EXPECT_EQ(software.lines.find("** CTBURN"), std::string::npos);
  }
}

TEST_F(SoftwareVersionsTest, BackupPluginLinesFromTheRegistry) {
  BackupPluginVersions none = CollectBackupPluginVersions(VersionsOf({}));
  EXPECT_FALSE(none.pluginFound);
  // The block keeps its five lines when nothing is found, with question marks in place of
  // versions. Three of them carry the same CTRobot label, so their position is what tells them
  // apart.
  EXPECT_EQ(none.lines, "Retrospect Version: ?.?.?.?\nRetrospect RDU Version: ?.?.?.?\n"
                        "CTRobot Version: ?.?.?.?\nCTRobot Version: ?.?.?.?\n"
                        "CTRobot Version: ?.?.?.?\n");
  SetRegistryText("SOFTWARE\\Dantz\\Retrospect\\7.0", "Version", "7.5.1");
  // This folder and the one file known to the reader fill the second CTRobot line, while the first
  // and third keep their question marks.
  SetRegistryText("SOFTWARE\\Calvora\\CTRobot\\Retrospect", "AppPath", "/opt/ctrobot");
  const BackupPluginVersions found =
      CollectBackupPluginVersions(VersionsOf({{"/opt/ctrobot/CTRobotMC.dll", "2.0.0.1"}}));
  EXPECT_TRUE(found.pluginFound);
  EXPECT_EQ(found.lines, "Retrospect Version: 7.5.1\nRetrospect RDU Version: ?.?.?.?\n"
                         "CTRobot Version: ?.?.?.?\nCTRobot Version: 2.0.0.1\n"
                         "CTRobot Version: ?.?.?.?\n");
}

TEST_F(SoftwareVersionsTest, VersionTextsAreCutToTheirFields) {
  const testing::TempFolder program;
  program.Write("VeltoDVD", "x");
  const SoftwareVersions software = CollectSoftwareVersions(
      {program.Path(), "/d/"},
      VersionsOf({{program.Path() + "/VeltoDVD", "12345.12345.12345.12345"}}));
  // The 23-character version is cut to 19 characters: three groups of five digits with their dots
  // make 18, and one digit of the last group still fits.
  EXPECT_NE(software.lines.find("VeltoDVD Version: 12345.12345.12345.1\n"), std::string::npos);
}

class ReportTest : public ::testing::Test {
protected:
  testing::ScopedDataFolder data;
  FixtureWorld world;
  testing::FakePrinters printers;
  // Holds a pointer to the printers member above, which is declared first and therefore destroyed
  // later.
  ReportSources sources;
  ContactData contact;

  ReportTest() {
    world.FillTypicalMachine();
    sources.root = world.Root();
    // These folders stand for an installation that is not there, which is why mainApplicationFound
    // is expected to be false.
    sources.folders = {"/nowhere/", "/nowhere/data/"};
    sources.version = [](const std::string&) { return std::optional<std::string>(); };
    sources.printers = &printers;
    sources.diskFolder = world.Folder().Path();
    sources.isAdministrator = [] { return false; };
    contact.firstName = "Ada";
    contact.lastName = "Jansen";
    contact.company = "Pers BV";
    contact.email = "ada@pers.example";
    contact.serialNumber = "0123456789";
    contact.problem = "Discs come out blank";
    contact.representative = "Tom";
  }
};

TEST_F(ReportTest, SectionsInTheirOrderWithTheUsersLines) {
  printers.Add("Office", "ipp://office", "Generic");
  ReportOutcome outcome;
  const std::string report = ComposeReport(contact, false, sources, outcome);
  const char* sections[] = {
      "File Created on ",
      "\n\n----------     User Information     ----------\n",
      "\n----------     Software Information     ----------\n",
      "\n----------     Robotic Information     ----------\n",
      "\n----------     Other Printers     ----------\nOffice on ipp://office\n",
      "\n----------     System Information     ----------\nOS Descripton: Debian GNU/Linux 12 "
      "(bookworm) 6.1.0-18-amd64 (Build 1)\nCPU Type: Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz\n"
      "CPU Speed: 4100 MHz\nPhysical Memory Total: 16314404 KB\n"
      "Physical Memory Avail: 12043220 KB\nHD Space Total: ",
      "\n---------------- DRIVE INFO -------------------------\n",
      "\n---------------- Upper/Lower Filters -------------------------\nLower Filters:  ???\n",
      "\n----------     USB Devices     ----------\nUnable to find USB Devices\n",
      "\n----------     FIREWIRE Devices     ----------\nUnable to find Firewire Devices\n",
      "\n---------------- Other Installed Applications -------------------------\n",
  };
  std::size_t at = 0;
  for (const char* section : sections) {
    const std::size_t found = report.find(section, at);
    ASSERT_NE(found, std::string::npos) << section;
    // The next search starts one character past the start of this hit, not past its end. That
    // forces the sections into the listed order but lets a line end that closes one piece also be
    // the one that opens the next.
    at = found + 1;
  }
  EXPECT_NE(report.find("User Name: Ada Jansen\nUser Company: Pers BV\nUser Email: "
                        "ada@pers.example\nSerial #: 0123456789\nUser Problem Desc: Discs come "
                        "out blank\nDiagpk Rep: Tom\nUser is Local Admin: NO\n"),
            std::string::npos);
  EXPECT_FALSE(outcome.mainApplicationFound);
}

TEST_F(ReportTest, CreationLineUsesMonthDayYearAndTheTwentyFourHourClock) {
  ReportOutcome outcome;
  const std::string report = ComposeReport(contact, false, sources, outcome);
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  // sscanf returns the number of fields converted, so 6 means that the date and the time were both
  // read in this layout.
  ASSERT_EQ(std::sscanf(report.c_str(), "File Created on %2d/%2d/%4d at %2d:%2d:%2d\n\n", &month,
                        &day, &year, &hour, &minute, &second),
            6);
  EXPECT_GE(year, 2000);
  EXPECT_LE(month, 12);
  EXPECT_LT(hour, 24);
}

TEST_F(ReportTest, WrittenWithWindowsLineEnds) {
  const testing::TempFolder folder;
  ReportOutcome outcome;
  ASSERT_TRUE(WriteReport(folder.File("r.txt"), contact, false, sources, outcome));
  const std::string text = folder.Read("r.txt");
  EXPECT_NE(text.find("\r\n\r\n----------     User Information     ----------\r\n"),
            std::string::npos);
  // Visits each line feed and requires a carriage return before it. The index at - 1 is valid
  // because the report opens with text and not with a line end.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    ASSERT_EQ(text[at - 1], '\r');
  // A target whose folder does not exist makes WriteReport return false.
  EXPECT_FALSE(WriteReport(folder.File("no/such/folder/r.txt"), contact, false, sources, outcome));
}

}  // namespace
}  // namespace velto::report
