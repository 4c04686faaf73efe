/*
 * Gathers the state of jobs, drives, selection and settings, hands it to rule functions such as
 * EditCommandsFor and DriveCommandsFor, and writes their answers into the main window's actions,
 * the job window's toolbars and, for the wizard's job, its own buttons. The actions are found by
 * name through the attached main window, so attaching comes first; InstallCommandRefreshHooks does
 * that and then puts the routines into the hooks through which they are called. The logo window is
 * handled here too: it is shown while no job is open and taken away once one is. Shared between
 * the routines are the attached window, the logo pointer, the hooks and the set of commands held
 * disabled.
 */
#include "CommandRefresh.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>

#include "DriveList.h"
#include "JobHooks.h"
#include "JobList.h"
#include "JobSlots.h"
#include "JobWindow.h"
#include "NewJob.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/EditionPictures.h"
#include "app/shell/LogoWindow.h"
#include "app/shell/MainWindow.h"

namespace velto {
namespace {

// The QPointer turns null by itself when the window is destroyed, so a late refresh finds no
// window instead of a dangling one.
QPointer<frmMain>& AttachedWindow() {
  static QPointer<frmMain> main;
  return main;
}

// Closing the logo's frame deletes the logo with it, and the QPointer then clears itself; callers
// have to expect null.
QPointer<frmLogo>& LogoWindow() {
  static QPointer<frmLogo> logo;
  return logo;
}

QAction* ActionNamed(const std::string& name) {
  frmMain* main = AttachedMainWindow();
  return main ? main->Action(name) : nullptr;
}

// The lookup goes by objectName, so an action is held back only if its object name equals the name
// entered in the set.
bool AwaitsItsWindow(const QAction* action) {
  return CommandsAwaitingTheirWindow().count(action->objectName().toStdString()) > 0;
}

// An unset field leaves that property of the action as it is. A command in the awaiting set may be
// shown or hidden here, but its enabled value always comes out false.
void Apply(QAction* action, const CommandSetting& setting) {
  if (!action) return;
  if (setting.visible) action->setVisible(*setting.visible);
  if (setting.enabled) action->setEnabled(*setting.enabled && !AwaitsItsWindow(action));
}

void ApplyToMenus(const CommandSettings& settings) {
  for (const auto& [name, setting] : settings) Apply(ActionNamed(name), setting);
}

void SetEnabled(const std::string& name, bool enabled) {
  if (QAction* action = ActionNamed(name)) action->setEnabled(enabled);
}

bool ClipboardHasFiles() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasUrls();
}

bool EndsInMarker(std::int32_t kind) { return kind == JobKindAudio || kind == JobKindVideoCd; }

// The selected cells are folded into one flag per row before counting: three selected cells in row
// 2 set selected[2] once and count as one row. A list without a model gives an empty selection.
ListSelection SelectionOfList(QTreeView* list, std::int32_t kind) {
  if (!list || !list->model()) return {};
  const int rows = list->model()->rowCount();
  std::vector<bool> selected(static_cast<std::size_t>(rows > 0 ? rows : 0), false);
  // A list without grid lines selects single cells, not whole rows: a row
  // counts as selected when any of its cells is.
  if (QItemSelectionModel* model = list->selectionModel()) {
    for (const QModelIndex& index : model->selectedIndexes())
      if (index.row() >= 0 && index.row() < rows)
        selected[static_cast<std::size_t>(index.row())] = true;
  }
  return CountListSelection(selected, EndsInMarker(kind));
}

// The job the wizard holds while it is up: its window works unseen, and the
// wizard's own list and buttons stand in for the window's.
bool IsWizardJob(int slot) {
  const MainCommandHooks& hooks = MainCommandExecutionHooks();
  return slot >= 1 && WizardIsActive() && hooks.wizardJob && hooks.wizardJob() == slot;
}

ListSelection SelectionOfJob(int slot, JobWindow* window, std::int32_t kind) {
  const MainCommandHooks& hooks = MainCommandExecutionHooks();
  if (IsWizardJob(slot) && hooks.wizardSelection) return hooks.wizardSelection();
  return window ? SelectionOfList(window->EntryListView(), kind) : ListSelection{};
}

// Without an open job the inputs keep their defaults, and the rules still run on them, so the menu
// is brought up to date for "no job" as well.
EditCommandInputs EditInputsOf(int slot) {
  EditCommandInputs inputs;
  if (slot < 1 || !Jobs().IsOpen(slot)) return inputs;
  inputs.hasJob = true;
  inputs.kind = Jobs().Record(slot).Kind;
  inputs.editable = IsEditableState(Jobs().RunState(slot).RunState);
  JobWindow* window = Jobs().Window(slot);
  const ListSelection selection = SelectionOfJob(slot, window, inputs.kind);
  inputs.selected = selection.selected;
  inputs.lastSelected = selection.lastSelected;
  inputs.rows = selection.rows;
  inputs.clipboardHasFiles = ClipboardHasFiles();
  inputs.driveListShown = Drives().DriveCount() > 0;
  inputs.serverJobsOffered = Edition().OffersJobKind('E');
  inputs.cdTextWriterPresent = Drives().CdTextWriterPresent;
  const MainCommandHooks& hooks = MainCommandExecutionHooks();
  inputs.robotPrinterPresent = hooks.robotPrinterPresent && hooks.robotPrinterPresent();
  QAction* options = window ? window->EditToolButton(EditButton::Options) : nullptr;
  // A window without an Options button counts as having it enabled; only an existing, disabled
  // button turns this off.
  inputs.optionsButtonEnabled = !options || options->isEnabled();
  return inputs;
}

// Must compare with the same value Apply would write, awaiting set included. For a held-back
// command with enabled = true the expected value is false, which matches the disabled action;
// comparing with true would rewrite the group on each refresh. A missing action counts as equal,
// as there is nothing to write.
bool SameAs(const QAction* action, const CommandSetting& setting) {
  if (!action) return true;
  if (setting.visible && action->isVisible() != *setting.visible) return false;
  if (setting.enabled && action->isEnabled() != (*setting.enabled && !AwaitsItsWindow(action)))
    return false;
  return true;
}

// The button has to be checkable before it can show as pressed. setChecked emits toggled but not
// triggered, so showing the state does not run the button's command.
void ApplyRunButton(QAction* button, const RunButtonState& state) {
  if (!button) return;
  button->setCheckable(true);
  button->setChecked(state.pressed);
  button->setEnabled(state.enabled);
}

void SetWindowCommandsEnabled(bool enabled) {
  for (const std::string& name : WindowCommandControls()) SetEnabled(name, enabled);
}

// The search starts at the widget itself and climbs its parents; null means it does not sit in a
// document area.
QMdiSubWindow* SubWindowOf(QWidget* widget) {
  for (QWidget* up = widget; up; up = up->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(up)) return sub;
  return nullptr;
}

// The callbacks capture nothing and look up jobs, hooks and main window when they run, so a hook
// set after the logo was made still takes effect. The document area owns the frame and the frame
// owns the logo.
frmLogo* MakeLogoWindow(frmMain& main) {
  LogoWindowHost host;
  host.jobOpen = [] { return CountOpenJobs() > 0; };
  host.newDataJob = [] { NewJob(NewJobIndexOfKind(JobKindData)); };
  host.openJobFile = [](const std::string& path) {
    if (MainCommandExecutionHooks().openJobFile) MainCommandExecutionHooks().openJobFile(path);
  };
  host.focusDriveList = [] {
    if (frmMain* window = AttachedMainWindow()) window->lvwDrives->setFocus();
  };
  auto* logo = new frmLogo(host);
  QMdiSubWindow* frame = main.MdiArea()->addSubWindow(logo, Qt::FramelessWindowHint);
  frame->setAttribute(Qt::WA_DeleteOnClose);
  return logo;
}

}  // namespace

