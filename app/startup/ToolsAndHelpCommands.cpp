/*
 * Carries out the Tools and Help menu commands and the status bar's double click. Menu actions are
 * looked up by name and connected to plain functions, which find the attached main window again
 * when they run. Windows are opened through a table of hooks that is filled with the program's own
 * on first use and can be overwritten. Commands that would disturb jobs first check the job slots:
 * drive settings need all jobs stopped, while the post-gap repair refuses just an image that a
 * started job uses.
 */
#include "ToolsAndHelpCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <filesystem>
#include <vector>

#include "OptionsWiring.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/DiscInfo.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/RecordingSetup.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/ListViewStyle.h"
#include "app/tools/DiscExplorer.h"
#include "app/tools/DriveSupportWindow.h"
#include "app/tools/DrivesSettingDialogs.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/EngineStart.h"
#include "app/shell/MainWindow.h"
#include "TapeCommands.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/OutsidePrograms.h"
#include "app/shell/TextFields.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "app/shell/VersionReport.h"
#include "app/shell/VisitWindow.h"

namespace velto {
namespace {

constexpr std::int32_t kOpenOneFile = 1;
constexpr std::int32_t kPostGapBlockSize = 2048;
constexpr int kComponentsPanel = 4;
constexpr int kAutoInsertPanel = 5;
constexpr char kSupportReportProgram[] = "Diagpack";

frmMain* Main() { return AttachedMainWindow(); }

// A name without an action is skipped silently. The main window is the connection's context, so
// the connection ends with the window.
void Connect(frmMain& main, const char* name, const std::function<void()>& run) {
  if (QAction* action = main.Action(name))
    QObject::connect(action, &QAction::triggered, &main, [run] { run(); });
}

// The file chosen in the utility library's open dialog; "" when cancelled.
std::string ChosenFile(const char* title, const char* filter) {
  std::string file;
  // Zero means no file was chosen. Otherwise the returned text is cut at its first null character
  // before it is used as a path.
  const std::int32_t chosen = UtilityLibrary::Instance().GetFilenameForOpenOrSave(
      Main(), kOpenOneFile, title, filter, file);
  return chosen == 0 ? std::string() : StripAtNull(file);
}

// Compares the files themselves, so two spellings of one path or a link to it count as the same.
// When the file system cannot answer, for instance because a file is missing, the plain texts are
// compared instead.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  return error ? a == b : same;
}

// A job that is queued or running holds its image file open for writing
// discs from it; nothing may change it under the job.
bool ImageUsedByStartedJob(const std::string& path) {
  // Slots count from 1 and may have gaps, so IsOpen is asked before the slot's state or record is
  // read. A job in an editable state has not started and does not block the file.
  for (int slot = 1; slot <= Jobs().Count(); ++slot) {
    if (!Jobs().IsOpen(slot) || IsEditableState(Jobs().RunState(slot).RunState)) continue;
    const JobRecord& job = Jobs().Record(slot);
    if (job.Kind == JobKindImage && !job.ImagePath.empty() && SameFile(job.ImagePath, path))
      return true;
  }
  return false;
}

void OpenConfiguredLink(const std::string& link) { OpenWebLink(link); }

// The desktop's own programs in place of those of the system the program
// came from; each is started with its arguments and its failure ignored.
void StartDesktopProgram(const std::string& program, const std::vector<std::string>& arguments) {
  StartOutsideProgram(program, arguments);
}

// Untile is enabled just after a tiling that reported success, and disabled after untiling or a
// tiling that returned 0. When the library throws, the menu item keeps the state it had.
void TileBesideFileManager(bool tile) {
  frmMain* main = Main();
  if (!main) return;
  std::int32_t done = 0;
  try {
    done = UtilityLibrary::Instance().AllineaConExplorer(main, tile ? 1 : 0);
  } catch (const UtilityLibraryError&) {
    return;
  }
  if (QAction* untile = main->Action("mnuToolsUntile")) untile->setEnabled(tile && done != 0);
}

void ConnectToolsMenu(frmMain& main) {
  Connect(main, "mnuToolsDrivesSetting", DrivesSettingCommand);
  Connect(main, "mnuToolsDCXProperties", ImageInformationCommand);
  Connect(main, "mnuToolsCheckAddPostGap", PostGapCommand);
  Connect(main, "mnuToolsBrowser", [] { StartDesktopProgram("x-www-browser", {}); });
  Connect(main, "mnuToolsExplorer",
          [] { StartDesktopProgram("xdg-open", {QDir::homePath().toStdString()}); });
  Connect(main, "mnuToolsCDPlayer", [] { StartDesktopProgram("vlc", {"cdda://"}); });
  Connect(main, "mnuToolsMediaPlyer", [] { StartDesktopProgram("vlc", {}); });
  Connect(main, "mnuToolsTile", [] { TileBesideFileManager(true); });
  Connect(main, "mnuToolsUntile", [] { TileBesideFileManager(false); });
  // The tape entry of a data job is offered for a data job not yet started.
  if (QMenu* tools = main.Menu("mnuTools")) {
    // Worked out afresh at each opening of the menu, because the active job and its state change
    // between openings.
    QObject::connect(tools, &QMenu::aboutToShow, &main, [&main] {
      QAction* dataToTape = main.Action("mnuToolsDLTWrite", 2);
      if (!dataToTape) return;
      const int slot = ActiveJob();
      // The order matters: the slot is known to be positive and open before its record and run
      // state are read.
      const bool dataJob = CountOpenJobs() > 0 && slot > 0 && Jobs().IsOpen(slot) &&
                           Jobs().Record(slot).Kind == JobKindData &&
                           IsEditableState(Jobs().RunState(slot).RunState);
      // A command still on the waiting list stays disabled even when the active job would qualify.
      dataToTape->setEnabled(dataJob &&
                             !CommandsAwaitingTheirWindow().count("mnuToolsDLTWrite(2)"));
    });
  }
}

void ConnectHelpMenu(frmMain& main) {
  Connect(main, "mnuHelpContents", HelpContentsCommand);
  Connect(main, "mnuCalvoraHome", [] { OpenConfiguredLink(Edition().HomeLink()); });
  Connect(main, "mnuCalvoraStore", [] { OpenConfiguredLink(Edition().StoreLink()); });
  Connect(main, "mnuHelpTutorials", [] { OpenConfiguredLink(Edition().TutorialsLink()); });
  Connect(main, "mnuHelpKnowledgeBase", [] { OpenConfiguredLink(Edition().KnowledgeBaseLink()); });
  Connect(main, "mnuDiagpkRep", SupportReportCommand);
  // Ctrl is read when the command fires, not when it is connected.
  Connect(main, "mnuHelpAbout",
          [] { AboutCommand(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier); });
}

// The program's own windows; tests put theirs in place.
ToolsCommandHooks ProgramToolWindows() {
  ToolsCommandHooks hooks;
  hooks.showDrivesSetting = ShowDrivesSetting;
  hooks.showDriveSupport = [](frmMain& main) {
    // The window takes over the grid line style the job list has at this moment.
    ShowDriveSupport(ProgramEngine(), HasGridLines(main.lvwJobs), &main);
  };
  hooks.openDiscExplorer = OpenDiscExplorer;
  return hooks;
}

}  // namespace

