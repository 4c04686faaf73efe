#include "app/shell/WildcardMatch.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(MatchesWildcard, FollowsTheWildcardRules) {
  const struct {
    const char* text;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"VeltoDVD 2.1 for Media Courier PLUS - x", "VeltoDVD 2.1 for Media Courier PLUS*", true},
      {"VeltoDVD 2.1", "VeltoDVD 2.1 for Media Courier PLUS*", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"abc", "a*c", true},
      {"abcbc", "*bc", true},
      {"abcbd", "a*b?", true},
      {"ab", "a?", true},
      {"a", "a?", false},
      {"Job 42", "Job ##", true},
      {"Job 4x", "Job ##", false},
      {"bat", "[bc]at", true},
      {"rat", "[bc]at", false},
      {"rat", "[!bc]at", true},
      {"cat", "[!bc]at", false},
      {"m", "[a-z]", true},
      {"-", "[a-]", true},
      {"*x", "[*]x", true},                // specials inside a list are ordinary
      {"ab", "a[]b", true},                // an empty list matches nothing at all
      {"[x", "[x", true},                  // an unclosed list is an ordinary "["
      {"\xC3\xA9t\xC3\xA9", "?t?", true},  // one character, however many bytes
      {"a*b", "a*b", true},
      // Bytes that are no UTF-8 stand for themselves and for nothing else:
      // an overlong "*" (C0 AA) or "?" (C0 BF) is no wildcard.
      {"abc", "\xC0\xAA", false},
      {"a", "\xC0\xBF", false},
      {"\xC0\xAA", "\xC0\xAA", true},
      {"*", "\xC0\xAA", false},
      {"\xE9", "\xC3\xA9", false},  // a stray byte is not the character of its value
      {"\xE9", "?", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.text, c.pattern, kCaseSensitive), c.matches)
        << c.text << " ~ " << c.pattern;
  }
}

TEST(MatchesWildcard, HasThreeCaseModes) {
  const struct {
    const char* text;
    const char* pattern;
    bool sensitive;
    bool ignoring;
    bool patternOnly;
  } cases[] = {
      {"Velto", "Velto", true, true, false},  // the pattern becomes VELTO
      {"VELTO", "velto", false, true, true},
      {"velto", "VELTO", false, true, false},
      {"VELTO", "VELTO", true, true, true},
      {"123", "#2?", true, true, true},              // no letters: every mode alike
      {"\xC3\xA9", "\xC3\x89", false, true, false},  // e-acute and E-acute
      {"\xC3\x89", "\xC3\xA9", false, true, true},
      {"B", "[a-c]", false, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.text, c.pattern, kCaseSensitive), c.sensitive) << c.text;
    EXPECT_EQ(MatchesWildcard(c.text, c.pattern, kIgnoreCase), c.ignoring) << c.text;
    EXPECT_EQ(MatchesWildcard(c.text, c.pattern, kUpperCasePatternOnly), c.patternOnly) << c.text;
    EXPECT_EQ(MatchesWildcard(c.text, c.pattern, 7), c.patternOnly) << c.text;
  }
}

TEST(MatchesWildcard, LongStarPatternsStayFast) {
  std::string text(20000, 'a');
  EXPECT_FALSE(MatchesWildcard(text, "*a*a*a*a*a*b", kCaseSensitive));
  EXPECT_TRUE(MatchesWildcard(text + "b", "*a*a*a*a*a*b", kCaseSensitive));
}

}  // namespace
}  // namespace velto
