/*
 * Pins down how long file names map to 8.3 names. One part asks whether a name can serve as its
 * own short name; the other gives a whole folder's names at once and looks up each alias by its
 * full name. The names must go in together, because an alias depends on the others present.
 */
#include "utility/ShortName.h"

#include <gtest/gtest.h>

namespace velto::qzsub {
namespace {

struct FitCase {
  const char* name;
  bool fits;
};

class FitsEightDotThreeTest : public ::testing::TestWithParam<FitCase> {};

// Letter case does not matter, and the dot entries pass. The limits are eight characters before
// the dot and three after; a second dot, a leading or trailing dot, a blank, a plus sign or a
// letter outside ASCII makes a name unfit.
TEST_P(FitsEightDotThreeTest, KnowsWhichNamesAreTheirOwnShortName) {
  EXPECT_EQ(FitsEightDotThree(GetParam().name), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitsEightDotThreeTest,
                         ::testing::Values(FitCase{"README.TXT", true}, FitCase{"readme.txt", true},
                                           FitCase{"Makefile", true}, FitCase{"A", true},
                                           FitCase{".", true}, FitCase{"..", true},
                                           FitCase{"$~1(x).{}", true}, FitCase{"ABCDEFGHI", false},
                                           FitCase{"a.html", false}, FitCase{"a.b.c", false},
                                           FitCase{".bashrc", false}, FitCase{"abc.", false},
                                           FitCase{"a b", false}, FitCase{"a+b", false},
                                           FitCase{"café", false}));

TEST(ShortNamesTest, GivesAliasesInTheWindowsStyle) {
  const auto names = ShortNames({"Long file name.html", "readme.txt", ".bashrc", "a+b;c.tar.gz",
                                 "café au lait.jpeg", "...."});
  EXPECT_EQ(names.at("Long file name.html"), "LONGFI~1.HTM");
  EXPECT_EQ(names.at("readme.txt"), "readme.txt");
  EXPECT_EQ(names.at(".bashrc"), "BASHRC~1");
  // Blanks and inner dots are dropped, other unfit characters become an underscore: a+b;c.tar
  // turns into A_B_CTAR, is cut to six characters and gets ~1.
  EXPECT_EQ(names.at("a+b;c.tar.gz"), "A_B_CT~1.GZ");
  EXPECT_EQ(names.at("café au lait.jpeg"), "CAF_AU~1.JPE");
  EXPECT_EQ(names.at("...."), "_~1");
}

TEST(ShortNamesTest, AliasesNeverClashWithOtherShortNames) {
  const auto names = ShortNames(
      {"Program Files", "Program Data", "PROGRA~1", "programme.htm1", "Programs and more"});
  // PROGRA~1 is taken by a real name; the others number on in the order of their names.
  EXPECT_EQ(names.at("PROGRA~1"), "PROGRA~1");
  // Data comes before Files although it was given after it: numbers follow the sorted names, not
  // the input.
  EXPECT_EQ(names.at("Program Data"), "PROGRA~2");
  EXPECT_EQ(names.at("Program Files"), "PROGRA~3");
  EXPECT_EQ(names.at("Programs and more"), "PROGRA~4");
  // The extension is part of the comparison, so numbering starts again at 1 here.
  EXPECT_EQ(names.at("programme.htm1"), "PROGRA~1.HTM");
}

TEST(ShortNamesTest, ManyAliasesOfOneBaseShortenTheBase) {
  std::vector<std::string> entries;
  for (int i = 0; i < 12; ++i)
    entries.push_back("Holiday picture " + std::to_string(100 + i) + ".jpeg");
  const auto names = ShortNames(entries);
  EXPECT_EQ(names.at("Holiday picture 100.jpeg"), "HOLIDA~1.JPE");
  EXPECT_EQ(names.at("Holiday picture 108.jpeg"), "HOLIDA~9.JPE");
  // Number 10 takes one more character, so the base drops from six to five and the whole stays at
  // eight.
  EXPECT_EQ(names.at("Holiday picture 109.jpeg"), "HOLID~10.JPE");
}

}  // namespace
}  // namespace velto::qzsub
