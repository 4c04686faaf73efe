// Emptying robot recorders at the end of a round: good discs unloaded or
// printed, damaged ones rejected, the separate printer's wait that the job
// engine calls again, and the move-and-print robot that is asked again
// while busy. The robot is a script that records every move.

#include "app/engine/DiscDisposal.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ScriptedRobotics.h"
#include "app/engine/Robotics.h"

namespace velto {
namespace {

// Initialised while the program starts, before a test runs; the variable itself is not read, hence
// maybe_unused.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// Here the test plays the robot, the clock and the print window. Moves go to the scripted robot,
// waits are added up instead of slept, and showPrintJob only notes the slot. A print therefore
// stays unfinished until a test calls SetPrintingJob(0).
class DisposalTest : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    SetRobotics(&robot);
    SetRoboticsConnected(true);
    // Zero stands for no job printing. The value is shared by the whole program, so it is set both
    // here and in TearDown.
    SetPrintingJob(0);
    JobExecutionHooks().goEvents = [this](int ms) {
      waits.push_back(ms);
      waitedMs += ms;
      if (onWait) onWait(waitedMs);
    };
    JobExecutionHooks().showPrintJob = [this](int slot) { printWindows.push_back(slot); };
  }
  void TearDown() override {
    // The robot is a member of the fixture, so the pointer to it must be withdrawn before the
    // fixture is destroyed.
    SetRobotics(nullptr);
    SetPrintingJob(0);
    JobTablesTest::TearDown();
  }

  // A robot recorder on the unit holding a good or a damaged disc.
  int AddRecorder(std::int32_t unit, bool good, std::int32_t printerBits = 1) {
    DriveInfo drive;
    drive.UnitId = unit;
    drive.RobotIndex = 1;
    // The bits choose the way to the printer. With 1 the disc is posted to a separate printer;
    // with 16 or 17 the robot gets a print request that moves and prints in one.
    drive.PrinterBits = printerBits;
    drive.UseState = good ? kDriveInUseGood : kDriveInUseFailed;
    Drives().Add(drive, KindDvdRw);
    return Drives().DriveCount() - 1;
  }
  int OpenRound(std::initializer_list<int> drives, bool print = false) {
    const int slot = OpenJob(JobKindImage);
    Jobs().Record(slot).RobotSet = 2;
    Jobs().Record(slot).PrintEnabled = print ? 1 : 0;
    Jobs().Record(slot).DiscFacePath = "/discs/face.std";
    JobRunState& state = Jobs().RunState(slot);
    // Any print started in this round must carry this number in PrintRound.
    state.Round = 3;
    state.RunState = JobRunStateCode::Recording;
    for (int drive : drives) state.RoundRecorders[state.RoundRecorderCount++] = drive;
    // Starts with a text so that a test can tell a status that was cleared from one that was never
    // set.
    for (int drive : drives) Drives()[drive].StatusText = "OK";
    return slot;
  }
  static std::string Status(int drive) { return Drives()[drive].StatusText; }
  static JobRunState& State(int slot) { return Jobs().RunState(slot); }

  testing::ScriptedRobotics robot;
  std::vector<int> waits;
  int waitedMs = 0;
  std::function<void(int)> onWait;
  std::vector<int> printWindows;
};

TEST_F(DisposalTest, GoodDiscsAreUnloadedAndDamagedOnesRejected) {
  const int good = AddRecorder(3001, true);
  const int damaged = AddRecorder(3002, false);
  const int slot = OpenRound({good, damaged});
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalDone);
  EXPECT_EQ(robot.Posted(3001), (std::vector<int>{kRobotUnloadGood}));
  EXPECT_EQ(robot.Posted(3002), (std::vector<int>{kRobotReject}));
  EXPECT_EQ(robot.calls.front().robotSet, 2);
  EXPECT_EQ(robot.calls.front().mode, kRobotJobMoveMode);
  EXPECT_EQ(Status(good), "") << "cleared once its move is done";
  EXPECT_EQ(Status(damaged), "");

  // Without a robot that answered, a job that prints unloads its good discs.
  robot.calls.clear();
  SetRoboticsConnected(false);
  Jobs().Record(slot).PrintEnabled = 1;
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalDone);
  EXPECT_EQ(robot.Posted(3001), (std::vector<int>{kRobotUnloadGood}));
  EXPECT_EQ(robot.Count("accumulator"), 0);
}

TEST_F(DisposalTest, ARefusedMoveOrAFailedOneEndsTheDisposal) {
  const int first = AddRecorder(3001, true);
  const int second = AddRecorder(3002, false);
  const int slot = OpenRound({first, second});
  // Answers are used in the order of the posts: the first move is accepted with 1, the second
  // refused with 0.
  robot.postAnswers = {1, 0};  // the reject is refused
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalFailed);
  EXPECT_EQ(Status(first), "") << "the statuses of the moves are cleared";
  EXPECT_EQ(Status(second), "");
  // Both moves are posted before the first is checked, so a refusal ends the disposal without a
  // check.
  EXPECT_EQ(robot.Count("check"), 0);

  robot.calls.clear();
  // The first check finds 3002 still moving, one wait of 250 ms follows, and the second check
  // reports the failure.
  robot.checkAnswers[3002] = {kRobotMoving, kRobotMoveFailed};
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalFailed);
  EXPECT_EQ(waits, (std::vector<int>{250}));
}

