#include <gtest/gtest.h>

#include "EventWait.h"
#include "RoboSession.h"
#include "ScriptedAnswers.h"
#include "robotics/Commands.h"
#include "robotics/ErrorDialog.h"
#include "robotics/Messages.h"
#include "robotics/Recovery.h"

namespace velto::testing {
namespace {

using robo::kPlus;

class CheckSystemErrorsTest : public RoboSession {
protected:
  void SetUp() override { ASSERT_GT(Start(), 0); }

  robo::UnitStatus Status(std::uint8_t error, std::uint8_t lastOpcode, char state = 'I') {
    robot.Change([&](FakeRobotState& s) {
      s.error = error;
      s.lastOpcode = lastOpcode;
      s.state = state;
    });
    robo::UnitStatus status;
    EXPECT_TRUE(robo::QueryUnitStatus(printer, status, true));
    return status;
  }

  bool Check(const robo::UnitStatus& status) {
    bool check = true;
    return robo::CheckSystemErrors(status, check, robo::QueueId::Global);
  }
};

// The first matching bit decides, in the table's order; each case names the
// message the error dialog shows.
TEST_F(CheckSystemErrorsTest, ErrorBitsAreTestedInTableOrder) {
  struct Case {
    std::uint8_t error;
    std::uint8_t lastOpcode;
    int message;
  };
  const Case cases[] = {
      {0x24, 0x83, 105},                 // input empty, not "not picked"
      {0x28, 0x83, kPlus ? 190 : 162},   // dropped on the way into the recorder
      {0x28, 0x86, 163},                 // dropped on the way into the printer
      {0x28, 0x8B, 164},
      {0x28, 0x91, 165},
      {0x28, 0x97, 166},
      {0x20, 0x83, 108},                 // not picked
      {0x04, 0x81, 108},
      {0x06, 0x81, 108},                 // not picked before the cartridge code
      {0x02, 0x83, 148},                 // cartridge code
      {0x0A, 0x83, 148},                 // cartridge code before the printer
      {0x80, 0x83, 151},                 // carrier
      {0x81, 0x83, 151},                 // carrier before the tray
      {0x01, 0x83, 143},                 // tray
  };
  for (const Case& c : cases) {
    robo::M().errorMessageId = 0;
    robo::M().lastErrorLogged = -1;
    EXPECT_FALSE(Check(Status(c.error, c.lastOpcode))) << int(c.error);
    EXPECT_EQ(robo::M().errorMessageId, c.message) << "error " << int(c.error) << " after " << int(c.lastOpcode);
  }
}

TEST_F(CheckSystemErrorsTest, QuickPickAtAnEmptyPlaceDoesNotHold) {
  EXPECT_TRUE(Check(Status(0x04, 0x9A)));
  EXPECT_EQ(robo::M().errorMessageId, 0);
}

TEST_F(CheckSystemErrorsTest, InKioskModeTheFirstEmptyBinSwitchesAndTheSecondAsks) {
  robo::M().settings.kioskMode = 1;
  robo::M().inputBin = robo::kPlaceRightBin;
  robo::M().global.read = 3;
  robo::M().global.count = 5;
  robot.OnCommand([](FakeRobotState& s, std::uint8_t op) {
    if (op == 0x09) s.error = 0;
  });
  EXPECT_TRUE(Check(Status(0x24, 0x83)));
  EXPECT_EQ(robo::M().inputBin, robo::kPlaceLeftBin);
  EXPECT_EQ(robo::M().global.read, 2) << "the failed pick is repeated from the other bin";
  EXPECT_EQ(robo::M().errorMessageId, 0);
  EXPECT_FALSE(Check(Status(0x24, 0x80)));
  EXPECT_EQ(robo::M().errorMessageId, 105);
  EXPECT_TRUE(robo::M().binSwitched);
  for (int i = 0; i < 10; ++i) Check(Status(0, 0x80, 'B'));
  EXPECT_EQ(robo::M().emptyBinCount, 0) << "ten busy readings clear the empty-bin count";
  EXPECT_FALSE(robo::M().binSwitched);
}

TEST_F(CheckSystemErrorsTest, AStreamJobEndsSilentlyOnAnEmptyBin) {
  robo::M().streamJob = true;
  EXPECT_FALSE(Check(Status(0x24, 0x83)));
  EXPECT_TRUE(robo::M().jobAborted);
  EXPECT_EQ(robo::M().errorMessageId, 0);
}

TEST_F(CheckSystemErrorsTest, CoverOpenShowsItsMessageAndTheDialogClosesWhenShut) {
  EXPECT_FALSE(Check(Status(0, 0x83, 'C')));
  EXPECT_EQ(robo::M().errorMessageId, 167);
  ASSERT_TRUE(RunEventsUntil([] { return robo::ErrorDialogShown(); }));
  EXPECT_EQ(robo::ErrorDialogText(), robo::MessageText(167));
  EXPECT_TRUE(Check(Status(0, 0x83, 'I')));
  EXPECT_TRUE(RunEventsUntil([] { return !robo::ErrorDialogShown(); }));
}

TEST_F(CheckSystemErrorsTest, PrinterStallsAreResetTwiceAndTheThirdIsReported) {
  robot.OnCommand([](FakeRobotState& s, std::uint8_t op) { s.lastOpcode = op; });
  EXPECT_FALSE(Check(Status(0x08, 0x84)));
  EXPECT_FALSE(Check(Status(0x08, 0x84)));
  EXPECT_EQ(robo::M().errorMessageId, 0);
  const auto ops = robot.Opcodes();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), robot::kOpReset), 2);
  EXPECT_FALSE(Check(Status(0x08, 0x84)));
  EXPECT_EQ(robo::M().errorMessageId, 106);
}

