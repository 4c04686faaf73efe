// Waiting for blank discs before a round: robot recorders that get their
// forgotten discs rejected and blanks loaded, manual recorders whose trays
// open and close for the operator, and the analysis of every disc. Most
// cases run on an engine whose answers the test writes (ScriptedEngine.h)
// and a robot that records its moves; the last ones run on the simulated
// bench, where the operator refills the trays of the stand-alone recorders.

#include "app/engine/BlankDiscs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ScriptedAnswers.h"
#include "ScriptedEngine.h"
#include "ScriptedRobotics.h"
#include "TempFolder.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/Robotics.h"
#include "app/shell/EngineStart.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"

namespace velto {
namespace {

// Drives WaitForBlankDiscs the way a timer would: a test opens a job with its first round at
// RoundStart, calls the wait again and again, and looks at the result, the drive's status, WaitMs
// and Retries, and the commands sent. A call that returns kDiscWaitAgainMs wants to be repeated;
// the other results end the wait. Discs and robot answers must be scripted before the call that
// uses them. Waiting inside a call goes through the goEvents hook, where a test can stop or close
// the job midway.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using testing::ScriptedEngine;
using testing::ScriptedUnit;
using testing::TrayMove;

constexpr std::int32_t kProgramHandle = 3;
constexpr std::int32_t kNoDisc = QZ_UNIT_NO_DISC;

// One byte each for second and frame, with the minute above them: 97, 24, 50 gives 6356992 + 6144
// + 50 = 6363186. Seconds and frames must stay below 256 or they would spill into the next field.
constexpr std::int32_t AtipCode(int minute, int second, int frame) {
  return minute * 65536 + second * 256 + frame;
}

// Fixture for the scripted cases. The engine's units are static and the robot is reached through a
// global pointer, so SetUp and TearDown have to install and remove both around each test.
class DiscWait : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    ScriptedEngine::Install();
    // A fatal failure inside a called function returns from that function only, so SetUp has to
    // ask for it before it goes on.
    ASSERT_FALSE(HasFatalFailure());
    Drives().ProgramHandle = kProgramHandle;
    SetRobotics(&robot);
    SetRoboticsConnected(true);
    // With a tray time of 0 the first round neither opens trays nor waits for the operator; tests
    // about the trays set their own time.
    Settings().TrayCloseSeconds = 0;
    Settings().AcceptedOsjCodes.clear();
    // Replaces real waiting: each wait is noted, added to the total and reported to onWait, so a
    // test of several seconds takes no time and can act at an exact moment.
    JobExecutionHooks().goEvents = [this](int ms) {
      waits.push_back(ms);
      waitedMs += ms;
      if (onWait) onWait(waitedMs);
    };
  }
  void TearDown() override {
    // The robot is a member of this fixture, so the global pointer is cleared before the object
    // goes away.
    SetRobotics(nullptr);
    Drives().ProgramHandle = -1;
    // Checked before Reset, and for each test, so the paths that end by a stop or a failure must
    // close their handles too.
    EXPECT_EQ(ScriptedEngine::openHandles, 0) << "every temporary handle is closed";
    JobTablesTest::TearDown();
    ScriptedEngine::Reset();
    ::unsetenv("VELTODVD_BENCH");
  }

