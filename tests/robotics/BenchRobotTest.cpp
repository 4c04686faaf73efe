// The two-recorder module against the default bench's robot, through the
// spooler and the engine, as the program meets it: the module's INI the
// bench installed names the recorders, a job loads a blank from the right
// bin into the top recorder and puts it into the left bin.

#include <cstring>
#include <mutex>

#include "BenchModule.h"
#include "platform/bench/RobotUnit.h"
#include "robotics/ErrorDialog.h"
#include "robotics/Messages.h"
#include "robotics/Module.h"

namespace velto::testing {
namespace {

using BenchRobotTest = BenchModuleTest;
using robo::kPlus;

TEST_F(BenchRobotTest, TheDefaultRobotIsFoundWithoutAQuestion) {
  ASSERT_EQ(Start(), 2);
  EXPECT_STREQ(map_, "1004,1,Publisher Drive Top (G:),17\r\n1005,1,Publisher Drive Bottom (H:),17\r\n");
  std::uint8_t status[ROBO_STATUS_SIZE];
  int length = 0, kind = 0;
  EXPECT_EQ(QzRobo_GetRoboStatus(status, sizeof status, &length, &kind), 1);
  EXPECT_EQ(kind, 5);
  EXPECT_EQ(status[49], 'I');
}

TEST_F(BenchRobotTest, AJobLoadsABlankAndPutsTheGoodDiscInTheLeftBin) {
  ASSERT_EQ(Start(), 2);
  const std::size_t blanks = Robot().bins["right"].size();
  ASSERT_GT(blanks, 0u);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 3);
  ASSERT_EQ(QzRobo_PostMoveDisc(1004, 100, 0, 2), 1);
  ASSERT_EQ(WaitForMove(1004), 1);
  EXPECT_EQ(Robot().bins["right"].size(), blanks - 1);
  ASSERT_EQ(QzRobo_PostMoveDisc(1004, 200, 0, 2), 1);
  ASSERT_EQ(WaitForMove(1004), 1);
  EXPECT_EQ(Robot().bins["left"].size(), 1u);
  EXPECT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 2), 1);
}

TEST_F(BenchRobotTest, AJamHoldsTheMoveUntilTheLeftButton) {
  ASSERT_EQ(Start(), 2);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 3);
  ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
    bench::RobotFault fault;
    fault.kind = "jam";
    fault.times = 1;
    state.robots.front().faults.push_back(fault);
  }));
  ASSERT_EQ(QzRobo_PostMoveDisc(1004, 100, 0, 2), 1);
  ASSERT_TRUE(RunEventsUntil([] { return robo::ErrorDialogShown(); }));
  EXPECT_EQ(robo::M().errorMessageId, 151);
  EXPECT_EQ(robo::ErrorDialogText(), robo::MessageText(151));
  EXPECT_EQ(QzRobo_CheckMoveDisc(1004), 2);
  ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
    bench::PressLeftButton(state, state.robots.front(), Clock::Instance().NowMs());
  }));
  EXPECT_EQ(WaitForMove(1004), 1) << "the move is retried and the job goes on";
  EXPECT_TRUE(RunEventsUntil([] { return !robo::ErrorDialogShown(); }));
}

// The bin runs empty while a stream job loads its second recorder: the
// module gives the job up. Once it has got over that, the load that never
// happened is not reported as still under way: the host, waiting for its
// recorders' moves to end, would wait for ever.
TEST_F(BenchRobotTest, ALoadTheEmptyBinGaveUpIsNeverReportedAsStillMoving) {
  ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
    state.robots.front().bins["right"].resize(1);
  }));
  ASSERT_EQ(Start(), 2);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 2, 1), 3);
  ASSERT_EQ(QzRobo_PostMoveDisc(1004, 101, 0, 2), 1);
  ASSERT_EQ(WaitForMove(1004), 1);
  ASSERT_EQ(QzRobo_PostMoveDisc(1005, 101, 0, 2), 1);
  EXPECT_EQ(WaitForMove(1005), 4) << "the bin is empty";
  ASSERT_TRUE(RunEventsUntil([] {
    std::lock_guard guard(robo::M().lock);
    return !robo::M().busy;
  }));
  EXPECT_EQ(QzRobo_CheckMoveDisc(1005), 4);
  EXPECT_EQ(QzRobo_CheckMoveDisc(1004), kPlus ? 1 : 4) << "the load before ended well";
}

// The operator answers the box; the robot does not run the stopped move
// again by itself, so the module must.
TEST_F(BenchRobotTest, AnArmErrorIsAnsweredAndTheBlankIsLoadedAllTheSame) {
  ASSERT_EQ(Start(), 2);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 3);
  ASSERT_TRUE(OnRobot([](bench::BenchState&, bench::Robot& robot) {
    robot.faults.push_back({"arm", 1, robot::kMoveRightBinToRecorder});
  }));
  answers_.ExpectMessage("multiple discs have been placed into the recorder", 0);
  ASSERT_EQ(QzRobo_PostMoveDisc(1004, 100, 0, 2), 1);
  ASSERT_EQ(WaitForMove(1004), 1);
  std::string loaded;
  ASSERT_TRUE(OnRobot([&](bench::BenchState& state, bench::Robot&) {
    loaded = bench::FindUnit(state, 1004)->tray.disc;
  }));
  EXPECT_FALSE(loaded.empty()) << "the blank lies in the recorder";
  EXPECT_EQ(Robot().bins["right"].size(), 49u);
}

TEST_F(BenchRobotTest, ARecordedDiscIsPrintedWithItsLabelAndTheInkIsCounted) {
  ASSERT_EQ(Start(), 2);
  robot::PrintInk ink;
  ink.cartridge = 3;
  ink.use = {1000, 2000, 3000, 4000};
  std::string label = data_.Folder().Write("label.prn", robot::MakePrintImage(robot::PrnFormat::kTwoRecorder, ink));
  const auto before = Robot().counters;
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 3);
  ASSERT_EQ(QzRobo_PostMoveDisc(1004, 100, 0, 2), 1);
  ASSERT_EQ(WaitForMove(1004), 1);
  QzRobo_JobBeginsOrEnds(nullptr, 1, 4);
  ASSERT_EQ(QzRobo_PostMoveAndPrint(1004, 2000, 0, label.data(), "", 1), 1);
  ASSERT_EQ(WaitForMove(1004), 1);
  const bench::Robot after = Robot();
  EXPECT_EQ(after.bins.at("left").size(), 1u);
  EXPECT_EQ(after.counters[3], before[3] + 4000) << "the black ink of the print";
  EXPECT_FALSE(robo::M().printing);
}

}  // namespace
}  // namespace velto::testing
