/*
 * Connects the main window's menus and job list to the commands behind them. WireMainCommands
 * stores callbacks in the program; once the window exists, ConnectMainWindowCommands installs the
 * hooks, connects the menus and lists and gives the window its idle look. Commands find their job
 * through ActiveOpenJob or CommandTargetSlot, where 0 means there is none. The job list on screen
 * is a drawing of the JobListOrder model: the model's changed callback redraws the rows, and a
 * selection made in the view is written back to the model. Closing all jobs must succeed before a
 * workspace is loaded.
 */
#include "WizardWiring.h"
#include "app/editors/WizardWindow.h"
#include "MainWindowCommands.h"

#include "DiscFaceCommands.h"

#include "app/editors/BuildImageWindow.h"
#include "app/editors/JobFrame.h"
#include "app/editors/JobWindowHost.h"
#include "app/editors/JobWindowRegistry.h"
#include "app/engine/SpeedCombo.h"
#include "app/engine/DriveList.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <algorithm>
#include <map>

#include "DriveCommands.h"
#include "JobFiles.h"
#include "ToolCommands.h"
#include "StarterWiring.h"
#include "ToolsAndHelpCommands.h"
#include "Program.h"
#include "app/editors/JobSave.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobControl.h"
#include "app/engine/JobEngine.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobStart.h"
#include "app/engine/ServerJob.h"
#include "app/engine/StreamJob.h"
#include "ServerSubmission.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/engine/NewJob.h"
#include "app/shell/AppSettings.h"
#include "app/shell/ComboLists.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

constexpr char kNoRecorders[] = "Er zijn geen compatibele recorders gevonden op deze computer.";
constexpr char kCloseAllTrap[] =
    "Trap %1.%n%nPlease report this situation to the technical support.";
constexpr int kCloseAllTrapNumber = 1211;
// Item data under which a row keeps its job's key, so the job is still found when the view has
// been sorted into another order than the model.
constexpr int kKeyColumnRole = Qt::UserRole + 1;

frmMain* Main() { return AttachedMainWindow(); }

// A name without an action is passed over silently, so a menu lacking the entry causes no failure.
// The window is the connection's context object, which ends the connection when the window is
// destroyed.
void Connect(frmMain& main, const std::string& name, const std::function<void()>& command) {
  if (QAction* action = main.Action(name))
    QObject::connect(action, &QAction::triggered, &main, [command] { command(); });
}

void Connect(frmMain& main, const std::string& name, int index,
             const std::function<void()>& command) {
  if (QAction* action = main.Action(name, index))
    QObject::connect(action, &QAction::triggered, &main, [command] { command(); });
}

// The active job number is checked against the slots, so a number whose slot is no longer open
// becomes 0.
int ActiveOpenJob() {
  const int slot = ActiveJob();
  return Jobs().IsOpen(slot) ? slot : 0;
}

// A hook that is set replaces the closing of the frame altogether. Nothing is returned, so a
// window that refuses to close is noticed only by the count at the end of CloseAllJobs.
void UnloadJobWindow(int slot) {
  const MainWindowCommandHooks& hooks = MainWindowCommandExecutionHooks();
  if (hooks.unloadJobWindow) {
    hooks.unloadJobWindow(slot);
    return;
  }
  JobWindow* window = Jobs().Window(slot);
  if (QWidget* frame = window ? JobWindowFrame(*window) : nullptr) frame->close();
}

// ---- the job list view ----------------------------------------------------

bool& FillingJobList() {
  static bool filling = false;
  return filling;
}

int SlotOfItem(const QTreeWidgetItem* item) {
  return item ? SlotOfJobListKey(item->data(0, kKeyColumnRole).toString().toStdString()) : 0;
}

int SelectedListSlot() {
  const int index = JobListOrder().Selected();
  return index > 0 ? JobListOrder().Row(index).slot : 0;
}

void ViewSelectionChanged(frmMain& main) {
  // ShowJobListRows clears and reselects rows, which raises this same signal. Without the guard,
  // the emptied view would overwrite the model's selection before the rows are back.
  if (FillingJobList()) return;
  const QList<QTreeWidgetItem*> selected = main.lvwJobs->selectedItems();
  const int slot = selected.isEmpty() ? 0 : SlotOfItem(selected.front());
  JobListOrder().Select(JobListOrder().IndexOf(slot));
}

