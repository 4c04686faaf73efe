// The two-recorder module's own windows against the default bench's robot,
// used with the mouse and keyboard as the operator does: the options, the
// movement test and the publisher chooser.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "BenchSession.h"
#include "platform/bench/RobotUnit.h"
#include "robotics/Messages.h"
#include "robotics/MoveTest.h"

namespace velto::testing {
namespace {

// A control is found by its number, which Qt holds as the object name, and by its type together,
// so the right number with the wrong type is a miss too. A miss is recorded as a test failure and
// null is returned.
template <typename Control = QPushButton>
Control* Find(QWidget& window, int id) {
  auto* control = window.findChild<Control*>(QString::number(id));
  EXPECT_NE(control, nullptr) << "no control " << id << " in " << window.objectName().toStdString();
  return control;
}

// A click where the user clicks: a check box on its box, a button in its middle.
void Click(QWidget& window, int id) {
  QAbstractButton* button = Find<QAbstractButton>(window, id);
  if (!button) return;
  // Qt lets a check box react only on its box and label, and the widget may be stretched wider
  // than both, so its centre could miss. A point 8 pixels from the left edge lands on the box.
  const QPoint at = qobject_cast<QCheckBox*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
  QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

class BenchDialogsTest : public BenchSession {
protected:
  // Opens the options, lets the hand act in them, and waits until they are closed.
  void InOptions(std::function<void(QWidget&)> hand) {
    // The hand is registered first because QzRobo_Options returns only after the dialog has
    // closed. The hand therefore has to end with a click or key that closes it.
    OnDialog("119", std::move(hand));
    EXPECT_EQ(QzRobo_Options(), 1);
  }
};

// Each option goes through three openings: changed and cancelled, changed and confirmed, then
// opened again to see that the box shows what was stored.
TEST_F(BenchDialogsTest, EachOptionIsKeptInTheIniWithOkAndNotWithCancel) {
  ASSERT_EQ(Start(), 2);
  struct Option {
    int id;
    const char* key;
    // Both the expected box state and the stored text follow from this. Record-Print starts
    // ticked, so one click turns it off and "0" is expected; the other three start clear and end
    // as "1".
    bool byDefault;
  };
  const Option options[] = {
      {1105, "Record-Print", true}, {1196, "Kiosk-Mode", false}, {1197, "Print-Reject", false},
      {1198, "MinimizePrint", false}};
  for (const Option& option : options) {
    SCOPED_TRACE(option.key);
    const bool turnedOn = !option.byDefault;
    // The value is read rather than assumed, so the Cancel check holds whatever the INI contains
    // at the start.
    const std::string before = ModuleIni(option.key);
    // The question comes up even in the opening that ends with Cancel, so it is queued once for
    // each of the two openings that tick the box. The third opening only reads the box and expects
    // no question.
    if (option.id == 1196) answers_.ExpectMessage("You are enabling Kiosk Mode", 0);
    InOptions([&](QWidget& dialog) {
      EXPECT_EQ(Find<QCheckBox>(dialog, option.id)->isChecked(), option.byDefault);
      Click(dialog, option.id);
      Click(dialog, 2);  // Cancel keeps nothing
    });
    EXPECT_EQ(ModuleIni(option.key), before);
    if (option.id == 1196) answers_.ExpectMessage("You are enabling Kiosk Mode", 0);
    InOptions([&](QWidget& dialog) {
      Click(dialog, option.id);
      QTest::keyClick(&dialog, Qt::Key_Return);  // OK is the default button
    });
    EXPECT_EQ(ModuleIni(option.key), turnedOn ? "1" : "0");
    InOptions([&](QWidget& dialog) {
      EXPECT_EQ(Find<QCheckBox>(dialog, option.id)->isChecked(), turnedOn);
      Click(dialog, 2);
    });
  }
}

TEST_F(BenchDialogsTest, CheckCommunicationsAsksTheSelectedUnit) {
  ASSERT_EQ(Start(), 2);
  struct Case {
    const char* what;
    std::function<void(bench::Robot&)> arrange;
    std::string text;
  };
  // The error code is set in hex but shown in decimal, so 0x40 has to appear as 64.
  const std::vector<Case> cases = {
      {"idle", [](bench::Robot&) {}, "Communications OK!"},
      {"error", [](bench::Robot& r) { r.error = 0x40; }, "Communicating OK.  Error Code: 64"},
      {"cover", [](bench::Robot& r) { r.coverOpen = true; }, robo::PlainMessageText(167)},
      {"busy",
       [](bench::Robot& r) {
         // A pending command whose end lies 3600000 ms, an hour on this clock, ahead keeps the
         // unit busy for as long as the dialog is open.
         r.pendingOpcode = 0x85;
         r.busyUntilMs = Clock::Instance().NowMs() + 3600000;
       },
       robo::PlainMessageText(127)},
      {"off", [](bench::Robot& r) { r.powered = false; }, robo::PlainMessageText(130)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The robot is changed while the options are closed, so the button press inside them is what
    // discovers the new state.
    ChangeRobot(c.arrange);
    answers_.ExpectMessage(c.text, 0);
    InOptions([](QWidget& dialog) {
      auto* printers = Find<QListWidget>(dialog, 1081);
      ASSERT_GT(printers->count(), 0);
      EXPECT_EQ(printers->currentItem()->text().toStdString(), "Media Courier PLUS on USB001");
      Click(dialog, 1078);
      Click(dialog, 2);
    });
    EXPECT_EQ(answers_.LastQuestion().title, "QZROBO");
    // An expected message may be just a part of the question, as the About test relies on.
    // Comparing the whole text here also catches anything added before or after it.
    EXPECT_EQ(answers_.LastQuestion().text, c.text);
    ChangeRobot([](bench::Robot& r) {
      // Everything but the name, family, recorders and bins goes back to its default, so one case
      // cannot colour the next. Without this the error code 0x40 would still be set when the open
      // cover is tested.
      bench::Robot fresh;
      fresh.name = r.name;
      fresh.family = r.family;
      fresh.recorders = r.recorders;
      fresh.bins = r.bins;
      r = fresh;
    });
  }
}

TEST_F(BenchDialogsTest, AboutShowsTheUnitsSerialAndDate) {
  ASSERT_EQ(Start(), 2);
  answers_.ExpectMessage("Serial: MCP0417731\nDate Manf: 2026-03-09", 0);
  InOptions([](QWidget& dialog) {
    Click(dialog, 1179);
    Click(dialog, 2);
  });
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // text begins this way. The firmware version that follows is left open.
  EXPECT_EQ(answers_.LastQuestion().text.rfind("QzRoboMCPLUS.dll Version 1.1.2 (for VeltoDVD)\nFirmware: PLUS FW: ", 0),
            0u);
}

// Starts the movement test from its dialog, with only the printer checked.
class MoveTestTest : public BenchDialogsTest {
protected:
  void Movements(std::function<void(QWidget&)> hand) {
    // As with the options, the hand must be in place before the call, which comes back once the
    // dialog is closed.
    OnDialog("118", std::move(hand));
    EXPECT_EQ(QzRobo_Movements(0), 1);
  }
};

TEST_F(MoveTestTest, StartTestMovesTheCountAndCountsDown) {
  ASSERT_EQ(Start(), 2);
  Movements([](QWidget& dialog) {
    Click(dialog, 1093);  // the recorders stay out of it
    auto* count = Find<QLineEdit>(dialog, 1095);
    // Selecting the old count first makes the typed 4 replace it instead of being added to its
    // digits.
    count->selectAll();
    QTest::keyClicks(count, "4");
    // The test's own dialog opens inside the click on 1094, so its hand has to be registered
    // before that click.
    OnDialog("120", [](QWidget& test) { EXPECT_EQ(Find<QLabel>(test, 1101)->text(), "4"); });
    Click(dialog, 1094);  // returns when the test has closed its dialog
    Click(dialog, 2);
  });
  // The starting 4 is already on the label and is not recorded as a count. Each moved disc then
  // gives one entry, down to 0.
  EXPECT_EQ(robo::MoveTestCountsShown(), (std::vector<int>{3, 2, 1, 0}));
  const bench::Robot robot = Robot();
  // The bins confirm that the counts stood for real moves: four discs went from right to left, and
  // 46 remain of 50.
  EXPECT_EQ(robot.bins.at(bench::kRightBin).size(), 46u);
  EXPECT_EQ(robot.bins.at(bench::kLeftBin).size(), 4u);
}

TEST_F(MoveTestTest, ContinuousTestCountsUpUntilStopped) {
  ASSERT_EQ(Start(), 2);
  answers_.ExpectMessage("Make sure either the right or left bin is empty", 0);
  Movements([](QWidget& dialog) {
    Click(dialog, 1093);
    Click(dialog, 1092);  // discs go from one bin to the other
    OnDialog("120", [](QWidget& test) {
      EXPECT_EQ(Find<QLabel>(test, 1199)->text(), "Discs Moved:");
      EXPECT_EQ(Find<QLabel>(test, 1102)->text(), "0");
      // The dialog may be destroyed while events run. The guarded pointer then turns null, which
      // ends the wait and keeps Stop from being clicked on a widget that is gone.
      QPointer<QWidget> open(&test);
      RunEventsUntil([&] { return !open || robo::MoveTestCountsShown().size() >= 3; });
      if (open) Click(test, 2);  // Stop Test
    });
    Click(dialog, 1198);
    Click(dialog, 2);
  });
  // The moves run on a thread of their own that can outlast the dialog. The counts and bins are
  // read only after it has finished, so neither changes between the checks.
  EXPECT_TRUE(RunEventsUntil([] { return robo::M().moveThreadFinished.load(); }));
  const std::vector<int> counts = robo::MoveTestCountsShown();
  ASSERT_GE(counts.size(), 3u);
  for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], static_cast<int>(i) + 1);
  // The disc under way when Stop was pressed may still arrive.
  const std::size_t moved = Robot().bins.at(bench::kLeftBin).size();
  // With three counts shown, for example, the left bin may hold three or four discs.
  EXPECT_GE(moved, counts.size());
  EXPECT_LE(moved, counts.size() + 1);
}

// Two publishers on the bench: the chooser lists them and tells them apart.
class ChooserTest : public BenchSession {
protected:
  static constexpr const char* kSecond = "Media Courier PLUS 2";
  void SetUp() override {
    BenchSession::SetUp();
    ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
      // The second publisher starts as a full copy, taken by value before the list grows. Its
      // recorders and bins are then cleared, so that the two do not claim the same drives and
      // discs.
      bench::Robot second = state.robots.at(0);
      second.name = kSecond;
      second.port = "USB002";
      second.recorders.clear();
      second.bins.clear();
      state.robots.push_back(second);
    }));
  }
};

