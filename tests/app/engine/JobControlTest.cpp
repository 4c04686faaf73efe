/*
 * Checks what StopJob, PauseJob and the two move commands do to a job's run state, list row and
 * window, and which main-window hooks they call. Run states are written straight into the table,
 * so no engine runs behind these tests. The fixture turns hook calls into strings in one vector,
 * slot first and mode second, as in "commands 1,4", so one comparison covers their order as well
 * as their content. A queued job goes back to Idle at once, a running one only gets a flag or a
 * counter for the engine to act on, and other states are left untouched.
 */
#include "app/engine/JobControl.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// Records the main window's side of the commands in order.
class JobControlTest : public testing::JobTablesTest {
protected:
  void SetUp() override {
    // The base SetUp replaces all hooks with empty ones, so it has to run before these are
    // installed.
    JobTablesTest::SetUp();
    JobHooks& hooks = JobExecutionHooks();
    hooks.refreshJobCommands = [this](int slot, int mode) {
      calls_.push_back("commands " + std::to_string(slot) + "," + std::to_string(mode));
    };
    hooks.startNextQueuedJob = [this](int slot) {
      calls_.push_back("next " + std::to_string(slot));
    };
    hooks.startJob = [this](int slot) { calls_.push_back("start " + std::to_string(slot)); };
    // Reads wizard_ at the time of the call, so a test can switch the wizard on after SetUp.
    hooks.wizardActive = [this] { return wizard_; };
    hooks.wizardEnableDisable = [this](bool on) {
      calls_.push_back(on ? "wizard on" : "wizard off");
    };
  }

  std::vector<std::string> calls_;
  bool wizard_ = false;
};

TEST_F(JobControlTest, StopTakesAQueuedJobOutOfTheQueue) {
  const int slot = OpenJob(JobKindData);
  SetRunState(slot, JobRunStateCode::Queued);
  SetJobListStatus(slot, "In wachtrij", "Opnemen");
  // Taken before the stop, because the stop must blank the status of the row but leave its result
  // text alone.
  const std::string result = JobListOrder().Row(1).result;
  wizard_ = true;

  StopJob(slot);
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Idle);
  EXPECT_EQ(Jobs().RunState(slot).AbortRequested, 0);
  EXPECT_EQ(JobListOrder().Row(1).status, " ");
  EXPECT_EQ(JobListOrder().Row(1).result, result);  // the result stays
  // Mode 1 refreshes the commands for an idle job, and the next queued job is started last, when
  // this one has already left the queue.
  EXPECT_EQ(calls_, (std::vector<std::string>{"commands 1,1", "wizard on", "next 1"}));
  EXPECT_EQ(WindowOf(slot).log, std::vector<std::string>{"enable"});
}

TEST_F(JobControlTest, StopAsksARunningJobToAbort) {
  const int slot = OpenJob(JobKindData);
  SetRunState(slot, JobRunStateCode::Recording);

  StopJob(slot);
  EXPECT_EQ(Jobs().RunState(slot).AbortRequested, FlagOn);
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Recording);  // the engine ends it
  EXPECT_EQ(JobListOrder().Row(1).status, "Bezig met afbreken...");
  EXPECT_EQ(calls_, std::vector<std::string>{"commands 1,4"});
  EXPECT_TRUE(WindowOf(slot).log.empty());
}

TEST_F(JobControlTest, StopResumesAPausedJobFirst) {
  const int slot = OpenJob(JobKindData);
  SetRunState(slot, JobRunStateCode::WaitingForDiscs);
  // A job waiting for discs can be paused like a recording one. The pause makes a hook call of its
  // own, so the list is cleared to leave only what the stop does.
  PauseJob(slot);
  ASSERT_TRUE(WindowOf(slot).PausePressed());
  calls_.clear();

  StopJob(slot);
  EXPECT_EQ(Jobs().RunState(slot).PauseCounter, 0);
  EXPECT_FALSE(WindowOf(slot).PausePressed());
  EXPECT_EQ(Jobs().RunState(slot).AbortRequested, FlagOn);
  EXPECT_EQ(JobListOrder().Row(1).status, "Bezig met afbreken...");
  // Mode 2 comes from the resume and mode 4 from the abort, so the order shows that the pause was
  // lifted first.
  EXPECT_EQ(calls_, (std::vector<std::string>{"commands 1,2", "commands 1,4"}));
}

