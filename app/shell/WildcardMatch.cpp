#include "WildcardMatch.h"

#include <QChar>

#include <utility>
#include <vector>

namespace velto {
namespace {

using Characters = std::u32string;

// Decodes UTF-8; a byte that does not start a valid sequence stands for itself.
Characters Decode(std::string_view text) {
  Characters characters;
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    char32_t value = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3F);
    }
    if (length == 1 || !valid) {
      characters += lead;
      ++i;
    } else {
      characters += value;
      i += length;
    }
  }
  return characters;
}

Characters UpperCase(Characters characters) {
  for (auto& c : characters) c = QChar::toUpper(c);
  return characters;
}

struct Token {
  enum Kind { Star, AnyOne, Digit, List, Literal } kind = Literal;
  char32_t character = 0;
  std::vector<std::pair<char32_t, char32_t>> ranges;
  bool negated = false;

  bool MatchesOne(char32_t c) const {
    switch (kind) {
      case AnyOne:
        return true;
      case Digit:
        return c >= U'0' && c <= U'9';
      case List:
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
  if (close == Characters::npos) return 0;
  token.kind = Token::List;
  std::size_t i = open + 1;
  if (i < close && pattern[i] == U'!') token.negated = true, ++i;
  for (; i < close; ++i) {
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
      next = i + 1;
      token.character = c;
    }
    tokens.push_back(std::move(token));
    i = next;
  }
  return tokens;
}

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
  return t == tokens.size();
}

}  // namespace

bool MatchesWildcard(std::string_view text, std::string_view pattern, int caseMode) {
  Characters textCharacters = Decode(text);
  Characters patternCharacters = Decode(pattern);
  if (caseMode != kCaseSensitive) patternCharacters = UpperCase(patternCharacters);
  if (caseMode == kIgnoreCase) textCharacters = UpperCase(textCharacters);
  return Match(textCharacters, Tokenize(patternCharacters));
}

}  // namespace velto
