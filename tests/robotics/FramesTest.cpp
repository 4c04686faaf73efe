#include <gtest/gtest.h>

#include "robotics/Family.h"
#include "robotics/Frames.h"

namespace velto::robo {
namespace {

struct FrameCase {
  Frame stored;
  std::uint8_t sum;
};

class FrameSumTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameSumTest, SumCountsTheUnitLeadWhateverTheLead) {
  EXPECT_EQ(FrameSum(GetParam().stored.data()), GetParam().sum);
}

INSTANTIATE_TEST_SUITE_P(Examples, FrameSumTest,
                         ::testing::Values(FrameCase{{0x1B, 0x04, 0x09, 0, 0, 0, 0, 0}, 0x28},
                                           FrameCase{{0x1B, 0x04, 0x12, 0x02, 0, 0, 0, 0}, 0x33},
                                           FrameCase{{0x1B, 0x04, 0x10, 0, 0, 0, 0, 0}, 0x2F},
                                           FrameCase{{0xFF, 0x04, 0x81, 0, 0, 0, 0, 0}, 0xA0},
                                           FrameCase{{0x1B, 0x04, 0x95, 0, 0, 0, 0, 0}, 0xB4}));

TEST(Frames, AccessoryFrameGoesOutWithTheUnitLeadAndItsStoredSum) {
  const Frame stored = MakeFrame(0x81, 0, 0, 0, 0, kLeadAccessory);
  EXPECT_EQ(stored, (Frame{0xFF, 0x04, 0x81, 0, 0, 0, 0, 0xA0}));
  EXPECT_EQ(WireFrame(stored.data()), (Frame{0x1B, 0x04, 0x81, 0, 0, 0, 0, 0xA0}));
}

TEST(Frames, CarriageHomeIsTheCommandAndItsTrailerInOneJob) {
  const Frame home = MakeFrame(kOpCarriageHome, 0, 0x08);
  EXPECT_TRUE(std::equal(home.begin(), home.end(), kCarriageHome.begin()));
  EXPECT_EQ(kCarriageHome[8], 0x1B);
  EXPECT_EQ(kCarriageHome[15], 0x33);
}

TEST(CommandNames, TableAndItsEdges) {
  struct Case {
    std::uint8_t opcode;
    std::string name;
  };
  const Case cases[] = {
      {0x00, "NULL"},
      {0x80, "MOVE_LEFT_BIN_TO_RECORDER"},
      {0x88, "MOVE_RECORDER_TO_LEFT_BIN"},
      {0x89, "UNKNOWN (137)"},
      {0x8C, "MOVE_PRINTER_TO_REJECT"},
      {0x95, "CHANGE_CARTRIDGE"},
      {0x9A, "QUICK_PICK"},
      {0x9B, "DO_HOVER"},
      {0x9C, kPlus ? "TO_SHIP" : "UNKNOWN (156)"},
      {0xA7, kPlus ? "RIGHT_BIN_TO_REC_B_SPECIAL" : "UNKNOWN (167)"},
      {0xA8, "UNKNOWN (168)"},
      {0x05, "UNKNOWN (5)"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandName(c.opcode), c.name) << int(c.opcode);
}

TEST(CommandNames, MovesKnowTheirPlaces) {
  EXPECT_EQ(PlacesOfMove(0x84).from, 4);
  EXPECT_EQ(PlacesOfMove(0x84).to, 2);
  EXPECT_EQ(PlacesOfMove(0x98).from, 2);
  EXPECT_EQ(PlacesOfMove(0x98).to, 1);
  EXPECT_EQ(PlacesOfMove(0x8F).from, 0);
}

}  // namespace
}  // namespace velto::robo
