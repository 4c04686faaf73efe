#pragma once
// What job execution calls of the main window and the parts around it: the
// command-state refreshes, the message pump, the queue and the wizard. The
// program's start-up fills these in; a hook left empty is skipped, so tests
// set only the ones they watch.

#include <cstdint>
#include <functional>
#include <string>

namespace velto {

namespace qz {
class QzEngineClient;
}
class ProgressBox;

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
  // The wizard's progress picture, for the run of its job (the slot given);
  // nullptr for any other job.
  std::function<ProgressBox*(int slot)> wizardProgressBox;
  // The job that left the queue or ended: releases its drives and packet
  // writing and starts the next queued job.
  std::function<void(int slot)> startNextQueuedJob;
  // Start on the job (checks it, then queues or starts it).
  std::function<void(int slot)> startJob;

  // The engine the job routines call. Unset: the program's engine.
  std::function<qz::QzEngineClient*()> engine;
  // The activity log: LogAdd for a job (0: the program) and LogSave of the
  // log file in the data folder.
  std::function<void(int job, int code, const std::string& text)> logAdd;
  std::function<void()> logSave;
  // Status bar panels: panel 2's text and panel 1's LED ("btbRunning",
  // "btbIdle").
  std::function<void(const std::string& text, const std::string& ledKey)> showRunningJobs;
  // The sound of a finished job (SoundATune's resource id) when sounds are
  // on, and the system beep of an aborted one (the message box icon flag).
  std::function<void(int soundId)> playSound;
  std::function<void(std::uint32_t iconFlag)> beep;
  // The options dialog opened on one of its pages ("Tijdelijk"): true when
  // the user closed it with OK, so that what it may have changed is worth
  // checking again.
  std::function<bool(const std::string& page)> showOptionsPage;
  // The print window of a separate disc printer, for the job's discs.
  std::function<void(int slot)> showPrintJob;
  // The file a robot's own printer prints for a disc: a disc face drawn
  // into a print image with its merge values for the copy and round. Empty:
  // the label file itself.
  std::function<std::string(const std::string& path, int copy, int round)> robotPrintFile;
  // Whether the outside label program is running (it holds disc-face files
  // of the .std kind open).
  std::function<bool()> labelProgramRunning;
  // The eraser window on one drive, quick erase, modal: 1 when erased.
  std::function<int(int drive)> eraseDiscQuickly;
  // The "Alles sluiten" command; true when no job is left open.
  std::function<bool()> closeAllJobs;
  // The "Bussen opnieuw scannen" command.
  std::function<void()> rescanBuses;
  // Restores a minimised main window before the result box.
  std::function<void()> restoreMainWindow;
  // The wizard's caption for the job's kind, in place of the job's path in
  // the result box.
  std::function<std::string(std::int32_t kind)> wizardJobCaption;
  // The data-job scanner over the job's entries: pass 0 checks the names,
  // 1 adds every folder and file to the job's data image, 2 verifies a
  // recorded disc against the sources. False when the walk was refused or
  // cancelled. Unset: nothing is scanned and the walk fails.
  std::function<bool(int slot, int pass)> scanJobFiles;
  // An audio job's tracks taken from audio CDs, extracted before it starts:
  // -1 when all are there. Unset: such a job cannot start.
  std::function<int(int slot)> prefetchAudioTracks;
};

// The hooks of the running program.
JobHooks& JobExecutionHooks();

// The recording engine for the job routines; nullptr while none is loaded.
qz::QzEngineClient* RecordingEngine();

// Lets window messages run for the nominal milliseconds given (0: once);
// without a hook the Qt event loop runs here, scaled by the clock.
void GoEventsHook(int milliseconds);
// The same between the polls of a loop: the wait lasts at least a
// millisecond, so a clock that makes the wait nothing does not make the
// loop spin the user-interface thread, yet a poll for something that ends
// in a few milliseconds at such a clock (a robot's move) sees it end then.
void GoEventsPollHook(int milliseconds);
// Calls of the hooks that skip an empty one.
void RefreshJobCommandsHook(int slot, int mode);
bool WizardIsActive();
// The progress picture of the slot's run: the wizard's while it runs the
// job, else the job window's.
ProgressBox* JobProgressBox(int slot, ProgressBox* windowBox);
// The options dialog on a page; false when the user cancelled it or there
// is none to show (the caller then gives up rather than ask again).
bool ShowOptionsPageHook(const std::string& page);
// The temporary folder lacks neededKB: the user is told and offered the
// options' temporary-folder page. True when he went there (the folder may
// have changed); false when he declined or no page could be shown.
bool OfferTempFolderOptions(std::int64_t neededKB);
void LogJobEvent(int job, int code, const std::string& text);

}  // namespace velto