TEST_F(DisposalTest, StopDuringAMoveEndsTheWait) {
  const int drive = AddRecorder(3001, true);
  const int slot = OpenRound({drive});
  robot.checkAnswer = kRobotMoving;  // the unload never ends
  onWait = [slot](int waited) {
    if (waited >= 1000) State(slot).AbortRequested = FlagOn;
  };
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalFailed);
  // Four waits of 250 ms reach the 1000 at which the stop is set; a fifth is not started.
  EXPECT_EQ(waitedMs, 1000);
  EXPECT_EQ(Status(drive), "");
}

TEST_F(DisposalTest, WaitEachWaitsForEveryMoveBeforeTheNextRecorder) {
  const int first = AddRecorder(3001, true);
  const int second = AddRecorder(3002, true);
  const int slot = OpenRound({first, second});
  // The first check of 3001 says it is still moving, the second that it is done, which gives the
  // repeated check in the order below.
  robot.checkAnswers[3001] = {kRobotMoving, 1};
  EXPECT_EQ(DisposeRecordedDiscs(slot, true), kDisposalDone);
  std::vector<std::string> order;
  for (const testing::RobotCall& call : robot.calls)
    order.push_back(call.name + std::to_string(call.unit));
  // Recorder 3002 is posted only after 3001 has reported its move done. The last two checks are
  // the closing pass over the whole round, which runs even though both moves have already been
  // waited for.
  EXPECT_EQ(order, (std::vector<std::string>{"post3001", "check3001", "check3001", "post3002",
                                             "check3002", "check3001", "check3002"}));
}

TEST_F(DisposalTest, ADiscOnTheSeparatePrinterMakesTheJobWaitUntilItIsPrinted) {
  const int damaged = AddRecorder(3001, false);
  const int printed = AddRecorder(3002, true);
  const int last = AddRecorder(3003, false);
  const int slot = OpenRound({damaged, printed, last}, true);
  robot.accumulatorAnswer = 0;  // free: the disc goes to the printer at once

  // The disposal does not block while a disc is printed: it returns a delay after which it is to
  // be called again. What it has done so far is kept in the job's run state, so the later call
  // goes on from there.
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalAgainMs);
  EXPECT_EQ(robot.Posted(3001), (std::vector<int>{kRobotReject}));
  EXPECT_EQ(robot.Posted(3002), (std::vector<int>{kRobotToPrinter}));
  EXPECT_TRUE(robot.Posted(3003).empty());
  EXPECT_EQ(State(slot).RunState, JobRunStateCode::PrinterBusy);
  // Index 1 is the printed disc's place in the round. The next call resumes from it, so the disc
  // is not sent to the printer twice and 3003 is not skipped.
  EXPECT_EQ(State(slot).DisposalIndex, 1);
  EXPECT_EQ(State(slot).PrintBatch, 1);
  EXPECT_EQ(State(slot).PrintRound, 3);
  EXPECT_EQ(PrintingJob(), slot);
  EXPECT_EQ(printWindows, (std::vector<int>{slot}));
  EXPECT_EQ(Status(printed), "Bezig met afdrukken");

  // The print window has not printed it yet: nothing moves.
  const std::size_t moves = robot.calls.size();
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalAgainMs);
  EXPECT_EQ(robot.calls.size(), moves);
  EXPECT_EQ(State(slot).RunState, JobRunStateCode::PrinterBusy);

  // Plays the print window reporting that the disc is printed.
  SetPrintingJob(0);
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalDone);
  EXPECT_EQ(Status(printed), "");
  EXPECT_EQ(robot.Posted(3002), (std::vector<int>{kRobotToPrinter}));
  EXPECT_EQ(robot.Posted(3003), (std::vector<int>{kRobotReject}));
  // Still the one question from the first call: the disc left after the print is a damaged one,
  // which is rejected without asking about the accumulator.
  EXPECT_EQ(robot.Count("accumulator"), 1);
}

