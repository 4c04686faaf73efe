/*
 * Checks how sense data is laid out in bytes and read from text, and how a unit's planned faults
 * are found by kind and sector and then used up.
 */
#include <gtest/gtest.h>

#include "platform/bench/Faults.h"

namespace velto::bench {
namespace {

TEST(FaultsTest, SenseBytesCarryTheSectorWhereTheProgramLooksForIt) {
  const SenseData data = MakeSense(0x2F, 0x012345, 0x0E, 0x1D, 0x00);
  EXPECT_EQ(data.command[0], 0x2F);
  // The sector is stored high byte first, as 01 23 45, in bytes 9 to 11 and again in 4 to 6.
  EXPECT_EQ((data.sense[9] << 16) | (data.sense[10] << 8) | data.sense[11], 0x012345);
  EXPECT_EQ((data.sense[4] << 16) | (data.sense[5] << 8) | data.sense[6], 0x012345);
  EXPECT_EQ(data.sense[2], 0x0E);
  EXPECT_EQ(data.sense[12], 0x1D);
}

TEST(FaultsTest, SenseTextIsKeyAscAscqOrBytes) {
  SenseData data;
  ASSERT_TRUE(ParseSense("03/0C/09", data, false));
  EXPECT_EQ(data.sense[2], 0x03);
  EXPECT_EQ(data.sense[12], 0x0C);
  EXPECT_EQ(data.sense[13], 0x09);
  // With true the text fills the command bytes instead, and spaces between the hex digits are
  // skipped.
  ASSERT_TRUE(ParseSense("2A00 0000 03E8", data, true));
  EXPECT_EQ(data.command[0], 0x2A);
  EXPECT_EQ(data.command[5], 0xE8);
  EXPECT_FALSE(ParseSense("03/0C", data, false));
  EXPECT_FALSE(ParseSense("3G", data, true));
  EXPECT_FALSE(ParseSense(std::string(36, '0'), data, true)) << "more than 17 bytes";
}

TEST(FaultsTest, EarliestFaultStrikesAndIsSpent) {
  Unit unit;
  // The list is unsorted on purpose: underrun at 300 must win over the write error at 900, while
  // the verify error at 100 is earlier but not asked for.
  unit.faults = {{"write-error", 900, 1, false, {}},
                 {"underrun", 300, 2, false, {}},
                 {"verify-error", 100, 1, false, {}},
                 {"write-error", 5000, 1, false, {}}};
  const Fault* first = FirstSectorFault(unit, {"write-error", "underrun"}, 3000);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->kind, "underrun");
  SpendFault(unit, *first);
  EXPECT_EQ(unit.faults.size(), 4u) << "it had two strikes";
  // The second strike uses up the underrun, so its entry goes.
  SpendFault(unit, *FirstSectorFault(unit, {"underrun"}, 3000));
  EXPECT_EQ(unit.faults.size(), 3u);
  // The limit is exclusive: a pass that ends at 900 does not reach the fault at 900.
  EXPECT_EQ(FirstSectorFault(unit, {"write-error"}, 900), nullptr) << "past the end of the pass";
  EXPECT_FALSE(HasStateFault(unit, "tray"));
}

}  // namespace
}  // namespace velto::bench