MainCommandHooks& MainCommandExecutionHooks() {
  static MainCommandHooks hooks;
  return hooks;
}

void AttachMainCommands(frmMain* main) { AttachedWindow() = main; }

std::set<std::string>& CommandsAwaitingTheirWindow() {
  static std::set<std::string> names;
  return names;
}

// Needs the main window attached and the set filled beforehand: a name whose action is not found,
// or one added later, gets no handler.
void KeepCommandsAwaitingTheirWindowDisabled() {
  for (const std::string& name : CommandsAwaitingTheirWindow()) {
    QAction* action = ActionNamed(name);
    if (!action) continue;
    action->setEnabled(false);
    // Whatever enables it later (a bus scan enables the drive commands)
    // finds it disabled again at once.
    QObject::connect(action, &QAction::enabledChanged, action, [action](bool enabled) {
      // Disabling emits enabledChanged again, this time with false, which ends the recursion. The
      // set is consulted at each signal, so a name taken out of it is no longer forced back.
      if (enabled && AwaitsItsWindow(action)) action->setEnabled(false);
    });
  }
}

frmMain* AttachedMainWindow() { return AttachedWindow(); }

QWidget* JobWindowFrame(JobWindow& window) {
  QWidget* widget = window.Widget();
  if (!widget) return nullptr;
  QMdiSubWindow* sub = SubWindowOf(widget);
  return sub ? sub : widget;
}

