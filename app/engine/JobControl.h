#pragma once
// Stop, Pause and the queue order commands of the main window. Stop and
// Pause act on the active job (the caller passes its slot): a queued job
// leaves the queue at once, a running job only gets its abort request or
// its pause counter, which the job engine reads between its steps. Up and
// Down move the selected row of the job list, the queue's order.

namespace velto {

// Stop: a queued job returns to idle and leaves the queue; a running job is
// asked to abort (resumed first when paused, so the engine can end it). A
// job that neither runs nor waits is left alone.
void StopJob(int slot);
// Pause: a queued job leaves the queue and is started again by Start (it
// starts now when no job runs, else it queues again at its place); a running
// job is paused, or resumed when paused.
void PauseJob(int slot);

// Up and Down on the job list's selected row; activeSlot is the active
// job, whose commands are refreshed. False when the row cannot move.
bool MoveJobUp(int activeSlot);
bool MoveJobDown(int activeSlot);

}  // namespace velto
