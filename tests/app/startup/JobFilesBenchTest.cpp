// Job files, workspaces and the main window's commands, on a main window
// with job windows that record what reaches them. The file dialogs are the
// utility library's, answered from the test's script.

#include "app/startup/JobFiles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <fstream>

#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/editors/JobSave.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/engine/NewJob.h"
#include "app/engine/Workspaces.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/JobFile.h"
#include "app/shell/MainWindow.h"
#include "app/startup/MainWindowCommands.h"
#include "app/startup/Program.h"

namespace velto {
namespace {

constexpr char kEmptyList[] = "De lijst met taken is leeg.";

// A job window of any kind: a real widget in the document area that logs
// the members called on it and frees its slot when it closes.
class TestJobWindow : public QWidget, public JobWindow {
public:
  // The kind is read from the slot's record, so the record must be filled in before the factory
  // makes the window.
  explicit TestJobWindow(int slot) : JobWindow(slot), kind_(Jobs().Record(slot).Kind) {
    // Closing the window also deletes it, so a reference or pointer to it must not be used after a
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    // A QAction that is not checkable ignores setChecked, and the tests read the checked state of
    // Go and Pause.
    for (QAction* button : {&go_, &pause_, &stop_, &options_}) button->setCheckable(true);
    list_.setModel(&model_);
    // Enters the job in the list on its own account; closeEvent takes it out again.
    JobListOrder().Add(slot, "Taak " + std::to_string(slot), 0);
    resize(300, 200);
  }

  std::int32_t Kind() const override { return kind_; }
  QWidget* Widget() override { return this; }
  int WindowState() const override { return state_; }
  void SetWindowState(int state) override { state_ = state; }
  bool IsVisible() const override { return isVisible(); }
  // Acts on the frame around the widget, not on the widget itself, and does nothing while there is
  // no frame.
  void SetVisible(bool visible) override {
    if (QWidget* frame = JobWindowFrame(*this)) frame->setVisible(visible);
  }
  // Logged like a command, so a test can see which window was given the focus last.
  void GiveFocus() override { log.push_back("focus"); }
  void JobEnableDisable(bool) override {}
  // True means that the user cancelled, which stops the closing. The test sets the answer through
  // cancelClosing.
  bool QuerySaveJob(int) override { return cancelClosing; }
  void UpdateJobCaption() override {}
  void Form_Resize() override {}
  // This window lacks the timer and most of the controls below and returns null for them. It has
  // real objects for the labels, the list and the buttons that the refresh routines work on.
  QTimer* tmrTimer() override { return nullptr; }
  ProgressBox* pgrPlus() override { return nullptr; }
  QLabel* lblGoStatus() override { return &goStatus_; }
  QLabel* lblStatus() override { return &status_; }
  QComboBox* cmbAction() override { return nullptr; }
  QComboBox* cmbSpeed() override { return nullptr; }
  QComboBox* cmbVerify() override { return nullptr; }
  QLineEdit* txtCopies() override { return nullptr; }
  QComboBox* cmbDiscFace() override { return nullptr; }
  QLabel* lblDriveString() override { return nullptr; }
  QTreeView* EntryListView() override { return &list_; }
  QAction* JobButton(RunButton button) override {
    return button == RunButton::Go ? &go_ : button == RunButton::Pause ? &pause_ : &stop_;
  }
  QAction* EditToolButton(EditButton button) override {
    return button == EditButton::Options ? &options_ : nullptr;
  }

  // Each command logs its own name, so a test can compare both which commands arrived and in what
  // order.
  void Command_Paste() override { log.push_back("Paste"); }
  void Command_AddFolder() override { log.push_back("AddFolder"); }
  void Command_Add() override { log.push_back("Add"); }
  void Command_Delete() override { log.push_back("Delete"); }
  void Command_FileVerify() override { log.push_back("FileVerify"); }
  void Command_Play() override { log.push_back("Play"); }
  void Command_Refresh() override { log.push_back("Refresh"); }