void ActivateJobWindow(int slot) {
  JobWindow* window = Jobs().IsOpen(slot) ? Jobs().Window(slot) : nullptr;
  if (!window || !window->IsVisible() || ActiveOpenJob() == slot) return;
  if (auto* frame = qobject_cast<QMdiSubWindow*>(JobWindowFrame(*window));
      frame && frame->mdiArea())
    frame->mdiArea()->setActiveSubWindow(frame);
  window->GiveFocus();
  GoEventsHook(0);
  // The list takes the focus back last, because GiveFocus has just handed it to the job window;
  // the user can go on through the list with the keyboard.
  if (frmMain* main = Main()) main->lvwJobs->setFocus();
}

// ---- the commands -----------------------------------------------------------

void StartActiveJob() {
  const int slot = CommandTargetSlot(CommandTarget::JobOrWizard);
  if (slot == 0) return;
  // A server job's Go waits for tickets; its jobs start themselves.
  if (Jobs().Record(slot).Kind == JobKindServer) return GoServerJob(slot);
  if (JobExecutionHooks().startJob) JobExecutionHooks().startJob(slot);
}

void MoveCommand(bool up) {
  const int slot = ActiveOpenJob();
  up ? MoveJobUp(slot) : MoveJobDown(slot);
}

void RecentJobCommand(int index) {
  const std::string path = Settings().RecentJobs[static_cast<std::size_t>(index)];
  // An unused entry has to be caught here: OpenJobFile takes an empty path as a request for the
  // file dialog.
  if (!path.empty()) OpenJobFile(path);
}

void RunIfSet(const std::function<void()>& command) {
  if (command) command();
}

void ConnectFileMenu(frmMain& main) {
  // The hooks are one static object, so the lambdas may keep a reference to it, and a hook set
  // after the menu is connected still takes effect.
  const MainWindowCommandHooks& hooks = MainWindowCommandExecutionHooks();
  Connect(main, "mnuFileNew", [] {
    // The keys are read when the entry is chosen, and both must be down to get past an edition
    // whose starter is off.
    const auto held = QGuiApplication::queryKeyboardModifiers();
    StarterCommand((held & Qt::ControlModifier) && (held & Qt::ShiftModifier));
  });
  for (int index = 0; index < NewJobKindCount; ++index)
    Connect(main, "mnuNewJob", index, [index] { NewJob(index); });
  Connect(main, "mnuFileOpen", [] { OpenJobFile(); });
  Connect(main, "mnuFileSave", SaveCommand);
  Connect(main, "mnuFileSaveAs", SaveAsCommand);
  for (int index = 0; index < WorkspaceCount; ++index) {
    // Loading takes the menu index and saving takes the workspace number: the entry with index 2
    // loads through LoadWorkspaceCommand(2) and saves through SaveWorkspace(3).
    Connect(main, "mnuLoadWS", index, [index] { LoadWorkspaceCommand(index); });
    Connect(main, "mnuSaveWS", index, [index] { SaveWorkspace(index + 1); });
  }
  Connect(main, "mnuJobMoveUp", [] { MoveCommand(true); });
  Connect(main, "mnuJobMoveDown", [] { MoveCommand(false); });
  Connect(main, "mnuFileGo", StartActiveJob);
  // Pause works on the active job window's slot alone, while Go and Stop can also reach the
  // wizard's job.
  Connect(main, "mnuFilePause", [] { PauseJob(ActiveOpenJob()); });
  Connect(main, "mnuFileStop", [] { StopJob(CommandTargetSlot(CommandTarget::JobOrWizard)); });
  Connect(main, "mnuFilePrinterSetupDlg", [&hooks] { RunIfSet(hooks.printerSetup); });
  Connect(main, "mnuFilePrinterDiscSetup", [&hooks] { RunIfSet(hooks.printerDiscSetup); });
  Connect(main, "mnuFilePrint", [&hooks] { RunIfSet(hooks.printOnly); });
  for (int index = 0; index < RecentListSize; ++index)
    Connect(main, "mnuFileMRU", index, [index] { RecentJobCommand(index); });
  Connect(main, "mnuFileExit", [&main] { main.close(); });
}

