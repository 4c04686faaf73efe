/*
 * Binds the disc menu commands and the file finder to the windows that do the work. A click looks
 * up the drives selected at that moment and passes them to the eraser or the explorer.
 * ConnectToolCommands also fills the job windows' services and the job routines' erase hook, so
 * that jobs reach the same finder and eraser as the menu.
 */
#include "ToolCommands.h"

#include <QAction>

#include <vector>

#include "ToolsAndHelpCommands.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/DriveList.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/shell/DriveTable.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PlainCaption.h"
#include "app/shell/TextTemplates.h"
#include "app/tools/DiscExplorer.h"
#include "app/tools/EraseWindow.h"
#include "app/tools/FileFinder.h"
#include "app/editors/JobWindowHost.h"

namespace velto {
namespace {

constexpr char kEraseQuestion[] =
    "Weet u zeker dat u %1 de volledige inhoud wilt wissen van de schijf of schijven in het "
    "gemarkeerde stations?";
constexpr char kDoneText[] = "Bewerking met succes voltooid.";

QWidget* Owner() { return AttachedMainWindow(); }

}  // namespace

// The busy check comes first, so no question appears while jobs run or wait. The menu item's own
// caption fills %1, and No is the default button, so a stray Enter erases nothing.
void EraseCommand(int mode) {
  if (RefusedWhileJobsBusy()) return;
  frmMain* main = AttachedMainWindow();
  QAction* item = main ? main->Action("mnuDriveEraseDisc", mode) : nullptr;
  const std::string caption = item ? item->text().toStdString() : std::string();
  if (ShowMessage(FormatText(kEraseQuestion, PlainCaption(caption)),
                  MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
    return;
  // Filtered after the question is answered: a selected drive whose explorer is open is not
  // kDriveFree and is left out.
  std::vector<int> drives;
  for (const int drive : SelectedDrives())
    if (Drives()[drive].UseState == kDriveFree) drives.push_back(drive);
  if (ShowEraser(mode, drives, Owner()) == 1) ShowMessage(kDoneText, MbIconInformation);
}

// Does nothing when no drive or more than one is selected.
void ExplorerCommand(int paneMode) {
  const std::vector<int> drives = SelectedDrives();
  if (drives.size() == 1) OpenDiscExplorer(drives.front(), paneMode, Owner());
}

void ConnectToolCommands(frmMain& main) {
  for (const int pane : {kNoPane, kImagePane, kTrackPane}) {
    if (QAction* action = main.Action("mnuDriveDiscInfo", pane))
      QObject::connect(action, &QAction::triggered, &main, [pane] { ExplorerCommand(pane); });
  }
  for (const int mode : {kEraseQuick, kEraseFull}) {
    if (QAction* action = main.Action("mnuDriveEraseDisc", mode))
      QObject::connect(action, &QAction::triggered, &main, [mode] { EraseCommand(mode); });
  }
  if (QAction* action = main.Action("mnuToolsDCXFinder"))
    QObject::connect(action, &QAction::triggered, &main,
                     [] { ShowFinder(kFinderBrowse, kFindImages, Owner()); });
  JobWindowServices().findImageFile = []() -> std::optional<std::string> {
    const FinderChoice choice = ShowFinder(kFinderChooseOne, kFindImages, Owner());
    // Any count other than one becomes nullopt, so the caller gets one path or no answer.
    if (choice.count != 1) return std::nullopt;
    return choice.text;
  };
  JobWindowServices().findFiles = [](int kind) {
    // One by one: a name holding a line break stays one name, and the window refuses it.
    return ShowFinder(kFinderChooseSeveral, kind, Owner()).paths;
  };
  JobExecutionHooks().eraseDiscQuickly = [](int drive) {
    return ShowEraser(kEraseQuick, {drive}, Owner());
  };
}

}  // namespace velto
