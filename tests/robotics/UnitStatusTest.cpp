/*
 * Sets up a simulated robot, asks it for status, an opcode or its identity through the robotics
 * calls, and checks both the parsed result and what the robot saw. Most tests first alter the
 * fake's state with robot.Change, so the change has to come before the query it is meant to
 * affect. StatusBlockTest repeats one test over three block sizes; the others use the plain
 * fixture. The retry tests plant a number of failures and see whether the call outlasts them.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "RoboTestSupport.h"
#include "TestClocks.h"
#include "robotics/Commands.h"
#include "robotics/Family.h"
#include "robotics/UnitStatus.h"

namespace velto::robo {
namespace {

using testing::RoboTest;

class StatusBlockTest : public RoboTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StatusBlockTest, EachSizeIsReadWhereItsFieldsStand) {
  const std::size_t size = GetParam();
  // Each field set here gets a value of its own, so a field read from a neighbour's offset shows
  // up as a mismatch.
  robot.Change([&](testing::FakeRobotState& s) {
    s.blockSize = size;
    s.configuration = 'C';
    s.lastOpcode = 0x84;
    s.error = 0x20;
    s.state = 'B';
    s.tray = 'D';
    s.picker = 'O';
  });
  UnitStatus status;
  const bool read = QueryUnitStatus("Media Courier PLUS", status, false);
  if (size > kStatusBufferSize) {
    // A 100-byte block does not fit the one-recorder family's buffer.
    EXPECT_FALSE(read);
    // The refusal comes with the state already filled in: the caller gets false, yet can still
    // read 'B'.
    EXPECT_EQ(status.state, 'B');
    return;
  }
  ASSERT_TRUE(read);
  EXPECT_EQ(status.blockSize, size);
  EXPECT_EQ(status.configuration, 'C');
  EXPECT_EQ(status.lastOpcode, 0x84);
  EXPECT_EQ(status.error, 0x20);
  EXPECT_EQ(status.state, 'B');
  EXPECT_EQ(status.tray, 'D');
  EXPECT_EQ(status.picker, 'O');
  EXPECT_EQ(status.firmware, "1.23.4");
  // The first robo byte depends on the block size: 77 gives 1, 90 gives 4 and 100 gives 5. The
  // offsets checked next, 46 and 49, are the same for every size that is read.
  EXPECT_EQ(status.robo[0], size == 77 ? 1 : size == 90 ? 4 : 5);
  EXPECT_EQ(status.robo[46], 'C');
  EXPECT_EQ(status.robo[49], 'B');
  if (size <= 90) {
    EXPECT_EQ(status.wide[70], 'B') << "widened to the 90-byte layout";
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StatusBlockTest, ::testing::Values(77u, 90u, 100u));

TEST_F(RoboTest, HundredByteBlockWithTheRMarkIsKindSeven) {
  if (!kPlus) GTEST_SKIP();
  robot.Change([](testing::FakeRobotState& s) { s.rMark = true; });
  UnitStatus status;
  ASSERT_TRUE(QueryUnitStatus("x", status, true));
  EXPECT_EQ(status.kind, 7);
  EXPECT_EQ(status.robo[0], 7);
}

TEST_F(RoboTest, ABadSumIsTriedThriceThenThereIsNoStatus) {
  robot.Change([](testing::FakeRobotState& s) {
    s.blockSize = 90;
    s.badSums = 3;
  });
  UnitStatus status;
  EXPECT_FALSE(QueryUnitStatus("x", status, false));
  // Checked before the second query, while the count covers just the three bad answers; a fourth
  // read would show here.
  EXPECT_EQ(robot.StatusReads(), 3);
  robot.Change([](testing::FakeRobotState& s) { s.badSums = 2; });
  EXPECT_TRUE(QueryUnitStatus("x", status, false)) << "the third try answers well";
}

TEST_F(RoboTest, StatusSumCoversBytesOneToSizeMinusThree) {
  robot.Change([](testing::FakeRobotState& s) { s.blockSize = 77; });
  std::vector<std::uint8_t> block = robot.StatusBlock();
  EXPECT_EQ(CheckStatusBlock(block.data(), 77, 100), BlockCheck::Good);
  // With 77 bytes the sum runs over bytes 1 to 74, so 66 is inside. XOR with a nonzero value
  // changes the byte whatever it held.
  block[66] ^= 0x55;  // the picker byte is inside the sum
  EXPECT_EQ(CheckStatusBlock(block.data(), 77, 100), BlockCheck::BadSum);
  block = robot.StatusBlock();
  // Byte 64 is also inside the sum, which is now stale as well, so BadFrame here means that the
  // frame is judged ahead of the sum. The block is fetched anew to drop the earlier flip.
  block[64] = 'Q';
  EXPECT_EQ(CheckStatusBlock(block.data(), 77, 100), BlockCheck::BadFrame);
}

// On a clock that only the module's own waits move: two reads in a row lie
// well within the twenty seconds, however slowly the machine runs.
TEST_F(RoboTest, OneByteAnswerIsPrintingAndLoggedOncePerTwentySeconds) {
  testing::SleepDrivenClock clock;
  testing::ScopedClock installed(clock);
  SetTimeScaleForTesting(1);
  M().logPath = data.Folder().File("robot_DEBUG.dbg");
  robot.Change([](testing::FakeRobotState& s) { s.oneByte = true; });
  // Reopens the log at each call and counts every message since the test began, so the expected
  // totals add up: 1, then 2.
  const auto logged = [] {
    std::ifstream log(M().logPath);
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    int lines = 0;
    for (std::size_t at = text.find("No Status...Printing"); at != std::string::npos;
         at = text.find("No Status...Printing", at + 1))
      ++lines;
    return lines;
  };
  UnitStatus status;
  EXPECT_FALSE(QueryUnitStatus("x", status, false));
  EXPECT_FALSE(QueryUnitStatus("x", status, false));
  EXPECT_EQ(logged(), 1);
  clock.now += 20000;
  EXPECT_FALSE(QueryUnitStatus("x", status, false));
  EXPECT_EQ(logged(), 2) << "twenty seconds on, it is logged again";
}

TEST_F(RoboTest, FrameWrittenOnlyAtTheFourthAttemptIsSent) {
  robot.Change([](testing::FakeRobotState& s) { s.failedWrites = 3; });
  EXPECT_TRUE(SendOpcode("x", robot::kQuickPick, true));
  EXPECT_EQ(M().lastOpcodeSent, robot::kQuickPick);
  // Six refusals outlast the attempts, whereas three did not. The remembered opcode must still be
  // the one from the successful send above.
  robot.Change([](testing::FakeRobotState& s) { s.failedWrites = 6; });
  EXPECT_FALSE(SendOpcode("x", robot::kOpReset, true));
  EXPECT_EQ(M().lastOpcodeSent, robot::kQuickPick) << "a frame not sent is not remembered";
}

TEST_F(RoboTest, TheExtendedReadGivesSerialAndDateBetweenItsModeCommands) {
  robot.Change([](testing::FakeRobotState& s) {
    s.identity = {"2024-05-01", "MC12345678", ""};
    s.blockSize = 90;
  });
  std::uint8_t block[robot::kExtendedBlockSize] = {};
  ASSERT_TRUE(QueryExtendedUnitInfo("x", block));
  const auto identity =
      robot::ReadUnitIdentity(std::string_view(reinterpret_cast<const char*>(block), sizeof block));
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->serial, "MC12345678");
  EXPECT_EQ(identity->date, "2024-05-01");
  // Exactly two opcodes in this order: the read is opened and closed again, which lets the
  // ordinary status query below get its answer.
  EXPECT_EQ(robot.Opcodes(), (std::vector<std::uint8_t>{robot::kOpExtendedReadStart, robot::kOpExtendedReadEnd}));
  UnitStatus status;
  EXPECT_TRUE(QueryUnitStatus("x", status, true)) << "the status block answers again after the read";
}

}  // namespace
}  // namespace velto::robo
