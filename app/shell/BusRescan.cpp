#include "BusRescan.h"

#include <QAction>
#include <QTreeWidget>

#include "DriveTable.h"
#include "MainWindow.h"
#include "MessageBox.h"
#include "MessageButtons.h"
#include "RoboticsSession.h"
#include "ScannedDrives.h"

namespace velto {
namespace {

int OpenJobs(const RescanHost& host) { return host.openJobCount ? host.openJobCount() : 0; }

// The table may only go when nothing holds a drive index: open job windows
// are closed when the user agrees, open disc explorers must be closed by hand.
bool NothingHoldsDrives(const DriveTable& table, const RescanHost& host) {
  if (table.OpenExplorerCount() > 0) {
    ShowMessage(kCloseExplorersMessage, MbIconInformation);
    return false;
  }
  if (OpenJobs(host) == 0) return true;
  if (ShowMessage(kCloseJobsQuestion, MbYesNo | MbIconQuestion) != IdYes) return false;
  if (host.closeAllJobs) host.closeAllJobs();
  return OpenJobs(host) == 0;
}

void Run(const std::function<void()>& step) {
  if (step) step();
}

// The start's pauses let window messages run, which could start a second
// rescan on the engine the first one is starting.
class RescanGuard {
public:
  RescanGuard() : entered_(!Running()) { Running() = true; }
  ~RescanGuard() {
    if (entered_) Running() = false;
  }
  RescanGuard(const RescanGuard&) = delete;
  RescanGuard& operator=(const RescanGuard&) = delete;
  bool Entered() const { return entered_; }

private:
  static bool& Running() {
    static bool running = false;
    return running;
  }
  bool entered_;
};

}  // namespace

RescanResult RescanBuses(qz::QzEngineClient& engine, DriveTable& table, const RescanHost& host) {
  RescanGuard guard;
  if (!guard.Entered() || !NothingHoldsDrives(table, host)) return RescanResult::Refused;

  // Robotics works with the program's engine handle: it ends before the handle does.
  const bool robotsConnected = host.robotics && host.robotics->Connected();
  if (robotsConnected) host.robotics->End();
  EndEngine(engine, table);
  Run(host.clearDriveList);

  if (!InitEngineAndScanBuses(engine, table, true, host.engineStart)) {
    Run(host.unloadMainWindow);
    return RescanResult::EngineFailed;
  }
  if (robotsConnected) host.robotics->Restart(table);
  Run(host.showScannedDrives);
  return RescanResult::Rescanned;
}

void ConnectRescanCommand(frmMain& main, RescanHost host) {
  QAction* command = main.Action("mnuToolsReScan");
  if (!command) return;
  if (!host.clearDriveList) host.clearDriveList = [&main] { main.lvwDrives->clear(); };
  if (!host.showScannedDrives)
    host.showScannedDrives = [&main] { ShowScannedDrives(main, Drives()); };
  if (!host.unloadMainWindow) host.unloadMainWindow = [&main] { main.close(); };
  QObject::connect(command, &QAction::triggered, &main,
                   [host = std::move(host)] { RescanBuses(ProgramEngine(), Drives(), host); });
}

}  // namespace velto
