/*
 * Pins the texts made for sizes, disc times and timestamps, with "." between thousands and ","
 * before decimals. The expected values rest on 2 KB per sector and 75 sectors per second. The
 * timestamp test stops the clock at a chosen local time, so that its result does not depend on
 * when it runs.
 */
#include "app/shell/SizeFormat.h"

#include <gtest/gtest.h>

#include <ctime>

#include "TestClocks.h"

namespace velto {
namespace {

TEST(FormatKB, SwitchesToMegabytesAt1024) {
  const struct {
    std::int64_t kilobytes;
    const char* expected;
  } cases[] = {
      {0, "0KB"},       {5, "5KB"},       {1000, "1.000KB"},    {1023, "1.023KB"},
      {1024, "1,00MB"}, {1536, "1,50MB"}, {666000, "650,39MB"}, {4194304000LL, "4.096.000,00MB"},
      {-69, "-69KB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatKB(c.kilobytes), c.expected) << c.kilobytes;
}

TEST(FormatKB, PaddedFillsTenCharacters) {
  EXPECT_EQ(FormatKBPadded(5), "       5KB");
  EXPECT_EQ(FormatKBPadded(666000), "  650,39MB");
  EXPECT_EQ(FormatKBPadded(4194304000LL), "4.096.000,00MB");  // longer texts are not cut
}

TEST(FormatSectors, AsSizeAddsTheCountWhenAsked) {
  // 333000 sectors are 666000 KB, and divided by 1024 that is 650.39 MB.
  EXPECT_EQ(FormatSectorsAsSize(333000, false, false), "650,39MB");
  EXPECT_EQ(FormatSectorsAsSize(333000, false, true), "650,39MB (333000)");
  EXPECT_EQ(FormatSectorsAsSize(100, true, true), "     200KB (000100)");
  // Doubling this count gives 4294967294 KB, which does not fit in 32 bits; in megabytes it rounds
  // up to 4194304.
  EXPECT_EQ(FormatSectorsAsSize(2147483647, false, false), "4.194.304,00MB");  // no overflow
}

TEST(FormatSectors, AsTimeAndMinSec) {
  const struct {
    std::int32_t sectors;
    const char* plain;
    const char* withSectors;
  } cases[] = {
      {4574, "1:00", "1:00.74 (004574)"},     {0, "0:00", "0:00.00 (000000)"},
      {74, "0:00", "0:00.74 (000074)"},       {4499, "0:59", "0:59.74 (004499)"},
      {333000, "74:00", "74:00.00 (333000)"}, {449999, "99:59", "99:59.74 (449999)"},
  };
  // 4574 is 60 * 75 + 74, so one minute and 74 sectors. The plain form drops the 74 without
  // rounding up.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatSectorsAsTime(c.sectors, false), c.plain) << c.sectors;
    EXPECT_EQ(FormatSectorsAsTime(c.sectors, true), c.withSectors) << c.sectors;
    EXPECT_EQ(FormatSectorsAsMinSec(c.sectors), c.plain) << c.sectors;
  }
}

std::int64_t LocalTimeMs(int year, int month, int day, int hour, int minute) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // A non-zero second shows that the timestamp leaves seconds out.
  local.tm_sec = 30;
  // -1 lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&local)) * 1000;
}

TEST(TimestampText, IsTheClocksLocalTime) {
  const struct {
    int year, month, day, hour, minute;
    const char* expected;
  } cases[] = {
      {2007, 3, 5, 9, 7, "070305_0907"},
      {2000, 12, 31, 23, 59, "001231_2359"},
      {2024, 2, 29, 0, 0, "240229_0000"},
  };
  for (const auto& c : cases) {
    testing::StoppedClock clock;
    clock.now = LocalTimeMs(c.year, c.month, c.day, c.hour, c.minute);
    // Declared after the clock, so it is gone before the clock it refers to.
    testing::ScopedClock installed(clock);
    EXPECT_EQ(TimestampText(), c.expected);
  }
}

}  // namespace
}  // namespace velto
