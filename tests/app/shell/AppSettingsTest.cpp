/*
 * Checks how the program's settings are written as one binary record, read back and repaired.
 * Loading starts from the file if there is one, and gives defaults, chosen by the edition, to
 * whatever is missing or out of range. A magic number at both ends tells a whole record from a
 * damaged or foreign one. The later tests cover the password digest, the recent-file lists, the
 * probe of the temporary folder and the global settings that the program loads at start and saves
 * at exit.
 */
#include "app/shell/AppSettings.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <filesystem>
#include <vector>

#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/FileRepairLog.h"
#include "app/shell/PasswordDigest.h"

namespace velto {
namespace {

// Starts from the table of the present edition and overrides only the keys that matter here. The
// value "CA" turns on two of the three restriction flags, as the test of the basic defaults shows.
EditionConfig BasicEdition() {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_PROPACKAGE"] = "0";
  table["CONF_DVDR"] = "0";
  table["CONF_PASSWORD"] = "geheim";
  table["CONF_RESTRICTIONS"] = "CA";
  return EditionConfig(table);
}

// Gives the bytes a save would hold, so that tests can cut or damage them, or compare two settings
// in one step.
std::string Encode(const AppSettings& settings) {
  std::string bytes;
  EXPECT_TRUE(PutRecord(bytes, AppSettingsLayout(), settings));
  return bytes;
}

class AppSettingsTest : public ::testing::Test {
protected:
  // folder must stay above path, whose initializer uses it. The edition without a table of its own
  // is the professional one.
  testing::TempFolder folder;
  std::string path = folder.File("VeltoDVD.iii");
  EditionConfig edition;
};

// The end magic starts at 358 and takes 4 bytes, which makes 362. A new field changes this size
// and with it the layout of files already on disk.
TEST_F(AppSettingsTest, AnEmptyRecordIs362BytesFramedByTheMagic) {
  AppSettings settings;
  settings.SettingsMagic = settings.EndMagic = SettingsRecordMagic;
  const std::string bytes = Encode(settings);
  ASSERT_EQ(bytes.size(), EmptySettingsRecordBytes);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x13\xA6\x27\x04", 4));
  EXPECT_EQ(bytes.substr(358), std::string("\x13\xA6\x27\x04", 4));
}

TEST_F(AppSettingsTest, WithoutAFileTheProfessionalDefaultsApply) {
  AppSettings s;
  LoadSettingsFrom(path, s, edition, "/tmp/");
  EXPECT_EQ(s.NewJobAction, 2);
  EXPECT_EQ(s.OverburnSectors, 5000);
  EXPECT_EQ(s.BlankSizeSectors, 360000);
  EXPECT_EQ(s.LogLimit, 10000);
  EXPECT_EQ(s.CacheBuffers, 512);
  EXPECT_EQ(s.NewJobDrives, 0);
  // Flags are stored as -1 for on and 0 for off.
  EXPECT_EQ(s.ShowJobList, -1);
  EXPECT_EQ(s.DrivePaneWidth, 3600);
  EXPECT_EQ(s.ExplorerSplit, 3540);
  EXPECT_EQ(s.TempFolder, "/tmp/");
  EXPECT_EQ(s.MainWindowPlace[0], UnsetWindowLeft);
  EXPECT_EQ(s.PrintPosCrop, "2400,6710,3260,3320");
  // The literal does not fit in a signed 32-bit value, so it is cast to the negative number with
  // the same bits.
  EXPECT_EQ(s.MaskColour, static_cast<std::int32_t>(0x80000010u));
  EXPECT_EQ(s.SettingsMagic, SettingsRecordMagic);
  EXPECT_EQ(s.EndMagic, SettingsRecordMagic);
}

TEST_F(AppSettingsTest, TheBasicEditionHasItsOwnDefaults) {
  AppSettings s;
  LoadSettingsFrom(path, s, BasicEdition(), "/tmp/");
  EXPECT_EQ(s.CacheBuffers, 128);
  EXPECT_EQ(s.NewJobDrives, 1);
  EXPECT_EQ(s.ReadErrorMode, 1);
  EXPECT_EQ(s.ShowJobList, 0);
  EXPECT_EQ(s.LargeIcons, -1);
  EXPECT_EQ(s.DrivePaneWidth, 2600);
  EXPECT_EQ(s.ExplorerSplit, 2540);
  EXPECT_EQ(s.HandleVideoTs, 0);
  EXPECT_EQ(s.RestrictCopy, -1);
  EXPECT_EQ(s.RestrictExtract, 0);
  EXPECT_EQ(s.RestrictCompilation, -1);
  // The edition gives the password as "geheim", and the settings hold a digest of it that matches
  // in any case.
  EXPECT_TRUE(CheckPassword("GEHEIM", s.Password));
}

TEST_F(AppSettingsTest, ARoundTripKeepsEveryField) {
  AppSettings s;
  LoadSettingsFrom(path, s, edition, "/tmp/");
  s.RecentJobs[0] = "/jobs/één.qzj";
  s.Workspaces[3] = "1,2\r\n2,/a.qzj\r\n0,1,2,3,4\r\n";
  s.LogWindowPlace = {100, 200, 3000, 4000};
  s.StartCount = 7;
  s.Reserved1 = {1, 2, 3, 4};
  ASSERT_TRUE(SaveSettingsTo(path, s));
  AppSettings back;
  // A different temporary folder is passed on purpose: the stored one must win, as this default
  // applies only when the file has none.
  LoadSettingsFrom(path, back, edition, "/other/");
  // Comparing the encoded bytes takes in every field of the layout, including the reserved ones,
  // without a list that must be kept up to date.
  EXPECT_EQ(Encode(back), Encode(s));
}

TEST_F(AppSettingsTest, AForeignFileGetsTheDefaultsButKeepsFieldsWithoutOne) {
  AppSettings s;
  LoadSettingsFrom(path, s, edition, "/tmp/");
  s.RecentJobs[1] = "/a.qzj";
  s.Workspaces[0] = "workspace";
  s.NewJobAction = 4;
  std::string bytes = Encode(s);
  // One wrong byte in the end magic makes the whole record foreign. NewJobAction then goes from 4
  // back to 2, while the recent names and workspaces have no default and keep what was read.
  bytes[bytes.size() - 1] = 0x05;  // last magic damaged
  folder.Write("VeltoDVD.iii", bytes);
  AppSettings back;
  LoadSettingsFrom(path, back, edition, "/tmp/");
  EXPECT_EQ(back.NewJobAction, 2);
  EXPECT_EQ(back.RecentJobs[1], "/a.qzj");
  EXPECT_EQ(back.Workspaces[0], "workspace");
}

TEST_F(AppSettingsTest, AFileCutShortGetsTheRepairsOfAnIntactOne) {
  AppSettings s;
  LoadSettingsFrom(path, s, edition, "/tmp/");
  // The literal is split because b is a hexadecimal digit and would otherwise become part of the
  // \x01 escape.
  s.RecentJobs[2] = "/a\x01" "b.qzj";
  s.RecentImages[0] = "/" + std::string(5000, 'x');
  s.RecentDiscFaces[1] = "/fine.qzf";
  s.StartCount = -3;
  s.LastBlankCapacities[0] = -1;
  const std::string bytes = Encode(s);
  // A cut of 0 leaves the file whole, 4 removes just the end magic and 30 takes other fields as
  // well. The repairs must be the same each time: names with control characters or of excessive
  // length are emptied, and negative counts become 0.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{4}, std::size_t{30}}) {
    folder.Write("VeltoDVD.iii", bytes.substr(0, bytes.size() - cut));
    AppSettings back;
    LoadSettingsFrom(path, back, edition, "/tmp/");
    EXPECT_EQ(back.RecentJobs[2], "") << cut;
    EXPECT_EQ(back.RecentImages[0], "") << cut;
    EXPECT_EQ(back.RecentDiscFaces[1], "/fine.qzf") << cut;
    EXPECT_EQ(back.StartCount, 0) << cut;
    EXPECT_EQ(back.LastBlankCapacities[0], 0) << cut;
  }
}

// File names keep their bytes even when they are not valid UTF-8, since a converted name would no
// longer match the file on disk. The report is ordinary text and is converted: 40000 characters
// become 80000 bytes, cut to 65534, which is 32767 whole two-byte characters.
TEST_F(AppSettingsTest, ReadSettingsCanAlwaysBeSavedAgainAndKeepTheirFileNames) {
  AppSettings s;
  LoadSettingsFrom(path, s, edition, "/tmp/");
  s.RecentJobs[0] = "/jobs/caf\xE9.qzj";  // a Windows-1252 name on disk
  s.TempFolder = "/tmp/\xE9/";
  s.Workspaces[0] = "1,1\r\n1,/jobs/caf\xE9.qzj\r\n0,0,0,10,10\r\n";
  s.DriveReport = std::string(40000, '\xE9');  // grows to 80000 bytes as UTF-8
  ASSERT_TRUE(SaveSettingsTo(path, s));
  std::vector<std::string> logged;
  AppSettings back;
  LoadSettingsFrom(path, back, edition, "/tmp/");  // before there is a log
  // The load ran before any log was set, so its message was held back and is delivered now. The
  // log is cleared again because the lambda refers to a local vector.
  SetFileRepairLog([&](const std::string& text) { logged.push_back(text); });
  SetFileRepairLog(nullptr);
  EXPECT_EQ(logged, std::vector<std::string>{TextsCutLogText(path, 1)});
  EXPECT_EQ(back.RecentJobs[0], s.RecentJobs[0]);
  EXPECT_EQ(back.TempFolder, s.TempFolder);
  EXPECT_EQ(back.Workspaces[0], s.Workspaces[0]);
  EXPECT_EQ(back.DriveReport.size(), 65534u);
  EXPECT_TRUE(SaveSettingsTo(path, back));
}

TEST_F(AppSettingsTest, EveryTruncationReadsWithoutACrash) {
  AppSettings s;
  LoadSettingsFrom(path, s, edition, "/tmp/");
  s.RecentJobs[0] = "/x.qzj";
  const std::string bytes = Encode(s);
  // Steps of 7 make the cuts fall at many different offsets inside fields, from an empty file on.
  // Even when the end magic was cut off, the loaded settings must hold it again.
  for (std::size_t length = 0; length < bytes.size(); length += 7) {
    folder.Write("VeltoDVD.iii", bytes.substr(0, length));
    AppSettings back;
    LoadSettingsFrom(path, back, edition, "/tmp/");
    ASSERT_EQ(back.LogLimit, 10000) << length;
    ASSERT_EQ(back.EndMagic, SettingsRecordMagic) << length;
  }
}

// The record itself is intact here, so each bad field is replaced on its own and good neighbours
// such as LogWindowPlace and RecentJobs[3] survive. MainWindowPlace falls back to unset for its
// negative third value, and ShowTips becomes -1, the stored form of on.
TEST_F(AppSettingsTest, ValuesNoOptionCanHoldAreReplacedByDefaults) {
  AppSettings s;
  LoadSettingsFrom(path, s, edition, "/tmp/");
  s.NewJobAction = 99;
  s.LogLimit = 123;
  s.CacheBuffers = 3;
  s.TrayCloseSeconds = 3;
  s.BlankSizeSectors = 10;
  s.MainWindowPlace = {0, 0, -5, 100};
  s.LogWindowPlace = {10, 10, 500, 500};
  s.RecentJobs[2] = std::string("/a\x01\x02garbage");
  s.RecentJobs[3] = "/fine.qzj";
  s.ShowTips = 1;
  s.TempFolder.clear();
  ASSERT_TRUE(SaveSettingsTo(path, s));
  AppSettings back;
  LoadSettingsFrom(path, back, edition, "/tmp/");
  EXPECT_EQ(back.NewJobAction, 2);
  EXPECT_EQ(back.LogLimit, 10000);
  EXPECT_EQ(back.CacheBuffers, 512);
  EXPECT_EQ(back.TrayCloseSeconds, 0);
  EXPECT_EQ(back.BlankSizeSectors, 360000);
  EXPECT_EQ(back.MainWindowPlace[0], UnsetWindowLeft);
  EXPECT_EQ(back.LogWindowPlace, (WindowPlace{10, 10, 500, 500}));
  EXPECT_EQ(back.RecentJobs[2], "");
  EXPECT_EQ(back.RecentJobs[3], "/fine.qzj");
  EXPECT_EQ(back.ShowTips, -1);
  EXPECT_EQ(back.TempFolder, "/tmp/");
}

TEST_F(AppSettingsTest, ThePasswordIsStoredOnlyAsADigestAndMatchesInAnyCase) {
  int argc = 0;
  // Qt allows one application object at a time, so it is local to the test. It keeps a reference
  // to argc, which must therefore be declared before it.
  QCoreApplication app(argc, nullptr);
  AppSettings s;
  LoadSettingsFrom(path, s, edition, "/tmp/");
  s.Password = MakePasswordDigest("zeer geheim");
  ASSERT_TRUE(SaveSettingsTo(path, s));
  const std::string file = folder.Read("VeltoDVD.iii");
  EXPECT_EQ(file.find("zeer geheim"), std::string::npos);
  // Matching ignores case, so the upper-case form is looked for too: neither spelling may reach
  // the file.
  EXPECT_EQ(file.find("ZEER GEHEIM"), std::string::npos);
  EXPECT_NE(file.find("pbkdf2-sha256$"), std::string::npos);
  AppSettings back;
  LoadSettingsFrom(path, back, edition, "/tmp/");
  EXPECT_TRUE(CheckPassword("ZEER GEHEIM", back.Password));
  EXPECT_TRUE(CheckPassword("Zeer Geheim", back.Password));
  EXPECT_FALSE(CheckPassword("zeer geheim!", back.Password));
  EXPECT_NE(MakePasswordDigest("x"), MakePasswordDigest("x"));  // salted
  EXPECT_TRUE(CheckPassword("anything", ""));
  // Stored text that is not a usable digest is refused; in particular it is not compared as a
  // plain password.
  EXPECT_FALSE(CheckPassword("x", "pbkdf2-sha256$0$AAAA$AAAA"));
  EXPECT_FALSE(CheckPassword("x", "plain text"));
}

// A name already in the list, found without regard to case, trades places with the first and takes
// the new spelling: "C" goes to 0 and "a" to 2. An unknown name moves all others down by one, and
// "h" drops off the end.
TEST(RecentLists, FollowTheSwapAndShiftRules) {
  RecentList list{"a", "b", "c", "d", "e", "f", "g", "h"};
  PushRecentName(list, "C");
  EXPECT_EQ(list, (RecentList{"C", "b", "a", "d", "e", "f", "g", "h"}));
  PushRecentName(list, "new");
  EXPECT_EQ(list, (RecentList{"new", "C", "b", "a", "d", "e", "f", "g"}));
  PushRecentName(list, "new");
  EXPECT_EQ(list[0], "new");
  EXPECT_EQ(list[1], "C");
}

// The folder must be empty afterwards, and a missing folder is reported as not writable.
TEST(TempFolderCheck, WritesAndRemovesItsProbe) {
  testing::TempFolder folder;
  EXPECT_TRUE(IsTempFolderWritable(folder.Path()));
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  EXPECT_FALSE(IsTempFolderWritable(folder.File("missing")));
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

TEST(ProgramSettings, AreSavedAtExitAndReadAtTheNextStart) {
  testing::ScopedDataFolder data;
  LoadSettings();
  EXPECT_EQ(Settings().NewJobAction, 2);
  EXPECT_FALSE(Settings().TempFolder.empty());
  EXPECT_EQ(Settings().TempFolder.back(), '/');
  Settings().StartCount = 41;
  SaveSettings();
  EXPECT_TRUE(std::filesystem::exists(data.Folder().File("VeltoDVD.iii")));
  // The settings in memory are wiped, so the 41 below can only come from the file.
  Settings() = AppSettings();
  LoadSettings();
  EXPECT_EQ(Settings().StartCount, 41);
}

TEST(ProgramSettings, ASaveThatFailsTellsTheUserWhere) {
  int argc = 1;
  char name[] = "settings-test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);  // the message box is a window
  testing::ScopedDataFolder data;
  LoadSettings();
  // A folder where the file belongs: the save cannot put the file there.
  const std::string path = data.Folder().File("VeltoDVD.iii");
  std::filesystem::create_directory(path);
  // The answer must be in place before SaveSettings, which shows the message box itself and would
  // otherwise wait for a user.
  testing::ScriptedAnswers answers;
  answers.ExpectMessage(SettingsNotSavedMessage(path), 0);
  EXPECT_FALSE(SaveSettings());
  // The failed save must leave what stands at the path untouched.
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_NE(SettingsNotSavedMessage(path).find("'" + path + "'"), std::string::npos);
}

}  // namespace
}  // namespace velto
