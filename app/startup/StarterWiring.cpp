/*
 * Connects the starter window to the program's commands and carries out its master image entry.
 * The showStarter hook set by ConnectStarter builds a new set of services at each showing, and
 * BuildMasterImage is one of them. That function gets its drive from MasterImageDrive, checks it
 * against started jobs and its disc, and then acts on the drive's UseState.
 */
#include "StarterWiring.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "JobFiles.h"
#include "MainWindowCommands.h"
#include "PendingSteps.h"
#include "ToolsAndHelpCommands.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/NewJob.h"
#include "app/engine/Robotics.h"
#include "app/engine/Trays.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineStart.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PlainCaption.h"
#include "app/shell/StarterWindow.h"
#include "app/shell/WildcardMatch.h"

namespace velto {
namespace {

constexpr int kWholeDiscImageMode = 1;

void Beep() {
  if (JobExecutionHooks().beep)
    JobExecutionHooks().beep(0);
  else
    QApplication::beep();
}

StarterServices ServicesFor(frmMain& main) {
  StarterServices services;
  // Read at each showing, so the starter follows the menu's present text.
  if (QAction* copy = main.Action("mnuNewJob", 0))
    services.copyJobCaption = PlainCaption(copy->text().toStdString());
  services.newJob = [](int index) { NewJob(index); };
  services.openJob = [] { OpenJobFile(); };
  services.buildMasterImage = BuildMasterImage;
  return services;
}

}  // namespace

int MasterImageDrive() {
  if (RoboticsConnected()) {
    for (int drive = 0; drive < Drives().DriveCount(); ++drive) {
      // The first match in table order wins: with the names "", "Duplicator A" and "Publisher B"
      // for drives 0 to 2 the answer is 1. Case counts.
      const std::string& robot = Drives()[drive].RobotName;
      if (MatchesWildcard(robot, "Publisher*", kCaseSensitive) ||
          MatchesWildcard(robot, "Duplicator*", kCaseSensitive))
        return drive;
    }
  }
  // An empty table gives 0 as well, so the caller must check DriveCount first, as BuildMasterImage
  // does.
  return 0;
}

void BuildMasterImage(QWidget* starter) {
  if (Drives().DriveCount() == 0) return;
  const int drive = MasterImageDrive();
  // A drive that a job uses keeps its tray: asked before anything moves.
  if (DriveUsedByStartedJob(drive)) {
    Beep();
    return;
  }
  const DiscInfo disc =
      GetDiscInfo(ProgramEngine(), Drives().ProgramHandle, drive, std::string(), false);
  if (disc.result != 1) {
    OpenTray(drive);
    ShowMessage("Plaats de Master schijf in de geopende drive", MbIconInformation);
    CloseTray(drive);
  }
  // The table may have changed while the message was up: with drive 1 chosen and one drive left,
  // the index would lie past the end.
  if (drive >= Drives().DriveCount()) return;
  DriveInfo& info = Drives()[drive];
  // Read only after the message, so an explorer opened on the drive in the meantime is brought
  // forward instead of a second one being opened.
  switch (info.UseState) {
    case kDriveFree: {
      const ToolsCommandHooks& hooks = ToolsCommandExecutionHooks();
      if (hooks.openDiscExplorer)
        hooks.openDiscExplorer(drive, kWholeDiscImageMode, starter);
      else
        TellNotAvailable("De schijfverkenner");
      break;
    }
    case kDriveExplorerOpen:
      if (info.Explorer) {
        info.Explorer->activateWindow();
        info.Explorer->raise();
      }
      break;
    default:
      Beep();
      break;
  }
}

void ConnectStarter(frmMain& main) {
  // The hook can outlive the window; the QPointer turns null when the window is destroyed, and the
  // hook then does nothing.
  QPointer<frmMain> window(&main);
  MainWindowCommandExecutionHooks().showStarter = [window] {
    if (window) ShowStarterWindow(ServicesFor(*window), window);
  };
}

}  // namespace velto
