// The trays at the end of a manual round and between the passes of a round,
// on an engine whose answers the test writes (ScriptedEngine.h): which trays
// open for the operator, and the reload the engine asks for before a record
// or verify pass, with its wait for the drives to become ready again.

#include "app/engine/DiscDisposal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <vector>

#include "EngineTestSupport.h"
#include "ScriptedEngine.h"
#include "TempFolder.h"
#include "app/engine/Trays.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using testing::ScriptedEngine;
using testing::ScriptedUnit;
using testing::TrayMove;

constexpr std::int32_t kProgramHandle = 3;
constexpr std::int32_t kJobHandle = 9;

// Time is simulated here: the goEvents hook logs a wait in waits and adds it to waitedMs instead
// of sleeping, so a limit of minutes is reached at once. onWait then gets the running total, which
// lets a test change the job in the middle of a wait.
class TrayTest : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    ScriptedEngine::Install();
    // A fatal assertion in a called function returns from that function only, so a failed step
    // above has to be caught here to keep the test body from running.
    ASSERT_FALSE(HasFatalFailure());
    Drives().ProgramHandle = kProgramHandle;
    JobExecutionHooks().goEvents = [this](int ms) {
      waits.push_back(ms);
      waitedMs += ms;
      if (onWait) onWait(waitedMs);
    };
  }
  void TearDown() override {
    Drives().ProgramHandle = -1;
    JobTablesTest::TearDown();
    ScriptedEngine::Reset();
    ::unsetenv("VELTODVD_BENCH");
  }

  // Returns the drive's index in Drives(), which is what the rounds and tray commands take; the
  // scripted answers and recorded moves go by unit number instead.
  int AddRecorder(std::int32_t unit, std::int32_t useState = kDriveInUseGood) {
    DriveInfo drive;
    drive.UnitId = unit;
    drive.UseState = useState;
    Drives().Add(drive, KindDvdRw);
    ScriptedEngine::units[unit];
    return Drives().DriveCount() - 1;
  }
  // Builds by hand the job state that a running round would have, with its recorders listed in the
  // order given.
  int OpenRound(std::initializer_list<int> drives) {
    const int slot = OpenJob(JobKindImage);
    JobRunState& state = Jobs().RunState(slot);
    state.EngineHandle = kJobHandle;
    state.RunState = JobRunStateCode::Recording;
    for (int drive : drives) state.RoundRecorders[state.RoundRecorderCount++] = drive;
    return slot;
  }
  static ScriptedUnit& Unit(std::int32_t unit) { return ScriptedEngine::units[unit]; }
  static int Moves(std::int32_t unit, std::int32_t mode) {
    return ScriptedEngine::Moves(unit, mode);
  }

  std::vector<int> waits;
  int waitedMs = 0;
  std::function<void(int)> onWait;

private:
  testing::TempFolder folder_;
};

TEST_F(TrayTest, AManualRoundOpensTheTraysTheSettingsAsk) {
  const int good = AddRecorder(4001, kDriveInUseGood);
  const int damaged = AddRecorder(4002, kDriveInUseFailed);
  const int slot = OpenRound({good, damaged});
  struct Case {
    std::int32_t roundEndTrays;
    int goodOpenings;
    int damagedOpenings;
  };
  // Setting 0 opens neither tray, 1 opens both, and 2 opens the good disc's tray but leaves the
  // damaged one shut.
  for (const Case entry : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 1, 0}}) {
    SCOPED_TRACE(entry.roundEndTrays);
    ScriptedEngine::trayMoves.clear();
    Settings().RoundEndTrays = entry.roundEndTrays;
    EXPECT_EQ(DisposeRecordedDiscs(slot, false), kDisposalDone);
    EXPECT_EQ(Moves(4001, QZ_TRAY_EJECT), entry.goodOpenings);
    EXPECT_EQ(Moves(4002, QZ_TRAY_EJECT), entry.damagedOpenings);
  }
  // The list is emptied at the start of each turn, so these are the moves of setting 2. They go
  // through the program's handle although the job has one of its own.
  for (const TrayMove& move : ScriptedEngine::trayMoves) EXPECT_EQ(move.handle, kProgramHandle);
}

TEST_F(TrayTest, TheProgramsTrayCommandsUseItsOwnHandle) {
  const int drive = AddRecorder(4001);
  OpenTray(drive);
  CloseTray(drive);
  OpenTray(99);  // no such drive: nothing happens
  ASSERT_EQ(ScriptedEngine::trayMoves.size(), 2u);
  EXPECT_EQ(ScriptedEngine::trayMoves[0].mode, QZ_TRAY_EJECT);
  EXPECT_EQ(ScriptedEngine::trayMoves[1].mode, QZ_TRAY_CLOSE);
  EXPECT_EQ(ScriptedEngine::trayMoves[1].handle, kProgramHandle);
  // One call over an open and a close together: just one of the two commands makes it.
  EXPECT_EQ(ScriptedEngine::Count("QzLockUnit"), 1) << "the unit is released before it ejects";
}

