#pragma once
// What the Tools and Help menus do, and the status bar's double click: the
// options, image information and the post-gap repair of track images, the
// outside programs, the help pages and the configured web links, the
// support report and the about window. Commands whose windows a later part
// brings stay disabled (with their toolbar buttons) until that part fills
// their hook and takes them out of the waiting list.

#include <functional>
#include <string>

class QWidget;

namespace velto {

class frmMain;

// Windows built elsewhere that the commands open; unset, their commands
// stay disabled.
struct ToolsCommandHooks {
  // The drive tuning window, modal over the main window.
  std::function<void(frmMain&)> showDrivesSetting;
  // The supported-drives window (the about command with Ctrl held); unset,
  // that command shows the about window.
  std::function<void(frmMain&)> showDriveSupport;
  // The disc explorer on a drive (mode 1: the whole-disc image page), shown
  // modeless over the owner; it keeps itself as the drive's explorer.
  std::function<void(int drive, int mode, QWidget* owner)> openDiscExplorer;
};
ToolsCommandHooks& ToolsCommandExecutionHooks();

// Connects the Tools and Help commands and the status bar's double click,
// and disables every command that has no window yet.
void ConnectToolsAndHelpCommands(frmMain& main);

// Refuses, with its message, an action that needs every job stopped while
// a job runs or waits in the queue; true when refused.
bool RefusedWhileJobsBusy();

// The commands, for the menus and for tests.
void DrivesSettingCommand();
void ImageInformationCommand();
void PostGapCommand();
void HelpContentsCommand();
void SupportReportCommand();
void AboutCommand(bool ctrlHeld);
void StatusPanelDoubleClick(int panel);

inline constexpr char kStopJobsFirst[] =
    "U moet alle gestarte taken stoppen voordat u deze actie kunt uitvoeren.";
inline constexpr char kSupportReportMissing[] =
    "Het programma voor het melden van technische problemen is niet geïnstalleerd.";
inline constexpr char kImageUsedByJob[] =
    "Het bestand '%1' wordt gebruikt door een gestarte taak. Stop die taak voordat u het "
    "bestand wijzigt.";

}  // namespace velto