TEST_F(ChooserTest, BothAreListedAndMovePrinterTrayMovesOnlyTheSelectedOnes) {
  OnDialog("132", [this](QWidget& chooser) {
    auto* list = Find<QListWidget>(chooser, 1202);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().toStdString(), kPrinter);
    EXPECT_EQ(list->item(1)->text().toStdString(), kSecond);
    // Item rectangles are given in the viewport's coordinates, so the click goes to the viewport
    // and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    Click(chooser, 1203);
    // The tray moves some time after the click. If it never does, the wait runs out and the check
    // after the service call fails.
    RunEventsUntil([this] { return RobotAt(1).printerTrayOut; });
    EXPECT_FALSE(RobotAt(0).printerTrayOut);
    Click(chooser, 1);
  });
  EXPECT_EQ(QzRobo_Services(0, 500), 1);
  EXPECT_TRUE(RobotAt(1).printerTrayOut);
  // Choosing marks the selected publisher as in use in its own INI and leaves the other at "0".
  EXPECT_EQ(ModuleIni("InUse", kSecond), "1");
  EXPECT_EQ(ModuleIni("Printer", kSecond), kSecond);
  EXPECT_EQ(ModuleIni("InUse"), "0");
  EXPECT_EQ(robo::M().printer, kSecond);
}

TEST_F(ChooserTest, WithOneInUseTheOtherIsTakenWithoutAsking) {
  // The mark has to be written before the service runs, since it is what rules the first publisher
  // out. No hand is registered for the chooser, because none should open.
  win::WritePrivateProfileString("SETTINGS", "InUse", "1", DataPath(std::string(kPrinter) + "_CFG.ini"));
  EXPECT_EQ(QzRobo_Services(0, 501), 1);
  EXPECT_EQ(robo::M().printer, kSecond);
  EXPECT_EQ(ModuleIni("InUse", kSecond), "1");
  EXPECT_EQ(ModuleIni("InUse"), "1") << "the other module's mark stays";
}

}  // namespace
}  // namespace velto::testing
