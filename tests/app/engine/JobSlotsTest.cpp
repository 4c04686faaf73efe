/*
 * Checks the table of job slots: how jobs get a slot, how closing resets and shrinks the table,
 * and what is counted or measured per slot. Slots are numbered from 1; a new job takes the lowest
 * free one, and the table grows by one when none is free, from 4 up to 32. Closing frees a slot
 * but never renumbers the others. The fixture tests share the tables and settings, and a job must
 * be opened before its run state can be set up for a check.
 */
#include "app/engine/JobSlots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "EngineTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/shell/MessageButtons.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using JobSlots = testing::JobTablesTest;

TEST_F(JobSlots, StartWithFourFreeSlotsInTheirDefaults) {
  ASSERT_EQ(Jobs().Count(), JobTables::StartSlots);
  for (int slot = 1; slot <= 4; ++slot) {
    const JobRecord& record = Jobs().Record(slot);
    EXPECT_EQ(record.Kind, JobKindFree);
    EXPECT_EQ(record.Magic, JobRecordMagic);
    EXPECT_EQ(record.Reader, -1);
    EXPECT_EQ(record.Recorders[63], -1);
    EXPECT_EQ(Jobs().Window(slot), nullptr);
  }
  EXPECT_EQ(CountOpenJobs(), 0);
  // Slot 0 means no slot, and 5 lies beyond the four existing ones. Both are refused by an
  // exception, so a bad slot number cannot reach a neighbour's data.
  EXPECT_THROW(Jobs().Record(0), std::out_of_range);
  EXPECT_THROW(Jobs().RunState(5), std::out_of_range);
}

TEST_F(JobSlots, GrowForAFifthJobAndShrinkWhenItCloses) {
  for (int expected = 1; expected <= 4; ++expected) EXPECT_EQ(OpenJob(JobKindData), expected);
  EXPECT_EQ(OpenJob(JobKindAudio), 5);
  EXPECT_EQ(Jobs().Count(), 5);

  // The closed slot is the last one and lies above the starting four, so it is dropped and not
  // merely reset.
  CloseJob(5);
  EXPECT_EQ(Jobs().Count(), 4);
  EXPECT_EQ(CountOpenJobs(), 4);
}

// The slots above a closed one keep their numbers, because a job is known by its slot. The table
// therefore stays at 5 with a gap at 3, and the next job fills that gap before anything grows.
TEST_F(JobSlots, ClosingAMiddleSlotResetsItForTheNextJob) {
  for (int i = 0; i < 5; ++i) OpenJob(JobKindData);
  Jobs().RunState(3).Modified = FlagOn;

  CloseJob(3);
  EXPECT_EQ(Jobs().Count(), 5);
  EXPECT_EQ(Jobs().Record(3).Kind, JobKindFree);
  EXPECT_EQ(Jobs().RunState(3).Modified, FlagOff);
  EXPECT_EQ(Jobs().Window(3), nullptr);
  EXPECT_EQ(OpenJob(JobKindCopy), 3);
  EXPECT_EQ(Jobs().Count(), 5);
}

// Closing 5 leaves it free below the open slot 6. Closing 6 then drops only the last slot, so the
// count goes from 6 to 5 although slot 5 is free as well.
TEST_F(JobSlots, ClosingTheHighestSlotDropsThatSlotAlone) {
  for (int i = 0; i < 6; ++i) OpenJob(JobKindData);
  CloseJob(5);
  CloseJob(6);
  EXPECT_EQ(Jobs().Count(), 5);
  EXPECT_FALSE(Jobs().IsOpen(5));
}

TEST_F(JobSlots, NeverShrinkBelowFourSlots) {
  for (int i = 0; i < 4; ++i) OpenJob(JobKindData);
  CloseJob(4);
  EXPECT_EQ(Jobs().Count(), 4);
  EXPECT_FALSE(Jobs().IsOpen(4));
}

// At the limit the allocation reports a message and returns 0, so a caller has to check for 0
// before using the slot. Grow refuses too, without relying on the allocation to stop first.
TEST_F(JobSlots, RefuseAJobBeyondTheLimitWithTheLimitsInTheMessage) {
  for (int i = 0; i < JobTables::MaxSlots; ++i) OpenJob(JobKindData);
  ASSERT_EQ(CountOpenJobs(), 32);

  testing::ScriptedAnswers answers;
  answers.ExpectMessage(
      "maximaal 32 taken hebben wanneer u met Windows NT/2000 werkt en "
      "maximaal 16 taken wanneer u met Windows 95/98",
      0);
  EXPECT_EQ(AllocateJobSlot(), 0);
  EXPECT_EQ(Jobs().Count(), 32);
  EXPECT_FALSE(Jobs().Grow());
}

