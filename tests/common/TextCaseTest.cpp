#include "common/TextCase.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(TextCase, ComparesLettersOfEveryScriptWithoutRegardToCase) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"/home/u/Job.qzj", "/HOME/U/job.QZJ", true},
      {"\xC3\x89T\xC3\x89.qzj", "\xC3\xA9t\xC3\xA9.qzj", true},  // ÉTÉ, été
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\x93" "D\xC5\xB9", true},  // Łódź, łÓDŹ
      {"\xCE\xA3\xCE\x99", "\xCF\x83\xCE\xB9", true},  // ΣΙ, σι
      {"\xD0\x96", "\xD0\xB6", true},                  // Ж, ж
      {"\xC4\x80", "\xC4\x81", true},                  // Ā, ā
      {"\xE1\xBA\x9E", "\xC3\x9F", true},              // ẞ folds to ß
      {"a", "b", false},
      {"\xC3\xA9", "e", false},
      {"ab", "abc", false},
      // Bytes that are no UTF-8 equal only themselves.
      {"\xE9.qzj", "\xE9.qzj", true},
      {"\xE9.qzj", "\xE8.qzj", false},
      {"\xE9.qzj", "\xC3\xA9.qzj", false},
      {"\xC9.qzj", "\xE9.qzj", false},
      {"\xC0\xAF", "/", false},  // an overlong "/" is not "/"
  };
  for (const auto& c : cases) EXPECT_EQ(EqualsIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(TextCase, FoldingKeepsStrayBytesAndValidTextAsTheyAre) {
  EXPECT_EQ(FoldCase("ABC\xE9\xFF" "D"), "abc\xE9\xFF" "d");
  EXPECT_EQ(FoldCase("\xF0\x9F\x92\xBF"), "\xF0\x9F\x92\xBF");
  EXPECT_EQ(FoldCase("\xED\xB3\xA9"), "\xED\xB3\xA9");  // an encoded surrogate stays bytes
}

}  // namespace
}  // namespace velto
