/*
 * Opens job files into slots with their windows, and keeps the set of open jobs and window places
 * as one text per workspace in the settings. OpenJobFile checks the job limit, the path and the
 * file before it changes a slot; then it fills the slot, checks the drives and shows the window,
 * giving the slot back if that fails. LoadWorkspace sends stored jobs through the same function,
 * with their own slots, states and places. SaveWorkspace goes the other way and measures the
 * windows in their normal state.
 */
#include "JobFiles.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>

#include <algorithm>
#include <filesystem>

#include "app/editors/JobSave.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobWindow.h"
#include "app/engine/NewJob.h"
#include "app/engine/Workspaces.h"
#include "app/shell/AppSettings.h"
#include "app/shell/JobFile.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainWindowMenus.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {

const char kWorkspaceNotLoaded[] =
    "Een of meer taken zijn niet geladen omdat het bestand niet is gevonden of omdat het ongeldig "
    "was.";

// Uses the same slot limit as LoadWorkspace, so a text accepted here is not refused there after
// the open jobs have been closed.
bool WorkspaceTextIsSound(const std::string& text) {
  return ParseWorkspace(text, JobTables::MaxSlots).has_value();
}

namespace {

// CheckJobDrives tests capabilities against these masks. A drive with no bit of 0x1606 is no
// recorder; one with just bit 0x0002 is a recorder, but not one for DVDs, as 0x1600 lacks that
// bit.
constexpr std::int32_t kNotARecorder = 0x1606;
constexpr std::int32_t kDvdRecorder = 0x1600;
constexpr int kOpenDialog = 1;

constexpr char kAlreadyOpen[] = "Deze taak is reeds geopend.";
constexpr char kNotFound[] = "Het bestand '%1' is niet gevonden.";
constexpr char kOverwriteWorkspace[] =
    "De werkruimte %1 bestaat reeds. Weet u zeker dat u deze wilt overschrijven met de huidige "
    "werkruimte?";
constexpr char kWorkspaceEmpty[] = "De werkruimte %1 is nog niet opgeslagen.";

void Inform(const std::string& text) { ShowMessage(text, MbIconInformation); }

// The file chosen in the utility library's dialog; empty when cancelled.
std::string AskForJobFile(QWidget* owner, int kind, const std::string& initial) {
  GoEventsHook(0);
  std::string file = initial;
  if (UtilityLibrary::Instance().GetFilenameForOpenOrSave(owner, kind, "", kJobFileFilter, file) <
      1)
    return {};
  // Keeps the text up to the first NUL character; without one, find gives npos and substr returns
  // the whole text.
  return file.substr(0, file.find('\0'));
}

bool FileFound(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// When all slots are taken the answer is one past the table: three open slots of three give 4, and
// ReachSlot grows the table to that.
int FirstFreeSlot() {
  for (int slot = 1; slot <= Jobs().Count(); ++slot)
    if (!Jobs().IsOpen(slot)) return slot;
  return Jobs().Count() + 1;
}

// The slot asked for (or the first free one when it is taken), with the
// tables grown to reach it; 0 when it lies beyond their limit.
int ReachSlot(int wanted) {
  // With four slots of which just slot 2 is open, a wish for 6 grows the table to reach 6, while a
  // wish for 2 or 0 gets slot 1.
  int slot = wanted >= 1 && !Jobs().IsOpen(wanted) ? wanted : FirstFreeSlot();
  while (Jobs().Count() < slot) {
    if (!Jobs().Grow()) return 0;
  }
  return slot;
}

// A slot that could not take its job is free again, and so are the slots
// grown to reach it.
void GiveSlotBack(int slot) {
  if (Jobs().IsSlot(slot)) {
    Jobs().SetWindow(slot, nullptr);
    ResetJobSlot(slot);
  }
  Jobs().CutBackToStart();
}

void PutInDocumentArea(JobWindow& window) {
  frmMain* main = AttachedMainWindow();
  QWidget* widget = window.Widget();
  if (!main || !widget || qobject_cast<QMdiSubWindow*>(JobWindowFrame(window))) return;
  main->MdiArea()->addSubWindow(widget);
}

void PlaceWindow(JobWindow& window, int left, int top, int width, int height) {
  if (QWidget* frame = JobWindowFrame(window))
    frame->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                       TwipsToPixels(height));
}

// An explicit state is taken as it is, so a workspace can open a job minimised; just the state
// stored in the job file is changed to normal.
int OpeningState(int windowState, const JobRecord& job) {
  if (windowState != kStoredWindowState) return windowState;
  return job.WindowState == WindowMinimized ? WindowNormal : job.WindowState;
}

void RefreshRecentJobs(const std::string& path) {
  AddRecentJob(path);
  if (frmMain* main = AttachedMainWindow()) main->UpdateRecentJobsMenu();
}

void RefreshOpenJobCountHook() {
  if (JobExecutionHooks().refreshOpenJobCount) JobExecutionHooks().refreshOpenJobCount();
}

// Makes and shows the window of a slot that holds its job; false when the
// kind has no window.
bool ShowJobWindow(int slot, int windowState, int left, int top, int width, int height) {
  JobWindow* window = CreateJobWindow(slot);
  if (!window || !Jobs().IsOpen(slot)) return false;
  PutInDocumentArea(*window);
  // Place before state: the numbers describe the normal window, which is the place a maximised or
  // minimised one returns to.
  if (left != kKeepPlace) PlaceWindow(*window, left, top, width, height);
  window->SetWindowState(OpeningState(windowState, Jobs().Record(slot)));
  window->SetVisible(true);
  window->UpdateJobCaption();
  return true;
}

}  // namespace

