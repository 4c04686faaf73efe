/*
 * Checks the codec on characters of one to four bytes and on bytes that are not well-formed UTF-8.
 * File text that is not valid UTF-8 is read as Windows-1252, while counting, decoding and cutting
 * take a stray byte as one character. The tests share no state.
 */
#include "common/TextCodec.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

struct Utf8Case {
  std::string bytes;
  bool valid;
};

TEST(TextCodec, RecognisesUtf8) {
  const Utf8Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xF0\x9F\x92\xBF", true},
      {"\xE9", false},              // a lone Windows-1252 é
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xE2\x82", false},          // cut short
      {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextCodec, DecodesWindows1252) {
  EXPECT_EQ(TextFromFileBytes("caf\xE9"), "caf\xC3\xA9");
  // 0x81 has no character in Windows-1252 and becomes U+0081, so no byte is lost.
  EXPECT_EQ(TextFromFileBytes("\x80\x99\x81"), "\xE2\x82\xAC\xE2\x84\xA2\xC2\x81");
  EXPECT_EQ(TextFromFileBytes("\xC3\xA9"), "\xC3\xA9");
}

TEST(TextCodec, CountsCharacters) {
  EXPECT_EQ(Utf8CharacterCount("a\xC3\xA9\xE2\x82\xAC"), 3u);
  EXPECT_EQ(Utf8CharacterCount("\xFF\xFE"), 2u);
}

TEST(TextCodec, DecodesEachCharacter) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF";
  std::u32string decoded;
  // The step must be at least 1 even on the stray FF, or the loop would not end.
  for (std::size_t pos = 0; pos < text.size(); pos += Utf8CharacterLength(text, pos))
    decoded += Utf8CodePointAt(text, pos);
  EXPECT_EQ(decoded, U"a\u00E9\u20AC\U0001F600\u00FF") << "an invalid byte is its own value";
  // Overlong forms are no characters: C0 AA is two invalid bytes, not "*".
  EXPECT_EQ(Utf8CodePointAt("\xC0\xAA", 0), U'\xC0');
}

// A stray byte b decodes to 0xDC00 + b, a lone surrogate that valid UTF-8 cannot yield, so
// encoding can tell it from a real character.
TEST(TextCodec, DecodesCharactersAndGivesStrayBytesBackAsTheyWere) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9\xF0\x9F\x92\xBF"), (std::u32string{U'a', 0xE9, 0x1F4BF}));
  // An overlong "*" is two stray bytes, not "*".
  EXPECT_EQ(DecodeUtf8("\xC0\xAA"), (std::u32string{0xDCC0, 0xDCAA}));
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  for (const std::string& text : {everyByte, std::string("\xED\xA0\x80\xE2\x82 \xF4\x90\x80\x80")})
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
}

TEST(TextCodec, CutsOnlyBetweenCharacters) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x92\xBF";  // 1 + 2 + 3 + 4 bytes
  const struct {
    std::size_t max;
    // A limit of 5 falls inside the euro sign (bytes 3 to 5), so 3 bytes are kept.
    std::size_t kept;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {5, 3}, {6, 6}, {9, 6}, {10, 10}, {99, 10}};
  for (const auto& c : cases) EXPECT_EQ(CutAtCharacterBoundary(text, c.max).size(), c.kept) << c.max;
  EXPECT_EQ(CutAtCharacterBoundary("\xE9\xE9\xE9", 2), "\xE9\xE9");  // stray bytes are one each
}

}  // namespace
}  // namespace velto
