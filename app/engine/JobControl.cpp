/*
 * Carries out stop, pause and queue moves by changing the slot's run state and bringing the job
 * list, the pause button and the commands into line with it. A queued job is handled here at once
 * through LeaveQueue. For a running job only AbortRequested or PauseCounter is set, and the run
 * itself has to act on them.
 */
#include "JobControl.h"

#include <QAction>

#include "JobHooks.h"
#include "JobList.h"
#include "JobSlots.h"
#include "JobWindow.h"
#include "ServerJob.h"

namespace velto {
namespace {

void EnableJobWindow(int slot, bool enable) {
  if (JobWindow* window = Jobs().Window(slot)) window->JobEnableDisable(enable);
}

void SetPauseButton(int slot, bool pressed) {
  JobWindow* window = Jobs().Window(slot);
  if (!window) return;
  if (QAction* pause = window->JobButton(RunButton::Pause)) pause->setChecked(pressed);
}

// The job is made idle and its window enabled before the last hook, because that hook may wait and
// start another job; anything placed after it could meet a changed job table.
void LeaveQueue(int slot) {
  Jobs().RunState(slot).RunState = JobRunStateCode::Idle;
  SetJobListStatus(slot, " ", "");
  RefreshJobCommandsHook(slot, JobCommandsIdle);
  EnableJobWindow(slot, true);
  if (WizardIsActive() && JobExecutionHooks().wizardEnableDisable) {
    JobExecutionHooks().wizardEnableDisable(true);
  }
  // Releases the job's drives and packet writing; may wait and start another job.
  if (JobExecutionHooks().startNextQueuedJob) JobExecutionHooks().startNextQueuedJob(slot);
}

void Resume(int slot) {
  SetPauseButton(slot, false);
  Jobs().RunState(slot).PauseCounter = 0;
  SetJobListStatus(slot, "Actief", "");
  RefreshJobCommandsHook(slot, JobCommandsRunning);
}

// A PauseCounter other than 0 marks the job as paused; PauseJob and StopJob test it to decide
// whether to resume.
void Hold(int slot) {
  SetPauseButton(slot, true);
  Jobs().RunState(slot).PauseCounter = 1;
  SetJobListStatus(slot, "Bezig met onderbreken...", "");
  RefreshJobCommandsHook(slot, JobCommandsQueuedOrPaused);
}

}  // namespace

void StopJob(int slot) {
  if (!Jobs().IsOpen(slot)) return;
  const JobRunStateCode code = Jobs().RunState(slot).RunState;
  if (IsQueuedState(code)) {
    LeaveQueue(slot);
    return;
  }
  if (ServerWaitsForTicket(slot)) {
    LeaveServerStandby(slot);
    return;
  }
  // A job that is still prefetching can be stopped although its state is not an active one;
  // PauseJob makes no such exception.
  if (!IsActiveState(code) && !Jobs().RunState(slot).Prefetching) return;
  Jobs().RunState(slot).AbortRequested = FlagOn;
  // Resume writes "Actief" and the running commands, so the stopping status and commands must be
  // set after it or they would be overwritten.
  if (Jobs().RunState(slot).PauseCounter != 0) Resume(slot);
  SetJobListStatus(slot, "Bezig met afbreken...", "");
  RefreshJobCommandsHook(slot, JobCommandsStopping);
}

void PauseJob(int slot) {
  if (!Jobs().IsOpen(slot)) return;
  const JobRunStateCode code = Jobs().RunState(slot).RunState;
  if (IsQueuedState(code)) {
    LeaveQueue(slot);
    // Leaving the queue may have waited; the job is asked for afresh.
    if (Jobs().IsOpen(slot) && JobExecutionHooks().startJob) JobExecutionHooks().startJob(slot);
    return;
  }
  if (!IsActiveState(code)) return;
  if (Jobs().RunState(slot).PauseCounter != 0) {
    Resume(slot);
  } else {
    Hold(slot);
  }
}

namespace {

// The row that moves is the list's selected one, which need not belong to activeSlot; the slot
// only says whose commands to refresh, and only after a real move.
bool MoveSelectedJob(int activeSlot, bool up) {
  JobList& list = JobListOrder();
  const bool moved = up ? list.MoveUp(list.Selected()) : list.MoveDown(list.Selected());
  if (moved) RefreshJobCommandsHook(activeSlot, JobCommandsActivated);
  return moved;
}

}  // namespace

bool MoveJobUp(int activeSlot) { return MoveSelectedJob(activeSlot, true); }

bool MoveJobDown(int activeSlot) { return MoveSelectedJob(activeSlot, false); }

}  // namespace velto