TEST_F(TrayTest, TraysAreReloadedOnlyWhenTheEngineAsksForThatPass) {
  const int first = AddRecorder(4001);
  const int second = AddRecorder(4002);
  const int slot = OpenRound({first, second});
  // Only 4001 asks for the reload, yet pass 2 below moves both trays: one recorder's request
  // reloads the whole round.
  Unit(4001).properties = 2;  // reload between the record and the verify pass only

  CloseTraysAndWait(slot, 1);
  EXPECT_TRUE(ScriptedEngine::trayMoves.empty());
  EXPECT_TRUE(waits.empty());

  CloseTraysAndWait(slot, 2);
  for (std::int32_t unit : {4001, 4002}) {
    EXPECT_EQ(Moves(unit, QZ_TRAY_OPEN), 1) << unit;
    EXPECT_EQ(Moves(unit, QZ_TRAY_CLOSE), 1) << unit;
  }
  for (const TrayMove& move : ScriptedEngine::trayMoves) EXPECT_EQ(move.handle, kJobHandle);
  // The two pauses of a second belong to the reload itself and remain even when no drive has to be
  // waited for.
  EXPECT_EQ(waits, (std::vector<int>{1000, 1000}));
  // One read for the reload, not one for each of the two recorders.
  EXPECT_EQ(ScriptedEngine::Count("QzDiscInfo"), 1);

  // The properties of a unit the engine cannot answer for ask nothing.
  ScriptedEngine::trayMoves.clear();
  // The value 2 is still set on the unit, so it is the failed result alone that keeps the trays
  // shut.
  Unit(4001).propertiesResult = QZ_ERR_NO_UNIT;
  CloseTraysAndWait(slot, 2);
  EXPECT_TRUE(ScriptedEngine::trayMoves.empty());
}

TEST_F(TrayTest, ATrayIsTriedTwentyTimes) {
  const int drive = AddRecorder(4001);
  const int slot = OpenRound({drive});
  Unit(4001).properties = 1;
  // The open uses up 20 of the 25 errors and gives up; the close meets the remaining 5 and
  // succeeds at its sixth try.
  Unit(4001).trayAnswers = std::deque<std::int32_t>(25, QZ_ERR_DRIVE);
  CloseTraysAndWait(slot, 1);
  EXPECT_EQ(Moves(4001, QZ_TRAY_OPEN), 20);
  EXPECT_EQ(Moves(4001, QZ_TRAY_CLOSE), 6) << "the close is tried on its own";
}

TEST_F(TrayTest, TheReadyWaitGoesOnUntilEveryDriveIsReady) {
  const int first = AddRecorder(4001);
  const int second = AddRecorder(4002);
  const int slot = OpenRound({first, second});
  Unit(4001).properties = 1;
  // The second drive settles: not ready on the first two looks.
  Unit(4002).readyAnswers = {QZ_ASK_AGAIN, QZ_BECOMING_READY, QZ_BECOMING_READY, QZ_BECOMING_READY};
  CloseTraysAndWait(slot, 1);
  // Two of the four seconds are the reload pauses, the other two are waits after looks that found
  // 4002 not ready.
  EXPECT_EQ(waits, (std::vector<int>{1000, 1000, 1000, 1000}));
  EXPECT_EQ(ScriptedEngine::Count("QzDiscInfo"), 1);
}

TEST_F(TrayTest, AReadyWaitEndsOnStopOrAfterTwoMinutesPerRecorder) {
  const int first = AddRecorder(4001);
  const int second = AddRecorder(4002);
  const int slot = OpenRound({first, second});
  Unit(4001).properties = 1;
  Unit(4002).ready = QZ_UNIT_NO_DISC;  // never ready

  CloseTraysAndWait(slot, 1);
  // Two recorders at 120000 ms each give the 240000; with a pause before and one after, the total
  // is 242000 ms.
  EXPECT_EQ(waitedMs, 1000 + 240000 + 1000) << "the limit, between the two reload pauses";
  // Running into the limit does not cancel the rest: the disc is still read once.
  EXPECT_EQ(ScriptedEngine::Count("QzDiscInfo"), 1);

  waits.clear();
  // The stop below compares with the running total, so the 242000 ms of the first call must not
  // count.
  waitedMs = 0;
  ScriptedEngine::calls.clear();
  onWait = [slot](int waited) {
    if (waited >= 5000) Jobs().RunState(slot).AbortRequested = FlagOn;
  };
  CloseTraysAndWait(slot, 1);
  // The stop is set in the wait that reaches 5000 ms, and no further wait follows, not even the
  // pause that closes a reload.
  EXPECT_EQ(waitedMs, 5000);
  EXPECT_EQ(ScriptedEngine::Count("QzDiscInfo"), 0) << "a stopped job reads no disc";
}

}  // namespace
}  // namespace velto
