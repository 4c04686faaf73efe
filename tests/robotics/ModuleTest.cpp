#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include "EventWait.h"
#include "RoboSession.h"
#include "ScriptedAnswers.h"
#include "common/DataFolder.h"
#include "robotics/ErrorDialog.h"
#include "robotics/Lifecycle.h"
#include "robotics/Units.h"

namespace velto::testing {
namespace {

using robo::kPlus;

TEST_F(RoboSession, InitReportsThePublisherRecordersFoundByTheirSerials) {
  const int reported = Start();
  if (kPlus) {
    EXPECT_EQ(reported, 2);
    EXPECT_STREQ(map, "1004,1,Publisher Drive Top (G:),17\r\n1005,1,Publisher Drive Bottom (H:),17\r\n");
    EXPECT_STREQ(model, "Media Courier PLUS");
  } else {
    EXPECT_EQ(reported, 1);
    EXPECT_STREQ(map, "1004,1,Publisher Drive (G:),17\r\n");
    EXPECT_STREQ(model, "Media Courier PLUS, DUO, or WIDE");
  }
  EXPECT_EQ(Ini("InUse"), "1");
  EXPECT_EQ(Ini("Printer"), printer);
  const std::string log = Log();
  EXPECT_NE(log.find("********************* QzRoboInit"), std::string::npos);
  EXPECT_NE(log.find(kPlus ? "QzRoboMCPLUS.dll Version 1.1.2 (for VeltoDVD)" : "QzRobo.dll USB Version 2.1.7 (for VeltoDVD)"),
            std::string::npos);
}

TEST_F(RoboSession, CallsBeforeInitAndAfterEndAnswerZero) {
  EXPECT_EQ(QzRobo_CheckMoveDisc(1004), 0);
  EXPECT_EQ(QzRobo_PostMoveDisc(1004, 100, 0, 2), 0);
  ASSERT_GT(Start(), 0);
  char state[23];
  EXPECT_EQ(QzRobo_End(state), 1);
  EXPECT_STREQ(state, "QzRobo Registry string");
  EXPECT_EQ(Ini("InUse"), "0");
  EXPECT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 0);
  EXPECT_EQ(QzRobo_GetRoboStatus(nullptr, 0, nullptr, nullptr), 0);
}

// The next Init of the process reads the INI an earlier Init located, in
// the data folder of now: a program started again in another data folder
// finds its robot's recorders by their serials there, without asking.
TEST_F(RoboSession, AnInitAfterEndReadsItsIniWhereTheDataFolderIsNow) {
  ASSERT_GT(Start(), 0);
  char state[23];
  QzRobo_End(state);
  std::filesystem::remove(DataPath(printer + "_CFG.ini"));  // the old folder is gone
  ScopedDataFolder elsewhere;
  FillIni();
  // A drive selection dialog would be cancelled: the robot then has no recorders.
  QTimer::singleShot(0, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
  });
  std::fill(std::begin(map), std::end(map), 0);
  const char* recorders = kTwoRecorders;
  EXPECT_EQ(QzRobo_Init(1, 0, "VeltoDVD", state, recorders, map, sets, model), kPlus ? 2 : 1);
  EXPECT_EQ(std::string(map).rfind("1004,1,Publisher Drive", 0), 0u) << map;
}

TEST_F(RoboSession, MapTextHoldsWholeLinesOnly) {
  // Eight recorders with long names: the map is cut at a line's end.
  std::string list;
  for (int i = 0; i < 17; ++i)
    list += std::to_string(2000 + i) + ",1,121,0," + char('A' + i) + ",VENDOR\r\n";
  ASSERT_TRUE(Choose());
  SetIni("Drive1Serial", "");
  robo::M().printerChosen = true;
  robo::M().printer = printer;
  robo::M().recorderCount = 2;
  ASSERT_EQ(robo::ParseRecorderList(list.c_str()), robo::ListResult::Good);
  for (auto& unit : robo::M().units) {
    unit.publisher = true;
    unit.name = "Publisher Drive Bottom (X:)0123";
  }
  char small[100];
  const int lines = robo::WriteMapText(small, sizeof small);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(std::string(small).size(), 2 * std::string("2000,1,Publisher Drive Bottom (X:)0123,17\r\n").size());
}

TEST_F(RoboSession, RecorderListOfTwentyLinesGivesSeventeenRows) {
  std::string list;
  for (int i = 0; i < 20; ++i) list += std::to_string(3000 + i) + ",1,0,0,C,VENDOR\r\n";
  EXPECT_EQ(robo::ParseRecorderList(list.c_str()), robo::ListResult::Good);
  EXPECT_EQ(robo::M().units.size(), 17u);
  EXPECT_EQ(robo::ParseRecorderList("1,2,3\r\n"), robo::ListResult::BadLine);
}

TEST_F(RoboSession, GetRoboStatusGivesTheRecordOrRefusesASmallBuffer) {
  ASSERT_GT(Start(), 0);
  std::uint8_t buffer[100] = {};
  int length = -1, kind = 0;
  const int need = kPlus ? 73 : 90;
  EXPECT_EQ(QzRobo_GetRoboStatus(buffer, need - 1, &length, &kind), 0);
  EXPECT_EQ(length, -1);
  EXPECT_EQ(kind, kPlus ? 5 : 4);
  EXPECT_EQ(QzRobo_GetRoboStatus(buffer, sizeof buffer, &length, &kind), 1);
  EXPECT_EQ(length, need);
  EXPECT_EQ(buffer[kPlus ? 49 : 70], 'I');
}

