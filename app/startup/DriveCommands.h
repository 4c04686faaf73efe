#pragma once
// What the Drive menu, its toolbar buttons and the drive list's mouse do:
// the drives selected in the drive list become (or stop being) the active
// job's recorders or reader, their trays open and close, a quick check shows
// which discs they hold, and a portable recorder shows its battery. A press
// in the list refreshes the drive commands, a right click offers the Drive
// menu there, and a double click chooses the drive for the active job.

#include <QPoint>

#include <functional>

class QMenu;

namespace velto {

class frmMain;

// Connects the Drive menu and the drive list's events of the main window.
void ConnectDriveCommands(frmMain& main);

// The commands, for the menu and for tests.
void SelectReaderCommand();
void SelectRecordersCommand();
void CheckDiscCommand();
void BatteryCommand();
// The first selected drive's files: 1 in the file manager, 2 its
// properties sheet; nothing for a drive without a letter.
void ExploreDriveCommand(int index);
// 1 opens the trays of the selected drives, 2 closes them.
void TrayCommand(int index);

// The Robot menu hands the first selected drive to the robotics library's
// own dialogs (services, manual movements) or opens its options; nothing
// without a robotics library or, for the drive's dialogs, a drive.
void RobotServicesCommand();
void RobotMovementsCommand();
void RobotOptionsCommand();

// The drive list's events.
void DriveListMousePress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
void DriveListMouseMove(Qt::MouseButtons held);
void DriveListMouseRelease(Qt::MouseButton button, const QPoint& globalPosition);
void DriveListDoubleClick();

// Pops the Drive menu up as the list's context menu; tests replace it.
std::function<void(QMenu& menu, const QPoint& at)>& DriveMenuPopup();

}  // namespace velto