void ConnectEditMenu(frmMain& main) {
  for (const JobCommandEntry& entry : JobCommandTable()) {
    // Copied out of the table entry, so that the lambda holds the command itself and not a
    // reference to the loop variable.
    const JobCommand command = entry.command;
    Connect(main, entry.control, [command] { ForwardEditCommand(command); });
  }
  Connect(main, "mnuEditPrintImage", SelectDiscFace);
  // The image builder works on the data job the Edit commands reach.
  for (const int index : {1, 2}) {
    Connect(main, "mnuEditBuildImage", index, [index] {
      if (const int slot = CommandTargetSlot(CommandTarget::JobOrWizard))
        BuildDataImage(slot, index);
    });
  }
  Connect(main, "mnuEditBuildImage", 3, [] {
    if (const int slot = CommandTargetSlot(CommandTarget::JobOrWizard)) SendDataJobToServer(slot);
  });
}

void ConnectWindowMenu(frmMain& main) {
  Connect(main, "mnuWindowCascade", [] { ArrangeWindows("cascade"); });
  Connect(main, "mnuWindowTileHorizontal", [] { ArrangeWindows("horizontal"); });
  Connect(main, "mnuWindowTileVertical", [] { ArrangeWindows("vertical"); });
  Connect(main, "mnuWindowArrangeIcons", [] { ArrangeWindows("icons"); });
  Connect(main, "mnuWindowCloseAll", [] { CloseAllJobs(); });
}

void ConnectJobList(frmMain& main) {
  QTreeWidget* list = main.lvwJobs;
  // The job list model outlives the window; a closed window draws nothing.
  JobListOrder().changed = [guarded = QPointer<frmMain>(&main)] {
    if (guarded) ShowJobListRows(*guarded);
  };
  QObject::connect(list, &QTreeWidget::itemSelectionChanged, &main,
                   [&main] { ViewSelectionChanged(main); });
  // The order of events matters here. The press changes the selection and so the model, the
  // release raises itemClicked, and JobListClick then finds the new row selected. A double click
  // follows a first click that has already activated the job's window, which is why
  // JobListDoubleClick can work on the active job.
  QObject::connect(list, &QTreeWidget::itemClicked, &main, [] { JobListClick(); });
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, &main, [] { JobListDoubleClick(); });
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list, &QWidget::customContextMenuRequested, &main, [list](const QPoint& at) {
    // For a scrolling view the position is given in the viewport's coordinates, below the header,
    // so it is the viewport that maps it to the screen.
    JobListContextMenu(list->viewport()->mapToGlobal(at));
  });
  list->header()->setSectionsClickable(true);
  // Qt counts header sections from 0, JobListColumnClick counts columns from 1.
  QObject::connect(list->header(), &QHeaderView::sectionClicked, &main,
                   [](int section) { JobListColumnClick(section + 1); });
}

// Whether the robot can print the file; the robotics module explains a refusal.
bool PrintFileAccepted(int slot, std::string& path) {
  const MainWindowCommandHooks& hooks = MainWindowCommandExecutionHooks();
  // Without the robotics module or a drive to ask through there is no
  // robot that could refuse the file.
  if (!hooks.checkValidPrint || Drives().DriveCount() == 0) return true;
  // The question goes through the first drive, and an answer other than 1 counts as a refusal. The
  // path is the caller's own string, so a change made to it here is what SelectDiscFace goes on to
  // store.
  return hooks.checkValidPrint(Drives()[0].UnitId, Jobs().Record(slot).RobotSet, path,
                               Jobs().RunState(slot).PrintCounter) == 1;
}

}  // namespace

MainWindowCommandHooks& MainWindowCommandExecutionHooks() {
  static MainWindowCommandHooks hooks;
  return hooks;
}

void StarterCommand(bool ctrlAndShiftHeld) {
  // With the starter off and the keys not held, nothing happens and nothing is said; the message
  // about missing recorders appears only when the starter would otherwise open.
  if (!Edition().StarterOn() && !ctrlAndShiftHeld) return;
  if (Drives().RecorderCount() == 0) {
    ShowMessage(kNoRecorders, MbIconInformation);
    return;
  }
  RunIfSet(MainWindowCommandExecutionHooks().showStarter);
}

void SaveCommand() {
  if (CountOpenJobs() == 0) return;
  const int slot = ActiveOpenJob();
  if (slot == 0) return;
  // An untitled job has no file of its own yet, so saving it goes through the dialog for a new
  // name.
  IsFlagSet(Jobs().RunState(slot).Untitled) ? SaveJobFileAs(slot) : SaveJobFile(slot);
}

void SaveAsCommand() {
  if (CountOpenJobs() == 0) return;
  if (const int slot = ActiveOpenJob()) SaveJobFileAs(slot);
}

