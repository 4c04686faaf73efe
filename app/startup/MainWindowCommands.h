#pragma once
// What the main window's File, Edit and Window menus and its job list do.
// The File commands hand over to the job files, workspaces and job control;
// the Edit commands are carried out by the active job's window (or the
// wizard's job), found by each command's target; the Window commands arrange
// and close the job windows; the job list selects, starts and offers the
// job context menu.

#include <QPoint>

#include <functional>
#include <string>
#include <vector>

#include "app/engine/JobWindow.h"

class QMenu;

namespace velto {

class Program;
class frmMain;

// What the commands need of windows and routines built elsewhere; an unset
// hook leaves its command without effect unless said otherwise.
struct MainWindowCommandHooks {
  // frmStarter, modal over the main window.
  std::function<void()> showStarter;
  // The disc-face and print-image chooser: mode 2 disc faces and print
  // images, 3 outside label programs' print images; true with the chosen
  // path. Unset: the open dialog of the utility library.
  std::function<bool(int mode, std::string& path)> chooseDiscFace;
  // The robotics module's check of a print file; 1 accepts (and may change
  // the path). Unset, or no drive to ask with: no check.
  std::function<int(int unitId, int robotSet, std::string& path, int printCounter)> checkValidPrint;
  // Unloads a job window (its unload frees the slot). Unset: its frame closes.
  std::function<void(int slot)> unloadJobWindow;
  // The printer commands of the File menu.
  std::function<void()> printerSetup;
  std::function<void()> printerDiscSetup;
  std::function<void()> printOnly;
};
MainWindowCommandHooks& MainWindowCommandExecutionHooks();

// The disc-face chooser through the hook (mode as there), starting from path;
// true with the chosen file in path.
bool ChooseDiscFace(int mode, std::string& path);

// Connects the File, Edit and Window commands and the job list of the main
// window and installs the refresh routines; called before the window loads.
void ConnectMainWindowCommands(frmMain& main);
// Makes the program wire the commands into its main window as it creates
// it, and open job files and workspaces from its command line.
void WireMainCommands(Program& program);

// The commands, for the menus and for tests.
void StarterCommand(bool ctrlAndShiftHeld);
void SaveCommand();
void SaveAsCommand();
// Close All: false when a job is still open afterwards.
bool CloseAllJobs();
void LoadWorkspaceCommand(int index);
// The job's slot the command goes to by its target; 0 when none.
int CommandTargetSlot(CommandTarget target);
void ForwardEditCommand(JobCommand command);
void SelectDiscFace();
void ArrangeWindows(const std::string& how);  // "cascade", "horizontal", "vertical", "icons"

// The job list.
void ShowJobListRows(frmMain& main);
void JobListClick();
void JobListDoubleClick();
void JobListContextMenu(const QPoint& globalPosition);
void JobListColumnClick(int column);  // 1-based

// Pops the job context menu up (the File menu); tests replace it.
std::function<void(QMenu& menu, const QPoint& at)>& ContextMenuPopup();
// The entries the job context menu hides while it is up.
const std::vector<std::string>& ContextMenuHiddenEntries();

}  // namespace velto
