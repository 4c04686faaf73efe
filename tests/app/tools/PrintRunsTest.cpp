/*
 * Runs complete disc face prints against a scripted robot and a sink folder that collects the
 * printed pages as PDF files, then compares the status text, the pages and the commands the robot
 * was given. The first fixture fills in the print window by hand and starts it with the button;
 * the recorder's printer bits decide whether pages go to the sink or a print image goes to the
 * robot. The second fixture builds on it with a job in a slot and lets the job's print window run
 * until it closes itself. Robot, drive table, jobs and settings are shared state, so each setup
 * fills what its test needs.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "ToolsTestApp.h"
#include "app/engine/Robotics.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/tools/DiscFaceData.h"
#include "app/tools/PrintRuns.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/RobotPrintImage.h"
#include "platform/win/RawSpooler.h"
#include "tests/app/engine/ScriptedRobotics.h"
#include "tests/support/ScriptedAnswers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/EventWait.h"
#include "app/engine/JobSlots.h"
#include <QPointer>

namespace velto {
namespace {

using testing::ScriptedAnswers;
using testing::ScriptedRobotics;
using testing::TempFolder;

constexpr int kUnit = 7;

class PrintOnlyRun : public ::testing::Test {
protected:
  void SetUp() override {
    testing::EnsureApplication();
    SetTimeScaleForTesting(0);
    ::setenv(win::kPrinterSinkFolderVariable, folder.File("sink").c_str(), 1);
    Settings().RecentDiscFaces = {};
    Settings().TempFolder = folder.Path();
    Settings().PrintPosCrop = "2400,6710,3260,3320";
    DiscFaceData face;
    face.TextBlock().State = kElementText;
    // The code in braces becomes the copy number in two digits: the first copy reads "Kopie 01".
    face.TextBlock().Text = "Kopie {c2,1,1}";
    face.TextBlock().Font = kDefaultDiscFaceFont;
    path = folder.File("face.qzf");
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(WriteDiscFaceFile(path, face));
    SetRobotics(&robot);
  }
  void TearDown() override {
    // The robot is a member of the fixture, so the shared pointer to it is cleared before it is
    // destroyed.
    SetRobotics(nullptr);
    Drives().Clear();
    ::unsetenv(win::kPrinterSinkFolderVariable);
    SetTimeScaleForTesting(1);
  }
  // A drive without printer bits of its own goes into the table first, so the run has to find the
  // recorder by more than its place at the front.
  void AddRecorder(int printerBits) {
    DriveInfo reader;
    reader.UnitId = 1;
    Drives().Add(reader, KindDvdRw);
    DriveInfo recorder;
    recorder.UnitId = kUnit;
    recorder.PrinterBits = printerBits;
    Drives().Add(recorder, KindDvdRw);
  }
  // The user types the path and the copies and presses "Afdrukken".
  PrintRunEnd RunByHand(frmPrintOnly& window, const std::string& copies) {
    auto* name = window.findChild<QComboBox*>("cmbDiscFaceName");
    name->setCurrentText(QString::fromStdString(path));
    auto* count = window.findChild<QLineEdit*>("txtCopies");
    // Selecting the old number makes the typed digits replace it instead of joining it.
    count->selectAll();
    QTest::keyClicks(count, QString::fromStdString(copies));
    QPushButton* print = window.findChild<QPushButton*>("btnPrint");
    EXPECT_TRUE(print->isEnabled());
    QTest::mouseClick(print, Qt::LeftButton);
    return last;
  }
  int PagesPrinted() const {
    int pages = 0;
    std::error_code error;
    // With the error code a missing folder gives an empty loop and a count of 0, where the other
    // overload would throw.
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("sink"), error))
      pages += entry.path().extension() == ".pdf" ? 1 : 0;
    return pages;
  }

  TempFolder folder;
  std::string path;
  ScriptedRobotics robot;
  PrintRunEnd last = PrintRunEnd::NotStarted;
};

TEST_F(PrintOnlyRun, ThreeCopiesLoadPrintAndUnloadEachDisc) {
  AddRecorder(1);
  frmPrintOnly window(nullptr);
  window.show();
  RunByHand(window, "3");
  EXPECT_EQ(window.StatusText(), "Bewerking met succes voltooid.");
  EXPECT_EQ(PagesPrinted(), 3);
  // One pair of commands per copy, in order, shows that no disc is loaded before the previous one
  // is out.
  EXPECT_EQ(robot.Posted(kUnit), (std::vector<int>{1000, 700, 1000, 700, 1000, 700}));
  ASSERT_EQ(robot.jobCalls.size(), 2u);
  EXPECT_EQ(robot.jobCalls.back(), std::make_pair(kUnit, kRobotJobEnds));
  EXPECT_EQ(Settings().RecentDiscFaces[0], path);
  EXPECT_EQ(window.findChild<QPushButton*>("btnCancel")->text(), "Annuleren");
}

TEST_F(PrintOnlyRun, PrinterAbortEndsTheRunWithoutSuccess) {
  AddRecorder(1);
  robot.printingAnswers = {2, 4};  // printing, then aborted
  frmPrintOnly window(nullptr);
  RunByHand(window, "3");
  EXPECT_EQ(window.StatusText(), "Bewerking afgebroken door gebruiker.");
  EXPECT_EQ(robot.jobCalls.back(), std::make_pair(kUnit, kRobotJobAbortedByUser));
  // The abort comes after the first page was sent, so one page exists and the other two copies are
  // never started.
  EXPECT_EQ(PagesPrinted(), 1);
}

TEST_F(PrintOnlyRun, FailedPrintGoesOnButNeverEndsAsSuccess) {
  AddRecorder(1);
  Settings().RecentDiscFaces = {};
  frmPrintOnly window(nullptr);
  // No page can be printed: the sink folder is a file.
  std::filesystem::remove_all(folder.File("sink"));
  folder.Write("sink", "not a folder");
  ScriptedAnswers answers;
  // One message per copy: the second one proves that the run went on after the first failure.
  answers.ExpectMessage("Fout tijdens openen van stuurprogramma", 0)
      .ExpectMessage("Fout tijdens openen van stuurprogramma", 0);
  RunByHand(window, "2");
  EXPECT_EQ(robot.Posted(kUnit), (std::vector<int>{1000, 700, 1000, 700}));
  EXPECT_NE(window.StatusText(), "Bewerking met succes voltooid.");
}

TEST_F(PrintOnlyRun, RobotPrintersGetOneMoveAndPrintPerCopyAndBusyIsAskedAgain) {
  AddRecorder(16);
  // The answers are used in order, so two copies take three calls: busy and accepted for copy 1,
  // accepted for copy 2.
  robot.printAnswers = {2, 1, 1};  // busy once
  frmPrintOnly window(nullptr);
  RunByHand(window, "2");
  EXPECT_EQ(window.StatusText(), "Bewerking met succes voltooid.");
  ASSERT_EQ(robot.Count("print"), 3);
  std::vector<int> copies;
  std::vector<std::string> printed;
  for (const auto& call : robot.calls)
    if (call.name == "print") {
      copies.push_back(call.mode);
      // The robot is handed a print image of the face merged for the copy.
      std::string image;
      ASSERT_TRUE(ReadWholeFile(call.path, image)) << call.path;
      const auto picture = robot::PrintImagePicture(image);
      ASSERT_TRUE(picture.has_value());
      printed.push_back(robot::ReadPictureFacts(*picture)->text);
    }
  EXPECT_EQ(copies, (std::vector<int>{1, 1, 2}));  // the busy copy is asked again
  EXPECT_EQ(printed, (std::vector<std::string>{"Kopie 01", "Kopie 01", "Kopie 02"}));
  EXPECT_EQ(PagesPrinted(), 0);
}

TEST_F(PrintOnlyRun, RefusedMoveAndPrintEndsAsAborted) {
  AddRecorder(16);
  robot.printAnswer = 0;
  frmPrintOnly window(nullptr);
  RunByHand(window, "2");
  EXPECT_EQ(window.StatusText(), "Bewerking afgebroken door gebruiker.");
  // The second copy is never offered once the first is refused.
  EXPECT_EQ(robot.Count("print"), 1);
}

TEST_F(PrintOnlyRun, StartsWhenTheRobotBeginsAtOnceOrAfterItsWait) {
  AddRecorder(1);
  for (const int begin : {1, 3}) {
    robot.beginAnswer = begin;
    frmPrintOnly window(nullptr);
    RunByHand(window, "1");
    EXPECT_EQ(window.StatusText(), "Bewerking met succes voltooid.") << begin;
  }
  // With 0 the run does not begin, so the status text stays as empty as in a new window.
  robot.beginAnswer = 0;
  frmPrintOnly refused(nullptr);
  RunByHand(refused, "1");
  EXPECT_EQ(refused.StatusText(), "");
}

TEST_F(PrintOnlyRun, CopiesTypedAsNothingBecomeOne) {
  frmPrintOnly window(nullptr);
  auto* count = window.findChild<QLineEdit*>("txtCopies");
  count->setText("0");
  EXPECT_EQ(window.Copies(), 1);
  count->setText("ab");
  EXPECT_EQ(window.Copies(), 1);
  count->setText("12");
  EXPECT_EQ(window.Copies(), 12);
}

TEST_F(PrintOnlyRun, TheUpperArrowCountsTheCopiesUp) {
  frmPrintOnly window(nullptr);
  window.show();
  auto* bar = window.findChild<QScrollBar*>("scbCopies");
  auto* count = window.findChild<QLineEdit*>("txtCopies");
  count->selectAll();
  QTest::keyClicks(count, "5");
  // The bar has to count from the typed 5, not from a position of its own. The second click, three
  // pixels above the bottom, takes the step back.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 2));
  EXPECT_EQ(window.Copies(), 6);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
  EXPECT_EQ(window.Copies(), 5);
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

class PrintJobWindow : public PrintOnlyRun {
protected:
  void SetUp() override {
    PrintOnlyRun::SetUp();
    AddRecorder(1);
    JobRecord& job = Jobs().Record(kSlot);
    job.Kind = JobKindCopy;
    job.DiscFacePath = path;
    JobRunState& state = Jobs().RunState(kSlot);
    // The job has already counted four prints, so a batch of three must end at 7.
    state.PrintCounter = 4;
    state.PrintRound = 2;
    state.PrintBatch = 3;
    state.RoundRecorderCount = 1;
    // The round holds positions in the drive table, not unit numbers, hence the lookup.
    state.RoundRecorders[0] = Drives().IndexOfUnit(kUnit);
  }
  void TearDown() override {
    // The jobs refer to drives by position, so they are reset before the base class empties the
    // table.
    Jobs().ResetAll();
    PrintOnlyRun::TearDown();
  }
  bool RunUntilClosed(frmPrintJob* window) {
    // The pointer turns null when the window is deleted. The test never deletes it, so the window
    // must do so itself on closing.
    QPointer<frmPrintJob> open(window);
    return testing::RunEventsUntil([&] { return open.isNull(); });
  }
  static constexpr int kSlot = 1;
};

TEST_F(PrintJobWindow, BatchPrintsContinuingTheJobsCountAndMovesEachDisc) {
  ASSERT_TRUE(RunUntilClosed(new frmPrintJob(nullptr, kSlot)));
  EXPECT_EQ(Jobs().RunState(kSlot).PrintCounter, 7);
  EXPECT_EQ(PagesPrinted(), 3);
  // 600 comes only between two discs, so three prints give two of them.
  EXPECT_EQ(robot.Posted(kUnit), (std::vector<int>{700, 600, 700, 600, 700}));
}

TEST_F(PrintJobWindow, AnAbortedPrintEndsTheWaitAndTheDiscIsTakenOut) {
  robot.printingAnswers = {2, 4};
  Jobs().RunState(kSlot).PrintBatch = 1;
  ASSERT_TRUE(RunUntilClosed(new frmPrintJob(nullptr, kSlot)));
  // The 700 is posted although the print was aborted, so the disc does not stay behind.
  EXPECT_EQ(robot.Posted(kUnit), (std::vector<int>{700}));
}

TEST_F(PrintJobWindow, ClosesWhenTheJobIsAbortedAfterADisc) {
  // The request is there before the window opens, yet the first disc is still finished; the
  // remaining two of the batch are dropped.
  Jobs().RunState(kSlot).AbortRequested = -1;
  ASSERT_TRUE(RunUntilClosed(new frmPrintJob(nullptr, kSlot)));
  EXPECT_EQ(PagesPrinted(), 1);
  EXPECT_EQ(robot.Posted(kUnit), (std::vector<int>{700}));
}

}  // namespace
}  // namespace velto
