#pragma once
// The refresh routines of the main window's command state. Each recomputes
// its controls from the current jobs, selection and settings (CommandState.h)
// and writes them into the shared actions of the menus and toolbars and into
// the active job window's toolbars; none keeps state of its own.
//
// The routines work on the main window attached with AttachMainCommands;
// without one they change nothing (the job window's own toolbars still
// follow RefreshJobCommands).

#include <functional>
#include <set>
#include <string>

#include "CommandState.h"

class QAction;
class QMdiSubWindow;
class QWidget;

namespace velto {

class frmMain;
class frmLogo;
class JobWindow;

// What the command routines ask of parts built elsewhere; an unset hook has
// the default said.
struct MainCommandHooks {
  // The guided wizard's job and window while it is up. Unset: no wizard.
  std::function<int()> wizardJob;
  std::function<QWidget*()> wizardWindow;
  // The selection of the wizard's own list, counted as the job window's.
  std::function<ListSelection()> wizardSelection;
  // The wizard's buttons that follow the job window's edit toolbar (Delete,
  // Up, Down) and run toolbar (Start, Stop) for the wizard's job; nullptr
  // where the wizard's page has none.
  std::function<QAction*(EditButton)> wizardEditButton;
  std::function<QAction*(RunButton)> wizardRunButton;
  // A robot with a printer is connected. Unset: none.
  std::function<bool()> robotPrinterPresent;
  // Opens a job file dropped on the logo window. Unset: nothing opens.
  std::function<void(const std::string& path)> openJobFile;
};
MainCommandHooks& MainCommandExecutionHooks();

void AttachMainCommands(frmMain* main);

// The commands whose window a later part of the program brings: they stay
// disabled, whatever the refresh routines compute for them.
std::set<std::string>& CommandsAwaitingTheirWindow();
// Disables them in the attached main window, for good: called once.
void KeepCommandsAwaitingTheirWindowDisabled();
frmMain* AttachedMainWindow();

// The document-area frame of a job window (its sub-window), or its own
// widget when it is not in the document area; nullptr without a widget.
QWidget* JobWindowFrame(JobWindow& window);
// The slot of the active job: the job whose window is the document area's
// active child; 0 when none (no job, or the logo window is active).
int ActiveJob();

// The Edit menu and the job window's edit toolbar; slot -1 for no job.
// For the wizard's job the selection is the wizard's list, and the wizard's
// delete, up and down buttons follow too.
void RefreshEditCommands(int slot);
// The Drive menu and its buttons for the drives selected in the drive list;
// the number selected (0 after an error).
int RefreshDriveCommands();
// The job commands and the job window's run toolbar; slot -1 for no job.
// For the wizard's job the wizard's Start and Stop follow too.
void RefreshJobCommands(int slot, int mode);
// The open-job count in status panel 3; the Edit menu goes with the last job.
void RefreshOpenJobCount();
// The first job window is there: the logo goes, the Window commands come.
void EnableWindowCommands();
// No job is open: the logo window (when its option is on) and no Window commands.
void ShowIdleLogo();
void CenterIdleLogo();
// The logo window while it is up.
frmLogo* IdleLogoWindow();

// Puts the routines into the job execution hooks and the main window's hooks.
void InstallCommandRefreshHooks(frmMain& main);

}  // namespace velto