// Returns a reference to one table, built at the first call, so a replaced entry holds for later
// commands too.
ToolsCommandHooks& ToolsCommandExecutionHooks() {
  static ToolsCommandHooks hooks = ProgramToolWindows();
  return hooks;
}

// Shows the message itself, so a caller just returns on true. Queued jobs count as well as active
// ones: none active and one queued is already refused.
bool RefusedWhileJobsBusy() {
  if (CountActiveJobs() + CountQueuedJobs() == 0) return false;
  ShowMessage(kStopJobsFirst, MbIconInformation);
  return true;
}

void DrivesSettingCommand() {
  if (RefusedWhileJobsBusy()) return;
  frmMain* main = Main();
  const ToolsCommandHooks& hooks = ToolsCommandExecutionHooks();
  if (!main || !hooks.showDrivesSetting) return;
  hooks.showDrivesSetting(*main);
  // The main window is asked for again because it may have gone while the settings window was
  // open.
  if (Main()) Main()->activateWindow();
}

void ImageInformationCommand() {
  const std::string path =
      ChosenFile("Disc-Capsule", "Disc-Capsule (*.dcp)|*.dcp|Alle bestanden (*.*)|*.*|");
  if (path.empty()) return;
  // An image is described by the same routine as a disc: kImageFileDrive stands in for the drive
  // number and the path names the file.
  const std::string text =
      GetDiscInfo(ProgramEngine(), Drives().ProgramHandle, kImageFileDrive, path, false).text;
  ShowMessage("Disc-Capsule '" + path + "':\n\n" + text, MbIconInformation);
}

