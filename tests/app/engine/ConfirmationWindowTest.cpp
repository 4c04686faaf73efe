// The recording confirmation: its texts, the count of its start button and
// the window's answer.

#include "app/engine/ConfirmationWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "EngineTestSupport.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "common/Clock.h"

namespace velto {
namespace {

// The initialiser runs before the tests start. Nothing reads the pointer afterwards, hence
// maybe_unused.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// The numbers are chosen to be recognised in the texts: 555 seconds is 9 * 60 + 15 and shows as
// 9:15, and speed code 16 shows as 16x.
SpeedConfirmation Input() {
  SpeedConfirmation input;
  input.speedText = "Max";
  input.speedCode = 16;
  input.discType = 5;
  input.actionText = "Opnemen";
  input.jobKindName = "Directe kopieertaak";
  input.estimateSeconds = 555;
  return input;
}

// The first tick puts up the 5 and does not use up a second of it, so the start comes with the
// sixth tick, not the fifth.
TEST(ConfirmationCountdown, CountsFiveToOneThenStarts) {
  ConfirmationCountdown countdown(kStartCaption);
  for (const char* caption :
       {"S&tart! (5)", "S&tart! (4)", "S&tart! (3)", "S&tart! (2)", "S&tart! (1)"}) {
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.ButtonCaption(), caption);
  }
  EXPECT_TRUE(countdown.Tick());
}

// Stopping is final: the number leaves the caption, and ten more ticks, well beyond the six of a
// full count, neither start nor bring it back.
TEST(ConfirmationCountdown, AStoppedCountNeverStarts) {
  ConfirmationCountdown countdown(kStartCaption);
  countdown.Tick();
  countdown.Tick();
  countdown.Stop();
  EXPECT_EQ(countdown.ButtonCaption(), "S&tart!");
  for (int tick = 0; tick < 10; ++tick) EXPECT_FALSE(countdown.Tick());
  EXPECT_FALSE(countdown.Running());
  EXPECT_EQ(countdown.ButtonCaption(), "S&tart!");
}

// The recorder has a link technology here, but the third argument is 0, so no protection is named.
TEST(ConfirmationTexts, ShowTheSpeedsActionAndTime) {
  DriveInfo recorder;
  recorder.LinkTech = 8192;
  const ConfirmationTexts texts = ComposeConfirmation(Input(), &recorder, 0, 1);
  EXPECT_EQ(texts.caption, "Bevestiging - Directe kopieertaak");
  EXPECT_EQ(texts.speed, "Max");
  EXPECT_EQ(texts.usedSpeed, "16x");
  EXPECT_EQ(texts.burnProof, "");
  EXPECT_EQ(texts.action, "Opnemen");
  EXPECT_EQ(texts.timeToComplete, "9:15");
  EXPECT_TRUE(texts.showUsedSpeedAndTime);

  // Without a kind name the dash goes too. The recorder may be null.
  SpeedConfirmation unnamed = Input();
  unnamed.jobKindName.clear();
  EXPECT_EQ(ComposeConfirmation(unnamed, nullptr, 0, 0).caption, "Bevestiging");
}

// The third argument decides first: 1 names the protection whatever the fourth says in these
// cases, and 2 leaves it to the fourth, where 1 shows it and 2 does not. A recorder with LinkTech
// 0 has nothing to name even when the job asks for it.
TEST(ConfirmationTexts, NameTheUnderrunProtectionWhenTheJobUsesIt) {
  DriveInfo recorder;
  recorder.LinkTech = 8192;
  EXPECT_EQ(ComposeConfirmation(Input(), &recorder, 1, 3).burnProof, "(BURN-Proof)");
  EXPECT_EQ(ComposeConfirmation(Input(), &recorder, 2, 1).burnProof, "(BURN-Proof)");
  EXPECT_EQ(ComposeConfirmation(Input(), &recorder, 2, 2).burnProof, "");
  recorder.LinkTech = 0;
  EXPECT_EQ(ComposeConfirmation(Input(), &recorder, 1, 1).burnProof, "");
}

TEST(ConfirmationTexts, ARecorderSetByClassShowsNeitherUsedSpeedNorTime) {
  DriveInfo recorder;
  recorder.Model = 8000;
  EXPECT_FALSE(ComposeConfirmation(Input(), &recorder, 0, 1).showUsedSpeedAndTime);
}

// Sets up one drive and a copy job recording on it, because the window takes part of its texts
// from the job's slot and not from the input alone. The base class goes first in SetUp and last in
// TearDown, so its tables are ready while this class uses them.
class ConfirmationWindow : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    DriveInfo recorder;
    recorder.LinkTech = 0x10000;
    Drives().Add(recorder, KindCdR);
    slot_ = OpenJob(JobKindCopy);
    Jobs().Record(slot_).RecorderCount = 1;
    // Relies on the drive added above being number 0 in the table.
    Jobs().Record(slot_).Recorders[0] = 0;
    Settings().BurnProofMode = 1;
  }
  void TearDown() override {
    // Ends the shortened clock that one test sets, so that later tests do not run on it.
    SetTimeScaleForTesting(-1);
    JobTablesTest::TearDown();
  }

  SpeedConfirmation InputForJob() const {
    SpeedConfirmation input = Input();
    input.slot = slot_;
    return input;
  }

  // Runs the action once the modal window is up.
  static void WhenShown(std::function<void(frmShowSpeed&)> action) {
    // The zero timer fires once an event loop runs, which is the modal loop of
    // ShowSpeedConfirmation. WhenShown must therefore be called before it. The action is captured
    // by value because this function has returned by then.
    QTimer::singleShot(0, [action] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<frmShowSpeed*>(widget); window && window->isVisible())
          action(*window);
      }
    });
  }

  // Sends a press without a release, enough for the window to hold its count but not for a button
  // click; the buttons are worked with click(). sendEvent returns after the event is handled, so
  // the result can be checked on the next line.
  static void Click(QWidget* widget) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
  }

  int slot_ = 0;
};

