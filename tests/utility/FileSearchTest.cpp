/*
 * Exercises the file search of FFirst, FNext and FEnd on a small folder tree made anew for each
 * test. FFirst returns a positive search number together with the first match, or -1 when there is
 * none; FNext takes that number and gives 1 for each further match and 0 at the end; FEnd closes
 * the search. Most tests go through Search, which runs this whole sequence and collects the
 * results. The others call the routines directly to look at the output buffers, null outputs and
 * searches that overlap.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "utility/QzSub.h"

namespace {

struct Entry {
  std::string longName;
  std::string shortName;
  std::int32_t kind;
  std::int32_t sizeKB;
  // Lets the tests compare whole vectors of entries, so the order, the kind and the size are
  // checked along with the names.
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* out) {
  *out << "{" << e.longName << ", " << e.shortName << ", " << e.kind << ", " << e.sizeKB << "}";
}

// Runs a whole search and ends it.
std::vector<Entry> Search(const std::string& pattern) {
  char longName[QZSUB_FILE_NAME_SIZE];
  char shortName[QZSUB_FILE_NAME_SIZE];
  std::int32_t kind = 0;
  std::int32_t size = 0;
  std::vector<Entry> entries;
  const std::int32_t search = FFirst(pattern.c_str(), longName, shortName, &kind, &size);
  // There is no search to end after -1, so FEnd is not called on this path.
  if (search == -1) return entries;
  EXPECT_GT(search, 0);
  // FFirst has already delivered a match, so it is stored before FNext overwrites the same
  // buffers. A while loop in its place would lose the first entry.
  do entries.push_back({longName, shortName, kind, size});
  while (FNext(search, longName, shortName, &kind, &size) == 1);
  EXPECT_EQ(FEnd(search), 1);
  return entries;
}

std::vector<std::string> Names(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  for (const Entry& e : entries) names.push_back(e.longName);
  return names;
}

class FileSearchTest : public ::testing::Test {
protected:
  // The sizes sit on the edges of the rounding to kilobytes: 0 bytes give 0, 1 byte gives 1, 1024
  // give 1 and 1025 give 2. The names mix upper and lower case, and one is too long for an 8.3
  // short name.
  void SetUp() override {
    folder.Write("a.txt", "");
    folder.Write("b.txt", "1");
    folder.Write("c.TXT", std::string(1025, 'c'));
    folder.Write("Long file name.html", std::string(1024, 'l'));
    folder.Write("Makefile", "all:");
    folder.Write("sub/inner.txt", "x");
  }
  std::string Pattern(const std::string& name) const { return folder.File(name); }
  velto::testing::TempFolder folder;
};

TEST_F(FileSearchTest, GivesEveryMatchingEntryWithItsKindAndSize) {
  EXPECT_EQ(Search(Pattern("*.txt")), (std::vector<Entry>{{"a.txt", "a.txt", QZSUB_KIND_FILE, 0},
                                                          {"b.txt", "b.txt", QZSUB_KIND_FILE, 1},
                                                          {"c.TXT", "c.TXT", QZSUB_KIND_FILE, 2}}));
  EXPECT_EQ(Search(Pattern("sub")), (std::vector<Entry>{{"sub", "sub", QZSUB_KIND_FOLDER, 0}}));
  // The short name keeps six letters without the spaces, in capitals, then "~1" and three letters
  // of the extension. Names that already fit, such as "c.TXT", come back as they are.
  EXPECT_EQ(Search(Pattern("Long*")),
            (std::vector<Entry>{{"Long file name.html", "LONGFI~1.HTM", QZSUB_KIND_FILE, 1}}));
}

TEST_F(FileSearchTest, AllEntriesIncludeTheDotEntriesFirst) {
  // After the dot entries the names follow byte order, in which capitals come before small
  // letters, so "Makefile" precedes "a.txt".
  const std::vector<std::string> all = {
      ".", "..", "Long file name.html", "Makefile", "a.txt", "b.txt", "c.TXT", "sub"};
  EXPECT_EQ(Names(Search(Pattern("*"))), all);
  EXPECT_EQ(Names(Search(Pattern("*.*"))), all);  // names without a dot too
  EXPECT_EQ(Search(Pattern("*")).front(), (Entry{".", ".", QZSUB_KIND_FOLDER, 0}));
}

TEST_F(FileSearchTest, WildcardsMatchLettersInEitherCase) {
  EXPECT_EQ(Names(Search(Pattern("?.TxT"))), (std::vector<std::string>{"a.txt", "b.txt", "c.TXT"}));
  // "makefile.*" finds a name without a dot, just as "*.*" does.
  EXPECT_EQ(Names(Search(Pattern("makefile.*"))), (std::vector<std::string>{"Makefile"}));
  EXPECT_TRUE(Search(Pattern("makefile")).empty());  // an exact name is exact
}

TEST_F(FileSearchTest, APatternWithoutAFolderSearchesTheCurrentFolder) {
  // The working folder belongs to the whole process, so it is put back before the result is
  // checked and later tests are not affected.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  const auto names = Names(Search("?.tx*"));
  std::filesystem::current_path(previous);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.TXT"}));
}

TEST_F(FileSearchTest, NothingFoundClearsTheOutputs) {
  char longName[QZSUB_FILE_NAME_SIZE] = "junk";
  char shortName[QZSUB_FILE_NAME_SIZE] = "junk";
  std::int32_t kind = 7;
  std::int32_t size = 7;
  // The patterns cover no match, a folder that does not exist, a path ending in a slash, the root
  // alone and an empty text. Each must return -1 and clear what the previous contents left in the
  // outputs.
  for (const std::string& pattern :
       {Pattern("*.wav"), Pattern("none/*"), Pattern(""), std::string("/"), std::string("")}) {
    EXPECT_EQ(FFirst(pattern.c_str(), longName, shortName, &kind, &size), -1) << pattern;
    EXPECT_STREQ(longName, "");
    EXPECT_STREQ(shortName, "");
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(size, 0);
    std::strcpy(longName, "junk");
    kind = 7;
  }
  // Null is accepted for the pattern and for every output.
  EXPECT_EQ(FFirst(nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(FileSearchTest, TheEndOfASearchClearsTheOutputs) {
  char longName[QZSUB_FILE_NAME_SIZE];
  char shortName[QZSUB_FILE_NAME_SIZE];
  std::int32_t kind = 0;
  const std::int32_t search = FFirst(Pattern("b.txt").c_str(), longName, shortName, &kind, nullptr);
  ASSERT_GT(search, 0);
  EXPECT_STREQ(longName, "b.txt");
  // The only match was given by FFirst, so the first FNext already reports the end. The search
  // stays known until FEnd, and asking again still gives 0.
  EXPECT_EQ(FNext(search, longName, shortName, &kind, nullptr), 0);
  EXPECT_STREQ(longName, "");
  EXPECT_STREQ(shortName, "");
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(FNext(search, longName, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(FEnd(search), 1);
  // An ended search is gone.
  EXPECT_EQ(FNext(search, longName, nullptr, nullptr, nullptr), 0);
}

// Each search keeps its own position: after the second one starts, the first goes on from "a.txt"
// to "b.txt", and the second from "." to "..".
TEST_F(FileSearchTest, SearchesRunSideBySide) {
  char name[QZSUB_FILE_NAME_SIZE];
  const std::int32_t first = FFirst(Pattern("*.txt").c_str(), name, nullptr, nullptr, nullptr);
  const std::int32_t second = FFirst(Pattern("sub/*").c_str(), name, nullptr, nullptr, nullptr);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(FNext(first, name, nullptr, nullptr, nullptr), 1);
  EXPECT_STREQ(name, "b.txt");
  EXPECT_EQ(FNext(second, name, nullptr, nullptr, nullptr), 1);
  EXPECT_STREQ(name, "..");
  FEnd(first);
  FEnd(second);
}

// The size comes from the whole 64-bit size: 5,000,000,000 bytes are
// 4,882,813 kilobytes, and a size past what 32 bits hold in kilobytes stops
// at the largest value.
TEST_F(FileSearchTest, LargeFilesReportTheirTrueSize) {
  // Extends an empty file without writing data, so gigabytes need no disk space where holes are
  // supported. A false result skips the test, since not every file system allows such sizes.
  const auto sparse = [&](const std::string& name, std::uintmax_t size) {
    folder.Write(name, "");
    std::error_code error;
    std::filesystem::resize_file(folder.File(name), size, error);
    return !error;
  };
  if (!sparse("five.bin", 5000000000ull)) GTEST_SKIP() << "no sparse files here";
  // 5,000,000,000 / 1024 is 4,882,812.5, rounded up. If the search finds nothing, at(0) throws,
  // which fails the test instead of reading past the vector.
  EXPECT_EQ(Search(Pattern("five.bin")).at(0).sizeKB, 4882813);
  // 3 TiB are 3,221,225,472 kilobytes, above the 2,147,483,647 that the signed 32-bit output can
  // hold.
  if (!sparse("huge.bin", 3ull << 40)) GTEST_SKIP() << "no files of 3 TiB here";
  EXPECT_EQ(Search(Pattern("huge.bin")).at(0).sizeKB, INT32_MAX);
}

TEST_F(FileSearchTest, ALinkCountsAsWhatItPointsTo) {
  std::filesystem::create_directory_symlink(folder.File("sub"), folder.File("to-sub"));
  // The target is never created. Such a link must still be listed, and it counts as a file because
  // there is no folder behind it.
  std::filesystem::create_symlink(folder.File("gone"), folder.File("dangling"));
  EXPECT_EQ(Search(Pattern("to-sub")).at(0).kind, QZSUB_KIND_FOLDER);
  EXPECT_EQ(Search(Pattern("dangling")).at(0).kind, QZSUB_KIND_FILE);
}

}  // namespace
