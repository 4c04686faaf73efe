/*
 * Checks CheckFileName against tables of names, with one parameterized test serving both. The
 * level picks the rules: the level 0 rows try length, dots, extension and characters, while the
 * rows for other levels mainly try the length. Zero accepts a name, and the negative results tell
 * which rule refused it.
 */
#include <gtest/gtest.h>

#include <string>

#include "utility/QzSub.h"

namespace {

struct NameCase {
  std::int32_t level;
  std::int32_t flags;
  std::string name;
  std::int32_t result;
};

// GoogleTest calls this to describe a failing row; without it the struct would be shown as raw
// bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << "level " << c.level << " flags " << c.flags << " \"" << c.name << "\"";
}

class CheckFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(CheckFileNameTest, AppliesTheLevelsRules) {
  EXPECT_EQ(CheckFileName(GetParam().level, GetParam().flags, GetParam().name.c_str()),
            GetParam().result);
}

constexpr std::int32_t kFile = 0;
constexpr std::int32_t kFolder = QZSUB_NAME_FOLDER;

// The rows also fix the order of the checks. "ABCDEFGH.TXTX" is 13 characters long and has an
// extension of four, and the length result -1 wins over -3. The folder flag is one bit among
// others: 0x01 beside it changes nothing, and 0x20 alone leaves the file rules in force.
INSTANTIATE_TEST_SUITE_P(
    StrictLevel, CheckFileNameTest,
    ::testing::Values(NameCase{0, kFile, "README.TXT", 0}, NameCase{0, kFile, "readme.txt", 0},
                      NameCase{0, kFile, "readme.text", -3}, NameCase{0, kFile, "a-b.txt", -4},
                      NameCase{0, kFile, "ABCDEFGHI.TX", -1},   // base of 9
                      NameCase{0, kFile, "ABCDEFGH.TXTX", -1},  // 13 in all
                      NameCase{0, kFile, "ABCDEFGH.TXT", 0}, NameCase{0, kFile, "NOEXT", 0},
                      NameCase{0, kFile, "A.B.C", 0},  // after the first dot: "B.C"
                      NameCase{0, kFile, "A B.TXT", -4}, NameCase{0, kFile, "CAFÉ.TXT", -4},
                      NameCase{0, kFile, "café.txt", -4}, NameCase{0, kFile, "", 0},
                      NameCase{0, kFolder, "MY.DIR", -2}, NameCase{0, kFolder, "my_dir", 0},
                      NameCase{0, kFolder, "ABCDEFGHI", -1},
                      NameCase{0, kFolder, "ABCDEFGHI.X", -2},  // the dot decides first
                      NameCase{0, kFolder, "A-B", -4}, NameCase{0, kFolder | 0x01, "ok", 0},
                      NameCase{0, 0x20, "ABCDEFGHI", -1}));  // not a folder: file rules

// Limits are tried at the last accepted length and one past it: 31 at level 1, 220 at level 2, 110
// at level 3 and 128 at level 4. Levels 6 and -1 accept 500 characters.
INSTANTIATE_TEST_SUITE_P(
    LengthLevels, CheckFileNameTest,
    ::testing::Values(
        NameCase{1, kFile, std::string(31, 'a'), 0}, NameCase{1, kFile, std::string(32, 'a'), -1},
        NameCase{1, kFile, "a-b c.d.e", 0}, NameCase{2, kFile, std::string(220, 'a'), 0},
        NameCase{2, kFile, std::string(221, 'a'), -1}, NameCase{3, kFile, std::string(110, 'a'), 0},
        NameCase{3, kFile, std::string(111, 'a'), -1},
        NameCase{5, kFile, std::string(111, 'a'), -1}, NameCase{4, kFile, std::string(128, 'a'), 0},
        NameCase{4, kFile, std::string(129, 'a'), -1},
        // Characters count, not bytes: 110 two-byte characters fit level 3.
        NameCase{3, kFile,
                 [] {
                   std::string name;
                   // The name grows to 220 bytes in UTF-8, so a count of bytes would give -1 here.
                   for (int i = 0; i < 110; ++i) name += "é";
                   return name;
                 }(),
                 0},
        NameCase{1, kFile, "", 0}, NameCase{6, kFile, std::string(500, 'a'), 0},
        NameCase{-1, kFile, std::string(500, 'a'), 0}));

// Stands outside the tables because NameCase holds a std::string, which must not be built from a
// null pointer.
TEST(CheckFileNameTest, ANullNameIsEmpty) { EXPECT_EQ(CheckFileName(0, 0, nullptr), 0); }

}  // namespace