  // A recorder on the unit; robot-served ones get a robot index.
  int AddRecorder(std::int32_t unit, bool robotServed = false) {
    DriveInfo drive;
    drive.UnitId = unit;
    drive.Model = 2216;
    // Index 0 makes the recorder a manual one, with trays for the operator; 1 puts it in the
    // robot's care.
    drive.RobotIndex = robotServed ? 1 : 0;
    Drives().Add(drive, KindDvdRw);
    // The index operator creates the entry. Left as it is, a ScriptedUnit answers as a ready drive
    // with a blank of type 8 and 2295104 free sectors.
    ScriptedEngine::units[unit];
    return Drives().DriveCount() - 1;
  }
  // A job of the kind whose first round uses the drives.
  int OpenRound(std::int32_t kind, std::int32_t action, std::initializer_list<int> drives) {
    const int slot = OpenJob(kind);
    Jobs().Record(slot).Action = action;
    // An arbitrary set number that a test can find again in the robot's calls, which shows that it
    // is passed on from the record.
    Jobs().Record(slot).RobotSet = 4;
    JobRunState& state = Jobs().RunState(slot);
    state.Round = 1;
    state.RunState = JobRunStateCode::RoundStart;
    state.RoundRecorderCount = 0;
    for (int drive : drives) state.RoundRecorders[state.RoundRecorderCount++] = drive;
    return slot;
  }
  // The next round of the job: the first call of the wait comes again.
  void NextRound(int slot) {
    ++Jobs().RunState(slot).Round;
    Jobs().RunState(slot).RunState = JobRunStateCode::RoundStart;
  }
  static ScriptedUnit& Unit(std::int32_t unit) { return ScriptedEngine::units[unit]; }
  static const DriveInfo& Drive(int drive) { return Drives()[drive]; }
  static std::string Status(int drive) { return Drives()[drive].StatusText; }
  // Turns the unit's disc into a recorded one: sectors in use and none free. The ready answer is
  // left alone, so it can be scripted separately.
  static void Written(std::int32_t unit, std::int32_t format = 209) {
    Unit(unit).format = format;
    Unit(unit).used = 100000;
    Unit(unit).free = 0;
  }
  static void Stop(int slot) { Jobs().RunState(slot).AbortRequested = FlagOn; }

  testing::ScriptedRobotics robot;
  std::vector<int> waits;
  int waitedMs = 0;
  std::function<void(int waitedMs)> onWait;

private:
  testing::TempFolder folder_;
};

// --- Robot recorders ---

TEST_F(DiscWait, ARobotRejectsAForgottenDiscThenLoadsABlank) {
  const int drive = AddRecorder(2001, true);
  const int slot = OpenRound(JobKindImage, 2, {drive});
  // A disc was left in the drive; after the load the robot still moves:
  // the drive is not asked meanwhile, and that time does not count.
  Unit(2001).readyAnswers = {QZ_READY};
  // The reject takes the first two answers: still moving, which costs the single 250 ms wait, then
  // 1 for done. The third belongs to the load and ends this call with the drive unjudged. The next
  // call finds the list used up and gets the robot's standing answer, which counts as done.
  robot.checkAnswers[2001] = {kRobotMoving, 1, kRobotMoving};

  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(robot.Posted(2001), (std::vector<int>{kRobotReject, kRobotLoadBlank}));
  EXPECT_EQ(robot.calls.front().robotSet, 4);
  EXPECT_EQ(robot.calls.front().mode, kRobotJobMoveMode);
  EXPECT_EQ(waits, (std::vector<int>{250})) << "the reject is polled every 250 ms";
  EXPECT_EQ(Drive(drive).WaitMs, 0);
  EXPECT_EQ(Status(drive), "Bezig met laden");
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::WaitingForDiscs);

  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(Drive(drive).WaitMs, kDiscAccepted);
  EXPECT_EQ(Status(drive), "Gereed, Leeg");
  EXPECT_EQ(Jobs().RunState(slot).DiscType, 8);
  EXPECT_EQ(Jobs().RunState(slot).FreeSectors, 2295104);
  // Acceptance and the end of the wait are separate calls: the disc was accepted in the call
  // before, and this one finds no recorder left to wait for and moves nothing.
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitDone);
  EXPECT_EQ(robot.Posted(2001).size(), 2u);
}

// The robot may take the round before's recorded disc out of a recorder
// only after the load was posted (it prints the disc first): until the load
// is done, the disc in the drive is not this round's and is not judged.
TEST_F(DiscWait, ARobotRecorderIsNotLookedAtUntilItsLoadIsDone) {
  const int drive = AddRecorder(2001, true);
  const int slot = OpenRound(JobKindImage, 2, {drive});
  NextRound(slot);
  // With no disc reported at the start there is nothing to reject, so the load is posted straight
  // away. Once these two answers are used up the unit reports ready, and the written disc would be
  // seen if the drive were asked too early.
  Unit(2001).readyAnswers = {kNoDisc, kNoDisc};  // the tray is out at the round's start
  Written(2001);                                 // then the recorded disc goes back in
  robot.checkAnswers[2001] = {kRobotMoving, kRobotMoving, kRobotMoving};

  for (int call = 1; call <= 3; ++call) {
    EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs) << call;
    EXPECT_EQ(Drive(drive).WaitMs, 0) << call;
    EXPECT_EQ(Status(drive), "Bezig met laden") << call;
  }
  EXPECT_EQ(robot.Posted(2001), (std::vector<int>{kRobotLoadBlank})) << "nothing rejected";

  // The three moving answers were used by the three calls above, so the next check reports the
  // load as done at the same time as the blank appears.
  Unit(2001) = ScriptedUnit{};  // the robot is done: a blank lies in the drive
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(Drive(drive).WaitMs, kDiscAccepted);
  EXPECT_EQ(Status(drive), "Gereed, Leeg");
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitDone);
  EXPECT_EQ(robot.Posted(2001), (std::vector<int>{kRobotLoadBlank}));
}