int ActiveJob() {
  frmMain* main = AttachedMainWindow();
  if (!main || !main->MdiArea()) return 0;
  // currentSubWindow, unlike activeSubWindow, still names the child while the application itself
  // is in the background, so the commands keep their job then.
  const QMdiSubWindow* active = main->MdiArea()->currentSubWindow();
  if (!active) return 0;
  // Slots count from 1 up to and including Count(), which leaves 0 free to mean no active job.
  for (int slot = 1; slot <= Jobs().Count(); ++slot) {
    JobWindow* window = Jobs().IsOpen(slot) ? Jobs().Window(slot) : nullptr;
    if (window && window->Widget() && SubWindowOf(window->Widget()) == active) return slot;
  }
  return 0;
}

// The menu is written even without a job or window; the toolbar part needs both. The wizard's
// buttons receive the same settings as the window's, so the two cannot drift apart.
void RefreshEditCommands(int slot) {
  const EditCommandState state = EditCommandsFor(EditInputsOf(slot));
  if (state.menuEnabled) SetEnabled("mnuEdit", *state.menuEnabled);
  ApplyToMenus(state.menu);
  JobWindow* window = slot >= 1 && Jobs().IsOpen(slot) ? Jobs().Window(slot) : nullptr;
  if (!window) return;
  const MainCommandHooks& hooks = MainCommandExecutionHooks();
  const bool wizard = IsWizardJob(slot) && hooks.wizardEditButton;
  for (const auto& [button, setting] : state.toolbar) {
    Apply(window->EditToolButton(button), setting);
    if (wizard) Apply(hooks.wizardEditButton(button), setting);
  }
}

// The count returned is that of the selected drives, whether or not a group was written. An
// exception gives 0, and groups written before it keep their new state.
int RefreshDriveCommands() {
  try {
    DriveCommandInputs inputs;
    for (const int drive : SelectedDrives()) {
      const DriveInfo& info = Drives()[drive];
      inputs.selected.push_back({info.Capabilities, info.Battery});
    }
    inputs.largeIcons = Settings().LargeIcons != 0;
    inputs.openJobs = CountOpenJobs();
    const int active = ActiveJob();
    inputs.activeKind = active > 0 ? Jobs().Record(active).Kind : 0;
    inputs.dvdRecordingEdition = Edition().Is("CONF_DVDR", "1");
    // Only the first control of a group is compared, so a group must not be empty and its controls
    // have to change together. If the first already matches, the others are not looked at.
    for (const CommandGroup& group : DriveCommandsFor(inputs)) {
      // A group is written only when it changes, so menus and buttons do
      // not flicker while the mouse moves over the list.
      if (SameAs(ActionNamed(group.controls.front()), group.setting)) continue;
      for (const std::string& name : group.controls) Apply(ActionNamed(name), group.setting);
    }
    return static_cast<int>(inputs.selected.size());
  } catch (const std::exception&) {
    return 0;
  }
}

void RefreshJobCommands(int slot, int mode) {
  const bool hasJob = slot >= 1 && Jobs().IsOpen(slot);
  ApplyToMenus(JobCommandsFor(hasJob, JobListOrder().Selected(), JobListOrder().Count()));
  if (!hasJob) return;
  JobWindow* window = Jobs().Window(slot);
  if (!window) return;
  if (QAction* pause = window->JobButton(RunButton::Pause); pause && Edition().BasicPackage())
    pause->setVisible(false);
  // A mode without a toolbar state leaves the three buttons as they stand.
  if (const std::optional<RunToolbarState> toolbar = RunToolbarFor(mode)) {
    ApplyRunButton(window->JobButton(RunButton::Go), toolbar->go);
    ApplyRunButton(window->JobButton(RunButton::Pause), toolbar->pause);
    ApplyRunButton(window->JobButton(RunButton::Stop), toolbar->stop);
  }
  const std::pair<RunButton, const char*> commands[] = {{RunButton::Go, "mnuFileGo"},
                                                        {RunButton::Pause, "mnuFilePause"},
                                                        {RunButton::Stop, "mnuFileStop"}};
  // The menu entries copy the buttons, so this has to follow the toolbar update above; earlier,
  // they would take over the previous mode's state.
  for (const auto& [button, name] : commands)
    if (QAction* action = window->JobButton(button)) SetEnabled(name, action->isEnabled());
  const MainCommandHooks& hooks = MainCommandExecutionHooks();
  if (!IsWizardJob(slot) || !hooks.wizardRunButton) return;
  for (const RunButton button : {RunButton::Go, RunButton::Stop}) {
    QAction* own = window->JobButton(button);
    if (QAction* mirror = hooks.wizardRunButton(button); mirror && own)
      mirror->setEnabled(own->isEnabled());
  }
}