void CheckJobDrives(JobRecord& job, const DriveTable& drives, const EditionConfig& edition) {
  const int count = drives.DriveCount();
  if (job.Kind == JobKindCopy && job.Reader >= count) job.Reader = -1;
  // The count comes from the file and bounds an array index, so it is clamped first. With three
  // drives and recorders 1 and 5, position 0 may pass, but 5 is beyond the table, so both are
  // dropped and the job is left without recorders.
  const int recorders = std::clamp(job.RecorderCount, 0, MaxJobRecorders);
  for (int position = 0; position < recorders; ++position) {
    const std::int32_t drive = job.Recorders[static_cast<std::size_t>(position)];
    const bool fits =
        drive >= 0 && drive < count && (drives[drive].Capabilities & kNotARecorder) != 0 &&
        !((drives[drive].Capabilities & kDvdRecorder) != 0 && edition.Is("CONF_DVDR", "0"));
    if (!fits) {
      job.RecorderCount = 0;
      job.Recorders.fill(-1);
      return;
    }
  }
}

int OpenJobFile(const std::string& givenPath, int slot, int windowState, int left, int top,
                int width, int height) {
  // Tested before the dialog, so that the user is not asked to choose a file that could not be
  // opened.
  if (CountOpenJobs() >= JobTables::MaxSlots) {
    Inform(
        FormatText3("Te veel taken. U kunt maximaal %1 taken hebben wanneer u met Windows "
                    "NT/2000 werkt en maximaal %2 taken wanneer u met Windows 95/98 werkt.",
                    JobTables::MaxSlots, JobTables::MaxSlots9x, ""));
    return 0;
  }
  std::string path = givenPath;
  if (path.empty()) {
    frmMain* main = AttachedMainWindow();
    path = AskForJobFile(main, kOpenDialog, "");
    if (path.empty()) return 0;
  }
  // The same job in other letters is the same job: the one rule of
  // common/TextCase.h, as the save-as check has it.
  if (OtherJobWithPath(0, path) != 0) {
    Inform(kAlreadyOpen);
    return 0;
  }
  if (!FileFound(path)) {
    Inform(FormatText(kNotFound, path));
    return 0;
  }
  // Read into a local record first: a damaged file leaves the slot tables untouched.
  JobRecord job;
  if (!ReadJobFile(path, job)) {
    Inform(InvalidJobFileMessage(path));
    return 0;
  }
  const int opened = ReachSlot(slot);
  if (opened == 0) {
    Inform(InvalidJobFileMessage(path));
    return 0;
  }
  // The slot is cleared before it is filled, and filled before ShowJobWindow, which takes the
  // stored window state from its record.
  ResetJobSlot(opened);
  Jobs().Record(opened) = job;
  Jobs().SetOpeningSlot(opened);
  Jobs().RunState(opened).JobPath = path;
  // With Untitled off, SaveCommand writes to this path instead of asking for a name.
  Jobs().RunState(opened).Untitled = FlagOff;
  CheckJobDrives(Jobs().Record(opened), Drives(), Edition());
  if (!ShowJobWindow(opened, windowState, left, top, width, height)) {
    GiveSlotBack(opened);
    Inform(InvalidJobFileMessage(path));
    return 0;
  }
  RefreshOpenJobCountHook();
  RefreshRecentJobs(path);
  return opened;
}