TEST_F(DiscWait, TheThirdDiscARobotRecorderGivesUpEndsTheWait) {
  const int drive = AddRecorder(2001, true);
  const int slot = OpenRound(JobKindImage, 5, {drive});  // verify only: blanks are refused
  // Both answers are used up before the disc is judged in the same call, so the load is posted
  // without a reject and the blank is then seen.
  Unit(2001).readyAnswers = {kNoDisc, kNoDisc};

  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  // The status describes the disc, not the verdict: a blank reads as ready even though action 5
  // cannot use it. WaitMs holds the verdict.
  EXPECT_EQ(Status(drive), "Gereed, Leeg");
  EXPECT_EQ(Drive(drive).WaitMs, kDiscGivenUp);
  // Each of these calls rejects the disc given up before, loads another and gives that one up as
  // well, so Retries grows by one. The call after the loop rejects the third disc and loads no
  // more, which gives three loads and three rejects in all.
  for (int giveUp = 1; giveUp < kRobotGiveUpLimit; ++giveUp) {
    EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs) << giveUp;
    EXPECT_EQ(Drive(drive).Retries, giveUp);
  }
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitRobotFailure);
  EXPECT_EQ(robot.Posted(2001), (std::vector<int>{kRobotLoadBlank, kRobotReject, kRobotLoadBlank,
                                                  kRobotReject, kRobotLoadBlank, kRobotReject}));
  EXPECT_EQ(Status(drive), "") << "a failed wait leaves no robot status behind";
}

TEST_F(DiscWait, ARefusedOrFailedMoveIsARobotFailure) {
  struct Case {
    const char* name;
    std::function<void()> script;
  };
  // A move can fail when it is posted, with answer 0, or later when it is checked. A ready drive
  // makes the reject the first move, an empty one makes it the load, so these four rows cover both
  // moves at both moments.
  const Case cases[] = {
      {"load refused", [this] { robot.postAnswers = {0}; }},
      {"reject refused",
       [this] {
         Unit(2001).readyAnswers = {QZ_READY};
         robot.postAnswers = {0};
       }},
      {"reject failed",
       [this] {
         Unit(2001).readyAnswers = {QZ_READY};
         robot.checkAnswers[2001] = {kRobotMoveFailed};
       }},
      {"load failed", [this] { robot.checkAnswers[2001] = {kRobotMoveFailed}; }},
  };
  const int drive = AddRecorder(2001, true);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    // Assigning a fresh robot clears its scripts and calls but keeps its address, so the pointer
    // given to SetRobotics stays valid. The row's script runs after these resets, or they would
    // wipe it out.
    robot = testing::ScriptedRobotics();
    Unit(2001) = ScriptedUnit();
    Unit(2001).readyAnswers = {kNoDisc, kNoDisc};
    const int slot = OpenRound(JobKindImage, 2, {drive});
    entry.script();
    EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitRobotFailure);
    EXPECT_EQ(Status(drive), "");
    CloseJob(slot);
  }
}

TEST_F(DiscWait, AGiveUpWhoseRejectFailsIsARobotFailure) {
  const int drive = AddRecorder(2001, true);
  const int slot = OpenRound(JobKindImage, 2, {drive});
  Unit(2001).readyAnswers = {kNoDisc, kNoDisc};
  Written(2001);
  ASSERT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  ASSERT_EQ(Status(drive), "Niet leeg");
  // The first call made no wait, so the one 500 ms entry comes from this reject: moving once, then
  // failed. The failure ends the wait at once, without a further load.
  robot.checkAnswers[2001] = {kRobotMoving, kRobotMoveFailed};
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitRobotFailure);
  EXPECT_EQ(waits, (std::vector<int>{500})) << "a give-up's reject is polled every 500 ms";
  EXPECT_EQ(robot.Posted(2001).back(), kRobotReject);
}