// Closes the jobs in slot order and returns true only when none is left open. A true answer from
// QuerySaveJob means that the job must stay, and the closing stops there: if slot 3 is kept, the
// jobs of slots 1 and 2 are already closed and stay closed.
bool CloseAllJobs() {
  if (RefusedWhileJobsBusy()) return false;
  for (int slot = 1; slot <= Jobs().Count(); ++slot) {
    if (!Jobs().IsOpen(slot)) continue;
    JobWindow* window = Jobs().Window(slot);
    // A stream job keeps nothing worth asking about.
    if (Jobs().Record(slot).Kind != JobKindStream && window && window->QuerySaveJob(0))
      return false;
    UnloadJobWindow(slot);
    GoEventsHook(0);
  }
  // Reached when no job objected, so a job still open here has a window that did not close
  // although it was told to.
  if (CountOpenJobs() != 0) {
    ShowMessage(FormatText(kCloseAllTrap, kCloseAllTrapNumber), MbIconStop);
    return false;
  }
  // Only free slots are dropped: a job left open keeps its slot.
  Jobs().CutBackToStart();
  return true;
}

void LoadWorkspaceCommand(int index) {
  const std::string& text = Settings().Workspaces[static_cast<std::size_t>(index)];
  // A damaged workspace is refused before any open job is closed for it.
  if (!text.empty() && !WorkspaceTextIsSound(text)) {
    ShowMessage(kWorkspaceNotLoaded, MbIconInformation);
    return;
  }
  // LoadWorkspace asks for the slots stored in the text and compares the number of open jobs with
  // the stored ones, so it may run only after all jobs are closed.
  if (!CloseAllJobs()) return;
  ShowIdleLogo();
  LoadWorkspace(index + 1);
}

int CommandTargetSlot(CommandTarget target) {
  const MainCommandHooks& hooks = MainCommandExecutionHooks();
  // The wizard goes first, but only for commands that allow it, while it is active and its hook is
  // set; in the other cases the active job window decides.
  if (target == CommandTarget::JobOrWizard && WizardIsActive() && hooks.wizardJob)
    return hooks.wizardJob();
  return ActiveOpenJob();
}

void ForwardEditCommand(JobCommand command) {
  const int slot = CommandTargetSlot(JobCommandOf(command).target);
  if (slot != 0) ForwardJobCommand(slot, command);
}

namespace {

std::string DiscFaceFilter(int mode) {
  return mode == 2 ? "Disc Face-bestand (*.qzf)|*.qzf|Alle bestanden (*.*)|*.*|"
                   : "Alle bestanden (*.*)|*.*|";
}

}  // namespace

bool ChooseDiscFace(int mode, std::string& path) {
  const MainWindowCommandHooks& hooks = MainWindowCommandExecutionHooks();
  if (hooks.chooseDiscFace) return hooks.chooseDiscFace(mode, path);
  // The dialog works on a copy, so the caller's path stays as it was when the user cancels.
  std::string file = path;
  if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(Main(), 1, "", DiscFaceFilter(mode),
                                                          file) < 1)
    return false;
  path = file.substr(0, file.find('\0'));
  return !path.empty();
}

void SelectDiscFace() {
  const int slot = ActiveOpenJob();
  if (slot == 0) return;
  std::string path = Jobs().Record(slot).DiscFacePath;
  const int mode = Edition().Is("CONF_DISCFACE", "2") ? 2 : 3;
  // The slot is checked again after the dialog and after the robot's answer, since the job may
  // have been closed in the meantime; its record must not be written then.
  if (!ChooseDiscFace(mode, path) || !Jobs().IsOpen(slot)) return;
  if (!PrintFileAccepted(slot, path) || !Jobs().IsOpen(slot)) return;
  // Only a path that was chosen and accepted gets into the recent list, and the combo box is
  // refilled from that list before the path is set as its text.
  PushRecentName(Settings().RecentDiscFaces, path);
  if (JobWindow* window = Jobs().Window(slot); window && window->cmbDiscFace()) {
    FillComboFromList(Settings().RecentDiscFaces, window->cmbDiscFace());
    window->cmbDiscFace()->setCurrentText(QString::fromStdString(path));
  }
  // Written last, so the record ends with the chosen path whatever the combo box's change signals
  // have done, and also for a window without that combo box.
  Jobs().Record(slot).DiscFacePath = path;
}

