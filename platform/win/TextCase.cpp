/*
 * Folds UTF-8 text to lower case so that names can be compared by their folded forms. FoldCase
 * takes one character at a time, decodes it, maps it by range and encodes it again. No locale is
 * involved, so the result is the same on every machine.
 */
#include "TextCase.h"

#include <cstdint>

#include "common/TextCodec.h"

namespace velto::win {
namespace {

bool Between(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }
bool Even(char32_t c) { return c % 2 == 0; }

// Upper-case letters to lower-case ones. In the Latin Extended-A block the
// capitals and small letters alternate, with the parity changing at U+0139.
char32_t FoldCharacter(char32_t c) {
  if (Between(c, 'A', 'Z')) return c + 0x20;
  // U+00D7 is the multiplication sign, which sits among the capitals but has no lower case.
  if (Between(c, 0xC0, 0xDE) && c != 0xD7) return c + 0x20;
  // Even code points are the capitals here: U+0100 becomes U+0101. The dotted capital I, U+0130,
  // does not pair with its neighbour and stays as it is.
  if (Between(c, 0x100, 0x137) && c != 0x130 && Even(c)) return c + 1;
  if (Between(c, 0x139, 0x148) && !Even(c)) return c + 1;
  if (Between(c, 0x14A, 0x177) && Even(c)) return c + 1;
  // The small form of this letter lies back in the Latin-1 block.
  if (c == 0x178) return 0xFF;
  if (Between(c, 0x179, 0x17E) && !Even(c)) return c + 1;
  if (Between(c, 0x391, 0x3AB) && c != 0x3A2) return c + 0x20;
  if (Between(c, 0x400, 0x40F)) return c + 0x50;
  if (Between(c, 0x410, 0x42F)) return c + 0x20;
  return c;
}

// The length must be 1 to 4, as it indexes the mask table, and the whole character must lie inside
// the text. Bytes C3 A9 give 3, then (3 << 6) | 0x29, which is U+00E9.
char32_t DecodeCharacter(std::string_view text, std::size_t pos, std::size_t length) {
  static constexpr std::uint8_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<std::uint8_t>(text[pos]) & kLeadMask[length];
  for (std::size_t i = 1; i < length; ++i)
    c = (c << 6) | (static_cast<std::uint8_t>(text[pos + i]) & 0x3F);
  return c;
}

void AppendCharacter(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = Utf8CharacterLength(text, pos);
    // A lone byte from 0x80 up is not a character. Decoding it would cut it to seven bits and turn
    // 0xE9 into 0x69, the letter "i".
    const bool invalidByte = length == 1 && static_cast<std::uint8_t>(text[pos]) >= 0x80;
    if (invalidByte)
      out += text[pos];
    else
      AppendCharacter(out, FoldCharacter(DecodeCharacter(text, pos, length)));
    pos += length;
  }
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return FoldCase(a) == FoldCase(b);
}

}  // namespace velto::win
