// The job window frame, on windows of every kind, offscreen and without the
// engine: binding to the slot, the job list, the common controls and their
// handlers, robot and disc-face rows, enabling, the toolbars and closing.

#include "app/editors/JobWindowBase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <map>

#include "JobWindowTestSupport.h"
#include "ScriptedAnswers.h"
#include "app/editors/AudioJobWindow.h"
#include "app/editors/CopyJobWindow.h"
#include "app/editors/DataJobWindow.h"
#include "app/editors/ImageJobWindow.h"
#include "app/editors/ImageOptionsDialog.h"
#include "app/editors/JobFrame.h"
#include "app/editors/StreamJobWindow.h"
#include "app/editors/VideoJobWindow.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/JobFile.h"
#include "app/shell/MainLayout.h"
#include "app/shell/MainWindow.h"

namespace velto {
namespace {

// Needed once per test file: the registration happens while globals are initialised, so it is done
// before a fixture creates a window.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

using testing::ScriptedAnswers;

// Adds nothing to the support fixture; it gives the tests of the frame a name and is the base of
// the robot and closing fixtures below.
class JobWindowFrame : public testing::JobWindowTest {};

// Counts the focus a widget gets.
class FocusCounter : public QObject {
public:
  // The count is held by reference, so it must outlive the counter. Qt drops the filter when the
  // counter is destroyed, so the watched widget may live longer.
  FocusCounter(QWidget* watched, int& count) : count_(count) { watched->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) ++count_;
    // Returning false passes the event on to the widget, so counting does not disturb the way the
    // focus takes.
    return false;
  }

private:
  int& count_;
};

TEST_F(JobWindowFrame, EveryKindOpensInItsOwnWindowBoundToItsSlot) {
  // The order of the rows matters. The windows stay open, so the slots run from 1 to 6, and the
  // untitled number runs through all kinds: the first image job is the third job, hence Naamloos3.
  const struct {
    int index;
    std::int32_t kind;
    const char* window;
    const char* untitled;
  } kinds[] = {
      {testing::kNewCopy, JobKindCopy, "frmJobCopy", "Directe kopieertaak Naamloos1"},
      {testing::kNewStream, JobKindStream, "frmJobStream", "Stream-taak Naamloos2"},
      {testing::kNewImage, JobKindImage, "frmJobImage", "Beeldtaak Naamloos3"},
      {testing::kNewData, JobKindData, "frmJobData", "Gegevenstaak Naamloos4"},
      {testing::kNewAudio, JobKindAudio, "frmJobAudio", "Audiotaak Naamloos5"},
      {testing::kNewVideo, JobKindVideoCd, "frmJobVideo", "Video CD-taak Naamloos6"},
  };
  for (const auto& k : kinds) {
    const int slot = NewJob(k.index);
    ASSERT_NE(slot, 0) << k.window;
    auto* window = dynamic_cast<JobWindowBase*>(Jobs().Window(slot));
    ASSERT_NE(window, nullptr) << k.window;
    EXPECT_EQ(window->Kind(), k.kind);
    EXPECT_EQ(window->objectName().toStdString(), k.window);
    EXPECT_EQ(window->property("Tag").toInt(), slot);
    EXPECT_EQ(window->windowTitle().toStdString(),
              "Taak " + std::to_string(slot) + " - " + k.untitled);
    EXPECT_FALSE(Modified(slot)) << "a freshly loaded job is never modified";
    EXPECT_TRUE(window->IsVisible());
    const int row = JobListOrder().IndexOf(slot);
    // Rows count from 1; IndexOf gives 0 for a slot that is not in the list.
    ASSERT_GT(row, 0);
    EXPECT_EQ(JobListOrder().Row(row).smallIcon, k.kind);
    EXPECT_EQ(JobListOrder().Row(row).text, "Taak " + std::to_string(slot) + " - " + k.untitled);
    // The key pads the slot to two digits: slot 3 gives "03J".
    EXPECT_EQ(JobListKey(slot), (slot < 10 ? "0" : "") + std::to_string(slot) + "J");
  }
  // A second window of a kind has its own slot and row.
  const int second = NewJob(testing::kNewImage);
  // Slots 1 to 6 are still taken, so the next one is 7. Slot 3 holds the first image window, which
  // must be another object than this one.
  EXPECT_EQ(second, 7);
  EXPECT_EQ(JobListOrder().Count(), 7);
  EXPECT_NE(Jobs().Window(second), Jobs().Window(3));
}

TEST_F(JobWindowFrame, TheWindowsAnswerTheMembersOfTheirKindOnly) {
  auto& image = Open<frmJobImage>(testing::kNewImage);
  auto& copy = Open<frmJobCopy>(testing::kNewCopy);
  auto& stream = Open<frmJobStream>(testing::kNewStream);
  EXPECT_TRUE(image.Answers(JobCommand::Options));
  EXPECT_FALSE(image.Answers(JobCommand::Refresh));
  EXPECT_TRUE(copy.Answers(JobCommand::Refresh));
  EXPECT_FALSE(copy.Answers(JobCommand::Add));
  // A stream window answers no command in the table, and running one on it reports false instead
  // of failing.
  for (const JobCommandEntry& entry : JobCommandTable()) {
    EXPECT_FALSE(stream.Answers(entry.command)) << entry.member;
    EXPECT_FALSE(RunJobCommand(stream, entry.command));
  }
}

TEST_F(JobWindowFrame, CopiesTextAndScrollBarShowTheSameCount) {
  auto& window = Open<frmJobImage>(testing::kNewImage);
  const int slot = window.Slot();
  QLineEdit* copies = window.txtCopies();
  ASSERT_NE(copies, nullptr);
  EXPECT_EQ(copies->maxLength(), 4);
  // What is no count of at least 1 becomes 1: empty, zero, negative or not a number. The upper end
  // is 9999, the largest number that fits in four characters.
  const struct {
    const char* typed;
    const char* shown;
    std::int32_t stored;
  } cases[] = {{"25", "25", 25},       {"", "1", 1},   {"0", "1", 1},
               {"9999", "9999", 9999}, {"-3", "1", 1}, {"x", "1", 1}};
  for (const auto& c : cases) {
    // The handler writes the corrected count back into the box, so text, record and scroll bar
    // must agree right after this call. Typing "0" shows "1", stores 1 and moves the bar to 1.
    copies->setText(c.typed);
    EXPECT_EQ(copies->text().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(Jobs().Record(slot).Copies, c.stored) << c.typed;
    EXPECT_EQ(window.scbCopies()->value(), c.stored) << c.typed;
  }
  EXPECT_TRUE(Modified(slot));
  // The other direction: moving the bar has to update both the text and the record.
  window.scbCopies()->setValue(40);
  EXPECT_EQ(copies->text().toStdString(), "40");
  EXPECT_EQ(Jobs().Record(slot).Copies, 40);
}

TEST_F(JobWindowFrame, AStoredActionTheWindowLacksOpensAsTestAndRecord) {
  // The data window lists five actions, index 0 to 4, so a stored 5 lies just past the end and
  // falls back to index 1.
  auto& data = OpenJob<frmJobData>(JobKindData, [](JobRecord& r) { r.Action = 5; });
  EXPECT_EQ(data.cmbAction()->count(), 5);
  EXPECT_EQ(data.cmbAction()->currentText().toStdString(), "Testen en, indien OK, opnemen");
  EXPECT_EQ(Jobs().Record(data.Slot()).Action, 1) << "the corrected index is stored";
  // Correcting the index while loading is no change by the user; were it marked as one, closing an
  // untouched job would ask to save it.
  EXPECT_FALSE(Modified(data.Slot()));

  // The audio window has three actions, so here 3 is already out of range.
  auto& audio = OpenJob<frmJobAudio>(JobKindAudio, [](JobRecord& r) { r.Action = 3; });
  EXPECT_EQ(audio.cmbAction()->count(), 3);
  EXPECT_EQ(Jobs().Record(audio.Slot()).Action, 1);

  // The image window does have an action 4, so the stored value stays, and as a verifying action
  // it enables the verify list.
  auto& image = OpenJob<frmJobImage>(JobKindImage, [](JobRecord& r) { r.Action = 4; });
  EXPECT_EQ(Jobs().Record(image.Slot()).Action, 4);
  EXPECT_TRUE(image.cmbVerify()->isEnabled());
}

TEST_F(JobWindowFrame, WithoutVerifyingOnlyThreeActionsAndNoVerifyList) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  table["CONF_VERIFY"] = "0";
  // The changed edition has to be in force before the window opens, since the list of actions is
  // checked right after opening.
  ScopedEditionForTesting edition(table);
  // Action 4 is valid in an image window that can verify. With only the indexes 0 to 2 left it is
  // out of range and becomes 1, by the same rule as in the data and audio windows.
  auto& image = OpenJob<frmJobImage>(JobKindImage, [](JobRecord& r) { r.Action = 4; });
  EXPECT_EQ(image.cmbAction()->count(), 3);
  EXPECT_EQ(Jobs().Record(image.Slot()).Action, 1);
  EXPECT_TRUE(image.cmbVerify()->isHidden());
}

TEST_F(JobWindowFrame, OnlyTheVerifyingActionsOfferTheVerifyFrequency) {
  auto& window = Open<frmJobCopy>(testing::kNewCopy);
  // Indexes 0 to 2 do not verify, 3 to 5 do. Each step also checks that the tooltip of the Go
  // button names the action just chosen; indexOf gives -1 when it does not.
  for (int action = 0; action < 6; ++action) {
    window.cmbAction()->setCurrentIndex(action);
    EXPECT_EQ(Jobs().Record(window.Slot()).Action, action);
    EXPECT_EQ(window.cmbVerify()->isEnabled(), action >= 3) << action;
    EXPECT_NE(window.JobButton(RunButton::Go)->toolTip().indexOf(window.cmbAction()->currentText()),
              -1);
  }
  // The loop ended on action 5, so the verify list is enabled here. Its index is stored as it is.
  window.cmbVerify()->setCurrentIndex(3);
  EXPECT_EQ(Jobs().Record(window.Slot()).VerifyEvery, 3);
}

TEST_F(JobWindowFrame, WithoutRoboticsTheRobotRowStaysEmptyAndTheRestMovesUp) {
  auto& image = Open<frmJobImage>(testing::kNewImage);
  auto& data = Open<frmJobData>(testing::kNewData);
  for (QWidget* control :
       std::initializer_list<QWidget*>{image.cmbRoboSet(), image.chkDiscFace(), image.cmbDiscFace(),
                                       image.btnDiscFace(), image.btnLaunchLabeler()}) {
    // isHidden tells whether the control itself was hidden; isVisible would also be false because
    // of a parent that is not shown.
    EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
  }
  // The height of the robot row is taken off in twips and only the result is converted, so the
  // expected position is rounded once.
  const int raised = TwipsToPixels(JobWindowBase::kKindAreaTop - JobWindowBase::kRobotRowTwips);
  EXPECT_EQ(image.lblFileNameString()->y(), raised);
  EXPECT_EQ(data.txtVolume()->y(), raised);
}

// Stands in for a loaded robot. The services are filled in SetUp, before a test opens its window,
// because the window already shows the sets and checks its disc face while opening.
class RobotJobWindow : public JobWindowFrame {
protected:
  void SetUp() override {
    JobWindowFrame::SetUp();
    JobWindowHost& host = JobWindowServices();
    host.roboticsLoaded = true;
    // The names are separated by bars and their position is the set's index: RobotSet 1 is "Set
    // B".
    host.robotSetList = "Set A|Set B|Set C";
    host.robotPrinterAvailable = true;
    // The robot prints label files; it gives their paths back in capitals.
    host.checkValidPrint = [this](int unit, int mode, int set, std::string& path,
                                  const std::string&, int counter) {
      // Recorded before the path is changed below, so a check holds the path as the window asked
      // for it.
      checks.push_back({unit, mode, set, path, counter});
      // The length is tested first because size() - 4 would wrap around for a shorter path and
      // substr would throw. A rejected path is left as it came.
      if (path.size() < 4 || path.substr(path.size() - 4) != ".qzf") return 0;
      // The cast to unsigned char is required: toupper is undefined for the negative values that a
      // char above 127 may have.
      for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return 1;
    };
  }
  struct Check {
    int unit, mode, set;
    std::string path;
    int counter;
  };
  // The calls in the order they came, so back() is the latest check.
  std::vector<Check> checks;
};

TEST_F(RobotJobWindow, TheRobotRowShowsTheSetsAndChecksTheDiscFace) {
  // Printing is off in the record on purpose: the robot accepts a .qzf file, and that acceptance
  // alone must switch it on.
  auto& window = OpenJob<frmJobImage>(JobKindImage, [](JobRecord& r) {
    r.RobotSet = 1;
    r.PrintEnabled = 0;
    r.DiscFacePath = "/faces/label.qzf";
  });
  const int slot = window.Slot();
  EXPECT_FALSE(window.cmbRoboSet()->isHidden());
  EXPECT_EQ(window.cmbRoboSet()->count(), 3);
  EXPECT_EQ(window.cmbRoboSet()->currentText().toStdString(), "Set B");
  EXPECT_FALSE(window.btnLaunchLabeler()->isHidden());
  // A fatal check, as calling back() on an empty vector is undefined.
  ASSERT_FALSE(checks.empty());
  EXPECT_EQ(checks.back().mode, 2000);
  EXPECT_EQ(checks.back().set, 1);
  EXPECT_EQ(checks.back().path, "/faces/label.qzf");
  EXPECT_TRUE(window.chkDiscFace()->isChecked()) << "a face the robot accepts is printed";
  EXPECT_EQ(Jobs().Record(slot).PrintEnabled, 1);
  EXPECT_EQ(Jobs().Record(slot).DiscFacePath, "/FACES/LABEL.QZF") << "the robot's path is kept";
  EXPECT_FALSE(Modified(slot));
  // With the robot row in use the controls of the kind keep their full offset, where without
  // robotics they move up by one row.
  EXPECT_EQ(window.lblFileNameString()->y(), TwipsToPixels(JobWindowBase::kKindAreaTop));

  // The .bmp name fails the check, so printing goes off, but the path is still stored, in small
  // letters because the robot did not rewrite it.
  window.cmbDiscFace()->setEditText("/faces/photo.bmp");
  EXPECT_FALSE(window.chkDiscFace()->isChecked()) << "a face the robot rejects is not printed";
  EXPECT_EQ(Jobs().Record(slot).PrintEnabled, 0);
  EXPECT_EQ(Jobs().Record(slot).DiscFacePath, "/faces/photo.bmp");
  EXPECT_TRUE(Modified(slot));
  window.cmbRoboSet()->setCurrentIndex(2);
  EXPECT_EQ(Jobs().Record(slot).RobotSet, 2);
}

TEST_F(RobotJobWindow, ARejectedFaceIsNotPrintedFromTheStart) {
  // The reverse of the accepted face: printing is on in the record, the .prn file is rejected
  // while opening, and the record is corrected to 0.
  auto& window = OpenJob<frmJobCopy>(JobKindCopy, [](JobRecord& r) {
    r.PrintEnabled = 1;
    r.DiscFacePath = "/faces/gone.prn";
  });
  EXPECT_FALSE(window.chkDiscFace()->isChecked());
  EXPECT_EQ(Jobs().Record(window.Slot()).PrintEnabled, 0);
}

TEST_F(JobWindowFrame, EnablingAroundARunFollowsTheFrameRule) {
  auto& window = Open<frmJobImage>(testing::kNewImage);
  // A verifying action, so that the verify list is enabled before the run and has to come back
  // after it.
  window.cmbAction()->setCurrentIndex(4);
  window.JobEnableDisable(false);
  for (QWidget* control : std::initializer_list<QWidget*>{
           window.txtCopies(), window.scbCopies(), window.cmbSpeed(), window.cmbAction(),
           window.cmbVerify(), window.cmbRoboSet(), window.chkDiscFace(), window.FileCombo()}) {
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  }
  EXPECT_FALSE(window.EditButtonByKey("btbAdd")->isEnabled());
  // Enabling does not simply switch everything on. Each control returns only if its own condition
  // holds, so the robot controls stay off without sets or a printer.
  window.JobEnableDisable(true);
  EXPECT_TRUE(window.cmbAction()->isEnabled());
  EXPECT_TRUE(window.cmbVerify()->isEnabled());
  EXPECT_TRUE(window.EditButtonByKey("btbAdd")->isEnabled());
  EXPECT_FALSE(window.cmbRoboSet()->isEnabled()) << "no robot sets";
  EXPECT_FALSE(window.chkDiscFace()->isEnabled()) << "no robot printer";
  // Action 2 does not verify, so enabling the window again must leave the verify list off.
  window.cmbAction()->setCurrentIndex(2);
  window.JobEnableDisable(true);
  EXPECT_FALSE(window.cmbVerify()->isEnabled());
}

TEST_F(JobWindowFrame, ActivatingTheWindowSelectsItsRowAndRefreshesTheCommands) {
  Open<frmJobCopy>(testing::kNewCopy);
  auto& second = Open<frmJobImage>(testing::kNewImage);
  std::vector<std::string> calls;
  // The hooks are set after both windows are open, so the list holds only the calls made by the
  // activation below.
  JobExecutionHooks().refreshJobCommands = [&](int slot, int mode) {
    calls.push_back("job " + std::to_string(slot) + " " + std::to_string(mode));
  };
  JobExecutionHooks().refreshEditCommands = [&](int slot) {
    calls.push_back("edit " + std::to_string(slot));
  };
  JobExecutionHooks().updateDriveIcons = [&](int slot) {
    calls.push_back("icons " + std::to_string(slot));
  };
  second.Form_Activate();
  EXPECT_EQ(JobListOrder().Selected(), 2);
  // The order counts too: job commands, then edit commands, then the drive icons, each for slot 2.
  EXPECT_EQ(calls, (std::vector<std::string>{"job 2 0", "edit 2", "icons 2"}));
  // The hooks are global and hold references to the local list. Left in place, a later call would
  // write to a destroyed vector.
  JobExecutionHooks() = JobHooks{};
}

TEST_F(JobWindowFrame, TheTimerRunsTheJobEngineStep) {
  auto& image = Open<frmJobImage>(testing::kNewImage);
  auto& stream = Open<frmJobStream>(testing::kNewStream);
  std::vector<std::string> ticks;
  JobWindowServices().jobEngineTick = [&](int slot) {
    ticks.push_back("engine " + std::to_string(slot));
  };
  JobWindowServices().streamJobTick = [&](int slot) {
    ticks.push_back("stream " + std::to_string(slot));
  };
  // The casts give both elements one type; without them the braced list could not be deduced from
  // two different pointer types.
  for (JobWindowBase* window :
       {static_cast<JobWindowBase*>(&image), static_cast<JobWindowBase*>(&stream)}) {
    // A single shot gives one tick per window. A repeating timer with interval 0 would fire again
    // in every round and spoil the comparison.
    window->tmrTimer()->setSingleShot(true);
    window->tmrTimer()->start(0);
  }
  // The number of rounds is bounded, so a tick that does not come fails the comparison instead of
  // hanging the test.
  for (int round = 0; round < 20 && ticks.size() < 2; ++round) QCoreApplication::processEvents();
  // Which of the two timers fires first is of no interest, so the ticks are sorted before they are
  // compared.
  std::sort(ticks.begin(), ticks.end());
  EXPECT_EQ(ticks, (std::vector<std::string>{"engine 1", "stream 2"}));
}

TEST_F(JobWindowFrame, TheEditToolbarCallsTheWindowsMembersByTheTable) {
  auto& window = Open<frmJobImage>(testing::kNewImage);
  // The options belong to a track image such as an .iso; with a .dcp name the command is disabled
  // and the trigger would do nothing.
  window.FileCombo()->setEditText("/img/disc.iso");
  int dialogs = 0;
  // Takes the place of running the dialog modally: the test fills it in, presses OK through its
  // handler and hands back the result, with no user to wait for.
  JobWindowServices().runDialog = [&](QDialog& dialog) {
    ++dialogs;
    auto* options = dynamic_cast<frmOtherImageOptions*>(&dialog);
    EXPECT_NE(options, nullptr);
    // EXPECT_NE does not stop the function, so the null pointer must be caught here. ASSERT_NE
    // cannot be used, as it returns void and this lambda returns int.
    if (!options) return 0;
    options->cmbRecType->setCurrentIndex(1);
    options->cmdOK_Click();
    return options->result();
  };
  // Entering the file name marked the job as modified. Clearing that makes the mark checked below
  // come from the dialog alone.
  ClearJobModified(window.Slot());
  window.EditButtonByKey("btbOptions")->trigger();
  EXPECT_EQ(dialogs, 1);
  // The record holds a code and not the list index: choosing index 1 stores 4.
  EXPECT_EQ(Jobs().Record(window.Slot()).CdRecordType, 4);
  EXPECT_TRUE(Modified(window.Slot()));
}

TEST_F(JobWindowFrame, LivesInTheMainWindowsDocumentAreaAndRunsItsCommands) {
  frmMain main;
  // Must be set before the window opens, because that is when the window is placed in the document
  // area.
  JobWindowServices().main = &main;
  std::map<std::string, int> triggered;
  for (const char* name :
       {"mnuFileGo", "mnuFilePause", "mnuFileStop", "mnuFileNew", "mnuEditPrintImage"}) {
    QObject::connect(main.Action(name), &QAction::triggered,
                     [&triggered, name] { ++triggered[name]; });
  }
  main.show();
  auto& window = Open<frmJobImage>(testing::kNewImage);
  const QList<QMdiSubWindow*> frames = main.MdiArea()->subWindowList();
  ASSERT_EQ(frames.size(), 1);
  EXPECT_EQ(frames.front()->widget(), &window);
  EXPECT_EQ(window.JobButton(RunButton::Stop)->toolTip().toStdString(), "Stoppen");
  EXPECT_EQ(window.JobButton(RunButton::Go)->toolTip().toStdString(),
            "Start! (" + window.cmbAction()->currentText().toStdString() + ")");
  EXPECT_EQ(window.EditButtonByKey("btbAdd")->toolTip().toStdString(), "Bestand toevoegen");

  // The window's buttons do not act themselves but trigger the actions of the main window, each
  // exactly once.
  window.JobButton(RunButton::Go)->trigger();
  window.JobButton(RunButton::Pause)->trigger();
  EXPECT_FALSE(window.JobButton(RunButton::Pause)->isChecked()) << "Pause sets it itself";
  window.JobButton(RunButton::Stop)->trigger();
  window.EditButtonByKey("btbImage")->trigger();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers the press at once, so no events need to be processed before the counts are
  // compared.
  QApplication::sendEvent(window.pctJobIcon(), &press);
  EXPECT_EQ(triggered, (std::map<std::string, int>{{"mnuEditPrintImage", 1},
                                                   {"mnuFileGo", 1},
                                                   {"mnuFileNew", 1},
                                                   {"mnuFilePause", 1},
                                                   {"mnuFileStop", 1}}));

  window.FileCombo()->setEditText("/img/a.iso");
  EXPECT_TRUE(main.Action("mnuEditOptions")->isEnabled());
  // A .dcp image takes no options, so a change of the name alone must switch the menu command off.
  window.FileCombo()->setEditText("/img/a.dcp");
  EXPECT_FALSE(main.Action("mnuEditOptions")->isEnabled());

  window.SetWindowState(WindowMinimized);
  EXPECT_EQ(window.WindowState(), WindowMinimized);
  window.SetWindowState(WindowNormal);

  ScriptedAnswers answers;
  answers.ExpectMessage("is gewijzigd", 2);  // Annuleren
  // The user closes the frame in the document area, not the window inside it, so a cancelled
  // question has to keep the frame as well.
  EXPECT_FALSE(frames.front()->close());
  EXPECT_TRUE(Jobs().IsOpen(window.Slot()));
  answers.ExpectMessage("is gewijzigd", 1);  // Nee
  EXPECT_TRUE(frames.front()->close());
  EXPECT_EQ(CountOpenJobs(), 0);
  // Closed windows are deleted here and not during close, so the frame is checked to be gone only
  // after this call.
  DeleteClosedWindows();
  EXPECT_TRUE(main.MdiArea()->subWindowList().isEmpty());
}

// Start disables the control that holds the focus; the focus then passes
// through the window's focus shunt to the main window's drive list.
TEST_F(JobWindowFrame, TheFocusLeavesADisabledControlForTheDriveListOnce) {
  frmMain main;
  JobWindowServices().main = &main;
  main.show();
  main.activateWindow();
  // A widget reports hasFocus only in the active window, so without this every focus check below
  // would fail for the wrong reason.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  auto& window = Open<frmJobImage>(testing::kNewImage);
  int shuntFocusIns = 0;
  QWidget* shunt = window.findChild<QWidget*>("pctFocusShunt");
  ASSERT_NE(shunt, nullptr);
  FocusCounter counter(shunt, shuntFocusIns);
  window.txtCopies()->setFocus();
  ASSERT_TRUE(window.txtCopies()->hasFocus());
  window.JobEnableDisable(false);
  // Several rounds give the focus time to move on, and also time for an unwanted second pass,
  // which would raise the count above 1.
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  EXPECT_TRUE(main.lvwDrives->hasFocus());
  EXPECT_EQ(shuntFocusIns, 1);
  window.JobEnableDisable(true);
}

// --- Closing ---

class ClosingJobWindow : public JobWindowFrame {
protected:
  static bool IsOpen(int slot) { return Jobs().IsOpen(slot); }
};

TEST_F(ClosingJobWindow, AJobWithoutChangesClosesWithoutAQuestion) {
  auto& window = Open<frmJobImage>(testing::kNewImage);
  const int slot = window.Slot();
  // An empty script: no question is expected, and Asked() confirms that none came.
  ScriptedAnswers answers;
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(IsOpen(slot));
  EXPECT_EQ(JobListOrder().IndexOf(slot), 0);
  EXPECT_EQ(Jobs().Window(slot), nullptr);
  EXPECT_EQ(answers.Asked(), 0);
  DeleteClosedWindows();
}

TEST_F(ClosingJobWindow, CancellingTheSaveOfAModifiedUntitledJobKeepsItOpen) {
  auto& window = Open<frmJobImage>(testing::kNewImage);
  const int slot = window.Slot();
  window.txtCopies()->setText("3");
  ScriptedAnswers answers;
  // Two questions in a row: 0 answers Ja, and as the job has no file yet the save dialog follows.
  // Cancelling that dialog has to cancel the close too.
  answers.ExpectMessage("Het bestand 'Beeldtaak Naamloos1' is gewijzigd. Wilt u het opslaan?", 0)
      .ExpectCancel(QuestionKind::SaveFile, "Beeldtaak Naamloos1");
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(IsOpen(slot));
  EXPECT_TRUE(Modified(slot));
  // The slot must still point to the same window, not merely be open.
  EXPECT_EQ(Jobs().Window(slot), &window);

  answers.ExpectMessage("is gewijzigd", 2);  // Annuleren
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(IsOpen(slot));
}

TEST_F(ClosingJobWindow, NoClosesWithoutSavingAndYesSavesFirst) {
  const std::string kept = dataFolder_.Folder().File("kept.qzj");
  auto& unsaved = OpenJob<frmJobCopy>(JobKindCopy, {}, kept);
  unsaved.txtCopies()->setText("2");
  ScriptedAnswers answers;
  // With Nee the change is dropped and no file is written, although the job has a path.
  answers.ExpectMessage("kept.qzj", 1);  // Nee
  EXPECT_TRUE(unsaved.close());
  EXPECT_FALSE(std::filesystem::exists(kept));

  const std::string saved = dataFolder_.Folder().File("saved.qzj");
  auto& window = OpenJob<frmJobCopy>(JobKindCopy, {}, saved);
  const int slot = window.Slot();
  window.txtCopies()->setText("7");
  // The job has a path, so Ja saves straight to it and no file dialog comes. Reading the file back
  // shows that the save came before the close.
  answers.ExpectMessage("saved.qzj", 0);  // Ja
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(IsOpen(slot));
  JobRecord record;
  ASSERT_TRUE(ReadJobFile(saved, record));
  EXPECT_EQ(record.Copies, 7);
  EXPECT_EQ(record.Kind, JobKindCopy);
}

TEST_F(ClosingJobWindow, AQueuedOrRunningJobIsNeverClosed) {
  auto& stream = Open<frmJobStream>(testing::kNewStream);
  auto& image = Open<frmJobImage>(testing::kNewImage);
  for (JobWindowBase* window :
       {static_cast<JobWindowBase*>(&stream), static_cast<JobWindowBase*>(&image)}) {
    const int slot = window->Slot();
    for (const JobRunStateCode code : {JobRunStateCode::Queued, JobRunStateCode::Recording}) {
      // The state is set by hand, so no engine is needed to bring the job into a queue or a
      // recording.
      Jobs().RunState(slot).RunState = code;
      ScriptedAnswers answers;
      // A job that is busy gets this message in place of a save question, and the close is
      // refused.
      answers.ExpectMessage("U moet de taak stoppen voordat u deze actie kunt uitvoeren.", 0);
      EXPECT_FALSE(window->close());
      EXPECT_TRUE(IsOpen(slot));
    }
    // A finished job closes normally; it was not changed, so no question is scripted.
    Jobs().RunState(slot).RunState = JobRunStateCode::Succeeded;
    EXPECT_TRUE(window->close());
  }
  DeleteClosedWindows();
}

TEST_F(ClosingJobWindow, AStreamJobClosesWithoutASaveQuestion) {
  auto& window = Open<frmJobStream>(testing::kNewStream);
  window.optReloadTheBin()->click();
  // Makes sure that there is a change, as otherwise the missing question would prove nothing.
  ASSERT_TRUE(Modified(window.Slot()));
  ScriptedAnswers answers;
  EXPECT_TRUE(window.close());
  // The closed window object exists until DeleteClosedWindows, so its slot can still be read here.
  EXPECT_FALSE(IsOpen(window.Slot()));
  EXPECT_EQ(answers.Asked(), 0);
  DeleteClosedWindows();
}

TEST_F(ClosingJobWindow, AskedOnceWhenTheCallerAsksBeforeClosing) {
  auto& window = Open<frmJobImage>(testing::kNewImage);
  const int slot = window.Slot();
  window.txtCopies()->setText("4");
  ScriptedAnswers answers;
  // Close All's way: the question first, then the window's close.
  answers.ExpectMessage("is gewijzigd", 1);  // Nee
  // False means that the close may go on: the user answered Nee and did not cancel.
  EXPECT_FALSE(window.QuerySaveJob(kUnloadByUser));
  EXPECT_TRUE(window.close());
  EXPECT_FALSE(IsOpen(slot));
  // One question in all: the close used the answer just given and did not ask again.
  EXPECT_EQ(answers.Asked(), 1);
  DeleteClosedWindows();

  // An answer given earlier does not let a later close pass unasked.
  auto& other = Open<frmJobImage>(testing::kNewImage);
  other.txtCopies()->setText("4");
  answers.ExpectMessage("is gewijzigd", 1);
  EXPECT_FALSE(other.QuerySaveJob(kUnloadByUser));
  // Handling events ends the life of the earlier answer. The close below must therefore ask anew,
  // and Annuleren then keeps the job open.
  QCoreApplication::processEvents();
  answers.ExpectMessage("is gewijzigd", 2);
  EXPECT_FALSE(other.close());
  EXPECT_TRUE(IsOpen(other.Slot()));
}

}  // namespace
}  // namespace velto