void ArrangeWindows(const std::string& how) {
  frmMain* main = Main();
  if (!main) return;
  QMdiArea* area = main->MdiArea();
  if (how == "cascade") return main->ArrangeJobWindows(Arrangement::Cascade);
  if (how == "horizontal") return main->ArrangeJobWindows(Arrangement::TileHorizontal);
  if (how == "vertical") return main->ArrangeJobWindows(Arrangement::TileVertical);
  // Icons: the minimised windows in a row along the bottom.
  const QSize size = area->viewport()->size();
  // The left edge moves on by the width of each placed window: three of 160 pixels stand at 0, 160
  // and 320. Hidden windows take no room.
  int x = 0;
  for (QMdiSubWindow* sub : area->subWindowList()) {
    if (!sub->isVisible() || !sub->isMinimized()) continue;
    sub->move(x, size.height() - sub->height());
    x += sub->width();
  }
}

void ShowJobListRows(frmMain& main) {
  QTreeWidget* list = main.lvwJobs;
  // Set around the whole refill, because both the clearing and the setSelected below change the
  // selection; the model stays the source of which row is selected.
  FillingJobList() = true;
  list->clear();
  const JobList& rows = JobListOrder();
  for (int index = 1; index <= rows.Count(); ++index) {
    const JobListRow& row = rows.Row(index);
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, QString::fromStdString(row.text));
    item->setText(1, QString::fromStdString(row.status));
    item->setText(2, QString::fromStdString(row.result));
    item->setData(0, kKeyColumnRole, QString::fromStdString(JobListKey(row.slot)));
    if (index == rows.Selected()) item->setSelected(true);
  }
  // Widened after the rows are in, since the widths depend on their texts.
  for (int column = 0; column < list->columnCount(); ++column) WidenColumnToTexts(list, column);
  FillingJobList() = false;
}

void JobListClick() {
  if (JobListOrder().Count() == 0) return;
  ActivateJobWindow(SelectedListSlot());
}

void JobListDoubleClick() {
  if (JobListOrder().Count() == 0) return;
  const int slot = ActiveOpenJob();
  // A minimised window is restored even when the job cannot start. The start itself depends on the
  // Go entry being enabled, so a double click cannot start what the menu would refuse.
  if (JobWindow* window = slot ? Jobs().Window(slot) : nullptr;
      window && window->WindowState() == WindowMinimized)
    window->SetWindowState(WindowNormal);
  frmMain* main = Main();
  if (main && main->Action("mnuFileGo") && main->Action("mnuFileGo")->isEnabled()) StartActiveJob();
}

const std::vector<std::string>& ContextMenuHiddenEntries() {
  static const std::vector<std::string> entries = {
      "mnuFileNew",    "mnuFileBar1",    "mnuFileOpen", "mnuFileSave",         "mnuFileSepWS",
      "mnuFileLoadWS", "mnuFileSaveWS",  "mnuBarPrint", "mnuFilePrinterSetup", "mnuFilePrint",
      "mnuFileBar5",   "mnuFileMRUBase", "mnuBarMRU",   "mnuFileExit"};
  return entries;
}

std::function<void(QMenu& menu, const QPoint& at)>& ContextMenuPopup() {
  // exec returns only after the menu is closed, and JobListContextMenu relies on that: it restores
  // the File menu right after this call. A replacement has to finish with the menu before it
  // returns.
  static std::function<void(QMenu&, const QPoint&)> popup = [](QMenu& menu, const QPoint& at) {
    menu.exec(at);
  };
  return popup;
}

void JobListContextMenu(const QPoint& globalPosition) {
  frmMain* main = Main();
  if (!main || JobListOrder().Count() == 0) return;
  // The clicked row's job is made active first, because the File menu's entries act on the active
  // job.
  ActivateJobWindow(SelectedListSlot());
  GoEventsHook(0);
  // The File menu itself serves as the context menu, so the present visibility is noted before an
  // entry is hidden. An entry that was already hidden is noted as false and stays hidden
  // afterwards, where simply showing all of them again would reveal it.
  std::map<std::string, bool> shown;
  for (const std::string& name : ContextMenuHiddenEntries()) {
    if (QAction* action = main->Action(name)) {
      shown[name] = action->isVisible();
      action->setVisible(false);
    }
  }
  QMenu* file = main->Menu("mnuFile");
  file->setDefaultAction(main->Action("mnuFileGo"));
  ContextMenuPopup()(*file, globalPosition);
  file->setDefaultAction(nullptr);
  for (const auto& [name, visible] : shown) main->Action(name)->setVisible(visible);
}

