/*
 * Ties the disc-face, print and label functions to the places that call them: menu actions, the
 * hook records of the main window and the jobs, and the job windows' services.
 * ConnectDiscFaceCommands does this for a main window, WireDiscFaceCommands for the program's own
 * command table. The stored functions hold references, so window and program have to outlive their
 * use.
 */
#include "DiscFaceCommands.h"

#include <QAction>

#include "MainWindowCommands.h"
#include "Program.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobHooks.h"
#include "app/shell/MainWindow.h"
#include "app/editors/JobFrame.h"
#include "app/editors/JobWindowHost.h"
#include "app/tools/DiscFaceEditor.h"
#include "app/tools/LabelPrograms.h"
#include "app/tools/PrintPositionDialog.h"
#include "app/tools/PrintRuns.h"
#include "app/engine/Robotics.h"
#include "app/tools/RobotLabels.h"

namespace velto {
namespace {

void ShowPrintPosition(QWidget* owner) {
  frmPrintPosCrop dialog(owner);
  dialog.exec();
}

}  // namespace

void ConnectDiscFaceCommands(frmMain& main) {
  for (const char* name : {"mnuToolsDiscFaceEditor", "mnuFilePrinterDiscSetup", "mnuFilePrint"})
    CommandsAwaitingTheirWindow().erase(name);
  if (QAction* editor = main.Action("mnuToolsDiscFaceEditor")) {
    editor->setEnabled(true);
    // The window is the connection's context, so the connection ends with it; the hooks set below
    // have no such tie.
    QObject::connect(editor, &QAction::triggered, &main, [&main] { ShowDiscFaceEditor(&main); });
  }
  for (const char* name : {"mnuFilePrinterDiscSetup", "mnuFilePrint"})
    if (QAction* action = main.Action(name)) action->setEnabled(true);
  MainWindowCommandHooks& hooks = MainWindowCommandExecutionHooks();
  hooks.printerDiscSetup = [&main] { ShowPrintPosition(&main); };
  hooks.printOnly = [&main] {
    frmPrintOnly dialog(&main);
    dialog.exec();
  };
  hooks.chooseDiscFace = [&main](int mode, std::string& path) {
    return ChooseDiscFaceOrPrintImage(&main, mode, path);
  };
  frmDiscFaceEditor::PrintPositionDialog() = ShowPrintPosition;
  JobExecutionHooks().showPrintJob = [&main](int slot) { ShowPrintJob(&main, slot); };
  // Robotics() is asked at each print, not once at connection.
  JobExecutionHooks().robotPrintFile = [](const std::string& path, int copy, int round) {
    return RobotPrintFile(path, copy, round, Robotics());
  };
  JobWindowServices().discusAppPath = GetDiscusAppPath;
  JobWindowServices().launchLabeler = [](int slot) {
    // The job is marked modified only when the launch reports true.
    if (LaunchLabeler(slot)) MarkJobModified(slot);
  };
}

void WireDiscFaceCommands(Program& program) {
  program.Commands().openDiscFace = [&program](const std::string& path) {
    // The main window is looked up when the command runs, so it need not exist at wiring.
    ShowDiscFaceEditor(program.MainWindow(), path);
  };
}

}  // namespace velto
