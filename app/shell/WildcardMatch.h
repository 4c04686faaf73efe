#pragma once
// Matching a text against a wildcard pattern: "*" any run of characters,
// "?" any one character, "#" any digit, "[list]" one character of the list
// (a range such as A-Z counts as its letters) and "[!list]" one character not
// in it. Characters are Unicode characters of the UTF-8 texts, decoded by
// common/TextCodec.h: a byte that is no UTF-8 matches only itself.

#include <string_view>

namespace velto {

// How letters compare: kCaseSensitive compares them as they stand;
// kIgnoreCase upper-cases pattern and text; any other mode upper-cases the
// pattern only, so a lower-case letter of the text never matches a letter.
constexpr int kCaseSensitive = -1;
constexpr int kIgnoreCase = 0;
constexpr int kUpperCasePatternOnly = 1;

bool MatchesWildcard(std::string_view text, std::string_view pattern, int caseMode);

}  // namespace velto