void JobListColumnClick(int column) {
  frmMain* main = Main();
  if (!main) return;
  QTreeWidget* list = main->lvwJobs;
  // Starts as descending because the flip below comes before the sort: the first click sorts
  // ascending. Being static, the direction is kept between calls.
  static Qt::SortOrder order = Qt::DescendingOrder;
  // The direction flips at every click, whichever column is clicked.
  order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  list->setSortingEnabled(true);
  list->sortItems(column - 1, order);
}

// What the job engine asks of the main window and the program around it.
void ConnectJobExecution(frmMain& main) {
  InstallJobEngineHooks();
  JobWindowServices().jobEngineTick = JobEngineTick;
  JobWindowServices().streamJobTick = TimerStream;
  JobHooks& hooks = JobExecutionHooks();
  // The hooks can outlive the window. The guarded pointer turns null when the window is destroyed,
  // and the lambdas then do nothing.
  QPointer<frmMain> window(&main);
  hooks.showRunningJobs = [window](const std::string& text, const std::string& led) {
    if (!window) return;
    if (QLabel* panel = window->StatusPanel(2)) panel->setText(QString::fromStdString(text));
    window->ShowLed(led);
  };
  hooks.restoreMainWindow = [window] {
    if (window && window->isMinimized()) window->showNormal();
  };
  hooks.playSound = [](int soundId) { UtilityLibrary::Instance().SoundATune(soundId); };
  hooks.beep = [](std::uint32_t) { QApplication::beep(); };
  hooks.closeAllJobs = [] { return CloseAllJobs(); };
}

void ConnectMainWindowCommands(frmMain& main) {
  // The hooks are installed before the menus are connected, so that they are in place when an
  // entry is first chosen. The refresh calls come at the end, when the commands are connected.
  InstallCommandRefreshHooks(main);
  ConnectJobExecution(main);
  main.Hooks().updateWorkspaceMenus = UpdateWorkspaceMenus;
  main.Hooks().fillDriveList = FillDriveList;
  JobExecutionHooks().updateDriveIcons = UpdateDriveIcons;
  JobWindowServices().main = &main;
  MainCommandExecutionHooks().openJobFile = [](const std::string& path) { OpenJobFile(path); };
  ConnectFileMenu(main);
  ConnectEditMenu(main);
  ConnectWindowMenu(main);
  ConnectJobList(main);
  ConnectDriveCommands(main);
  ConnectWizard(main);
  ConnectToolsAndHelpCommands(main);
  ConnectToolCommands(main);
  ConnectDiscFaceCommands(main);
  ConnectStarter(main);
  // The idle look of a main window without jobs.
  RefreshJobCommands(-1, JobCommandsIdle);
  RefreshEditCommands(-1);
  RefreshOpenJobCount();
  ShowIdleLogo();
}

void WireMainCommands(Program& program) {
  ProgramCommands& commands = program.Commands();
  // The job windows of every kind, and what the drive list asks of them.
  RegisterJobWindows();
  DriveListExecutionHooks().markJobModified = MarkJobModified;
  DriveListExecutionHooks().fillSpeedCombo = FillSpeedCombo;
  DriveListExecutionHooks().selectComboSpeed = SelectComboSpeed;
  commands.mainWindowCreated = [](frmMain& main) { ConnectMainWindowCommands(main); };
  WireDiscFaceCommands(program);
  commands.showStarter = [] {
    if (MainWindowCommandExecutionHooks().showStarter) MainWindowCommandExecutionHooks().showStarter();
  };
  commands.showWizard = [] { ShowWizard(); };
  commands.openJobFile = [](const std::string& path) { OpenJobFile(path); };
  commands.loadWorkspace = [](int workspace) {
    // LoadWorkspaceCommand uses its index on the settings array without a check, so the number is
    // tested here: 3 becomes index 2, while 0 or a number above WorkspaceCount is ignored.
    if (workspace >= 1 && workspace <= WorkspaceCount) LoadWorkspaceCommand(workspace - 1);
  };
  // A newJob command that is already set is kept, unlike the callbacks above, which are replaced.
  if (!commands.newJob) commands.newJob = [](int index) { NewJob(index); };
}

}  // namespace velto