TEST_F(DiscWait, StopDuringARobotMoveEndsTheWaitAsStopped) {
  const int first = AddRecorder(2001, true);
  const int second = AddRecorder(2002, true);
  const int slot = OpenRound(JobKindImage, 2, {first, second});
  Unit(2001).readyAnswers = {QZ_READY};
  Unit(2002).readyAnswers = {kNoDisc, kNoDisc};
  // The standing answer applies when a unit has no list of its own, so the poll would go on for
  // good. At 250 ms a poll the stop comes after the fourth, and the loads, which follow the
  // rejects, are not reached.
  robot.checkAnswer = kRobotMoving;  // the reject never ends
  onWait = [slot](int waited) {
    if (waited >= 1000) Stop(slot);
  };
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitStopped);
  EXPECT_EQ(waitedMs, 1000);
  EXPECT_EQ(robot.Posted(2001), (std::vector<int>{kRobotReject}));
  EXPECT_TRUE(robot.Posted(2002).empty()) << "nothing more is loaded";
  EXPECT_EQ(Status(first), "");
}

TEST_F(DiscWait, TheLoadOnlyFormLoadsOneRecorderAfterTheOtherAndAnalysesNothing) {
  const int first = AddRecorder(2001, true);
  const int second = AddRecorder(2002, true);
  const int third = AddRecorder(2003, true);
  const int slot = OpenRound(JobKindStream, 2, {first, second, third});
  for (std::int32_t unit : {2001, 2002, 2003}) Unit(unit).readyAnswers = {kNoDisc, kNoDisc};
  // The first recorder has no list and is done at once; the second moves, then fails, and the
  // third is not started. Unlike the full wait, this form still returns kDiscWaitDone after a
  // failed load, so a caller cannot tell the failure from the result.
  robot.checkAnswers[2002] = {kRobotMoving, kRobotMoveFailed};
  EXPECT_EQ(WaitForBlankDiscs(slot, true), kDiscWaitDone);
  EXPECT_EQ(robot.Posted(2001), (std::vector<int>{kRobotLoadStreamDisc}));
  EXPECT_EQ(robot.Posted(2002), (std::vector<int>{kRobotLoadStreamDisc}));
  EXPECT_TRUE(robot.Posted(2003).empty()) << "a load the robot gave up ends the loading";
  EXPECT_EQ(ScriptedEngine::Count("QzDiscInfo"), 0);
  EXPECT_NE(Jobs().RunState(slot).RunState, JobRunStateCode::WaitingForDiscs);
}

// --- Manual recorders ---

TEST_F(DiscWait, TraysOpenInTheFirstRoundAndCloseAfterTheTrayTime) {
  Settings().TrayCloseSeconds = 3;
  const int first = AddRecorder(2001);
  const int second = AddRecorder(2002);
  const int slot = OpenRound(JobKindImage, 2, {first, second});
  // The trays are opened together and share one wait of three steps of a second. One wait for each
  // recorder would have given six entries.
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(waits, (std::vector<int>{1000, 1000, 1000}));
  for (std::int32_t unit : {2001, 2002}) {
    EXPECT_EQ(ScriptedEngine::Moves(unit, QZ_TRAY_EJECT), 1) << unit;
    EXPECT_EQ(ScriptedEngine::Moves(unit, QZ_TRAY_CLOSE), 1) << unit;
  }
  for (const TrayMove& move : ScriptedEngine::trayMoves)
    EXPECT_EQ(move.handle, kProgramHandle) << "the program's own tray commands";
  EXPECT_EQ(Status(first), "Gereed, Leeg");
  EXPECT_EQ(Status(second), "Gereed, Leeg");

  // Later rounds find the trays opened by the disposal: they are only closed.
  NextRound(slot);
  // Cleared so that the comparison below sees the second round's waits alone. The eject count
  // staying at 1 while the close count goes to 2 shows that this round opened nothing.
  waits.clear();
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(waits, (std::vector<int>{1000, 1000, 1000}));
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_EJECT), 1);
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_CLOSE), 2);
}