TEST_F(RoboSession, AJobLoadsARecorderAndThePollEndsDone) {
  ASSERT_GT(Start(), 0);
  EXPECT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 3, 1), 3);
  EXPECT_EQ(QzRobo_PostMoveDisc(1004, 100, 0, 2), 1);
  EXPECT_EQ(WaitForMove(1004), 1);
  const auto ops = robot.Opcodes();
  EXPECT_NE(std::find(ops.begin(), ops.end(), 0x83), ops.end()) << "loaded from the right bin";
  EXPECT_EQ(QzRobo_PostMoveDisc(1004, 200, 0, 2), 1);
  EXPECT_EQ(WaitForMove(1004), 1);
  EXPECT_EQ(robot.Opcodes().back(), 0x88) << "the good disc goes to the left bin";
  EXPECT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 3, 2), 1);
}

TEST_F(RoboSession, UnsupportedActionsEndTheirPolls) {
  ASSERT_GT(Start(), 0);
  for (int action : {500, 600, 12345}) {
    EXPECT_EQ(QzRobo_PostMoveDisc(1004, action, 0, 2), 1);
    EXPECT_EQ(QzRobo_CheckMoveDisc(1004), 1) << action;
  }
  EXPECT_EQ(QzRobo_PostMoveDisc(4711, 100, 0, 2), 0) << "an unknown unit";
  EXPECT_EQ(QzRobo_CheckMoveDisc(4711), 0);
}

TEST_F(RoboSession, EndWhileTheWorkerHoldsOnAnErrorReturnsAndLeavesNoThread) {
  ASSERT_GT(Start(), 0);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 3, 1), 3);
  robot.Change([](FakeRobotState& s) { s.error = 0x80; });
  ASSERT_EQ(QzRobo_PostMoveDisc(1004, 100, 0, 2), 1);
  ASSERT_TRUE(RunEventsUntil([] { return robo::ErrorDialogShown(); }));
  EXPECT_EQ(QzRobo_CheckMoveDisc(1004), 2);
  const std::int64_t before = Clock::Instance().NowMs();
  char state[23];
  EXPECT_EQ(QzRobo_End(state), 1);
  EXPECT_LT(Clock::Instance().NowMs() - before, ScaledMs(15000) + 1000);
  EXPECT_FALSE(robo::M().worker.joinable());
  EXPECT_FALSE(robo::M().busy);
  RunEventsUntil([] { return !robo::ErrorDialogShown(); });
  EXPECT_FALSE(robo::ErrorDialogShown());
}

// The "ABORT Job" button of the error dialog on screen; null when none shows.
QPushButton* AbortButton() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == "ErrorDialog" && widget->isVisible())
      return widget->findChild<QPushButton*>("1178");
  return nullptr;
}

// A job held on a carrier error: the worker shows the error dialog and keeps looking.
void HoldAJobOnACarrierError(FakeRobot& robot) {
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 3, 1), 3);
  robot.Change([](FakeRobotState& s) { s.error = 0x80; });
  ASSERT_EQ(QzRobo_PostMoveDisc(1004, 100, 0, 2), 1);
  ASSERT_TRUE(RunEventsUntil([] { return robo::ErrorDialogShown(); }));
}

TEST_F(RoboSession, AbortJobInTheErrorDialogAbortsTheJob) {
  ASSERT_GT(Start(), 0);
  HoldAJobOnACarrierError(robot);
  QPushButton* abort = AbortButton();
  ASSERT_NE(abort, nullptr);
  EXPECT_EQ(abort->text(), "ABORT Job");
  QTest::mouseClick(abort, Qt::LeftButton);
  EXPECT_EQ(WaitForMove(1004), 4) << "the host sees the job aborted";
  EXPECT_TRUE(RunEventsUntil([] { return !robo::ErrorDialogShown(); }));
}

// The operator aborts while the worker waits between two looks at the unit:
// the dialog closes first, the worker then reads the error once more. The
// aborted job shows no new dialog, and the host sees it aborted however late
// it asks, also once the worker has ended.
TEST_F(RoboSession, AnAbortedJobStaysAbortedForAHostThatAsksLate) {
  ASSERT_GT(Start(), 0);
  HoldAJobOnACarrierError(robot);
  robot.HoldStatusReads();
  ASSERT_TRUE(RunEventsUntil([&] { return robot.HeldStatusReads() > 0; }));
  ASSERT_NE(AbortButton(), nullptr);
  QTest::mouseClick(AbortButton(), Qt::LeftButton);
  ASSERT_TRUE(RunEventsUntil([] { return !robo::ErrorDialogShown(); }));
  robot.ReleaseStatusReads();
  ASSERT_TRUE(RunEventsUntil([] { return !robo::M().busy; }));
  QCoreApplication::processEvents();  // what the worker handed over before it ended
  EXPECT_FALSE(robo::ErrorDialogShown());
  EXPECT_FALSE(robo::M().errorDialogOpen);
  EXPECT_EQ(QzRobo_CheckMoveDisc(1004), 4);
}

}  // namespace
}  // namespace velto::testing
