#pragma once
// Presenting a freshly scanned drive table: the drive list of the main window
// (or, with no drive at all, the label that says so) and the drive report
// the settings keep for support.

#include <string>

namespace velto {

class DriveTable;
class frmMain;

// The version line of the engine library beside the program.
std::string EngineVersionLine();

// The drive report: the engine's version line between "---" marks, then per
// drive its display name, firmware, unit type, capabilities and model.
std::string DriveReportText(const DriveTable& table, const std::string& engineVersionLine);

// Shows the table in the main window and rebuilds DriveReport of the
// settings. With no drive the list gives way to the no-drives label and the
// drive view and tuning commands are disabled; otherwise the list is filled
// in the view the settings name and its first row selected.
void ShowScannedDrives(frmMain& main, const DriveTable& table);

}  // namespace velto
