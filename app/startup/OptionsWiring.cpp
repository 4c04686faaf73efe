/*
 * Ties the options dialog to the running program. ConnectOptions gives the dialog its drive and
 * speed routines and hands it ApplyOptionsAtOnce, which reads the shared settings and pushes them
 * into the main window, the log and the open job windows. New values must therefore be stored in
 * the settings before ApplyOptionsAtOnce runs.
 */
#include "OptionsWiring.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "app/engine/CommandRefresh.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobWindow.h"
#include "app/engine/SpeedCombo.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/LogWindow.h"
#include "app/shell/MainWindow.h"
#include "app/shell/OptionsDialog.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

constexpr int kAutorunShieldPanel = 6;

// Entry n belongs to drive n of the drive table; without drives the list is empty.
std::vector<std::int32_t> DriveLinkTechs() {
  std::vector<std::int32_t> techs;
  for (int drive = 0; drive < Drives().DriveCount(); ++drive)
    techs.push_back(Drives()[drive].LinkTech);
  return techs;
}

// A library failure becomes an empty path, so the dialog gets an answer instead of an exception.
std::string SystemTempFolder() {
  try {
    return UtilityLibrary::Instance().GetWinTempPath();
  } catch (const UtilityLibraryError&) {
    return {};
  }
}

void StyleJobWindow(JobWindow& window, bool gridLines, bool flat) {
  QWidget* widget = window.Widget();
  if (!widget) return;
  if (auto* list = qobject_cast<QTreeWidget*>(window.EntryListView()))
    SetGridLines(list, gridLines);
  // The buttons are reached through their actions; widgetForAction can also give another kind of
  // widget or null, and the cast skips both.
  for (QToolBar* toolbar : widget->findChildren<QToolBar*>())
    for (QAction* action : toolbar->actions())
      if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
        button->setAutoRaise(flat);
  window.Form_Resize();
}

}  // namespace

void ApplyOptionsAtOnce(frmMain& main) {
  const AppSettings& s = Settings();
  if (QLabel* panel = main.StatusPanel(kAutorunShieldPanel))
    panel->setText(s.AutorunShield == 1 ? "Afscherming Autorun AAN  "
                                        : "Afscherming Autorun UIT  ");
  const bool gridLines = s.GridLines != 0;
  const bool flat = s.FlatToolbars != 0;
  main.SetJobListGridLines(gridLines);
  if (frmLog* log = main.LogWindow()) log->SetGridLines(gridLines);
  main.SetFlatToolbars(flat);
  // Slots count from 1 and can have gaps, so a closed slot is skipped and does not end the loop.
  for (int slot = 1; slot <= Jobs().Count(); ++slot) {
    if (!Jobs().IsOpen(slot)) continue;
    if (JobWindow* window = Jobs().Window(slot)) StyleJobWindow(*window, gridLines, flat);
  }
  main.ArrangeDrivePane();
  // A changed VIDEO_TS rule shows in the data jobs' entries.
  if (Edition().ManagesDvd()) {
    for (int slot = 1; slot <= Jobs().Count(); ++slot) {
      if (!Jobs().IsOpen(slot) || Jobs().Record(slot).Kind != JobKindData) continue;
      if (JobWindow* window = Jobs().Window(slot)) window->Command_Refresh();
    }
  }
  if (CountOpenJobs() == 0) {
    EnableWindowCommands();
    ShowIdleLogo();
  }
}

void ConnectOptions(frmMain& main) {
  OptionsServices& services = OptionsDialogServices();
  services.fillSpeeds = [](QComboBox* combo, std::int32_t stored) {
    FillAllDrivesSpeedCombo(combo);
    SelectComboSpeed(combo, stored);
  };
  services.chosenSpeed = GetComboSpeed;
  services.linkTechs = DriveLinkTechs;
  services.systemTempFolder = SystemTempFolder;
  // The closures outlive this call and may outlive the window. The QPointer turns null when the
  // window is destroyed, and applyAtOnce then does nothing instead of touching freed memory.
  QPointer<frmMain> window(&main);
  services.applyAtOnce = [window] {
    if (window) ApplyOptionsAtOnce(*window);
  };
  if (QAction* options = main.Action("mnuToolsOptions"))
    QObject::connect(options, &QAction::triggered, &main, [window] { ShowOptions(window); });
  JobExecutionHooks().showOptionsPage = [window](const std::string& page) {
    return ShowOptionsOnPage(page, window);
  };
}

}  // namespace velto
