#include "ToolsAndHelpCommands.h"

#include <QAction>

#include "app/engine/CommandRefresh.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/MainWindow.h"
#include "TapeCommands.h"

namespace velto {
namespace {

// The commands whose windows and programs come with later parts of the
// program: the starter, the drive tuning, the image tools, the outside
// programs, the options, the help pages and links, the support report and
// the robot's own dialogs.
const char* const kAwaitingTheirWindow[] = {
    "mnuFileNew",
    "mnuDriveExplProp(1)",     "mnuDriveExplProp(2)",
    "mnuToolsDrivesSetting",   "mnuToolsDCXProperties",
    "mnuToolsCheckAddPostGap",
    "mnuToolsBrowser",         "mnuToolsExplorer",      "mnuToolsCDPlayer",
    "mnuToolsMediaPlyer",      "mnuToolsTile",          "mnuToolsUntile",
    "mnuToolsOptions",         "mnuHelpContents",       "mnuCalvoraHome",
    "mnuCalvoraStore",         "mnuHelpTutorials",      "mnuHelpKnowledgeBase",
    "mnuDiagpkRep",
    "mnuRoboServices",         "mnuRoboMovements",      "mnuRoboOptions",
};

}  // namespace

void ConnectToolsAndHelpCommands(frmMain& main) {
  if (QAction* about = main.Action("mnuHelpAbout"))
    QObject::connect(about, &QAction::triggered, &main, [&main] { ShowAboutWindow(&main); });
  ConnectTapeCommands(main);
  std::set<std::string>& awaiting = CommandsAwaitingTheirWindow();
  awaiting.insert(std::begin(kAwaitingTheirWindow), std::end(kAwaitingTheirWindow));
  KeepCommandsAwaitingTheirWindowDisabled();
}

}  // namespace velto
