/*
 * Checks the bytes of an accessory command frame, as stored and as sent, and the names given to
 * opcodes inside and outside the table.
 */
#include <gtest/gtest.h>

#include "robotics/Family.h"
#include "robotics/Frames.h"

namespace velto::robo {
namespace {

TEST(Frames, AccessoryFrameGoesOutWithTheUnitLeadAndItsStoredSum) {
  // The stored sum already fits the wire lead: 0x1B + 0x04 + 0x81 = 0xA0, while the 0xFF lead
  // would give 0x84. WireFrame can therefore swap the lead and leave the sum alone.
  const Frame stored = MakeFrame(0x81, 0, 0, 0, 0, robot::kAccessoryLead);
  EXPECT_EQ(stored, (Frame{0xFF, 0x04, 0x81, 0, 0, 0, 0, 0xA0}));
  EXPECT_EQ(WireFrame(stored.data()), (Frame{0x1B, 0x04, 0x81, 0, 0, 0, 0, 0xA0}));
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

}  // namespace
}  // namespace velto::robo