  // Tracks (audio) or entries (data); a track list ends in a marker row.
  void SetRows(int rows) {
    model_.clear();
    // The marker row counts as a row of the model but not as a track: SetRows(2) gives three rows
    // for an audio job and two for a data job.
    const bool marker = kind_ == JobKindAudio || kind_ == JobKindVideoCd;
    for (int row = 0; row < rows + (marker ? 1 : 0); ++row)
      model_.appendRow(new QStandardItem(QString::number(row)));
  }
  void SelectRow(int row) {
    // Adds the row to the selection without clearing it. SetRows has to come first, as the row
    // must exist.
    list_.selectionModel()->select(model_.index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }

  std::vector<std::string> log;
  bool cancelClosing = false;
  QAction go_, pause_, stop_;

protected:
  void closeEvent(QCloseEvent* event) override {
    // Takes the job out of the list and frees its slot before the event is accepted, because Qt
    // then deletes the widget. Without this the slot table would still point at a window that is
    // gone.
    JobListOrder().Remove(Slot());
    CloseJobSlot(Slot());
    event->accept();
  }

private:
  // Fixed when the window is made; a later change to the record's kind does not reach it.
  std::int32_t kind_;
  int state_ = WindowNormal;
  QLabel goStatus_, status_;
  QAction options_;
  // Declared before the view that shows it, so the view is destroyed first.
  QStandardItemModel model_;
  QTreeView list_;
};

// Makes the QApplication before the first test and ends it after the last one, since no widget may
// exist without it.
class TestApp : public ::testing::Environment {
public:
  void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

private:
  // QApplication keeps a reference to the count and uses the argument array for as long as it
  // lives, so they are members and not locals of SetUp.
  int argc_ = 1;
  char name_[16] = "jobfiles-test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};
// GoogleTest takes over the environment and deletes it. Registering it in an initialiser puts it
// in place before the tests are run.
[[maybe_unused]] const auto* const kApp = ::testing::AddGlobalTestEnvironment(new TestApp);

// Gives each test a new main window and empty job tables. Settings, slots, list order, drives and
// hooks are global, so what one test leaves behind would otherwise reach the next.
class JobFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = Settings();
    Settings() = AppSettings();
    Jobs().ResetAll();
    JobListOrder().Clear();
    JobExecutionHooks() = JobHooks{};
    MainCommandExecutionHooks() = MainCommandHooks{};
    Drives().Clear();
    // Covers the whole range of kinds, so whatever kind a test opens gets a recording window. It
    // also replaces the factories that an earlier test may have registered through
    // WireMainCommands.
    for (std::int32_t kind = JobKindCopy; kind <= JobKindServer; ++kind)
      RegisterJobWindowFactory(kind, [](int slot) { return new TestJobWindow(slot); });
    main = std::make_unique<frmMain>();
    ConnectMainWindowCommands(*main);
    main->resize(1000, 800);
    // Qt reports a child widget as visible only while its parents are shown, so the main window
    // must be on screen for the visibility checks.
    main->show();
  }
  void TearDown() override {
    // The main window goes first, while the tables its job windows refer to still exist. Deleting
    // a parent sends no close event to its children, so the slots and the list are cleared by hand
    // afterwards.
    main.reset();
    Jobs().ResetAll();
    JobListOrder().Clear();
    // Drops the callback, so that a later change to the list calls nothing that was set up for
    // this main window.
    JobListOrder().changed = nullptr;
    JobExecutionHooks() = JobHooks{};
    AttachMainCommands(nullptr);
    Settings() = saved_;
  }