// A reset restores a chosen set of fields in place, so the references taken before it stay usable.
// The track path, size, error text and good count survive; code that reuses a slot must not expect
// them to be blank.
TEST_F(JobSlots, ResetClearsTheResetFieldsAndKeepsTheRunsValues) {
  const int slot = OpenJob(JobKindData);
  JobRecord& record = Jobs().Record(slot);
  record.Reader = 2;
  record.Recorders[0] = 1;
  record.RecorderCount = 1;
  record.Tracks[0].SourcePath = "/music/a.wav";
  JobRunState& state = Jobs().RunState(slot);
  state.JobPath = "/jobs/a.qzj";
  state.Untitled = state.Modified = state.AbortRequested = FlagOn;
  state.EngineHandle = state.ImageHandle = 7;
  state.RunState = JobRunStateCode::Recording;
  state.PauseCounter = 3;
  state.FolderCount = state.FileCount = state.DataKB = 9;
  state.SizeSectors = 1234;
  state.ErrorText = "Fout";
  state.GoodCount = 2;

  ResetJobSlot(slot);
  EXPECT_EQ(record.Kind, JobKindFree);
  EXPECT_EQ(record.Reader, -1);
  EXPECT_EQ(record.Recorders[0], -1);
  EXPECT_EQ(record.RecorderCount, 0);
  EXPECT_EQ(record.Tracks[0].SourcePath, "/music/a.wav");  // no default: kept
  EXPECT_EQ(state.JobPath, "");
  EXPECT_EQ(state.Untitled, 0);
  EXPECT_EQ(state.Modified, 0);
  EXPECT_EQ(state.AbortRequested, 0);
  EXPECT_EQ(state.EngineHandle, 0);
  EXPECT_EQ(state.ImageHandle, 0);
  EXPECT_EQ(state.RunState, JobRunStateCode::Idle);
  EXPECT_EQ(state.PauseCounter, 0);
  EXPECT_EQ(state.FolderCount + state.FileCount + state.DataKB, 0);
  EXPECT_EQ(state.SizeSectors, 1234);
  EXPECT_EQ(state.ErrorText, "Fout");
  EXPECT_EQ(state.GoodCount, 2);
}

// A queued job is not active: it waits for its turn and has its own count. Pausing, waiting for
// discs and verifying do count as active, while the finished states count as neither.
TEST_F(JobSlots, CountJobsByRunState) {
  const struct {
    JobRunStateCode code;
    bool active, queued;
  } cases[] = {
      {JobRunStateCode::Idle, false, false},
      {JobRunStateCode::Succeeded, false, false},
      {JobRunStateCode::DoneWithErrors, false, false},
      {JobRunStateCode::AbortedWithErrors, false, false},
      {JobRunStateCode::AbortedByUser, false, false},
      {JobRunStateCode::Queued, false, true},
      {JobRunStateCode::Starting, true, false},
      {JobRunStateCode::NextRound, true, false},
      {JobRunStateCode::WaitingForDiscs, true, false},
      {JobRunStateCode::PausedOrStandby, true, false},
      {JobRunStateCode::Verifying, true, false},
  };
  for (const auto& c : cases) {
    // Starting over for each state gives the two jobs slots 1 and 2 again and leaves slot 4 free
    // for the check below.
    Jobs().ResetAll();
    const int slot = OpenJob(JobKindData);
    OpenJob(JobKindAudio);  // idle
    SetRunState(slot, c.code);
    // A free slot is never counted, whatever its run state says.
    Jobs().RunState(4).RunState = c.code;
    EXPECT_EQ(CountOpenJobs(), 2) << static_cast<int>(c.code);
    EXPECT_EQ(CountActiveJobs(), c.active ? 1 : 0) << static_cast<int>(c.code);
    EXPECT_EQ(CountQueuedJobs(), c.queued ? 1 : 0) << static_cast<int>(c.code);
  }
}

// Mode 0 compares the size with the free sectors, mode 1 adds the overburn margin (100000 + 5000
// allows exactly 105000), and mode 2 uses the configured blank size and ignores the free sectors.
// Modes 3 and -1 accept any size. In the last row the sum is 4294966000; in 32 bits it would wrap
// to -1296 and refuse a recording that fits.
TEST(RecordingFitsDisc, ByTheBlankSizeMode) {
  const struct {
    std::int32_t mode, free, overburn, blankSize, size;
    bool fits;
  } cases[] = {
      {0, 100000, 5000, 0, 100000, true},
      {0, 100000, 5000, 0, 100001, false},
      {1, 100000, 5000, 0, 105000, true},
      {1, 100000, 5000, 0, 105001, false},
      {2, 1, 0, 333000, 333000, true},
      {2, 999999, 0, 333000, 333001, false},
      {3, 0, 0, 0, 2000000000, true},
      {-1, 0, 0, 0, 1, true},
      // The margin added to the free space must not wrap around.
      {1, 2147483000, 2147483000, 0, 2147483647, true},
  };
  for (const auto& c : cases) {
    // The settings are local, so this test neither reads nor changes the shared ones.
    AppSettings settings;
    settings.BlankSizeMode = c.mode;
    settings.OverburnSectors = c.overburn;
    settings.BlankSizeSectors = c.blankSize;
    EXPECT_EQ(RecordingFitsDisc(c.size, c.free, settings), c.fits)
        << c.mode << " " << c.free << " " << c.size;
  }
}