TEST_F(DiscWait, StopDuringTheTrayWaitEndsTheWaitWithTheTraysOpen) {
  Settings().TrayCloseSeconds = 5;
  const int drive = AddRecorder(2001);
  const int slot = OpenRound(JobKindImage, 2, {drive});
  // The stop arrives after two of the five seconds. The wait is cut into one-second steps so that
  // a stop is noticed at the next step, and no close is sent that could shut the tray on the
  // operator.
  onWait = [slot](int waited) {
    if (waited >= 2000) Stop(slot);
  };
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitStopped);
  EXPECT_EQ(waitedMs, 2000);
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_EJECT), 1);
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_CLOSE), 0);
}

TEST_F(DiscWait, AJobClosedDuringAWaitEndsTheWait) {
  Settings().TrayCloseSeconds = 3;
  const int drive = AddRecorder(2001);
  const int slot = OpenRound(JobKindImage, 2, {drive});
  // The job vanishes after the first second. The wait must check that its slot is still open
  // before it uses the record again; the guard keeps this hook from closing the job twice if it is
  // called once more.
  onWait = [this, slot](int) {
    if (Jobs().IsOpen(slot)) CloseJob(slot);
  };
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitStopped);
  EXPECT_EQ(waitedMs, 1000);
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_CLOSE), 0);
}

TEST_F(DiscWait, ADriveThatStaysNotReadyGetsItsTrayOpenedAfterAMinute) {
  const int drive = AddRecorder(2001);
  Drives()[drive].Model = 1900;  // its tray takes two seconds to come out
  const int slot = OpenRound(JobKindImage, 2, {drive});
  // Sets the standing answer, not a list, so the drive stays without a disc however often it is
  // asked.
  Unit(2001).ready = kNoDisc;
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(Status(drive), "Niet gereed");
  EXPECT_EQ(Drive(drive).WaitMs, 1000);
  // Each call adds 1000 to WaitMs without waiting itself, since the caller's timer supplies the
  // second. Call 60 reaches 60000 and marks the drive as given up; the tray moves in the next
  // call, not in this one.
  for (int call = 2; call <= 60; ++call)
    ASSERT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(Drive(drive).WaitMs, kDiscGivenUp);
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_EJECT), 0);
  EXPECT_TRUE(waits.empty());

  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_EJECT), 1);
  EXPECT_EQ(waits, (std::vector<int>{2000}));
  EXPECT_EQ(Drive(drive).Retries, 1);
  // The call that opens the tray also looks at the drive again, finds it not ready and counts the
  // first second of the new minute.
  EXPECT_EQ(Drive(drive).WaitMs, 1000) << "the minute starts again";
  EXPECT_EQ(Status(drive), "Niet gereed");
}

TEST_F(DiscWait, ABlankIsAcceptedAndAWrittenDiscHandedBack) {
  const int blank = AddRecorder(2001);
  const int written = AddRecorder(2002);
  Unit(2001).discType = 5;
  Unit(2001).free = 359849;
  Unit(2001).mediaCode = AtipCode(97, 24, 50);
  Written(2002);
  const int slot = OpenRound(JobKindImage, 2, {blank, written});

  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(Status(blank), "Gereed, Leeg");
  EXPECT_EQ(Status(written), "Niet leeg");
  const JobRunState& state = Jobs().RunState(slot);
  // The free space is kept from the first recorder, while the media code is overwritten by each
  // analysis. The written disc was analysed last and has none, so the blank's code is lost here.
  EXPECT_EQ(state.FreeSectors, 359849) << "the first recorder's disc";
  EXPECT_EQ(state.WritableStart, 0);
  EXPECT_EQ(state.AtipCode, 0) << "the written disc, analysed last, has no code";
  EXPECT_EQ(ScriptedEngine::Moves(2002, QZ_TRAY_EJECT), 0);

  // The next call gives the written disc back; the operator puts a blank in.
  Unit(2002) = ScriptedUnit();
  Unit(2002).mediaCode = AtipCode(97, 24, 50);
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(ScriptedEngine::Moves(2002, QZ_TRAY_EJECT), 1);
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_EJECT), 0);
  EXPECT_EQ(Status(written), "Gereed, Leeg");
  EXPECT_EQ(Jobs().RunState(slot).AtipCode, AtipCode(97, 24, 50));
  // Type 8 comes from the second disc, as the first is of type 5: the field follows the later
  // analysis.
  EXPECT_EQ(Jobs().RunState(slot).DiscType, 8);
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitDone);
}