  // The slot must be open and hold a TestJobWindow, as the result of the cast is used directly.
  // Fetch the window anew after a close or a load, since the old one is deleted.
  TestJobWindow& Window(int slot) { return *dynamic_cast<TestJobWindow*>(Jobs().Window(slot)); }
  // Null while the job window has no MDI frame, which is why some tests check it and add the
  // window themselves.
  QMdiSubWindow* Frame(int slot) {
    return qobject_cast<QMdiSubWindow*>(JobWindowFrame(Window(slot)));
  }
  void Activate(int slot) {
    main->MdiArea()->setActiveSubWindow(Frame(slot));
    // Confirms that the active job follows the active MDI window, as the commands triggered next
    // depend on it.
    ASSERT_EQ(ActiveJob(), slot);
  }
  // The default index of -1 picks an action by name alone; from 0 on it picks one entry of a
  // numbered group, such as a workspace.
  void Trigger(const std::string& name, int index = -1) {
    QAction* action = index < 0 ? main->Action(name) : main->Action(name, index);
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
  }
  std::string JobFile(const std::string& name, std::int32_t kind) {
    JobRecord job;
    job.Kind = kind;
    const std::string path = data.Folder().File(name);
    // An ASSERT needs a function that returns nothing, so a failed write is reported with EXPECT
    // and the path is still returned.
    EXPECT_TRUE(WriteJobFile(path, job));
    return path;
  }

  // Declared before the main window, so the folder is still there when the window is destroyed.
  testing::ScopedDataFolder data;
  std::unique_ptr<frmMain> main;

private:
  AppSettings saved_;
};

TEST_F(JobFilesTest, SavesThreeKindsThenReopensThemFromTheRecentListAndTheWorkspace) {
  const int copy = NewJob(0), data_ = NewJob(3), audio = NewJob(4);
  ASSERT_EQ((std::vector<int>{copy, data_, audio}), (std::vector<int>{1, 2, 3}));
  for (const int slot : {1, 2, 3}) {
    if (!Frame(slot)) main->MdiArea()->addSubWindow(&Window(slot))->show();
    // Each slot gets its own position and size, so swapped windows would show. Slot 2, for
    // example, stands at 20, 40 and measures 302x202.
    Frame(slot)->setGeometry(10 * slot, 20 * slot, 300 + slot, 200 + slot);
  }
  // The state is set on the test window only; the frame keeps its normal geometry, which is
  // compared after the reload.
  Window(audio).SetWindowState(WindowMinimized);
  Activate(data_);
  const std::string paths[] = {data.Folder().File("copy.qzj"), data.Folder().File("data.qzj"),
                               data.Folder().File("audio.qzj")};
  {
    testing::ScriptedAnswers answers;
    // The three jobs are new and have no file yet, so saving the workspace asks for a path for
    // each of them, in slot order.
    for (const std::string& path : paths) answers.ExpectPath(QuestionKind::SaveFile, path);
    Trigger("mnuSaveWS", 0);
  }
  const std::optional<Workspace> stored = ParseWorkspace(Settings().Workspaces[0], 32);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->activeSlot, data_);
  ASSERT_EQ(stored->jobs.size(), 3u);
  EXPECT_EQ(stored->jobs[2].windowState, WindowMinimized);
  // A pixel is stored as 15 units. Slot 2 stands 20 pixels from the left, which gives 300, and its
  // width of 302 gives 4530.
  EXPECT_EQ(stored->jobs[1].left, 20 * 15);
  EXPECT_EQ(stored->jobs[1].width, 302 * 15);
  EXPECT_EQ(main->Action("mnuLoadWS", 0)->text(), "&1 *");
  EXPECT_TRUE(main->Action("mnuSaveWS", 0)->isChecked());
  for (int slot = 1; slot <= 3; ++slot) {
    JobRecord read;
    ASSERT_TRUE(ReadJobFile(paths[slot - 1], read));
    EXPECT_EQ(read.Kind, Jobs().Record(slot).Kind);
  }

  ASSERT_TRUE(CloseAllJobs());
  EXPECT_EQ(CountOpenJobs(), 0);
  Trigger("mnuFileMRU", 0);  // the most recent: the audio job
  ASSERT_EQ(CountOpenJobs(), 1);
  // The audio job was in slot 3 when it was saved, but opened by itself it takes the first free
  // slot.
  EXPECT_EQ(Jobs().Record(1).Kind, JobKindAudio);
  EXPECT_EQ(Jobs().RunState(1).JobPath, paths[2]);
  EXPECT_FALSE(IsFlagSet(Jobs().RunState(1).Untitled));