TEST_F(DisposalTest, WithTheAccumulatorInUseTheDiscsAreBatched) {
  const int first = AddRecorder(3001, true);
  const int second = AddRecorder(3002, true);
  const int third = AddRecorder(3003, true);
  const int slot = OpenRound({first, second, third}, true);
  // Anything but a free accumulator makes the job collect its discs: the first goes to the
  // printer, the other two are stacked, and the round ends without waiting for the print.
  robot.accumulatorAnswer = 1;
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalDone);
  EXPECT_EQ(robot.Posted(3001), (std::vector<int>{kRobotToPrinter}));
  EXPECT_EQ(robot.Posted(3002), (std::vector<int>{kRobotToAccumulator}));
  EXPECT_EQ(robot.Posted(3003), (std::vector<int>{kRobotToAccumulator}));
  EXPECT_EQ(State(slot).PrintBatch, 3);
  EXPECT_EQ(State(slot).DisposalPrinterCount, 3);
  EXPECT_EQ(PrintingJob(), slot);
  // One window serves the whole batch of three.
  EXPECT_EQ(printWindows.size(), 1u);

  // The next round waits while the print window still prints this batch,
  // and counts its own batch from the start.
  State(slot).RunState = JobRunStateCode::Recording;
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalAgainMs);
  // Waiting for an earlier batch has its own state, different from the PrinterBusy of a job that
  // waits for a disc of the current round.
  EXPECT_EQ(State(slot).RunState, JobRunStateCode::Unloading);
  SetPrintingJob(0);
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalDone);
  // Three again and not six, as the count starts anew with the round.
  EXPECT_EQ(State(slot).PrintBatch, 3);
  EXPECT_EQ(robot.Posted(3001).size(), 2u);
}

TEST_F(DisposalTest, AMoveAndPrintRobotIsAskedAgainWhileBusy) {
  const int drive = AddRecorder(3001, true, 16);
  const int slot = OpenRound({drive}, true);
  State(slot).PrintCounter = 6;
  robot.printAnswers = {kRobotMoving, kRobotMoving, kRobotMoving};
  robot.rewrittenPath = "/spool/face-7.std";
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalDone);
  EXPECT_EQ(robot.Count("print"), 4);
  // A wait of 500 ms comes before each request, so three busy answers and the accepted fourth
  // request take four waits.
  EXPECT_EQ(waits, (std::vector<int>{500, 500, 500, 500}));
  EXPECT_EQ(robot.calls.front().action, kRobotPrintRecorded);
  EXPECT_EQ(robot.calls.front().mode, 7) << "the copy number";
  // The first request still carries the job's own path; the rewritten one comes back with an
  // answer and is then kept in the job record.
  EXPECT_EQ(robot.calls.front().path, "/discs/face.std");
  EXPECT_EQ(Jobs().Record(slot).DiscFacePath, "/spool/face-7.std");
  // Four requests were made for one disc, and the counter rises by one, from 6 to 7: asking again
  // is not another copy.
  EXPECT_EQ(State(slot).PrintCounter, 7);
  EXPECT_EQ(robot.Count("post"), 0);

  robot.printAnswers.clear();
  robot.printAnswer = 0;  // refused
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalFailed);
}

// The robot holds the job's last disc until it lies in the output bin and
// knows it by its number reaching the copies of the job; a job whose discs
// failed prints fewer, so its last print carries the copies' number.
TEST_F(DisposalTest, TheJobsLastPrintCarriesTheCopiesNumber) {
  struct Case {
    const char* what;
    bool firstGood, secondGood;
    int copiesLeft;
    std::vector<int> numbers;  // of the prints, in order
  };
  // With 2 prints made and 10 copies ordered, two good discs of the final round get 3 and then 10.
  // If one of them failed, the only print is also the last and gets 10 at once. With 2 copies left
  // the round is not the final one, so the numbers simply run on as 3 and 4.
  const Case cases[] = {
      {"final round, both printed", true, true, 0, {3, 10}},
      {"final round, the second failed", true, false, 0, {10}},
      {"final round, the first failed", false, true, 0, {10}},
      {"more rounds follow", true, true, 2, {3, 4}},
  };
  for (const Case& c : cases) {
    robot.calls.clear();
    // The drive table keeps the recorders of the earlier cases under the same unit numbers. The
    // round lists only the two new indexes, so the old entries take no part.
    const int first = AddRecorder(3001, c.firstGood, 17);
    const int second = AddRecorder(3002, c.secondGood, 17);
    const int slot = OpenRound({first, second}, true);
    Jobs().Record(slot).Copies = 10;
    State(slot).PrintCounter = 2;
    State(slot).CopiesLeft = c.copiesLeft;
    EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalDone) << c.what;
    std::vector<int> numbers;
    for (const auto& call : robot.calls)
      if (call.name == "print") numbers.push_back(call.mode);
    EXPECT_EQ(numbers, c.numbers) << c.what;
  }
}

TEST_F(DisposalTest, StopEndsTheRequestsToABusyMoveAndPrintRobot) {
  const int drive = AddRecorder(3001, true, 16);
  const int slot = OpenRound({drive}, true);
  robot.printAnswer = kRobotMoving;  // busy for ever
  onWait = [slot](int waited) {
    if (waited >= 2000) State(slot).AbortRequested = FlagOn;
  };
  EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalFailed);
  // The waits come first, so the fourth one reaches 2000 ms and sets the stop before a fourth
  // request is made.
  EXPECT_EQ(robot.Count("print"), 3);
}

}  // namespace
}  // namespace velto