// Only the disabling is done here. With jobs open the Edit menu is left to RefreshEditCommands.
void RefreshOpenJobCount() {
  const int count = CountOpenJobs();
  if (count == 0) SetEnabled("mnuEdit", false);
  if (frmMain* main = AttachedMainWindow())
    main->StatusPanel(3)->setText(QString::fromStdString(OpenJobCountText(count)));
}

// Also runs when no logo is up, and then just enables the Window commands.
void EnableWindowCommands() {
  if (frmLogo* logo = LogoWindow()) {
    if (QMdiSubWindow* frame = SubWindowOf(logo)) {
      // The frame is set to delete on close and takes the logo with it; a logo without a frame has
      // to be deleted directly.
      frame->close();
    } else {
      logo->deleteLater();
    }
    // The deletion may come later, so the pointer is cleared now and IdleLogoWindow reports none
    // at once.
    LogoWindow() = nullptr;
  }
  SetWindowCommandsEnabled(true);
}

// The steps build on each other: the picture decides the frame's size, the size decides the
// centred position, and the frame is shown last. With the logo option off, the Window commands are
// still disabled.
void ShowIdleLogo() {
  if (CountOpenJobs() > 0) return;
  frmMain* main = AttachedMainWindow();
  if (main && Settings().ShowIdleLogoOption != 0) {
    // A logo left in another main window (one the program has replaced) is
    // not this window's.
    QMdiSubWindow* shown = LogoWindow() ? SubWindowOf(LogoWindow()) : nullptr;
    if (!shown || shown->mdiArea() != main->MdiArea()) LogoWindow() = MakeLogoWindow(*main);
    frmLogo* logo = LogoWindow();
    const QImage picture = EditionPictureImage(EditionPicture::imgCONF_LOGO, Edition());
    logo->SetPicture(picture);
    // The frame holds the whole picture, whatever border its style draws.
    if (QMdiSubWindow* frame = SubWindowOf(logo)) {
      frame->setMinimumSize(frame->minimumSizeHint());
      frame->resize(frame->sizeHint());
    }
    CenterIdleLogo();
    if (QMdiSubWindow* frame = SubWindowOf(logo)) frame->show();
  }
  SetWindowCommandsEnabled(false);
}

void CenterIdleLogo() {
  frmMain* main = AttachedMainWindow();
  frmLogo* logo = LogoWindow();
  if (!main || !logo || Settings().ShowIdleLogoOption == 0 || CountOpenJobs() != 0) return;
  QWidget* frame = SubWindowOf(logo);
  if (!frame) frame = logo;
  const QSize area = main->MdiArea()->viewport()->size();
  // An area of 1000 by 700 and a frame of 400 by 300 give position 300, 200. A frame larger than
  // the area gets a negative offset and is cut off evenly on both sides.
  frame->move((area.width() - frame->width()) / 2, (area.height() - frame->height()) / 2);
}

frmLogo* IdleLogoWindow() { return LogoWindow(); }

// Attaches the window first, since the routines find their actions through it. The job hook drops
// the number of selected drives, while the main window's hook gets the routine itself.
void InstallCommandRefreshHooks(frmMain& main) {
  AttachMainCommands(&main);
  JobHooks& hooks = JobExecutionHooks();
  hooks.refreshJobCommands = RefreshJobCommands;
  hooks.refreshEditCommands = RefreshEditCommands;
  hooks.refreshDriveCommands = [] { RefreshDriveCommands(); };
  hooks.showIdleLogo = ShowIdleLogo;
  // Called after every job window is made or closed: the first window also
  // takes the logo's place.
  hooks.refreshOpenJobCount = [] {
    RefreshOpenJobCount();
    if (CountOpenJobs() > 0) EnableWindowCommands();
  };
  main.Hooks().centerIdleLogo = CenterIdleLogo;
  main.Hooks().refreshDriveCommands = RefreshDriveCommands;
}

}  // namespace velto
