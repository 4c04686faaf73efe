/*
 * Checks how the report's archive is named, which files go into it and how they are stored. The
 * tests write small files to a temporary folder, have the entry list made from them or write it by
 * hand, pack it, and read the archive back to compare names, contents and compression methods.
 */
#include "report/ReportArchive.h"

#include <ctime>
#include <gtest/gtest.h>
#include <map>

#include "ArchiveReader.h"
#include "TempFolder.h"

namespace velto::report {
namespace {

using testing::ReadArchive;

TEST(ArchiveNameTest, LocalDateAndTime) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 16;
  local.tm_hour = 14;
  local.tm_min = 5;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  // mktime reads the fields as local time, so the expected name holds in every time zone. The
  // extra 500 ms must be dropped and not rounded up: 14:05:09.5 gives 140509. Month 11 counts from
  // zero, so the date part is 12, 16, 26 for month, day and year.
  const std::int64_t ms = static_cast<std::int64_t>(std::mktime(&local)) * 1000 + 500;
  EXPECT_EQ(MakeArchiveName(ms), "CalvoraRpt_121626_140509.zip");
}

TEST(ArchiveTest, PacksTheReportAndLogsUnderTheirNames) {
  testing::ScopedDataFolder data;
  const testing::TempFolder folder;
  const std::string report = folder.Write("work/report.txt", "the report\r\n");
  // A long run of one letter is sure to shrink, and its size shows that larger files come through
  // whole.
  const std::string logData(100000, 'L');
  folder.Write("data/LogEvnts.dta", logData);
  folder.Write("data/Media Courier PLUS_DEBUG.dbg", "debug");
  folder.Write("data/QzRoboC.dbg", "c");
  ReportOutcome outcome;
  // Without this flag the logs are left out, as the next test shows.
  outcome.mainApplicationFound = true;
  const auto entries =
      ReportArchiveEntries(report, outcome, {folder.Path() + "/", folder.Path() + "/data/"},
                           folder.Path());
  const std::string archive = folder.File("out.zip");
  ASSERT_TRUE(PackReportArchive(archive, entries));
  const auto stored = ReadArchive(archive);
  // The report and three logs. The report is stored under a fixed name, whatever its file on disk
  // is called.
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_EQ(stored.at("CalvoraDiagpkReport.txt").content, "the report\r\n");
  EXPECT_EQ(stored.at("LogEvnts.dta").content, logData);
  EXPECT_EQ(stored.at("LogEvnts.dta").method, Z_DEFLATED);
  EXPECT_EQ(stored.at("Media Courier PLUS_DEBUG.dbg").content, "debug");
  EXPECT_EQ(stored.at("QzRoboC.dbg").content, "c");
}

TEST(ArchiveTest, NoLogsOfAMainApplicationThatIsNotThere) {
  testing::ScopedDataFolder data;
  const testing::TempFolder folder;
  const std::string report = folder.Write("report.txt", "r");
  folder.Write("data/LogEvnts.dta", "log");
  // The log exists in the data folder, but a fresh outcome says that no main application was
  // found, so the report goes in alone.
  const auto entries = ReportArchiveEntries(report, ReportOutcome{},
                                            {"/none/", folder.Path() + "/data/"}, folder.Path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "CalvoraDiagpkReport.txt");
}

TEST(ArchiveTest, PackedNamesAreStoredWithoutCompression) {
  for (const char* name : {"a.zip", "b.Z", "c.gz", "d.TGZ", "e.lzh", "f.arj", "g.zoo", "h.arc"})
    EXPECT_TRUE(IsStoredUncompressed(name)) << name;
  // The ending has to match as a whole and needs its dot: "zip" has none, and "a.zipx" only begins
  // like a packed name. In the list above, d.TGZ shows that capitals count too.
  for (const char* name : {"report.txt", "zip", "a.zipx", "log.dta"})
    EXPECT_FALSE(IsStoredUncompressed(name)) << name;
  const testing::TempFolder folder;
  const std::string packed = folder.Write("old.gz", std::string(5000, 'z'));
  ASSERT_TRUE(PackReportArchive(folder.File("a.zip"), {{packed, "old.gz"}}));
  // Method 0 is plain storage. The 5000 equal letters would compress very well, so the choice is
  // made by the name and not by the content.
  EXPECT_EQ(ReadArchive(folder.File("a.zip")).at("old.gz").method, 0);
}

TEST(ArchiveTest, MissingFilesAddNothingAndAnUnwritableArchiveFails) {
  const testing::TempFolder folder;
  const std::string report = folder.Write("r.txt", "r");
  // A file that has vanished since the list was made is passed over and packing still succeeds.
  // Failure is kept for an archive that cannot be created, as in the folder below that does not
  // exist.
  ASSERT_TRUE(PackReportArchive(folder.File("a.zip"),
                                {{folder.File("gone.dbg"), "gone.dbg"}, {report, "r.txt"}}));
  EXPECT_EQ(ReadArchive(folder.File("a.zip")).size(), 1u);
  EXPECT_FALSE(PackReportArchive(folder.File("no/folder/a.zip"), {{report, "r.txt"}}));
}

}  // namespace
}  // namespace velto::report