TEST_F(CheckSystemErrorsTest, ArmErrorAsksWithTheMessageOfWhereTheDiscWent) {
  ScriptedAnswers answers;
  answers.ExpectMessage(kPlus ? "multiple discs have been placed into the recorder" : "placed into the top recorder", 0);
  answers.ExpectMessage("multiple discs have been placed into the printer", 0);
  robot.OnCommand([](FakeRobotState& s, std::uint8_t op) {
    if (op == 0x09) s.error = 0;
  });
  // Once the error is cleared the stopped move is taken again: the unit
  // does not run it again by itself.
  for (std::uint8_t lastOpcode : {0x83, 0x84}) {
    robo::M().global.read = 3;
    robo::M().global.count = 5;
    bool check = true;
    EXPECT_TRUE(robo::CheckSystemErrors(Status(0x40, lastOpcode), check, robo::QueueId::Global));
    EXPECT_FALSE(check) << "the move is not taken for carried out";
    EXPECT_EQ(robo::M().global.read, 2) << "the move is sent again";
  }
}

TEST_F(CheckSystemErrorsTest, AnArmErrorTheUnitKeepsHoldsTheWorker) {
  ScriptedAnswers answers;
  answers.ExpectMessage("multiple discs", 0);
  robot.OnCommand([](FakeRobotState& s, std::uint8_t op) { s.lastOpcode = op; });
  robo::M().global.read = 3;
  robo::M().global.count = 5;
  EXPECT_FALSE(Check(Status(0x40, 0x83)));
  EXPECT_EQ(robo::M().global.read, 3);
}

TEST_F(CheckSystemErrorsTest, KillErrorGivesUpAfterTenSeconds) {
  robot.OnCommand([](FakeRobotState& s, std::uint8_t op) { s.lastOpcode = op; });
  robo::UnitStatus status = Status(0x80, 0x83);
  robo::KillError(status);
  // A look every 200 ms for 10 s, however slowly the machine runs.
  const auto ops = robot.Opcodes();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), robot::kOpClearError), 51);
}

// A machine under load holds the process back: each frame here costs more
// real time than the whole wait's nominal limit. The wait still takes its
// looks, and the tray that goes in at the second request is seen in.
TEST_F(CheckSystemErrorsTest, AMachineThatHoldsTheProcessBackCutsNoWaitShort) {
  int requests = 0;
  robot.Change([](FakeRobotState& s) { s.tray = 'O'; });
  robot.OnCommand([&](FakeRobotState& s, std::uint8_t op) {
    Clock::Instance().SleepRealMs(ScaledMs(30000) + 5);
    if (op == robot::kPrinterTrayIn && ++requests == 2) s.tray = 'I';
  });
  robo::UnitStatus status = Status(0, 0);
  robo::MovePrinterTray('I', status);
  EXPECT_EQ(robot.State().tray, 'I');
  EXPECT_EQ(status.tray, 'I');
}

TEST(Messages, RMarkUnitsReadTheCoverVariantWhereThereIsOne) {
  robo::ResetModuleForTesting();
  EXPECT_NE(robo::MessageText(151).find("Press the left button"), std::string::npos);
  robo::M().rMark = 1;
  EXPECT_EQ(robo::MessageText(151).find("left button"), std::string::npos);
  EXPECT_EQ(robo::MessageText(167), robo::PlainMessageText(167)) << "a text without a variant stays";
  EXPECT_EQ(robo::PlainMessageText(105).rfind(kPlus ? "The input bin is empty or a disc" : "The input bin is empty.\n", 0), 0u);
  EXPECT_EQ(robo::PlainMessageText(214).empty(), !kPlus);
}

}  // namespace
}  // namespace velto::testing