TEST_F(JobControlTest, PauseTogglesARunningJob) {
  const int slot = OpenJob(JobKindAudio);
  SetRunState(slot, JobRunStateCode::Recording);

  PauseJob(slot);
  // Pausing sets the counter to 1 and does not change the run state; the engine still has to reach
  // a point where it can hold.
  EXPECT_EQ(Jobs().RunState(slot).PauseCounter, 1);
  EXPECT_TRUE(WindowOf(slot).PausePressed());
  EXPECT_EQ(JobListOrder().Row(1).status, "Bezig met onderbreken...");

  // The engine counts the pause up while it blinks; any count resumes.
  Jobs().RunState(slot).PauseCounter = 6;
  PauseJob(slot);
  EXPECT_EQ(Jobs().RunState(slot).PauseCounter, 0);
  EXPECT_FALSE(WindowOf(slot).PausePressed());
  EXPECT_EQ(JobListOrder().Row(1).status, "Actief");
  EXPECT_EQ(calls_, (std::vector<std::string>{"commands 1,3", "commands 1,2"}));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Recording);
}

TEST_F(JobControlTest, PauseOnAQueuedJobStartsItAgain) {
  const int running = OpenJob(JobKindData);
  const int queued = OpenJob(JobKindData);
  SetRunState(running, JobRunStateCode::Recording);
  SetRunState(queued, JobRunStateCode::Queued);

  PauseJob(queued);
  EXPECT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Idle);
  // Pause on a queued job first takes it out of the queue as Stop does ("commands 2,1", "next 2")
  // and then starts it. Here the start is only recorded, so the state stays Idle.
  EXPECT_EQ(calls_, (std::vector<std::string>{"commands 2,1", "next 2", "start 2"}));
  EXPECT_EQ(JobListOrder().IndexOf(queued), 2);  // its place in the list stays
}

TEST_F(JobControlTest, JobsThatNeitherRunNorWaitAreLeftAlone) {
  for (JobRunStateCode code :
       {JobRunStateCode::Idle, JobRunStateCode::Succeeded, JobRunStateCode::AbortedByUser}) {
    // The three passes take slots 1 to 3, which is why slot 4 is free in the checks after the
    // loop.
    const int slot = OpenJob(JobKindData);
    SetRunState(slot, code);
    StopJob(slot);
    PauseJob(slot);
    EXPECT_EQ(Jobs().RunState(slot).RunState, code);
    EXPECT_EQ(Jobs().RunState(slot).AbortRequested, 0);
    EXPECT_EQ(Jobs().RunState(slot).PauseCounter, 0);
  }
  StopJob(4);    // a free slot
  PauseJob(40);  // no slot at all
  EXPECT_TRUE(calls_.empty());
}

TEST_F(JobControlTest, UpAndDownMoveTheSelectedRow) {
  for (int i = 0; i < 3; ++i) OpenJob(JobKindData);
  JobList& list = JobListOrder();

  // Select takes a row, counted from 1. The argument of the move commands is 2 throughout, yet
  // slot 1 moves first and slot 3 later, so the selection decides which row moves.
  list.Select(1);
  EXPECT_FALSE(MoveJobUp(2));
  EXPECT_TRUE(calls_.empty());

  EXPECT_TRUE(MoveJobDown(2));
  // The selection follows the moved job: slot 1 goes from row 1 to row 2, and row 2 is selected
  // afterwards.
  EXPECT_EQ(list.SlotsInOrder(), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(list.Selected(), 2);
  EXPECT_EQ(calls_, std::vector<std::string>{"commands 2,0"});

  list.Select(3);
  // Row 3 is the last, so the move is refused with false, as moving row 1 up was.
  EXPECT_FALSE(MoveJobDown(2));
  EXPECT_TRUE(MoveJobUp(2));
  EXPECT_EQ(list.SlotsInOrder(), (std::vector<int>{2, 3, 1}));
}

}  // namespace
}  // namespace velto