  // The audio job is open in slot 1 at this point. The count afterwards is 3 and not 4, and slot 1
  // holds the copy job again, so loading replaces the open jobs instead of adding to them.
  Trigger("mnuLoadWS", 0);
  ASSERT_EQ(CountOpenJobs(), 3);
  for (int slot = 1; slot <= 3; ++slot) {
    EXPECT_EQ(Jobs().RunState(slot).JobPath, paths[slot - 1]);
    EXPECT_EQ(Frame(slot)->geometry(), QRect(10 * slot, 20 * slot, 300 + slot, 200 + slot));
  }
  EXPECT_EQ(Window(audio).WindowState(), WindowMinimized);
  // The window of the stored active slot must be the one that is given the focus at the end of the
  // load.
  EXPECT_EQ(Window(data_).log.back(), "focus");
  EXPECT_EQ(main->StatusPanel(3)->text(), "3 geopende taak/taken");
}

TEST_F(JobFilesTest, WorkspaceReopensJobsInTheirSlotsAndCheckTheirDrives) {
  const std::string a = JobFile("a.qzj", JobKindData);
  JobRecord copyJob;
  copyJob.Kind = JobKindCopy;
  // SetUp has emptied the drive table, so neither reader 3 nor recorder 5 exists when the job is
  // opened. The load must reset both to -1 and the recorder count to 0.
  copyJob.Reader = 3;
  copyJob.RecorderCount = 1;
  copyJob.Recorders[0] = 5;
  const std::string b = data.Folder().File("b.qzj");
  ASSERT_TRUE(WriteJobFile(b, copyJob));
  Workspace workspace{
      5, {{2, a, WindowNormal, 0, 0, 4500, 3000}, {5, b, WindowMaximized, 150, 150, 4500, 3000}}};
  Settings().Workspaces[3] = FormatWorkspace(workspace);
  Trigger("mnuLoadWS", 3);
  // The jobs go back to slots 2 and 5 as stored and do not move up into the free slot 1.
  EXPECT_TRUE(Jobs().IsOpen(2));
  EXPECT_TRUE(Jobs().IsOpen(5));
  EXPECT_FALSE(Jobs().IsOpen(1));
  EXPECT_EQ(Window(5).WindowState(), WindowMaximized);
  EXPECT_EQ(Jobs().Record(5).Reader, -1);  // no drives now
  EXPECT_EQ(Jobs().Record(5).RecorderCount, 0);
  EXPECT_EQ(Jobs().Record(5).Recorders[0], -1);
  EXPECT_TRUE(main->Action("mnuLoadWS", 3)->isChecked());
}

TEST_F(JobFilesTest, WorkspaceKeepsAWindowPartlyPastTheLeftAndTopEdge) {
  const int slot = NewJob(3);
  if (!Frame(slot)) main->MdiArea()->addSubWindow(&Window(slot))->show();
  // Negative positions are valid and must survive the way through the stored text: -40 pixels
  // become -600 units and come back as -40. A negative width, in contrast, makes a workspace
  // invalid.
  Frame(slot)->setGeometry(-40, -20, 300, 200);
  {
    testing::ScriptedAnswers answers;
    answers.ExpectPath(QuestionKind::SaveFile, data.Folder().File("edge.qzj"));
    Trigger("mnuSaveWS", 2);
  }
  ASSERT_TRUE(CloseAllJobs());
  Trigger("mnuLoadWS", 2);
  ASSERT_TRUE(Jobs().IsOpen(slot));
  EXPECT_EQ(Frame(slot)->geometry(), QRect(-40, -20, 300, 200));
}

TEST_F(JobFilesTest, DamagedJobFileAndDamagedWorkspaceChangeNothing) {
  const std::string good = JobFile("good.qzj", JobKindData);
  ASSERT_EQ(OpenJobFile(good), 1);
  // A copy taken after the good file was opened, to show that the failed open adds nothing to the
  // recent list.
  const RecentList recent = Settings().RecentJobs;
  const std::string damaged = data.Folder().File("damaged.qzj");
  std::ofstream(damaged) << "not a job";
  {
    testing::ScriptedAnswers answers;
    answers.ExpectMessage(InvalidJobFileMessage(damaged), 0);
    EXPECT_EQ(OpenJobFile(damaged), 0);
  }
  EXPECT_EQ(CountOpenJobs(), 1);
  EXPECT_EQ(Settings().RecentJobs, recent);
  // The slot table has four slots although one job is open; the failed open must not have made it
  // grow.
  EXPECT_EQ(Jobs().Count(), 4);

  // Each text breaks one rule: a job in slot 0, slot 1 used twice, and a width of -1. The first
  // line holds the number of jobs and the active slot; each job then has a line with slot and path
  // and a line with state, left, top, width and height.
  for (const std::string text : {"1,1\r\n0,/x.qzj\r\n0,0,0,10,10\r\n",
                                 "2,1\r\n1,/x.qzj\r\n0,0,0,1,1\r\n1,/y.qzj\r\n0,0,0,1,1\r\n",
                                 "1,1\r\n1,/x.qzj\r\n0,0,0,-1,1\r\n"}) {
    Settings().Workspaces[1] = text;
    testing::ScriptedAnswers answers;
    answers.ExpectMessage(kWorkspaceNotLoaded, 0);
    Trigger("mnuLoadWS", 1);
    // The job that was open is still there, so a bad text must be refused before any window is
    // closed.
    EXPECT_TRUE(Jobs().IsOpen(1)) << text;
    EXPECT_EQ(Jobs().RunState(1).JobPath, good);
  }
}

TEST_F(JobFilesTest, OpenRefusesTheSameFileInOtherLettersAndMissingFiles) {
  const std::string path = JobFile("Job.qzj", JobKindImage);
  ASSERT_EQ(OpenJobFile(path), 1);
  testing::ScriptedAnswers answers;
  // The messages are expected in this order: first for the file that is already open, then for the
  // one that does not exist.
  answers.ExpectMessage("Deze taak is reeds geopend.", 0);
  answers.ExpectMessage("niet gevonden", 0);
  std::string upper = path;
  // The path ends in the seven characters "Job.qzj", so this changes just the three letters of the
  // name and leaves the folder as it is.
  upper.replace(upper.size() - 7, 3, "JOB");
  EXPECT_EQ(OpenJobFile(upper), 0);
  EXPECT_EQ(OpenJobFile(data.Folder().File("none.qzj")), 0);
  EXPECT_EQ(CountOpenJobs(), 1);
}

TEST_F(JobFilesTest, OpenAndSaveAsAgreeOnTheSameNameInOtherAccentedLetters) {
  const std::string summer = JobFile("\xC3\x89t\xC3\xA9.qzj", JobKindData);  // Été
  ASSERT_EQ(OpenJobFile(summer), 1);
  // The first letter differs in its second UTF-8 byte, 89 against A9. Folding only the letters A
  // to Z would take these for two different files.
  const std::string lower = data.Folder().File("\xC3\xA9t\xC3\xA9.qzj");  // été
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Deze taak is reeds geopend.", 0);
  EXPECT_EQ(OpenJobFile(lower), 0);
  EXPECT_EQ(OtherJobWithPath(0, lower), 1);
  EXPECT_EQ(CountOpenJobs(), 1);
}

TEST_F(JobFilesTest, OpenAsksForTheFileAndCancelOpensNothing) {
  const std::string path = JobFile("asked.qzj", JobKindAudio);
  testing::ScriptedAnswers answers;
  // The answers are used up in order: the first Open is cancelled, the second gets the path.
  answers.ExpectCancel(QuestionKind::OpenFile);
  answers.ExpectPath(QuestionKind::OpenFile, path);
  Trigger("mnuFileOpen");
  EXPECT_EQ(CountOpenJobs(), 0);
  Trigger("mnuFileOpen");
  EXPECT_EQ(CountOpenJobs(), 1);
  EXPECT_EQ(answers.LastQuestion().filter,
            "Mastering-taak (*.qzj)|*.qzj|Alle bestanden (*.*)|*.*|");
}

TEST_F(JobFilesTest, EditCommandsReachTheActiveWindowByKindAndTarget) {
  const int dataSlot = OpenJobFile(JobFile("d.qzj", JobKindData));
  const int audioSlot = OpenJobFile(JobFile("a.qzj", JobKindAudio));
  Activate(audioSlot);
  Trigger("mnuEditPlay");
  Trigger("mnuEditAddFolder");  // the audio window has no such member
  // The list holds Play alone, which shows that AddFolder was dropped and not passed on to some
  // other window.
  EXPECT_EQ(Window(audioSlot).log, (std::vector<std::string>{"Play"}));
  Activate(dataSlot);
  {
    testing::ScriptedAnswers answers;
    // The data job has no rows, so Verify ends in this message instead of reaching the window.
    answers.ExpectMessage(kEmptyList, 0);
    Trigger("mnuEditVerify");
  }
  Trigger("mnuEditAddFolder");
  EXPECT_EQ(Window(dataSlot).log.back(), "AddFolder");

  // While the wizard holds the data job, W commands go there and A commands
  // still go to the active window.
  JobExecutionHooks().wizardActive = [] { return true; };
  MainCommandExecutionHooks().wizardJob = [dataSlot] { return dataSlot; };
  // The audio window is made active while the wizard holds the data job, so the two possible
  // targets differ: Delete must go to the data job and Play to the audio job.
  Activate(audioSlot);
  Trigger("mnuEditDelete");
  Trigger("mnuEditPlay");
  EXPECT_EQ(Window(dataSlot).log.back(), "Delete");
  EXPECT_EQ(Window(audioSlot).log.back(), "Play");
}

TEST_F(JobFilesTest, RefreshRoutinesWriteTheTablesIntoTheMenusAndToolbars) {
  const int copySlot = OpenJobFile(JobFile("c.qzj", JobKindCopy));
  const int audioSlot = OpenJobFile(JobFile("a.qzj", JobKindAudio));
  // A copy job has no track list, so the track entry and its separator must be hidden and not
  // merely disabled.
  RefreshEditCommands(copySlot);
  EXPECT_FALSE(main->Action("mnuEditAddTrackFromCD")->isVisible());
  EXPECT_FALSE(main->Action("mnuEditBar1")->isVisible());
  Window(audioSlot).SetRows(2);
  // The model has rows 0, 1 and the marker. Row 1 is the last real track, so it can move up but
  // not down past the marker.
  Window(audioSlot).SelectRow(1);
  RefreshEditCommands(audioSlot);
  EXPECT_TRUE(main->Action("mnuEdit")->isEnabled());
  EXPECT_TRUE(main->Action("mnuEditAddTrackFromCD")->isVisible());
  EXPECT_TRUE(main->Action("mnuEditBar1")->isVisible());
  EXPECT_TRUE(main->Action("mnuEditUp")->isEnabled());
  EXPECT_FALSE(main->Action("mnuEditDown")->isEnabled());

  // The state is written straight into the table, which tells no one, so the refresh routines are
  // called by hand.
  Jobs().RunState(audioSlot).RunState = JobRunStateCode::Queued;
  RefreshEditCommands(audioSlot);
  RefreshJobCommands(audioSlot, JobCommandsQueuedOrPaused);
  EXPECT_FALSE(main->Action("mnuEdit")->isEnabled());
  TestJobWindow& window = Window(audioSlot);
  // A queued job shows Go and Pause both pressed. Stop stays enabled, so it can still be taken out
  // of the queue.
  EXPECT_TRUE(window.go_.isChecked());
  EXPECT_TRUE(window.pause_.isChecked());
  EXPECT_TRUE(window.stop_.isEnabled());
  EXPECT_FALSE(main->Action("mnuFileGo")->isEnabled());
  EXPECT_TRUE(main->Action("mnuFilePause")->isEnabled());
  EXPECT_TRUE(main->Action("mnuFileSave")->isEnabled());

  // Close All refuses while a job waits in the queue.
  {
    testing::ScriptedAnswers answers;
    answers.ExpectMessage("U moet alle gestarte taken stoppen", 0);
    EXPECT_FALSE(CloseAllJobs());
  }
  // Back to idle, since Close All would otherwise refuse again. With no job left, the menus must
  // be disabled and the panel empty.
  Jobs().RunState(audioSlot).RunState = JobRunStateCode::Idle;
  ASSERT_TRUE(CloseAllJobs());
  EXPECT_FALSE(main->Action("mnuFileSave")->isEnabled());
  EXPECT_FALSE(main->Action("mnuEdit")->isEnabled());
  EXPECT_FALSE(main->Action("mnuWindow")->isEnabled());
  EXPECT_EQ(main->StatusPanel(3)->text(), "");
}

TEST_F(JobFilesTest, CloseAllStopsAtACancelledSaveAndNeverCutsAnOpenSlot) {
  for (int slot = 1; slot <= 6; ++slot) {
    const std::string path = JobFile("j" + std::to_string(slot) + ".qzj", JobKindData);
    // Asks for a fixed slot each time. Slots 5 and 6 lie past the usual four, so the table has to
    // grow.
    ASSERT_EQ(OpenJobFile(path, slot), slot);
  }
  ASSERT_EQ(Jobs().Count(), 6);
  // Closing runs in slot order, so jobs 1 and 2 are already gone when job 3 cancels, and 4 to 6
  // are not reached.
  Window(3).cancelClosing = true;
  EXPECT_FALSE(CloseAllJobs());
  EXPECT_FALSE(Jobs().IsOpen(1));
  EXPECT_FALSE(Jobs().IsOpen(2));
  for (int slot = 3; slot <= 6; ++slot) EXPECT_TRUE(Jobs().IsOpen(slot)) << slot;
  // The table must not shrink while slots 5 and 6 are in use. It goes back to four once the last
  // job is closed.
  EXPECT_EQ(Jobs().Count(), 6);
  Window(3).cancelClosing = false;
  EXPECT_TRUE(CloseAllJobs());
  EXPECT_EQ(Jobs().Count(), 4);
}

TEST_F(JobFilesTest, JobListContextMenuHidesFileEntriesOnlyWhileItIsUp) {
  ASSERT_EQ(OpenJobFile(JobFile("x.qzj", JobKindData)), 1);
  JobListOrder().Select(1);
  // An entry that was hidden before must still be hidden afterwards, so the menu has to restore
  // the earlier state and not simply show everything.
  main->Action("mnuFilePrint")->setVisible(false);  // hidden by the edition
  std::vector<bool> shownDuring;
  // Takes the place of the real popup, which would wait for the user. The entries are looked at in
  // here because they are hidden only during this call.
  ContextMenuPopup() = [&](QMenu& menu, const QPoint&) {
    EXPECT_EQ(menu.defaultAction(), main->Action("mnuFileGo"));
    for (const std::string& name : ContextMenuHiddenEntries())
      shownDuring.push_back(main->Action(name)->isVisible());
  };
  JobListContextMenu(QPoint());
  EXPECT_EQ(shownDuring, std::vector<bool>(ContextMenuHiddenEntries().size(), false));
  EXPECT_TRUE(main->Action("mnuFileOpen")->isVisible());
  EXPECT_FALSE(main->Action("mnuFilePrint")->isVisible());

  JobListColumnClick(1);
  EXPECT_EQ(main->lvwJobs->header()->sortIndicatorOrder(), Qt::AscendingOrder);
  JobListColumnClick(2);
  EXPECT_EQ(main->lvwJobs->header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(JobFilesTest, CommandLineJobFileOpensInItsWindow) {
  Program program;
  // Registers the program's own job windows over the test ones from SetUp. The Window helper
  // cannot be used after this, as its cast would give null.
  WireMainCommands(program);
  const std::string path = JobFile("cmd.qzj", JobKindVideoCd);
  program.Commands().openJobFile(path);
  ASSERT_EQ(CountOpenJobs(), 1);
  // The program's own job windows are registered by WireMainCommands.
  JobWindow* window = Jobs().Window(1);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Kind(), JobKindVideoCd);
  // A null result proves that the window came from the program's factory and not from the test's.
  EXPECT_EQ(dynamic_cast<TestJobWindow*>(window), nullptr);
  EXPECT_TRUE(window->IsVisible());
}

}  // namespace
}  // namespace velto
