// What a user sees of a job's result in the program as it is started: the
// real program object on a temporary bench, a job opened from its file
// through the File menu, Start pressed with the mouse in the job window, and
// then what the job window, the job list, the drive list, the result box and
// the log file on disk show, with no shut-down in between.

#include "app/startup/Program.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <string>

#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/editors/JobWindowBase.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/engine/NewJob.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/JobFile.h"
#include "app/shell/MainWindow.h"
#include "app/startup/MainWindowCommands.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"

namespace velto {
namespace {

constexpr double kTimeScale = 0.01;
// Nominal milliseconds on the test clock a one-disc job may take at most.
constexpr int kRunLimitMs = 600000;

class ProgramResults : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("VELTODVD_BENCH", data.Folder().File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    Settings() = AppSettings();
    program.Commands().newJob = [](int index) { NewJob(index); };
    WireMainCommands(program);
    program.Commands().showStarter = nullptr;  // the starter has tests of its own
    ASSERT_EQ(program.Start(""), Program::StartResult::Running);
    Settings().CheckReadSpeed = 0;
  }
  void TearDown() override {
    if (program.MainWindow() && CountActiveJobs() == 0) {
      EXPECT_TRUE(program.QueryUnload());
      program.Unload();
    }
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  frmMain& Main() { return *program.MainWindow(); }
  std::string LogFile() { return data.Folder().Read("LogEvnts.dta"); }

  // A direct copy of the default reader's disc on the first recorder, saved
  // as a job file and opened as the user opens one: File, Open, the file.
  JobWindowBase& OpenCopyJob() {
    JobRecord record;
    ApplyJobDefaults(record);
    record.Kind = JobKindCopy;
    record.Reader = Drives().IndexOfUnit(bench::kDefaultReader);
    record.RecorderCount = 1;
    record.Recorders[0] = Drives().IndexOfUnit(bench::kDefaultRecorder1);
    record.Copies = 1;
    record.Action = 2;  // record
    record.CopyViaHardDisk = 0;
    record.PrintEnabled = 0;  // a stand-alone recorder's disc has no printer
    const std::string path = data.Folder().File("kopie.qzj");
    EXPECT_TRUE(WriteJobFile(path, record));
    answers.ExpectPath(QuestionKind::OpenFile, path);
    Main().Action("mnuFileOpen")->trigger();
    EXPECT_EQ(JobListOrder().Count(), 1);
    slot = JobListOrder().Row(1).slot;
    return *dynamic_cast<JobWindowBase*>(Jobs().Window(slot));
  }

  // Presses the job window's own Start button with the mouse.
  void PressStart(JobWindowBase& window) {
    auto* toolbar = window.findChild<QToolBar*>("tbJob");
    ASSERT_NE(toolbar, nullptr);
    QWidget* button = toolbar->widgetForAction(window.JobButton(RunButton::Go));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // Lets the program run on the test clock until the test holds, or the
  // job's time is up; true when it holds.
  bool RunUntil(const std::function<bool()>& holds) {
    const std::int64_t until = Clock::Instance().NowMs() + kRunLimitMs;
    while (!holds()) {
      if (Clock::Instance().NowMs() > until) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }
  bool JobEnded() const { return IsEditableState(Jobs().RunState(slot).RunState); }

  // What the job list's row shows in a column, and whether it shows whole.
  QTreeWidgetItem* JobRow() { return Main().lvwJobs->topLevelItem(0); }
  bool ShowsWhole(QTreeWidget* list, QTreeWidgetItem* row, int column) {
    return list->columnWidth(column) >=
           list->fontMetrics().horizontalAdvance(row->text(column));
  }
  bool LabelShowsWhole(QLabel* label) {
    return label->isVisible() &&
           label->width() >= label->fontMetrics().horizontalAdvance(label->text());
  }
  QTreeWidgetItem* DriveRow(int drive) {
    return Main().lvwDrives->topLevelItem(Drives()[drive].ListPosition - 1);
  }

  int argc = 1;
  char name[9] = "VeltoDVD";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  testing::ScopedDataFolder data;
  testing::ScriptedAnswers answers;
  Program program;
  int slot = 0;
};

TEST_F(ProgramResults, ACopyJobShowsItsRunAndItsResultWholeAndLeavesItsLogOnDisk) {
  // Start-up has ended: its lines are on disk already.
  EXPECT_NE(LogFile().find("VeltoDVD 2.1 Build"), std::string::npos);
  JobWindowBase& window = OpenCopyJob();
  ASSERT_NE(slot, 0);
  window.show();
  const int recorder = Drives().IndexOfUnit(bench::kDefaultRecorder1);
  PressStart(window);

  // While it records: the job list's status, the recorder's status.
  ASSERT_TRUE(RunUntil([&] { return Drives()[recorder].StatusText == "Bezig met opnemen"; }));
  EXPECT_EQ(JobRow()->text(1), "Actief");
  EXPECT_TRUE(ShowsWhole(Main().lvwJobs, JobRow(), 1));
  EXPECT_EQ(DriveRow(recorder)->text(1), "Bezig met opnemen");
  EXPECT_TRUE(ShowsWhole(Main().lvwDrives, DriveRow(recorder), 1));

  ASSERT_TRUE(RunUntil([&] { return JobEnded(); }));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Succeeded);
  const QString result = QStringLiteral("Met succes voltooid (1 goede schijf/schijven)");
  EXPECT_EQ(window.lblStatus()->text(), result);
  EXPECT_TRUE(LabelShowsWhole(window.lblStatus())) << "the result shows whole in the job window";
  EXPECT_EQ(JobRow()->text(2), result);
  EXPECT_TRUE(ShowsWhole(Main().lvwJobs, JobRow(), 2));
  EXPECT_TRUE(ShowsWhole(Main().lvwJobs, JobRow(), 0));

  // The job's lines are on disk without the program having ended.
  const std::string log = LogFile();
  EXPECT_NE(log.find("Ronde 1 Gestart"), std::string::npos);
  EXPECT_NE(log.find("Ronde 1 Beëindigd - 1 goede schijf/schijven"), std::string::npos);
  EXPECT_NE(log.find("Taak " + std::to_string(slot) + " Met succes voltooid"), std::string::npos);
}

TEST_F(ProgramResults, WithTheResultBoxOnAFailedJobTellsWhyInTheBox) {
  JobWindowBase& window = OpenCopyJob();
  ASSERT_NE(slot, 0);
  window.show();
  Settings().ShowResultBox = -1;
  const int recorder = Drives().IndexOfUnit(bench::kDefaultRecorder1);
  std::string error;
  ASSERT_TRUE(bench::Bench().Update(
      [](bench::BenchState& state) {
        bench::Fault fault;
        fault.kind = "write-error";
        fault.sector = 100;
        bench::FindUnit(state, bench::kDefaultRecorder1)->faults.push_back(fault);
      },
      &error))
      << error;
  answers.ExpectMessage("kopie.qzj Afgebroken met fouten.", 0);
  PressStart(window);
  ASSERT_TRUE(RunUntil([&] { return JobEnded(); }));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::AbortedWithErrors);
  const std::string box = answers.LastQuestion().text;
  EXPECT_NE(box.find(Jobs().RunState(slot).ErrorText), std::string::npos) << box;
  EXPECT_NE(box.find("Fout"), std::string::npos) << "the box names the failure: " << box;
  EXPECT_EQ(window.lblStatus()->text().toStdString(),
            "Afgebroken met fouten (0 goede schijf/schijven, 1 beschadigde schijf/schijven)");
  EXPECT_EQ(Drives()[recorder].StatusText, "") << "the job's end frees its recorder";
  EXPECT_NE(LogFile().find("Afgebroken met fouten"), std::string::npos);
}

}  // namespace
}  // namespace velto