namespace {

// A workspace keeps paths, not the jobs themselves, so an untitled job needs a file first. A job
// still open and untitled after its save dialog stops the whole operation.
bool SaveUntitledJobs() {
  for (int slot = 1; slot <= Jobs().Count(); ++slot) {
    if (!Jobs().IsOpen(slot) || !IsFlagSet(Jobs().RunState(slot).Untitled)) continue;
    SaveJobFileAs(slot);
    if (Jobs().IsOpen(slot) && IsFlagSet(Jobs().RunState(slot).Untitled)) return false;
  }
  return true;
}

// The job's place in twips, read in the normal state.
WorkspaceJob PlaceOfJob(int slot, int activeSlot, int activeState) {
  WorkspaceJob job;
  job.slot = slot;
  job.path = Jobs().RunState(slot).JobPath;
  JobWindow* window = Jobs().Window(slot);
  if (!window) return job;
  const int state = window->WindowState();
  // A maximised or minimised frame would give the size of that state, so the window is made normal
  // before it is measured.
  if (state != WindowNormal) window->SetWindowState(WindowNormal);
  if (QWidget* frame = JobWindowFrame(*window)) {
    job.left = PixelsToTwips(frame->x());
    job.top = PixelsToTwips(frame->y());
    job.width = PixelsToTwips(frame->width());
    job.height = PixelsToTwips(frame->height());
  }
  if (state == WindowMinimized) window->SetWindowState(WindowMinimized);
  // SaveWorkspace has already made a maximised active window normal, so the state read here would
  // lose that; the state noted beforehand is stored instead.
  job.windowState = slot == activeSlot ? activeState : state;
  return job;
}

}  // namespace

void SaveWorkspace(int n) {
  if (n < 1 || n > WorkspaceCount) return;
  std::string& stored = Settings().Workspaces[static_cast<std::size_t>(n - 1)];
  if (!stored.empty() && ShowMessage(FormatText(kOverwriteWorkspace, n),
                                     MbYesNo | MbDefaultButton2 | MbIconQuestion) != IdYes)
    return;
  // Giving up here leaves the stored workspace as it was, since its text is replaced only after
  // all places have been read.
  if (!SaveUntitledJobs()) return;
  Workspace workspace;
  workspace.activeSlot = ActiveJob();
  JobWindow* active =
      Jobs().IsOpen(workspace.activeSlot) ? Jobs().Window(workspace.activeSlot) : nullptr;
  const int activeState = active ? active->WindowState() : WindowNormal;
  if (active && activeState == WindowMaximized) active->SetWindowState(WindowNormal);
  for (int slot = 1; slot <= Jobs().Count(); ++slot)
    if (Jobs().IsOpen(slot))
      workspace.jobs.push_back(PlaceOfJob(slot, workspace.activeSlot, activeState));
  if (active && activeState == WindowMaximized) active->SetWindowState(WindowMaximized);
  Settings().Workspaces[static_cast<std::size_t>(n - 1)] = FormatWorkspace(workspace);
  UpdateWorkspaceMenus(n);
}

void LoadWorkspace(int n) {
  if (n < 1 || n > WorkspaceCount) return;
  const std::string text = Settings().Workspaces[static_cast<std::size_t>(n - 1)];
  if (text.empty()) {
    Inform(FormatText(kWorkspaceEmpty, n));
    return;
  }
  const std::optional<Workspace> workspace = ParseWorkspace(text, JobTables::MaxSlots);
  if (!workspace) {
    Inform(kWorkspaceNotLoaded);
    return;
  }
  // A job that cannot be opened shows its own message and the loop goes on; the outcome is judged
  // from the number of open jobs below.
  for (const WorkspaceJob& job : workspace->jobs)
    OpenJobFile(job.path, job.slot, job.windowState, job.left, job.top, job.width, job.height);
  // Counts all open jobs, so the comparison holds only if none were open before. Four stored and
  // three open gives the message and activates no window; none open ends here, without marking a
  // workspace as current.
  const int open = CountOpenJobs();
  if (open == 0) return;
  if (open < static_cast<int>(workspace->jobs.size())) {
    Inform(kWorkspaceNotLoaded);
  } else if (JobWindow* active = Jobs().IsOpen(workspace->activeSlot)
                                     ? Jobs().Window(workspace->activeSlot)
                                     : nullptr) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(JobWindowFrame(*active));
        frame && frame->mdiArea())
      frame->mdiArea()->setActiveSubWindow(frame);
    active->GiveFocus();
  }
  UpdateWorkspaceMenus(n);
}

void UpdateWorkspaceMenus(int current) {
  frmMain* main = AttachedMainWindow();
  if (!main) return;
  for (int number = 1; number <= WorkspaceCount; ++number) {
    const QString caption = QString::fromStdString(
        WorkspaceMenuCaption(number, Settings().Workspaces[static_cast<std::size_t>(number - 1)]));
    for (const char* menu : {"mnuLoadWS", "mnuSaveWS"}) {
      // Actions are indexed from 0: a current of 3 checks index 2 in both menus and unchecks the
      // other entries.
      QAction* item = main->Action(menu, number - 1);
      if (!item) continue;
      item->setText(caption);
      item->setCheckable(true);
      item->setChecked(number == current);
    }
  }
}

}  // namespace velto
