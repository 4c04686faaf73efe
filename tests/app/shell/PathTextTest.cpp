/*
 * Checks the text functions for paths: splitting off names and extensions, putting a number into a
 * file name, and LongPathName, which respells a path as the file system stores it. The first two
 * groups work on strings alone, while the LongPathName tests create real files in a temporary
 * folder.
 */
#include "app/shell/PathText.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"

namespace velto {
namespace {

TEST(PathText, SplitsNamesAndExtensions) {
  EXPECT_EQ(AddBackslash(""), "/");
  EXPECT_EQ(AddBackslash("/tmp"), "/tmp/");
  EXPECT_EQ(AddBackslash("/tmp/"), "/tmp/");
  EXPECT_EQ(FileNameOfPath("/home/u/job.qzj"), "job.qzj");
  EXPECT_EQ(FileNameOfPath("job.qzj"), "job.qzj");
  EXPECT_EQ(FileNameOfPath("/home/u/"), "");
  EXPECT_EQ(FileExtension("archive.tar.gz"), "gz");
  EXPECT_EQ(FileExtension("/home/u/job.qzj"), "qzj");
  EXPECT_EQ(FileExtension("README"), "");
  EXPECT_EQ(FileExtension("name."), "");
  EXPECT_EQ(FileExtension("/home/u.v/README"), "");  // a dot of a folder is no extension
}

TEST(NumberedFileName, InsertsTheNumberBeforeTheFirstDot) {
  // The number has at least two digits, so 3 becomes 03 while 100 stays whole. Dots in folder
  // names do not count: "v1.2" is left as it is.
  const struct {
    const char* name;
    int n;
    const char* expected;
  } cases[] = {
      {"label.qzf", 3, "label 03.qzf"},     {"Mix.wav", 12, "Mix 12.wav"},
      {"a.b.c", 100, "a 100.b.c"},          {"/data/v1.2/track.wav", 7, "/data/v1.2/track 07.wav"},
      {"noextension", 4, "noextension 04"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberedFileName(c.name, c.n), c.expected) << c.name;
}

TEST(LongPathName, SpellsComponentsAsStored) {
  testing::TempFolder folder;
  folder.Write("Music/Album One/Track.wav", "x");
  std::string root = folder.Path();
  EXPECT_EQ(LongPathName(root + "/Music/Album One/Track.wav"), root + "/Music/Album One/Track.wav");
  EXPECT_EQ(LongPathName(root + "/music/ALBUM ONE/track.WAV"), root + "/Music/Album One/Track.wav");
  // "music" is corrected because it exists; from the first component that is not found, the text
  // stays as given.
  EXPECT_EQ(LongPathName(root + "/music/missing/x"), root + "/Music/missing/x");
  EXPECT_EQ(LongPathName(root + "/Music/"), root + "/Music/");
  EXPECT_EQ(LongPathName("//server/share/x"), "//server/share/x");
}

TEST(LongPathName, SpellsAccentedComponentsAsStored) {
  testing::TempFolder folder;
  folder.Write("\xC3\x89t\xC3\xA9/Job.qzj", "x");  // Été
  folder.Write("caf\xE9.qzj", "x");                  // a Windows-1252 name
  const std::string root = folder.Path();
  // Case is matched for accented letters in UTF-8 as well, in both directions within one name.
  EXPECT_EQ(LongPathName(root + "/\xC3\xA9T\xC3\x89/job.qzj"), root + "/\xC3\x89t\xC3\xA9/Job.qzj");
  EXPECT_EQ(LongPathName(root + "/CAF\xE9.qzj"), root + "/caf\xE9.qzj");
  EXPECT_EQ(LongPathName(root + "/CAF\xC9.qzj"), root + "/CAF\xC9.qzj");  // another byte, another name
}

TEST(LongPathName, LeavesAmbiguousCaseAlone) {
  testing::TempFolder folder;
  folder.Write("Data", "1");
  // Needs a file system that tells case apart, or this would write to the first file again. With
  // two equally good matches for "data", neither is chosen.
  folder.Write("DATA", "2");
  EXPECT_EQ(LongPathName(folder.Path() + "/data"), folder.Path() + "/data");
}

}  // namespace
}  // namespace velto
