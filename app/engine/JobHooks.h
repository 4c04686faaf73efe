#pragma once
// What job execution calls of the main window and the parts around it: the
// command-state refreshes, the message pump, the queue and the wizard. The
// program's start-up fills these in; a hook left empty is skipped, so tests
// set only the ones they watch.

#include <functional>

namespace velto {

// RefreshJobCommands modes: 0 the window was activated, 1 idle, 2 running,
// 3 queued or paused, 4 stopping.
enum JobCommandMode {
  JobCommandsActivated = 0,
  JobCommandsIdle,
  JobCommandsRunning,
  JobCommandsQueuedOrPaused,
  JobCommandsStopping
};

struct JobHooks {
  // Lets window messages run for the milliseconds given (0 once).
  std::function<void(int milliseconds)> goEvents;
  // The job's run and edit commands; slot -1 for no job.
  std::function<void(int slot, int mode)> refreshJobCommands;
  std::function<void(int slot)> refreshEditCommands;
  std::function<void()> refreshDriveCommands;
  // Drive-list icons by role in the job; -1 the plain icons.
  std::function<void(int slot)> updateDriveIcons;
  std::function<void()> showIdleLogo;
  // The open-job count in the status bar.
  std::function<void()> refreshOpenJobCount;
  // The guided wizard holds a job while it is up.
  std::function<bool()> wizardActive;
  // The wizard's own JobEnableDisable.
  std::function<void(bool enable)> wizardEnableDisable;
  // The job that left the queue or ended: releases its drives and packet
  // writing and starts the next queued job.
  std::function<void(int slot)> startNextQueuedJob;
  // Start on the job (checks it, then queues or starts it).
  std::function<void(int slot)> startJob;
};

// The hooks of the running program.
JobHooks& JobExecutionHooks();

// Calls of the hooks that skip an empty one.
void GoEventsHook(int milliseconds);
void RefreshJobCommandsHook(int slot, int mode);
bool WizardIsActive();

}  // namespace velto
