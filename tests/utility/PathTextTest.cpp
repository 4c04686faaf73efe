/*
 * Checks three text helpers for paths: one finds a slash from a given start on, one tells whether
 * a text ends in a slash, and one finds the last dot. Positions count from 1, and 0 means nothing
 * was found, which covers empty and null texts too. Each row of the table runs as a test of its
 * own.
 */
#include <gtest/gtest.h>

#include "utility/QzSub.h"

namespace {

struct BackSlashCase {
  std::int32_t start;
  const char* text;
  std::int32_t position;
};

class InStrBackSTest : public ::testing::TestWithParam<BackSlashCase> {};

TEST_P(InStrBackSTest, FindsTheFirstSlashFromTheStartCharacter) {
  EXPECT_EQ(InStrBackS(GetParam().start, GetParam().text), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InStrBackSTest,
    ::testing::Values(BackSlashCase{4, "C:/A/B", 5}, BackSlashCase{1, "/home/u", 1},
                      BackSlashCase{2, "/home/u", 6}, BackSlashCase{0, "/x", 1},
                      BackSlashCase{7, "/home/u", 0}, BackSlashCase{20, "/home/u", 0},
                      BackSlashCase{1, "no slash", 0}, BackSlashCase{1, "", 0},
                      BackSlashCase{1, nullptr, 0},
                      // Start counts characters, the result counts bytes: "é" is two bytes.
                      BackSlashCase{3, "é/é/x", 6}, BackSlashCase{2, "éé/", 5}));

TEST(PathTextTest, IsLastBackSLooksAtTheFinalCharacter) {
  EXPECT_EQ(IsLastBackS("C:/"), 1);
  EXPECT_EQ(IsLastBackS("/"), 1);
  EXPECT_EQ(IsLastBackS("/home/u"), 0);
  EXPECT_EQ(IsLastBackS("/home/u/"), 1);
  EXPECT_EQ(IsLastBackS(""), 0);
  EXPECT_EQ(IsLastBackS(nullptr), 0);
}

TEST(PathTextTest, InStrDotFindsTheLastDot) {
  EXPECT_EQ(InStrDot("a.b.c"), 4);
  EXPECT_EQ(InStrDot("/home/u.d/file"), 8);
  // é takes two bytes, so r is byte 1, é bytes 2 and 3, and the dot byte 4.
  EXPECT_EQ(InStrDot("ré.txt"), 4);
  EXPECT_EQ(InStrDot("none"), 0);
  EXPECT_EQ(InStrDot(""), 0);
  EXPECT_EQ(InStrDot(nullptr), 0);
}

}  // namespace
