#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdint>
#include <vector>

#include "TestApplication.h"
#include "common/Clock.h"
#include "utility/QzSub.h"

namespace {

class GoEventsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { velto::testing::EnsureApplication(); }
  void SetUp() override { velto::SetTimeScaleForTesting(0.1); }
  void TearDown() override { velto::SetTimeScaleForTesting(1.0); }
};

// Rounds of events: one at once, then one after each 100 ms step.
TEST_F(GoEventsTest, RunsEventsBeforeEachStepAndOnceAfterTheLast) {
  struct Case {
    std::int32_t milliseconds;
    std::int32_t rounds;
  };
  for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{1, 2}, Case{100, 2}, Case{150, 3}}) {
    int fired = 0;
    QTimer repeating;
    repeating.setTimerType(Qt::PreciseTimer);
    QObject::connect(&repeating, &QTimer::timeout, [&] { ++fired; });
    repeating.start(0);
    EXPECT_EQ(GoEvents(c.milliseconds), c.rounds) << c.milliseconds;
    EXPECT_EQ(fired, c.rounds) << c.milliseconds;
  }
}

// A clock that notes the sleeps asked of it instead of sleeping.
class SleepRecordingClock : public velto::Clock {
public:
  void SleepRealMs(std::int64_t ms) override { slept.push_back(ms); }
  std::vector<std::int64_t> slept;
};

TEST_F(GoEventsTest, WaitsInStepsOfTheScaledClock) {
  SleepRecordingClock clock;
  velto::Clock::Install(&clock);
  GoEvents(1000);  // ten steps of 100 ms, a tenth of that in real time
  velto::Clock::Install(nullptr);
  EXPECT_EQ(clock.slept, std::vector<std::int64_t>(10, 10));
}

TEST_F(GoEventsTest, KeyInputWaitsUntilTheWaitIsOver) {
  QLineEdit edit;
  int timerRounds = 0;
  QTimer repeating;
  QObject::connect(&repeating, &QTimer::timeout, [&] { ++timerRounds; });
  repeating.start(0);
  QCoreApplication::postEvent(&edit,
                              new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
  // The key arrives in the first round and is held; with key input waiting,
  // the later rounds run nothing.
  EXPECT_EQ(GoEvents(300), 1);
  EXPECT_EQ(timerRounds, 1);
  EXPECT_EQ(edit.text(), "");
  repeating.stop();
  QCoreApplication::processEvents();
  EXPECT_EQ(edit.text(), "a");
  EXPECT_EQ(GoEvents(0), 1);
}

TEST_F(GoEventsTest, KeysOfADialogOpenedDuringTheWaitReachIt) {
  QLineEdit outside;
  QString typedInDialog;
  QTimer::singleShot(0, [&] {
    QEventLoop dialogLoop;  // a modal dialog's own loop
    QLineEdit inDialog;
    QCoreApplication::postEvent(&inDialog,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b"));
    QTimer::singleShot(20, &dialogLoop, &QEventLoop::quit);
    dialogLoop.exec();
    typedInDialog = inDialog.text();
  });
  GoEvents(0);
  EXPECT_EQ(typedInDialog, "b");
}

}  // namespace