// This overload takes size and free space from the slot's run state and the mode from the shared
// settings. One sector past 105000 is enough to turn the answer.
TEST_F(JobSlots, RecordingFitsDiscReadsTheSlotAndTheSettings) {
  const int slot = OpenJob(JobKindData);
  Settings().BlankSizeMode = 1;
  Settings().OverburnSectors = 5000;
  Jobs().RunState(slot).FreeSectors = 100000;
  Jobs().RunState(slot).SizeSectors = 105000;
  EXPECT_TRUE(RecordingFitsDisc(slot));
  Jobs().RunState(slot).SizeSectors = 105001;
  EXPECT_FALSE(RecordingFitsDisc(slot));
}

TEST_F(JobSlots, ClosingTheLastJobTurnsTheMainWindowIdle) {
  // The hooks below capture these locals by reference, so they must not be called after the test
  // body has ended. It also lets a later change of the wizard flag take effect without setting the
  // hook again.
  std::vector<std::string> calls;
  bool wizard = false;
  JobHooks& hooks = JobExecutionHooks();
  hooks.refreshJobCommands = [&](int slot, int mode) {
    calls.push_back("jobs " + std::to_string(slot) + "," + std::to_string(mode));
  };
  hooks.refreshEditCommands = [&](int slot) { calls.push_back("edit " + std::to_string(slot)); };
  hooks.refreshDriveCommands = [&] { calls.push_back("drives"); };
  hooks.updateDriveIcons = [&](int slot) { calls.push_back("icons " + std::to_string(slot)); };
  hooks.showIdleLogo = [&] { calls.push_back("logo"); };
  hooks.goEvents = [&](int ms) { calls.push_back("events " + std::to_string(ms)); };
  hooks.refreshOpenJobCount = [&] { calls.push_back("count"); };
  hooks.wizardActive = [&] { return wizard; };

  const int first = OpenJob(JobKindData);
  const int second = OpenJob(JobKindData);
  // Made visible first, so that the check after closing proves the window was hidden.
  WindowOf(first).SetVisible(true);
  CloseJob(first);
  EXPECT_FALSE(windows_[0]->IsVisible());
  // Another job is still open, so only the job count is refreshed.
  EXPECT_EQ(calls, std::vector<std::string>{"count"});

  calls.clear();
  CloseJob(second);
  // With no job left, -1 is passed as the slot. The whole sequence is compared, so reordering the
  // calls fails here: the pending events run after the logo is shown and before the count is
  // refreshed.
  EXPECT_EQ(calls, (std::vector<std::string>{"jobs -1,1", "edit -1", "drives", "icons -1", "logo",
                                             "events 0", "count"}));

  // While the wizard holds the screen the idle logo stays away.
  calls.clear();
  wizard = true;
  CloseJob(OpenJob(JobKindData));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "logo"), 0);
}

// The table does not keep a window alive. When the window is destroyed its entry reads as null,
// while the job stays open, so code must check for null even on an open slot.
TEST_F(JobSlots, AWindowThatGoesAwayIsForgotten) {
  const int slot = OpenJob(JobKindData);
  windows_.clear();
  EXPECT_EQ(Jobs().Window(slot), nullptr);
  EXPECT_TRUE(Jobs().IsOpen(slot));
}

TEST_F(JobSlots, CuttingBackKeepsEverySlotInUse) {
  for (int i = 0; i < 8; ++i) OpenJob(JobKindData);
  // Resetting frees a slot without shrinking the table, unlike closing. The cut then removes free
  // slots from the end until it meets one in use: 8 and 7 go, 6 stops it, and 5 and 4 stay as
  // gaps.
  for (int slot : {8, 7, 5, 4}) ResetJobSlot(slot);
  Jobs().CutBackToStart();
  EXPECT_EQ(Jobs().Count(), 6);  // slot 6 is still open
  ResetJobSlot(6);
  Jobs().CutBackToStart();
  // Once slot 6 is free the cut goes on to the starting size and stops there, even though slot 4
  // is free.
  EXPECT_EQ(Jobs().Count(), 4);
}

// Callers hold references to a slot while other jobs open, so growth may not move existing
// entries. Storage that relocates its elements when it grows, such as a plain std::vector of the
// states, would break this.
TEST_F(JobSlots, GrowingKeepsReferencesToEarlierSlots) {
  for (int i = 0; i < 4; ++i) OpenJob(JobKindData);
  JobRunState& first = Jobs().RunState(1);
  first.ErrorText = "kept";
  for (int i = 0; i < 20; ++i) OpenJob(JobKindData);
  EXPECT_EQ(&first, &Jobs().RunState(1));
  EXPECT_EQ(first.ErrorText, "kept");
}

}  // namespace
}  // namespace velto
