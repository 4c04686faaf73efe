/*
 * Checks what follows a drive scan: the report text by itself, then ShowScannedDrives on a real
 * main window. The fixture replaces the window's fillDriveList hook with one that records the
 * requested view and fills the list from the test's table. A test sets the table and Settings(),
 * calls ShowScannedDrives, and inspects the list, the label, the actions and the stored report.
 * Settings() is shared by the whole program, so the fixture puts its defaults back first.
 */
#include "app/shell/ScannedDrives.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "ShellTestApp.h"
#include "TempFolder.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/MainWindow.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// These actions are expected to switch together: all enabled with a drive in the table, all
// disabled without one.
constexpr const char* kDriveViewCommands[] = {"btbLargeIcons",     "btbDetails",
                                              "mnuViewLargeIcons", "mnuViewDetails",
                                              "mnuViewReverse",    "mnuToolsDrivesSetting"};

DriveInfo Drive(std::int32_t unitId, char letter, std::string name, std::int32_t type,
                std::int32_t capabilities, std::int32_t model) {
  DriveInfo drive;
  drive.UnitId = unitId;
  drive.Letter = letter;
  drive.Host = 1;
  // The last digit of the unit id becomes the target, which the report prints as "ID:"; 1002 gives
  // ID:2.
  drive.Target = unitId % 10;
  drive.Name = std::move(name);
  drive.Firmware = "2.05";
  drive.UnitType = type;
  drive.Capabilities = capabilities;
  drive.Model = model;
  return drive;
}

DriveTable TwoDrives() {
  DriveTable table;
  table.Add(Drive(1001, 'D', "Lumira DVD-ROM LD-1648", 7, 0x101, 300), KindDvdRom);
  // Letter 0 means that the drive has no letter, and the report then leaves out the "(D:)" part.
  table.Add(Drive(1002, 0, "Optivex DVR-2216A", 9, 0x7F07, 2216), KindDvdRw);
  return table;
}

TEST(DriveReportText, EngineLineBetweenMarksThenOneLinePerDrive) {
  // Each drive line ends with the type, capabilities and model in decimal: 0x101 prints as 257 and
  // 0x7F07 as 32519.
  EXPECT_EQ(DriveReportText(TwoDrives(), "libQz.so   1.0.0.0   (1.024 Bytes)"),
            "\r\n\r\n--- libQz.so   1.0.0.0   (1.024 Bytes) ---\r\n"
            "Host:1 ID:1 (D:) - Lumira DVD-ROM LD-1648 2.05 - 7,257,300\r\n"
            "Host:1 ID:2 - Optivex DVR-2216A 2.05 - 9,32519,2216\r\n"
            "---\r\n\r\n");
  EXPECT_EQ(DriveReportText(DriveTable(), "x"), "\r\n\r\n--- x ---\r\n---\r\n\r\n");
}

class ShowScannedDrivesTest : public ::testing::Test {
protected:
  ShowScannedDrivesTest() {
    ApplySettingsDefaults(Settings(), Edition(), temp.Path());
    Settings().TempFolder = temp.Path();
    // The hooks are replaced before Load, so that whatever Load calls through them already meets
    // the fakes.
    window.Hooks().systemTempFolder = [] { return std::string(); };
    window.Hooks().fillDriveList = [this](bool largeIcons, bool) {
      fills.push_back(largeIcons);
      window.lvwDrives->clear();
      for (const DriveInfo& drive : table)
        window.lvwDrives->addTopLevelItem(
            new QTreeWidgetItem({QString::fromStdString(drive.Name)}));
    };
    window.Load(true);
  }

  bool CommandsEnabled() const {
    bool all = true;
    for (const char* name : kDriveViewCommands) all = all && window.Action(name)->isEnabled();
    return all;
  }
  // Not the same as negating CommandsEnabled, which would already be satisfied by a single
  // disabled action.
  bool AnyCommandEnabled() const {
    bool any = false;
    for (const char* name : kDriveViewCommands) any = any || window.Action(name)->isEnabled();
    return any;
  }

  // Both folders are declared before the window, so they are destroyed after it.
  testing::ScopedDataFolder data;
  testing::TempFolder temp;
  frmMain window;
  DriveTable table;
  std::vector<bool> fills;
};

TEST_F(ShowScannedDrivesTest, NoDriveShowsTheLabelAndDisablesTheDriveViews) {
  ShowScannedDrives(window, table);
  EXPECT_TRUE(window.lvwDrives->isHidden());
  EXPECT_FALSE(window.lblNoDrives->isHidden());
  EXPECT_EQ(window.lblNoDrives->text().toStdString(),
            "Er zijn geen CD- of DVD-stations gevonden op deze computer.");
  EXPECT_FALSE(AnyCommandEnabled());
  EXPECT_TRUE(fills.empty());
  // Only the two ends are compared, because the engine's version and size stand between them.
  EXPECT_TRUE(Settings().DriveReport.starts_with("\r\n\r\n--- libQz.so"));
  EXPECT_TRUE(Settings().DriveReport.ends_with(" ---\r\n---\r\n\r\n"));
}

TEST_F(ShowScannedDrivesTest, DrivesFillTheListInTheChosenViewAndSelectTheFirst) {
  ShowScannedDrives(window, table);  // none first, as after a start without drives
  table = TwoDrives();
  Settings().LargeIcons = -1;
  ShowScannedDrives(window, table);

  EXPECT_FALSE(window.lvwDrives->isHidden());
  EXPECT_TRUE(window.lblNoDrives->isHidden());
  EXPECT_TRUE(CommandsEnabled());
  EXPECT_EQ(fills, std::vector<bool>{true});
  EXPECT_TRUE(window.Action("mnuViewLargeIcons")->isChecked());
  ASSERT_EQ(window.lvwDrives->topLevelItemCount(), 2);
  EXPECT_EQ(window.lvwDrives->currentItem(), window.lvwDrives->topLevelItem(0));
  EXPECT_EQ(window.lvwDrives->selectedItems().size(), 1);
  EXPECT_NE(Settings().DriveReport.find("Host:1 ID:2 - Optivex DVR-2216A 2.05 - 9,32519,2216\r\n"),
            std::string::npos);

  Settings().LargeIcons = 0;
  ShowScannedDrives(window, table);
  // One entry per call that had drives; the first call, with the empty table, added none.
  EXPECT_EQ(fills, (std::vector<bool>{true, false}));
  EXPECT_TRUE(window.Action("mnuViewDetails")->isChecked());
}

}  // namespace
}  // namespace velto
