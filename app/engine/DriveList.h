#pragma once
// The main window's drive list (lvwDrives): one row per drive of the drive
// table with its status, description, type, firmware and capabilities, and a
// picture that marks which drives the active job and the other jobs use.
//
// The list is rebuilt only by FillDriveList (the view commands and a bus
// scan); between rebuilds SetDriveStatus and UpdateDriveIcons change rows in
// place. Each drive keeps its status text in the drive table, so a rebuild
// shows the same texts. The routines work on the main window attached for the
// command routines (AttachMainCommands, CommandRefresh.h); without one they
// only keep the drive table up to date.
//
// Rows are keyed by the drive's table index ("03D"); a row also keeps its
// base picture number (the drive kind's picture, one more for a drive on the
// host of the drive listed before it), to which the job role's offset is
// added: small picture 6 + base + offset, big picture 6 + (base + offset + 1) / 2.

#include <qnamespace.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/DriveTable.h"

class QComboBox;
class QTreeWidgetItem;

namespace velto {

// What the drive list and the drive selection call of the parts around them.
// The program's start-up fills these in; an empty hook has the default said.
struct DriveListHooks {
  // Sets the job's modified flag and refreshes its caption and job-list
  // text. Unset: the flag is set and the window's caption refreshed here.
  std::function<void(int slot)> markJobModified;
  // Fills a job window's speed list for the drive (-1: no drive) and
  // selects the entry of an engine speed code in it. Unset: skipped.
  std::function<void(QComboBox* speeds, int drive)> fillSpeedCombo;
  std::function<void(QComboBox* speeds, std::int32_t speedCode)> selectComboSpeed;
};

// The hooks of the running program.
DriveListHooks& DriveListExecutionHooks();

// Row keys: the table index in two digits and "D" ("03D").
std::string DriveListKey(int drive);
// The drive of a row key; -1 when the text is no row key.
int DriveOfListKey(const std::string& key);
// Where a row keeps its key and its base picture number.
constexpr int kDriveKeyRole = Qt::UserRole + 3;
constexpr int kDriveBaseIconRole = Qt::UserRole + 4;
// The drive of a row of the list; -1 for a row without a key.
int DriveOfRow(const QTreeWidgetItem* row);
// The drives of the attached list's selected rows, in list order.
std::vector<int> SelectedDrives();

// The picture numbers of a row in the small and the big drive pictures.
int SmallDrivePicture(int baseIcon, int roleOffset);
int BigDrivePicture(int baseIcon, int roleOffset);

// The columns of the list: "Station", "Status", "Omschrijving", "Type",
// "Firmware", "Notities".
constexpr int kDriveColumnCount = 6;

// What one row of the list shows, in list order.
struct DriveListRow {
  int drive = 0;     // index in the drive table
  int baseIcon = 0;  // the drive's Icon, plus 1 on the host of the row above
  std::array<std::string, kDriveColumnCount> columns;
};
// The rows of the table from its first drive down, or from its last up when
// reverse; large icons put the drive's name before its address.
std::vector<DriveListRow> DriveListRows(const DriveTable& table, bool largeIcons, bool reverse);
// Column "Type": the type text, " - ", and the model ("SS" for model 8000).
std::string DriveTypeColumnText(const DriveInfo& drive);
// The first column in the large-icon view for a status text: the robot's or
// the drive's name with the status in parentheses; with no status a drive
// shows its name and address, a robot-served drive its robot's name.
std::string LargeIconStatusText(const DriveInfo& drive, const std::string& status);

// Rebuilds the attached list from the drive table (the main window's
// fillDriveList hook). The caller sets the view afterwards.
void FillDriveList(bool largeIcons, bool reverse);
// Gives every row the picture of its drive's part in the jobs; -1: no job
// is active.
void UpdateDriveIcons(int activeSlot);
// Stores the drive's status text and shows it in its row: in the first
// column in the large-icon view, else in "Status". The same text again
// changes nothing.
void SetDriveStatus(int drive, const std::string& text);

}  // namespace velto
