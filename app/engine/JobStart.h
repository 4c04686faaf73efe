#pragma once
// The Start command and the queue. Start checks the job against its drives,
// discs, sources, the temporary folder and the settings, asking the user
// where a choice is possible; then it queues the job (another job runs) or
// starts it and arms its window's timer, whose events drive the job engine.
//
// Every job that was queued or started has exactly one later call of
// StartNextQueuedJob (its run ended, it left the queue, or its start gave
// up), which gives back its drive reservations and its packet-writing
// suspension and starts the next job of the queue when none runs.

#include <string>

namespace velto {

// Start on the job of the slot (the active job, or the server window's own).
void StartJob(int slot);
// Reserves the job's drives (a copy job's reader first) and shows the
// running and queued counts.
void EnterRunningState(int slot);
// The job of the slot ended, left the queue or failed to start: releases
// what it holds and, when no job runs any more, starts the first queued job
// of the job list 3 seconds later.
void StartNextQueuedJob(int slot);
// A robot reports a drive that does not respond: offers to close every job
// and rescan the buses.
void OfferRescan(int slot);

// The running and queued counts: "%1 taak/taken actief" and ", %1
// taak/taken in wachtrij"; "" when no job runs or waits.
std::string RunningJobsText();

// Puts Start, the queue and the engine tick into the job execution hooks.
void InstallJobEngineHooks();

}  // namespace velto
