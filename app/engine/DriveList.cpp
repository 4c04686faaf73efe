/*
 * Turns the drive table into the rows of the attached window's list and keeps both in step.
 * FillDriveList clears the list, adds the rows composed by DriveListRows, notes each row's
 * position in the table, and then writes the status texts and pictures again. SetDriveStatus uses
 * that position to find a row later, while UpdateDriveIcons works from the key and base picture
 * stored in the row itself. The functions that compose keys, texts and picture numbers need no
 * window.
 */
#include "DriveList.h"

#include <QTreeWidget>

#include <cstdio>

#include "CommandRefresh.h"
#include "DriveNames.h"
#include "DriveSelection.h"
#include "JobSlots.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MainWindow.h"

namespace velto {
namespace {

// Pictures 1 to 6 of both drive lists are the job marks; the drive
// pictures follow them.
constexpr int kFirstDrivePicture = 6;
constexpr int kStatusColumn = 1;

QTreeWidget* AttachedList() {
  frmMain* main = AttachedMainWindow();
  return main ? main->lvwDrives : nullptr;
}

// The first row has no row above it and passes -1, which must not reach the table.
bool SameHost(const DriveTable& table, int drive, int previous) {
  return previous >= 0 && table[previous].Host == table[drive].Host;
}

std::string StationColumnText(const DriveInfo& drive, bool largeIcons) {
  if (drive.RobotIndex != 0) return drive.RobotName;
  const std::string address = DriveAddressLetterText(drive);
  return largeIcons ? drive.Name + " " + address : address;
}

// The order of the columns is fixed by the list's headings, and the status has to stay at
// kStatusColumn, where SetDriveStatus rewrites it.
DriveListRow RowOf(const DriveTable& table, int drive, int previous, bool largeIcons) {
  const DriveInfo& info = table[drive];
  DriveListRow row;
  row.drive = drive;
  row.baseIcon = info.Icon + (SameHost(table, drive, previous) ? 1 : 0);
  row.columns = {
      StationColumnText(info, largeIcons), info.StatusText, info.Name,
      DriveTypeColumnText(info),           info.Firmware,   DriveCapabilitiesText(info),
  };
  return row;
}

void SetPictures(frmMain& main, QTreeWidgetItem* row, int baseIcon, int roleOffset) {
  SetRowPictures(row, SmallDrivePicture(baseIcon, roleOffset),
                 BigDrivePicture(baseIcon, roleOffset), main.imlSmallDrives, main.imlBigDrives);
}

void AddRow(frmMain& main, const DriveListRow& content) {
  auto* row = new QTreeWidgetItem;
  for (int column = 0; column < kDriveColumnCount; ++column)
    row->setText(column, QString::fromStdString(content.columns[column]));
  row->setData(0, kDriveKeyRole, QString::fromStdString(DriveListKey(content.drive)));
  row->setData(0, kDriveBaseIconRole, content.baseIcon);
  main.lvwDrives->addTopLevelItem(row);
  SetPictures(main, row, content.baseIcon, kRoleNone);
}

// The row of a drive: the one at its list position, provided it is still
// that drive's row (the list may have been cleared or rebuilt since).
QTreeWidgetItem* RowOfDrive(int drive) {
  // ListPosition counts from 1 and the list's index from 0.
  QTreeWidget* list = AttachedList();
  if (!list) return nullptr;
  QTreeWidgetItem* row = list->topLevelItem(Drives()[drive].ListPosition - 1);
  return row && DriveOfRow(row) == drive ? row : nullptr;
}

// Writes the status text again so that the rows show it in the form of the
// view now in force.
void RewriteStatusTexts() {
  for (int drive = 0; drive < Drives().DriveCount(); ++drive) {
    const std::string text = Drives()[drive].StatusText;
    if (text.empty()) continue;
    // SetDriveStatus ignores a text equal to the stored one, so the stored text is emptied first
    // to make it write the row again.
    Drives()[drive].StatusText.clear();
    SetDriveStatus(drive, text);
  }
}

}  // namespace

DriveListHooks& DriveListExecutionHooks() {
  static DriveListHooks hooks;
  return hooks;
}

// Two digits are the minimum, not a limit: drive 3 gives "03D" and drive 120 gives "120D".
// DriveOfListKey reads both.
std::string DriveListKey(int drive) {
  char key[16];
  std::snprintf(key, sizeof key, "%02dD", drive);
  return key;
}

int DriveOfListKey(const std::string& key) {
  if (key.size() < 2 || key.back() != 'D') return -1;
  int drive = 0;
  for (std::size_t index = 0; index + 1 < key.size(); ++index) {
    const char digit = key[index];
    // Checking the value before it is multiplied keeps it at 1000009 at most, so a long run of
    // digits cannot overflow. The number is not compared with the table here; SelectedDrives does
    // that with IsDrive.
    if (digit < '0' || digit > '9' || drive > 100000) return -1;
    drive = drive * 10 + (digit - '0');
  }
  return drive;
}

int DriveOfRow(const QTreeWidgetItem* row) {
  if (!row) return -1;
  return DriveOfListKey(row->data(0, kDriveKeyRole).toString().toStdString());
}

std::vector<int> SelectedDrives() {
  std::vector<int> drives;
  QTreeWidget* list = AttachedList();
  if (!list) return drives;
  for (int index = 0; index < list->topLevelItemCount(); ++index) {
    const QTreeWidgetItem* row = list->topLevelItem(index);
    const int drive = DriveOfRow(row);
    if (row->isSelected() && IsDrive(drive)) drives.push_back(drive);
  }
  return drives;
}

int SmallDrivePicture(int baseIcon, int roleOffset) {
  return kFirstDrivePicture + baseIcon + roleOffset;
}

// The integer division lets two neighbouring small pictures share a big one: sums of base and
// offset of 1 and 2 both give 7, while 3 gives 8.
int BigDrivePicture(int baseIcon, int roleOffset) {
  return kFirstDrivePicture + (baseIcon + roleOffset + 1) / 2;
}

// The extra picture step depends on the listing order. With drives 0 and 1 on one host, drive 1
// gets it when listed forwards and drive 0 when listed in reverse.
std::vector<DriveListRow> DriveListRows(const DriveTable& table, bool largeIcons, bool reverse) {
  std::vector<DriveListRow> rows;
  const int count = table.DriveCount();
  int previous = -1;
  for (int step = 0; step < count; ++step) {
    const int drive = reverse ? count - 1 - step : step;
    rows.push_back(RowOf(table, drive, previous, largeIcons));
    previous = drive;
  }
  return rows;
}

std::string DriveTypeColumnText(const DriveInfo& drive) {
  const std::string model =
      drive.Model == kModelSpeedClassesOnly ? std::string("SS") : std::to_string(drive.Model);
  return drive.TypeText + " - " + model;
}

std::string LargeIconStatusText(const DriveInfo& drive, const std::string& status) {
  const std::string withStatus = status.empty() ? std::string() : " (" + status + ")";
  if (drive.RobotIndex != 0) return drive.RobotName + withStatus;
  if (status.empty()) return drive.Name + " " + DriveAddressLetterText(drive);
  return drive.Name + withStatus;
}

void FillDriveList(bool largeIcons, bool reverse) {
  frmMain* main = AttachedMainWindow();
  if (!main) return;
  main->lvwDrives->clear();
  for (const DriveListRow& row : DriveListRows(Drives(), largeIcons, reverse)) {
    AddRow(*main, row);
    // The count just after adding a row is that row's position from 1. RowOfDrive depends on it,
    // so it must be stored before the status texts are rewritten below.
    Drives()[row.drive].ListPosition = main->lvwDrives->topLevelItemCount();
  }
  RewriteStatusTexts();
  // Rows are added with the picture for no role; this gives them the pictures of their part in the
  // jobs.
  UpdateDriveIcons(CountOpenJobs() > 0 ? ActiveJob() : -1);
}

void UpdateDriveIcons(int activeSlot) {
  frmMain* main = AttachedMainWindow();
  if (!main) return;
  QTreeWidget* list = main->lvwDrives;
  for (int index = 0; index < list->topLevelItemCount(); ++index) {
    QTreeWidgetItem* row = list->topLevelItem(index);
    const int drive = DriveOfRow(row);
    if (drive < 0) continue;
    const int baseIcon = row->data(0, kDriveBaseIconRole).toInt();
    SetPictures(*main, row, baseIcon, DriveRoleOffset(Jobs(), activeSlot, drive));
  }
}

// The table is updated before the row is looked up, so a status set while no window is attached is
// kept and appears at the next FillDriveList.
void SetDriveStatus(int drive, const std::string& text) {
  if (!IsDrive(drive)) return;
  DriveInfo& info = Drives()[drive];
  if (info.StatusText == text) return;
  info.StatusText = text;
  QTreeWidgetItem* row = RowOfDrive(drive);
  if (!row) return;
  if (Settings().LargeIcons != 0) {
    row->setText(0, QString::fromStdString(LargeIconStatusText(info, text)));
  } else {
    row->setText(kStatusColumn, QString::fromStdString(text));
    WidenColumnToTexts(row->treeWidget(), kStatusColumn);
  }
}

}  // namespace velto
