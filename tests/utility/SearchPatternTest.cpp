/*
 * Checks which folder entries a search pattern matches and how a path splits into folder and name.
 * A pattern with wildcards ignores case for ASCII letters; one without must match exactly.
 * Matching looks at the name alone, and EntryPath joins an entry back to the folder.
 */
#include "utility/SearchPattern.h"

#include <gtest/gtest.h>

namespace velto::qzsub {
namespace {

struct MatchCase {
  const char* pattern;
  const char* entry;
  bool matches;
};

class SearchPatternMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SearchPatternMatchTest, MatchesAsTheSystemsSearchesDid) {
  const SearchPattern pattern{".", GetParam().pattern};
  EXPECT_EQ(pattern.Matches(GetParam().entry), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchPatternMatchTest,
    ::testing::Values(MatchCase{"*", "anything", true}, MatchCase{"*", ".", true},
                      MatchCase{"*.*", "Makefile", true}, MatchCase{"*.*", "a.b.c", true},
                      MatchCase{"*.*", "..", true}, MatchCase{"*.mp3", "song.MP3", true},
                      MatchCase{"*.mp3", "song.mp3.bak", false}, MatchCase{"*.mp3", ".mp3", true},
                      MatchCase{"song.*", "song", true}, MatchCase{"song.*", "songs", false},
                      MatchCase{"s?ng", "SONG", true}, MatchCase{"s?ng", "sng", false},
                      MatchCase{"?", "é", true}, MatchCase{"??", "é", false},
                      MatchCase{"caf?.txt", "café.txt", true},
                      MatchCase{"CAFÉ*", "café", false},  // only ASCII letters fold
                      MatchCase{"a*b*c", "axxbyyc", true}, MatchCase{"a*b*c", "axxbyy", false},
                      MatchCase{"*ab", "aab", true}, MatchCase{"[ab]*", "[ab]x", true},
                      MatchCase{"[ab]*", "a", false},
                      // Without wildcards a name is exact, case and all.
                      MatchCase{"Song.mp3", "Song.mp3", true},
                      MatchCase{"Song.mp3", "song.mp3", false}));

TEST(SearchPatternTest, SplitsAtTheLastSlash) {
  const auto inFolder = ParseSearchPattern("/home/u/music/*.*");
  ASSERT_TRUE(inFolder);
  EXPECT_EQ(inFolder->folder, "/home/u/music");
  EXPECT_EQ(inFolder->name, "*.*");
  EXPECT_EQ(inFolder->EntryPath("a.mp3"), "/home/u/music/a.mp3");

  // The only slash is the root itself, so it stays as the folder, and EntryPath adds no second
  // one: /etc, not //etc.
  const auto inRoot = ParseSearchPattern("/etc");
  ASSERT_TRUE(inRoot);
  EXPECT_EQ(inRoot->folder, "/");
  EXPECT_EQ(inRoot->EntryPath("etc"), "/etc");

  const auto here = ParseSearchPattern("*.txt");
  ASSERT_TRUE(here);
  EXPECT_EQ(here->folder, ".");
  EXPECT_EQ(here->EntryPath("a.txt"), "./a.txt");
}

TEST(SearchPatternTest, APatternEndingInASlashNamesNothing) {
  EXPECT_FALSE(ParseSearchPattern("/"));
  EXPECT_FALSE(ParseSearchPattern("/home/u/"));
  EXPECT_FALSE(ParseSearchPattern(""));
}

}  // namespace
}  // namespace velto::qzsub
