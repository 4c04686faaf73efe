#include "app/shell/NumberFormat.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(FormatNumber, WritesPatternsWithDutchSeparators) {
  const struct {
    double value;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {1000, "#,##0KB", "1.000KB"},
      {0, "#,##0KB", "0KB"},
      {1234567, "#,##0", "1.234.567"},
      {-1234, "#,##0KB", "-1.234KB"},
      {650.390625, "#,##0.00MB", "650,39MB"},
      {1, "#,##0.00MB", "1,00MB"},
      {0.995, "0.00", "1,00"},  // rounds up into the integer part
      {2.5, "0", "3"},          // half-way rounds away from zero
      {4574, "(#000000)", "(004574)"},
      {1234567, "(#000000)", "(1234567)"},
      {5, "00", "05"},
      {123, "00", "123"},
      {0, "#", ""},
      {3145728, "#,###,##0 Bytes", "3.145.728 Bytes"},
      {7, "Bytes", "Bytes"},  // no digit placeholder: the pattern alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
  }
}

}  // namespace
}  // namespace velto
