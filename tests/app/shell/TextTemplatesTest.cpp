/*
 * Checks how message templates are filled in: numbered places take arguments, "%n" gives CR LF and
 * "%%" one percent sign. A template is read once from left to right, and a sequence that has no
 * meaning stays as it is written.
 */
#include "app/shell/TextTemplates.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

struct TemplateCase {
  const char* templateText;
  const char* expected;
};

TEST(FormatText, ExpandsArgumentLineBreakAndPercent) {
  const TemplateCase cases[] = {
      {"%n%1%%", "\r\nx%"},
      {"Fout %1 in Qz-engine.", "Fout x in Qz-engine."},
      {"%1%1", "xx"},
      {"100%", "100%"},          // a final "%" stays
      {"%N", "%N"},              // only a small "n" breaks the line
      {"%2 en %0", "%2 en %0"},  // FormatText has one argument
      {"%n%Wilt u", "\r\n%Wilt u"},
      {"%1% bestaan", "x% bestaan"},
      {"%%1", "%1"},  // the "%" that "%%" gives is not read again
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatText(c.templateText, "x"), c.expected) << c.templateText;
}

TEST(FormatText, NeverRescansInsertedText) {
  EXPECT_EQ(FormatText("[%1]", "%1%n%%"), "[%1%n%%]");
  EXPECT_EQ(FormatText3("%1|%2|%3", "%2", "%3", "%1"), "%2|%3|%1");
  // The first argument is itself "%6" and comes out unchanged; the template's own "%6" becomes
  // "six", which together gives "%6six".
  EXPECT_EQ(FormatText6("%1%2%3%4%5%6", "%6", "", "", "", "", "six"), "%6six");
}

TEST(FormatText, TakesArgumentsInAnyOrderAndNumbers) {
  EXPECT_EQ(FormatText3("%3%2%1", "a", "b", "c"), "cba");
  // A number above the argument count is left in the text, not replaced by nothing.
  EXPECT_EQ(FormatText3("%1 %4", "a", "b", "c"), "a %4");
  EXPECT_EQ(FormatText("Fout %1 in Qz-engine.", -10), "Fout -10 in Qz-engine.");
  EXPECT_EQ(FormatText6("%6%5%4%3%2%1", 1, 2, 3, 4, 5, 6), "654321");
  EXPECT_EQ(FormatText6("%7", 1, 2, 3, 4, 5, 6), "%7");
}

}  // namespace
}  // namespace velto
