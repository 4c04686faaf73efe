#include "app/shell/PlainCaption.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(PlainCaption, DropsAccessKeysAndTrailingMarks) {
  const struct {
    const char* caption;
    const char* expected;
  } cases[] = {
      {"&Opslaan als...", "Opslaan als"},
      {"Taak (&T)", "Taak "},
      {"&Map:", "Map"},
      {"Bestand (&B)...", "Bestand "},
      {"&&Plus", "&Plus"},  // only the first "&" goes
      {"...", "..."},       // not longer than three characters
      {"(T)", "(T)"},
      {"x(T)", "x"},
      {"Taak (TT)", "Taak (TT)"},
      {"Stap (&\xC3\x89)", "Stap "},  // the key may be any one character
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainCaption(c.caption), c.expected) << c.caption;
}

}  // namespace
}  // namespace velto
