/*
 * Turns text between UTF-8 bytes and code points, and bytes read from files into UTF-8.
 * DecodeSequence is the one judge of what a valid sequence is; validation, length, counting,
 * cutting and decoding go through it, so they agree on where characters begin. DecodeUtf8 and
 * EncodeUtf8 carry a rejected byte through as a marked value, so it comes back unchanged. Nothing
 * is kept between calls.
 */
#include "TextCodec.h"

#include <array>
#include <cstdint>

namespace velto {
namespace {

// Windows-1252 code points for 0x80..0x9F; the five unassigned bytes map to
// the C1 controls of the same value, as the Windows converter does.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Where a byte that is no UTF-8 stands among decoded characters.
constexpr char32_t kStrayByteBase = 0xDC00;

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the valid UTF-8 sequence at pos, or 0 when the bytes there are
// not one; its code point in *codePoint.
std::size_t DecodeSequence(std::string_view s, std::size_t pos, char32_t* codePoint) {
  // pos must lie inside s, since the lead byte is read without a check.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  // The raw lead byte goes out first, so a caller that ignores a result of 0, as Utf8CodePointAt
  // does, still gets the byte's own value.
  const std::uint8_t lead = byte(pos);
  *codePoint = lead;
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t cp = 0;
  // 0xC0 and 0xC1 could only start overlong forms and 0xF5 upward only values past U+10FFFF, so
  // they are refused along with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid as a whole; this also keeps the loop
  // below inside s.
  if (pos + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
    // 0x20AC.
    cp = (cp << 6) | (byte(pos + i) & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  *codePoint = cp;
  return length;
}

std::size_t ValidSequenceLength(std::string_view s, std::size_t pos) {
  char32_t codePoint = 0;
  return DecodeSequence(s, pos, &codePoint);
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = ValidSequenceLength(bytes, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string TextFromFileBytes(std::string_view bytes) {
  // One invalid byte makes the whole text Windows-1252, with no mixing of the two readings: a text
  // ending in a lone 0xE9 fails the test, and that byte becomes C3 A9.
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b >= 0x80 && b <= 0x9F)
      AppendUtf8(out, kCp1252High[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
  return out;
}

std::size_t Utf8CharacterLength(std::string_view text, std::size_t pos) {
  const std::size_t length = ValidSequenceLength(text, pos);
  return length == 0 ? 1 : length;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string characters;
  characters.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeSequence(text, pos, &codePoint);
    if (length == 0) {
      characters += kStrayByteBase + static_cast<std::uint8_t>(text[pos]);
      ++pos;
    } else {
      characters += codePoint;
      pos += length;
    }
  }
  return characters;
}

std::string EncodeUtf8(std::u32string_view characters) {
  std::string out;
  out.reserve(characters.size());
  for (const char32_t c : characters) {
    // Marks start at 0x80 above the base, since a byte below 0x80 is valid UTF-8 by itself and is
    // never decoded to a mark.
    if (c >= kStrayByteBase + 0x80 && c <= kStrayByteBase + 0xFF)
      out += static_cast<char>(c - kStrayByteBase);
    else
      AppendUtf8(out, c);
  }
  return out;
}

std::string_view CutAtCharacterBoundary(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = Utf8CharacterLength(text, end);
    // A character that does not fit whole ends the cut: with maxBytes 3, an 'a' followed by a
    // three-byte character gives just 'a'.
    if (end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

std::size_t Utf8CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += Utf8CharacterLength(text, pos)) ++count;
  return count;
}

char32_t Utf8CodePointAt(std::string_view text, std::size_t pos) {
  char32_t codePoint = 0;
  DecodeSequence(text, pos, &codePoint);
  return codePoint;
}

}  // namespace velto