TEST_F(ConfirmationWindow, OpensWithTheJobsTextsAndTheCountAtFive) {
  // The window is never shown: the texts and the running timer must be there once it is
  // constructed. The 5 is already up, so five timer ticks are left before the start.
  frmShowSpeed window(InputForJob(), nullptr);
  EXPECT_EQ(window.windowTitle().toStdString(), "Bevestiging - Directe kopieertaak");
  EXPECT_EQ(window.lblBurnProof->text().toStdString(), "(ExactLink)");
  EXPECT_EQ(window.lblTimeToComplete->text().toStdString(), "9:15");
  EXPECT_EQ(window.btnOK->text().toStdString(), "S&tart! (5)");
  EXPECT_TRUE(window.btnOK->isDefault());
  EXPECT_EQ(window.btnCancel->text().toStdString(), "Annuleren");
  EXPECT_FALSE(window.pctDisc->pixmap().isNull()) << "the blank is drawn at once";
  EXPECT_TRUE(window.tmrTimer->isActive());
}

TEST_F(ConfirmationWindow, AClickOnALabelOrTheDiscHoldsTheCount) {
  for (const auto control : {&frmShowSpeed::lblAction, &frmShowSpeed::pctDisc}) {
    frmShowSpeed window(InputForJob(), nullptr);
    window.tmrTimer_Timer();
    EXPECT_EQ(window.btnOK->text().toStdString(), "S&tart! (4)");
    Click(window.*control);
    EXPECT_EQ(window.btnOK->text().toStdString(), "S&tart!");
    EXPECT_FALSE(window.tmrTimer->isActive());
    // Calls the timer's handler directly although the timer has stopped. From 4 a live count would
    // start on the fourth tick, so six prove that the count itself is held.
    for (int tick = 0; tick < 6; ++tick) window.tmrTimer_Timer();
    EXPECT_EQ(window.Result(), 0) << "waits for OK or Cancel";
    EXPECT_EQ(window.btnOK->text().toStdString(), "S&tart!");
  }
}

TEST_F(ConfirmationWindow, LeftAloneItStartsTheJobAfterFiveTicks) {
  // Each tick is one second on the scaled clock.
  SetTimeScaleForTesting(0.001);
  // Stays at -1 if the action never finds the window, which makes the comparison below fail.
  int interval = -1;
  WhenShown([&](frmShowSpeed& window) { interval = window.tmrTimer->interval(); });
  EXPECT_EQ(ShowSpeedConfirmation(InputForJob(), nullptr), 1);
  EXPECT_EQ(interval, ScaledMs(1000));
}

// Both ways out are tried on a new window, each before the count can run down, as that would give
// 1.
TEST_F(ConfirmationWindow, CancelOrEscapeGiveNought) {
  WhenShown([](frmShowSpeed& window) { window.btnCancel->click(); });
  EXPECT_EQ(ShowSpeedConfirmation(InputForJob(), nullptr), 0);
  WhenShown([](frmShowSpeed& window) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &escape);
  });
  EXPECT_EQ(ShowSpeedConfirmation(InputForJob(), nullptr), 0);
}

TEST_F(ConfirmationWindow, AHeldCountStartsWithOK) {
  WhenShown([](frmShowSpeed& window) {
    // Presses on the window's own surface, not on a label as in the earlier test. A held count
    // must leave the start button working.
    Click(&window);
    window.btnOK->click();
  });
  EXPECT_EQ(ShowSpeedConfirmation(InputForJob(), nullptr), 1);
}

}  // namespace
}  // namespace velto