TEST_F(DiscWait, AnAppendableDataRunTakesOnlyDiscsThatEndWhereTheFirstDoes) {
  const int first = AddRecorder(2001);
  const int second = AddRecorder(2002);
  const int slot = OpenRound(JobKindData, 2, {first, second});
  // Record type 1 lets the data job accept a disc that already holds tracks. Both discs have the
  // same free space, so the difference in used sectors is what decides.
  Jobs().Record(slot).CdRecordType = 1;
  for (std::int32_t unit : {2001, 2002}) {
    Unit(unit).format = 216;
    Unit(unit).discType = 5;
    Unit(unit).tracks = 2;
    Unit(unit).free = 200000;
  }
  Unit(2001).used = 120000;
  Unit(2002).used = 118000;
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(Status(first), "Gereed, Aanpasbaar");
  // The first disc sets the start at 120000, and the second ends at 118000. One job writes the
  // same data to both, so a disc with another start is turned away even though it could be
  // appended to.
  EXPECT_EQ(Status(second), "Afw. Aanpasbaar");
  EXPECT_EQ(Jobs().RunState(slot).WritableStart, 120000);
  EXPECT_EQ(Jobs().RunState(slot).FreeSectors, 200000);
}

TEST_F(DiscWait, ARefusedMediaCodeEndsTheAnalysisPass) {
  // One code per line, with two digits each for minute, second and frame: 97, 27, 1 is written
  // 972701. The first disc's 97, 24, 0 is therefore not on the list, and in the tests with an
  // empty list no code is refused.
  Settings().AcceptedOsjCodes = "972701\r\n";
  const int first = AddRecorder(2001);
  const int second = AddRecorder(2002);
  Unit(2001).mediaCode = AtipCode(97, 24, 0);
  const int slot = OpenRound(JobKindImage, 2, {first, second});
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(Status(first), "Ongeldige OSJ");
  // The refusal waits one second and ends the pass, so the second recorder keeps WaitMs 0 and no
  // status. The refused disc also leaves DiscType at 0, and the job takes nothing over from it.
  EXPECT_EQ(waits, (std::vector<int>{1000}));
  EXPECT_EQ(Drive(second).WaitMs, 0) << "looked at in the next call";
  EXPECT_EQ(Status(second), "");
  EXPECT_EQ(Jobs().RunState(slot).DiscType, 0);
  // The operator puts a blank of a listed maker in the opened tray.
  Unit(2001).mediaCode = AtipCode(97, 27, 1);
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_EJECT), 1);
  EXPECT_EQ(Status(first), "Gereed, Leeg");
  EXPECT_EQ(Status(second), "Gereed, Leeg");
}

// The source still lies in the only recorder when the blank is needed. The first call finds it
// written, and the second opens the tray and asks for the exchange. Cancelling ends the wait as
// stopped, with the tray already opened.
TEST_F(DiscWait, TheWizardsCopyViaTheHardDiskAsksForABlankInPlaceOfTheSource) {
  JobExecutionHooks().wizardActive = [] { return true; };
  const int drive = AddRecorder(2001);
  Written(2001);
  const int slot = OpenRound(JobKindCopy, 2, {drive});
  Jobs().Record(slot).CopyViaHardDisk = FlagOn;
  ASSERT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitAgainMs);
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Vervang de bronschijf door een lege schijf in het station:", 1);
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitStopped) << "the user cancelled";
  EXPECT_EQ(ScriptedEngine::Moves(2001, QZ_TRAY_EJECT), 1);
}

// The failed open is shown to the user and ends the wait with the same result as a stop, so the
// caller is not asked to try again each second.
TEST_F(DiscWait, AnEngineHandleThatCannotBeOpenedIsReported) {
  const int drive = AddRecorder(2001);
  const int slot = OpenRound(JobKindImage, 2, {drive});
  ScriptedEngine::openResult = QZ_ERR_BENCH;
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Fout -7 in Qz-engine.", 0);
  EXPECT_EQ(WaitForBlankDiscs(slot, false), kDiscWaitStopped);
}

// --- On the bench ---

constexpr double kTimeScale = 0.01;

