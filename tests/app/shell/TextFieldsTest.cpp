/*
 * Pins down the helpers that cut pieces off a text and read numbers from them. The pop functions
 * take the text by reference, return its front piece and leave the remainder in place, so repeated
 * calls walk through a record until the text is empty. The tables therefore check both the
 * returned value and what is left.
 */
#include "app/shell/TextFields.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto {
namespace {

using namespace std::string_literals;

TEST(NullTerminatedTexts, AreCutAtTheFirstNul) {
  // The s suffix keeps the embedded NULs. A plain literal would already end at "abc", and nothing
  // would be left to trim.
  std::string text = "abc\0def\0"s;
  TrimAtNull(text);
  EXPECT_EQ(text, "abc");
  std::string none = "abc";
  TrimAtNull(none);
  EXPECT_EQ(none, "abc");
  EXPECT_EQ(StripAtNull("\0x"s), "");
  EXPECT_EQ(StripAtNull("plain"), "plain");
}

TEST(BytesToText, TakesTheRangeAsCharacters) {
  // The last byte has index 14. It is one byte in the input but two in the result, because the
  // result is UTF-8.
  std::string bytes = "PIONEER DVD-RW\xE9";
  EXPECT_EQ(BytesToText(bytes, 0, 7), "PIONEER");
  EXPECT_EQ(BytesToText(bytes, 8, 6), "DVD-RW");
  EXPECT_EQ(BytesToText(bytes, 14, 1), "\xC3\xA9");      // an ANSI e-acute
  EXPECT_EQ(BytesToText(bytes, 12, 100), "RW\xC3\xA9");  // cut to the bytes
  EXPECT_EQ(BytesToText(bytes, 99, 3), "");
}

TEST(PopLine, TakesLinesEndedByCrLf) {
  std::string text = "one\r\ntwo\r\nthree";
  EXPECT_EQ(FirstLine(text), "one");
  EXPECT_EQ(PopLine(text), "one");
  EXPECT_EQ(PopLine(text), "two");
  EXPECT_EQ(text, "three");
  // A last line without a line break is returned whole and leaves the text empty, which is how a
  // reading loop can end.
  EXPECT_EQ(PopLine(text), "three");
  EXPECT_EQ(text, "");
  std::string crAtEnd = "last\r";
  EXPECT_EQ(PopLine(crAtEnd), "last");
  EXPECT_EQ(crAtEnd, "");
  EXPECT_EQ(FirstLine("no break"), "no break");
}

TEST(PopTextField, PrefersBarThenCommaThenCr) {
  // The separators rank by kind, not by position: "a,b|c" splits at the bar although the comma
  // comes first.
  const struct {
    const char* text;
    const char* field;
    const char* rest;
  } cases[] = {
      {"a,b|c", "a,b", "c"},
      {"a,b", "a", "b"},
      {"a\r\nb", "a", "\nb"},  // the LF stays
                               // with the rest
      {"a,b\r\nc", "a", "b\r\nc"},
      {"alone", "alone", ""},
      {"|x", "", "x"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(PopTextField(text), c.field) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(PopNumberField, ReadsTheLeadingNumberOfTheField) {
  // The field is cut off first and then read: "1,2|3" gives the field "1,2", whose number ends at
  // the comma, so 1 is returned and "3" remains. Values beyond 32 bits stop at the largest one.
  const struct {
    const char* text;
    std::int32_t number;
    const char* rest;
  } cases[] = {
      {"1,2|3", 1, "3"},
      {"12|34", 12, "34"},
      {"12,34", 12, "34"},
      {" 4 2 |x", 42, "x"},  // blanks are skipped
      {"-7.6,", -8, ""},
      {"2.5", 2, ""},  // half-way goes to the even neighbour
      {"3.5", 4, ""},
      {"abc|5", 0, "5"},
      {"12abc", 12, ""},
      {"1e3", 1000, ""},
      {"99999999999", 2147483647, ""},
      {"\r\n", 0, ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(PopNumberField(text), c.number) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST(NthField, CountsFromOne) {
  EXPECT_EQ(NthField("a|b|c", 1), "a");
  EXPECT_EQ(NthField("a|b|c", 3), "c");
  // A position outside the fields gives an empty text, the same result as an empty field.
  EXPECT_EQ(NthField("a|b|c", 4), "");
  EXPECT_EQ(NthField("a|b|c", 0), "");
  EXPECT_EQ(NthField("a|b|c", -1), "");
  EXPECT_EQ(NthField("x,y|z", 2), "z");  // every "|" comes before any ","
}

// Reading stops at the first character that cannot continue the number, and no digits at all give
// 0. In "2e" the exponent lacks digits, so just the 2 counts.
TEST(LeadingNumber, ReadsLikeANumericConversion) {
  EXPECT_DOUBLE_EQ(LeadingNumber("64"), 64);
  EXPECT_DOUBLE_EQ(LeadingNumber(""), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber("+1.5x"), 1.5);
  EXPECT_DOUBLE_EQ(LeadingNumber(".5"), 0.5);
  EXPECT_DOUBLE_EQ(LeadingNumber("-"), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber("1,5"), 1);  // a comma is no decimal point
  EXPECT_DOUBLE_EQ(LeadingNumber("2e"), 2);
  EXPECT_DOUBLE_EQ(LeadingNumber("inf"), 0);
  EXPECT_DOUBLE_EQ(LeadingNumber("0x1A"), 0);
}

}  // namespace
}  // namespace velto