// Checks run from cheap to final: a file was chosen, it is a regular file, and no started job uses
// it. The file is changed after these have passed, and each outcome is reported to the user.
void PostGapCommand() {
  const std::string path =
      ChosenFile("Trackbeeld", "ISO-beeldbestand (*.iso)|*.iso|Alle bestanden (*.*)|*.*|");
  if (path.empty()) return;
  GoEventsHook(0);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    ShowMessage(FormatText("Het bestand '%1' is niet gevonden.", path), MbIconInformation);
    return;
  }
  if (ImageUsedByStartedJob(path)) {
    ShowMessage(FormatText(kImageUsedByJob, path), MbIconInformation);
    return;
  }
  // 1 means padding was added, 0 that the file needed none and was left alone; any other value is
  // reported as a write error.
  switch (AppendZeroPadding(path, kPostGapBlockSize)) {
    case 1:
      ShowMessage("Bewerking met succes voltooid.", MbIconInformation);
      break;
    case 0:
      ShowMessage(FormatText("Het bestand '%1' heeft reeds een geldige afsluitinterval.", path),
                  MbIconInformation);
      break;
    default:
      ShowMessage(FormatText("Fout tijdens schrijven naar bestand '%1'.", path), MbIconInformation);
      break;
  }
}

void HelpContentsCommand() { OpenHelpPage("Index.htm"); }

void SupportReportCommand() {
  // The program name is joined directly to the folder, so AppFolder() has to end in a separator.
  const std::string program = AppFolder() + kSupportReportProgram;
  std::error_code error;
  if (!std::filesystem::is_regular_file(program, error)) {
    ShowMessage(kSupportReportMissing, MbIconInformation);
    return;
  }
  StartOutsideProgram(program, {});
}

// The supported-drives window needs Ctrl, a main window and a filled hook. If one of them is
// lacking, the about window opens.
void AboutCommand(bool ctrlHeld) {
  frmMain* main = Main();
  const ToolsCommandHooks& hooks = ToolsCommandExecutionHooks();
  if (ctrlHeld && main && hooks.showDriveSupport) {
    hooks.showDriveSupport(*main);
    return;
  }
  ShowAboutWindow(main);
}

// Panel 4 shows the component versions. Panel 5 opens the drive settings, but just while the drive
// list is visible; other panels do nothing.
void StatusPanelDoubleClick(int panel) {
  if (panel == kComponentsPanel) {
    ShowComponentVersions();
    return;
  }
  frmMain* main = Main();
  if (panel == kAutoInsertPanel && main && main->lvwDrives->isVisible()) DrivesSettingCommand();
}

void ConnectToolsAndHelpCommands(frmMain& main) {
  ConnectToolsMenu(main);
  ConnectHelpMenu(main);
  ConnectTapeCommands(main);
  ConnectOptions(main);
  main.Hooks().statusPanelDoubleClicked = StatusPanelDoubleClick;
  KeepCommandsAwaitingTheirWindowDisabled();
}

}  // namespace velto
