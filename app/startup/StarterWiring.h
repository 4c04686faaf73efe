#pragma once
// The starter in the program: the File menu's starter command and the
// start-up show it over the main window; its job pictures run the new-job
// and open-job commands; its image entry makes a whole-disc image of the
// master disc in a publisher's drive with the disc explorer.

class QWidget;

namespace velto {

class frmMain;

// Fills the starter hooks of the main window's commands.
void ConnectStarter(frmMain& main);

// The image entry of the starter's menu: the drive chosen, its disc asked
// for when none is readable, and the disc explorer opened on it with the
// whole-disc image page; a drive a started job uses only beeps.
void BuildMasterImage(QWidget* starter);
// The drive it works on: while a robot answered, the first drive of a
// publisher or duplicator, otherwise the first drive.
int MasterImageDrive();

}  // namespace velto
