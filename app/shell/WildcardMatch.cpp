/*
 * Tests whether a whole text, not just a part of it, fits a wildcard pattern. MatchesWildcard
 * decodes both strings to code points, changes case as the mode asks, cuts the pattern into tokens
 * and walks text and tokens together. Case is settled before the pattern is cut up, so the bounds
 * of list ranges are changed too and matching only compares numbers.
 */
#include "WildcardMatch.h"

#include <QChar>

#include <utility>
#include <vector>

#include "common/TextCodec.h"

namespace velto {
namespace {

using Characters = std::u32string;

Characters UpperCase(Characters characters) {
  for (auto& c : characters) c = QChar::toUpper(c);
  return characters;
}

// Only Literal uses character, and only List uses ranges and negated; a single list character is a
// range with equal ends.
struct Token {
  enum Kind { Star, AnyOne, Digit, List, Literal } kind = Literal;
  char32_t character = 0;
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool negated = false;

  // Match handles Star before calling this, since a star does not stand for exactly one character.
  bool MatchesOne(char32_t c) const {
    switch (kind) {
      case AnyOne:
        return true;
      case Digit:
        return c >= U'0' && c <= U'9';
      case List:
        // The comparison flips the result for a negated list; "[!]" has no ranges and so matches
        // any one character.
        return InList(c) != negated;
      default:
        return c == character;
    }
  }
  bool InList(char32_t c) const {
    for (const auto& [low, high] : ranges)
      if (c >= low && c <= high) return true;
    return false;
  }
};

// Reads "[...]" starting at pattern[open]; returns the index after "]", or 0
// when the list is not closed (the "[" is then an ordinary character).
std::size_t ReadList(const Characters& pattern, std::size_t open, Token& token) {
  auto close = pattern.find(U']', open + 1);
  // 0 can mean "not closed" because an index after "]" is at least 2. The token is still an
  // untouched Literal here.
  if (close == Characters::npos) return 0;
  token.kind = Token::List;
  std::size_t i = open + 1;
  if (i < close && pattern[i] == U'!') token.negated = true, ++i;
  for (; i < close; ++i) {
    // A dash makes a range only with a character after it inside the list: "[A-Cx]" gives A to C
    // and x, while "[a-]" gives a and the dash itself.
    bool range = i + 2 < close && pattern[i + 1] == U'-';
    char32_t high = range ? pattern[i + 2] : pattern[i];
    token.ranges.emplace_back(pattern[i], high);
    if (range) i += 2;
  }
  return close + 1;
}

std::vector<Token> Tokenize(const Characters& pattern) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < pattern.size();) {
    Token token;
    char32_t c = pattern[i];
    std::size_t next = i + 1;
    if (c == U'*') {
      token.kind = Token::Star;
    } else if (c == U'?') {
      token.kind = Token::AnyOne;
    } else if (c == U'#') {
      token.kind = Token::Digit;
    } else if (c == U'[' && (next = ReadList(pattern, i, token)) != 0) {
      // "[]" matches the empty text: no token at all.
      if (token.ranges.empty() && !token.negated) {
        i = next;
        continue;
      }
    } else {
      // A failed ReadList has set next to 0, so it must be restored or the loop would start over.
      next = i + 1;
      token.character = c;
    }
    tokens.push_back(std::move(token));
    i = next;
  }
  return tokens;
}

// Only the last star is ever retried. For "aab" and "*ab", the first a matches, b fails on the
// second a, the star takes one character, and "ab" then fits.
bool Match(const Characters& text, const std::vector<Token>& tokens) {
  std::size_t t = 0, s = 0;
  std::size_t star = std::string_view::npos, starText = 0;
  while (s < text.size()) {
    if (t < tokens.size() && tokens[t].kind == Token::Star) {
      star = t++;
      starText = s;
    } else if (t < tokens.size() && tokens[t].MatchesOne(text[s])) {
      ++t, ++s;
    } else if (star != std::string_view::npos) {
      // Let the last "*" swallow one more character and try again.
      t = star + 1;
      s = ++starText;
    } else {
      return false;
    }
  }
  while (t < tokens.size() && tokens[t].kind == Token::Star) ++t;
  // Tokens left over other than stars mean the text ended too early.
  return t == tokens.size();
}

}  // namespace

bool MatchesWildcard(std::string_view text, std::string_view pattern, int caseMode) {
  Characters textCharacters = DecodeUtf8(text);
  Characters patternCharacters = DecodeUtf8(pattern);
  if (caseMode != kCaseSensitive) patternCharacters = UpperCase(patternCharacters);
  if (caseMode == kIgnoreCase) textCharacters = UpperCase(textCharacters);
  return Match(textCharacters, Tokenize(patternCharacters));
}

}  // namespace velto
