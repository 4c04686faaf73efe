#include "ScannedDrives.h"

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

#include <optional>

#include "AppSettings.h"
#include "DriveTable.h"
#include "MainWindow.h"
#include "UtilityLibrary.h"
#include "VersionReport.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// The commands that have nothing to act on while the table is empty.
constexpr const char* kDriveViewCommands[] = {"btbLargeIcons",     "btbDetails",
                                              "mnuViewLargeIcons", "mnuViewDetails",
                                              "mnuViewReverse",    "mnuToolsDrivesSetting"};

// A version that cannot be read makes the line say the file was not found;
// the report never fails for it.
std::optional<FileVersion> ReadVersionQuietly(const std::string& path) {
  try {
    return ReadComponentVersion(path);
  } catch (const UtilityLibraryError&) {
    return std::nullopt;
  }
}

void EnableDriveViewCommands(frmMain& main, bool enabled) {
  for (const char* name : kDriveViewCommands) {
    if (QAction* action = main.Action(name)) action->setEnabled(enabled);
  }
}

void SelectFirstRow(QTreeWidget* list) {
  QTreeWidgetItem* first = list->topLevelItem(0);
  if (!first) return;
  list->clearSelection();
  list->setCurrentItem(first);
  first->setSelected(true);
}

}  // namespace

std::string EngineVersionLine() {
  return FileVersionLine(RunningComponentFolders().programFolder,
                         qz::QzEngineClient::kEngineLibrary, ReadVersionQuietly);
}

std::string DriveReportText(const DriveTable& table, const std::string& engineVersionLine) {
  std::string report = "\r\n\r\n--- " + engineVersionLine + " ---\r\n";
  for (const DriveInfo& drive : table) {
    report += DriveDisplayName(drive) + " " + drive.Firmware + " - " +
              std::to_string(drive.UnitType) + "," + std::to_string(drive.Capabilities) + "," +
              std::to_string(drive.Model) + "\r\n";
  }
  return report + "---\r\n\r\n";
}

void ShowScannedDrives(frmMain& main, const DriveTable& table) {
  const bool anyDrive = table.DriveCount() > 0;
  main.lvwDrives->setVisible(anyDrive);
  main.lblNoDrives->setVisible(!anyDrive);
  // Enabled again too, so a rescan that finds drives after none brings the commands back.
  EnableDriveViewCommands(main, anyDrive);
  if (anyDrive) {
    if (Settings().LargeIcons != 0)
      main.ShowLargeIcons();
    else
      main.ShowDetails();
    SelectFirstRow(main.lvwDrives);
  }
  Settings().DriveReport = DriveReportText(table, EngineVersionLine());
}

}  // namespace velto
