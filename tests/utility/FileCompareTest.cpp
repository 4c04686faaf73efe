/*
 * Checks MatchFiles, which gives 0 for equal files, the 1-based position of the first difference,
 * or a negative code when the files cannot be compared. The fixture writes a patterned file and a
 * copy with one byte changed, and the tests put that byte at the ends of the file and around a
 * block border.
 */
#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"
#include "utility/QzSub.h"

namespace {

constexpr std::size_t kSize = 250000;  // two whole blocks and half of a third

class MatchFilesTest : public ::testing::Test {
protected:
  std::string Content() const {
    std::string bytes(kSize, '\0');
    // Neighbouring bytes always differ: they run 0, 7, 14 and so on, and byte 37 is 259 % 256 = 3.
    for (std::size_t i = 0; i < kSize; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
    return bytes;
  }
  // B is A with the byte at a 1-based position changed.
  std::int32_t MatchWithDifferenceAt(std::size_t position) {
    std::string b = Content();
    // XOR with a value other than zero always changes the byte, so there is exactly one
    // difference.
    b[position - 1] = static_cast<char>(b[position - 1] ^ 0x5A);
    return MatchFiles(folder.Write("a", Content()).c_str(), folder.Write("b", b).c_str());
  }
  velto::testing::TempFolder folder;
};

TEST_F(MatchFilesTest, EqualFilesMatch) {
  EXPECT_EQ(MatchFiles(folder.Write("a", Content()).c_str(), folder.Write("b", Content()).c_str()),
            0);
}

TEST_F(MatchFilesTest, GivesTheFirstDifferingByteCountedFromOne) {
  EXPECT_EQ(MatchWithDifferenceAt(150001), 150001);
  EXPECT_EQ(MatchWithDifferenceAt(1), 1);
  EXPECT_EQ(MatchWithDifferenceAt(100000), 100000);  // last byte of the first block
  EXPECT_EQ(MatchWithDifferenceAt(100001), 100001);  // first byte of the second
  EXPECT_EQ(MatchWithDifferenceAt(kSize), static_cast<std::int32_t>(kSize));
}

TEST_F(MatchFilesTest, FailuresAreNamedBeforeAnyByteIsCompared) {
  const std::string a = folder.Write("a", Content());
  // Dropping the first byte also makes the files differ at position 1 (7 against 0), so the answer
  // -3 shows that the lengths are compared first.
  const std::string shorter = folder.Write("shorter", Content().substr(1));
  const std::string missing = folder.File("missing");
  EXPECT_EQ(MatchFiles(a.c_str(), shorter.c_str()), -3);
  EXPECT_EQ(MatchFiles(missing.c_str(), a.c_str()), -4);
  // With both files missing, the code for the first one wins.
  EXPECT_EQ(MatchFiles(missing.c_str(), missing.c_str()), -4);
  EXPECT_EQ(MatchFiles(a.c_str(), missing.c_str()), -5);
  EXPECT_EQ(MatchFiles(folder.Path().c_str(), a.c_str()), -4);
  EXPECT_EQ(MatchFiles(a.c_str(), folder.Path().c_str()), -5);
  EXPECT_EQ(MatchFiles(nullptr, a.c_str()), -4);
}

TEST_F(MatchFilesTest, TwoEmptyFilesMatch) {
  EXPECT_EQ(MatchFiles(folder.Write("a", "").c_str(), folder.Write("b", "").c_str()), 0);
}

}  // namespace