// Fixture for the real engine client on the simulated bench. Time passes here, but at a scale of
// 0.01, so a nominal second takes about 10 ms.
class DiscWaitOnTheBench : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    std::string error;
    ASSERT_TRUE(engine_.Load(std::string(), &error)) << error;
    EngineStartHost host;
    host.debugMode = true;
    host.letEventsRun = [](int) {};
    ASSERT_TRUE(InitEngineAndScanBuses(engine_, Drives(), false, host));
    // Without this hook the job code would not reach the engine that this fixture has loaded and
    // scanned.
    JobExecutionHooks().engine = [this] { return &engine_; };
    // No packet-writing software on the bench: the drives are asked by unit alone.
    for (DriveInfo& drive : Drives()) drive.Letter = 0;
    Settings().TrayCloseSeconds = 0;
    Settings().AcceptedOsjCodes.clear();
  }
  void TearDown() override {
    // Comes before the base fixture's TearDown, because ending the engine still needs the drive
    // table.
    EndEngine(engine_, Drives());
    JobTablesTest::TearDown();
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  std::string InsertWrittenDisc(std::int32_t unit) {
    bench::Bench bench(folder_.File("bench"));
    std::string disc;
    // The disc is made and put into the tray in one update, so no state is seen where it exists
    // outside the unit. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    EXPECT_TRUE(bench.Update([&](bench::BenchState& state) {
      bench::SampleSpec spec;
      spec.kind = "data-dvd";
      disc = bench::AddSample(bench, state, spec);
      bench::InsertDisc(state, *bench::FindUnit(state, unit), disc, Clock::Instance().NowMs());
    }));
    return disc;
  }
  bench::Unit BenchUnit(std::int32_t unit) {
    bench::Unit found;
    // The unit is copied out inside the update, so the caller gets a snapshot that does not follow
    // later changes on the bench.
    EXPECT_TRUE(bench::Bench(folder_.File("bench")).Update([&](bench::BenchState& state) {
      found = *bench::FindUnit(state, unit);
    }));
    return found;
  }
  // Calls the wait as the job engine's timer does, once a nominal second.
  int WaitUntilDone(int slot) {
    // The limit keeps a wait that never ends from hanging the test: 300 nominal seconds are about
    // 3 s of sleeping at this scale. A result that asks for another call is itself the time to
    // sleep.
    for (int call = 0; call < 300; ++call) {
      const int result = WaitForBlankDiscs(slot, false);
      if (result != kDiscWaitAgainMs) return result;
      SleepNominalMs(result);
    }
    ADD_FAILURE() << "the recorders never held blanks";
    return kDiscWaitAgainMs;
  }

  qz::QzEngineClient engine_;

private:
  testing::TempFolder folder_;
};

TEST_F(DiscWaitOnTheBench, TheOperatorReplacesAWrittenDiscWithABlank) {
  const std::string written = InsertWrittenDisc(bench::kDefaultRecorder1);
  const int first = Drives().IndexOfUnit(bench::kDefaultRecorder1);
  const int second = Drives().IndexOfUnit(bench::kDefaultRecorder2);
  // The indexes go into the round's recorder list and into Drives(), so a unit that was not found
  // has to end the test here.
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  const int slot = OpenJob(JobKindImage);
  Jobs().Record(slot).Action = 2;
  JobRunState& state = Jobs().RunState(slot);
  state.Round = 1;
  state.RunState = JobRunStateCode::RoundStart;
  // The count must match the entries filled below it, since this fixture sets up the round by
  // hand.
  state.RoundRecorderCount = 2;
  state.RoundRecorders[0] = first;
  state.RoundRecorders[1] = second;

  EXPECT_EQ(WaitUntilDone(slot), kDiscWaitDone);
  EXPECT_EQ(Drives()[first].StatusText, "Gereed, Leeg");
  EXPECT_EQ(Drives()[second].StatusText, "Gereed, Leeg");
  // The tray time is 0, so the written disc is analysed first and its tray opened by the retry.
  // The operator on the bench then swaps the disc, and one retry is enough.
  EXPECT_EQ(Drives()[first].Retries, 1) << "the written disc was handed back once";
  const bench::Unit recorder = BenchUnit(bench::kDefaultRecorder1);
  ASSERT_EQ(recorder.pile.size(), 1u);
  EXPECT_EQ(recorder.pile.front(), written) << "the operator took the written disc";
  EXPECT_NE(recorder.tray.disc, written);
  EXPECT_GT(Jobs().RunState(slot).FreeSectors, 2000000) << "a DVD blank";
  EXPECT_EQ(ReadDvdMediaId(bench::kDefaultRecorder2), "VELTOMR16A01");
}

}  // namespace
}  // namespace velto
