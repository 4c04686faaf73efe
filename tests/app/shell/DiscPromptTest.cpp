/*
 * Checks the disc prompt at three levels. DiscWatch is ticked by hand on fake drives, to see which
 * discs it accepts, when it opens the tray and how it looks for wanted discs. frmMyMsgBox is then
 * tested as the window that runs a watch from its timer, including clicks, closing and deletion in
 * the middle of a tick. Last, ShowDiscPrompt is answered by a script, or called while another box
 * is open, and in both cases the drives are not asked at all.
 */
#include "app/shell/DiscPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <map>

#include "ScriptedAnswers.h"
#include "ShellTestApp.h"
#include "app/shell/MessageBox.h"
#include "common/Clock.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

// Drives whose state and disc the test sets; a state queue lets one tick see
// a sequence (82 then 17).
class FakeDrives : public DiscWatchDrives {
public:
  // By default a drive reports ready, but its disc information cannot be read and it has no
  // identifier.
  struct Drive {
    int state = kUnitStateReady;
    std::deque<int> nextStates;
    std::optional<int> format;
    std::optional<std::int32_t> identifier;
    int trayOpenings = 0;
    int stateQuestions = 0;
  };

  int UnitState(int drive) override {
    // Looking a drive up creates its entry, so an empty map proves that no drive was asked
    // anything.
    Drive& d = drives[drive];
    ++d.stateQuestions;
    // Queued states are used up first, one for each question; after that the steady state answers.
    if (d.nextStates.empty()) return d.state;
    const int state = d.nextStates.front();
    d.nextStates.pop_front();
    return state;
  }
  std::optional<int> DiscFormatCode(int drive) override { return drives[drive].format; }
  std::optional<std::int32_t> DiscIdentifier(int drive) override {
    return drives[drive].identifier;
  }
  // Leaves the drive as an open, empty tray. A test that wants a new disc in it has to set both
  // state and format again.
  void OpenTray(int drive) override {
    Drive& d = drives[drive];
    ++d.trayOpenings;
    d.format.reset();  // the disc is out
    d.identifier.reset();
    d.state = kUnitStateNoUsableDisc;
  }
  std::vector<int> FreeDrives() override { return freeDrives; }

  std::map<int, Drive> drives;
  std::vector<int> freeDrives;
};

constexpr int kWrittenDisc = 16;  // any format code but blank
constexpr int kAppendableDisc = 213;

// ---- the watch -------------------------------------------------------------

TEST(DiscWatch, ADiscOfTheWrongKindIsEjectedAndABlankIsAccepted) {
  FakeDrives drives;
  drives.drives[2].format = kWrittenDisc;
  DiscWatch watch(drives, 2, kWatchBlank);
  EXPECT_FALSE(watch.Tick());
  EXPECT_EQ(drives.drives[2].trayOpenings, 1);
  EXPECT_FALSE(watch.Tick());  // the tray stands open: state 70, nothing more
  EXPECT_EQ(drives.drives[2].trayOpenings, 1);
  drives.drives[2].state = kUnitStateReady;
  drives.drives[2].format = kDiscFormatBlank;
  EXPECT_TRUE(watch.Tick());
  EXPECT_EQ(drives.drives[2].trayOpenings, 1);
}

TEST(DiscWatch, UnreadableDiscInformationEjectsTheDisc) {
  FakeDrives drives;
  // The drive is ready, so the missing format is the only reason for the ejection.
  drives.drives[0].format.reset();
  DiscWatch watch(drives, 0, kWatchRecordable);
  EXPECT_FALSE(watch.Tick());
  EXPECT_EQ(drives.drives[0].trayOpenings, 1);
}

TEST(DiscWatch, AnEmptyTrayIsOpenedOnTheTwentyFirstTickAndAgainAfterAsLong) {
  FakeDrives drives;
  drives.drives[1].state = kUnitStateNoUsableDisc;
  DiscWatch watch(drives, 1, kWatchBlank);
  // Each tick counts for 3000 ms. Twenty make 60000, which is not yet enough; the 21st makes
  // 63000, opens the tray and sets the count back to 0, so the next opening takes another 21.
  for (int tick = 1; tick <= 20; ++tick) EXPECT_FALSE(watch.Tick());
  EXPECT_EQ(drives.drives[1].trayOpenings, 0);
  EXPECT_EQ(watch.TrayWaitMs(), 60000);
  watch.Tick();  // 63 s
  EXPECT_EQ(drives.drives[1].trayOpenings, 1);
  EXPECT_EQ(watch.TrayWaitMs(), 0);
  for (int tick = 1; tick <= 20; ++tick) watch.Tick();
  EXPECT_EQ(drives.drives[1].trayOpenings, 1);
  watch.Tick();
  EXPECT_EQ(drives.drives[1].trayOpenings, 2);
}

TEST(DiscWatch, AnyOtherStateStartsTheTrayWaitAgain) {
  FakeDrives drives;
  drives.drives[1].state = kUnitStateNoUsableDisc;
  DiscWatch watch(drives, 1, kWatchBlank);
  // Fifteen ticks make 45000. The busy tick clears that, so twenty more reach only 60000 and the
  // tray stays shut; without the reset it would have opened on the sixth of them.
  for (int tick = 1; tick <= 15; ++tick) watch.Tick();
  drives.drives[1].nextStates = {4};  // busy for one tick
  watch.Tick();
  EXPECT_EQ(watch.TrayWaitMs(), 0);
  for (int tick = 1; tick <= 20; ++tick) watch.Tick();
  EXPECT_EQ(drives.drives[1].trayOpenings, 0);
}

TEST(DiscWatch, State82IsAskedOnceMore) {
  FakeDrives drives;
  drives.drives[0].nextStates = {kUnitStateAskAgain, kUnitStateReady};
  drives.drives[0].format = kDiscFormatBlank;
  DiscWatch watch(drives, 0, kWatchBlank);
  // Both queued states are used within this one tick, hence two questions.
  EXPECT_TRUE(watch.Tick());
  EXPECT_EQ(drives.drives[0].stateQuestions, 2);

  // A third question would have found the drive ready with its blank and returned true, so the
  // false result and the count of four show the limit.
  drives.drives[0].nextStates = {kUnitStateAskAgain, kUnitStateAskAgain};
  EXPECT_FALSE(watch.Tick());  // asked twice only; the next tick tries again
  EXPECT_EQ(drives.drives[0].stateQuestions, 4);
  EXPECT_EQ(drives.drives[0].trayOpenings, 0);
}

// In the recordable mode 214 is refused although 213 and 216 are accepted, so the codes are single
// values and not a range. No disc suits the unknown mode 5.
TEST(DiscWatch, WhichDiscsSuitEachMode) {
  const struct {
    int mode;
    int format;
    bool suits;
  } cases[] = {
      {kWatchBlank, kDiscFormatBlank, true},
      {kWatchBlank, kAppendableDisc, false},
      {kWatchWritten, kDiscFormatBlank, false},
      {kWatchWritten, kWrittenDisc, true},
      {kWatchWritten, kAppendableDisc, true},
      {kWatchRecordable, kDiscFormatBlank, true},
      {kWatchRecordable, 213, true},
      {kWatchRecordable, 216, true},
      {kWatchRecordable, 217, true},
      {kWatchRecordable, 162, true},
      {kWatchRecordable, 248, true},
      {kWatchRecordable, kWrittenDisc, false},
      {kWatchRecordable, 214, false},
      {5, kDiscFormatBlank, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DiscSuitsWatchMode(c.mode, c.format), c.suits) << c.mode << "/" << c.format;
}

TEST(DiscWatch, WantedDiscsAreLookedForInFreeDrivesOnlyAndNothingIsEjected) {
  FakeDrives drives;
  drives.freeDrives = {0, 3};
  drives.drives[0].identifier = 111;   // not wanted
  drives.drives[1].identifier = 4242;  // wanted, but the drive is in use
  drives.drives[3].state = 4;          // not ready yet
  drives.drives[3].identifier = 4242;
  // No single drive is watched, hence -1. In the first tick drive 0 holds 111, which is not
  // wanted, and drive 3 is not ready; once it is, its 4242 matches. Drive 1 holds the same disc
  // but is not free, so it is not even asked.
  DiscWatch watch(drives, -1, kWatchWantedDiscs, {0, 4242, 0, 77});
  EXPECT_FALSE(watch.Tick());
  EXPECT_EQ(drives.drives[1].stateQuestions, 0);
  drives.drives[3].state = kUnitStateReady;
  EXPECT_TRUE(watch.Tick());
  for (auto& [drive, d] : drives.drives) EXPECT_EQ(d.trayOpenings, 0) << drive;
}

TEST(DiscWatch, ADiscWithoutIdentifierIsNeverAFreeWantedEntry) {
  FakeDrives drives;
  drives.freeDrives = {0};
  drives.drives[0].identifier = 0;
  // Zeros in the list are unused places. A disc that reports 0 would match them if they were
  // compared like the others.
  DiscWatch watch(drives, -1, kWatchWantedDiscs, {0, 0, 0});
  EXPECT_FALSE(watch.Tick());
}

// ---- the prompt window -----------------------------------------------------

class DiscPromptWindow : public ::testing::Test {
protected:
  // Cuts the waits inside a tick to a twentieth, so that the tests below run quickly.
  void SetUp() override { SetTimeScaleForTesting(0.05); }
  void TearDown() override { SetTimeScaleForTesting(1); }
};

TEST_F(DiscPromptWindow, IsADrivePromptWithTheLoneCancel) {
  frmMyMsgBox box(nullptr, QStringLiteral("Plaats een lege schijf"), kDiscPromptFlags);
  // Setting the watch does not start the timer; showing the box does, and closing it stops the
  // timer again.
  box.StartWatch([] { return false; });
  EXPECT_EQ(box.windowTitle(), QString::fromUtf8(kDriveWaitCaption));
  EXPECT_TRUE(box.imgIcon.at(MbIconDriveWait)->isVisibleTo(&box));
  EXPECT_EQ(box.btnMsg[0]->text(), QStringLiteral("Annuleren"));
  EXPECT_FALSE(box.tmrPing->isActive());  // only while shown
  box.show();
  EXPECT_TRUE(box.tmrPing->isActive());
  box.close();
  EXPECT_FALSE(box.tmrPing->isActive());
  // No button was clicked: closing the window counts as Cancel.
  EXPECT_EQ(box.Result(), IdCancel);
}

TEST_F(DiscPromptWindow, ClosesWithOkWhenTheWatchIsSatisfied) {
  int ticks = 0;
  frmMyMsgBox box(nullptr, QStringLiteral("Plaats een lege schijf"), kDiscPromptFlags);
  // Satisfied on the second tick, so the first must leave the box open.
  box.StartWatch([&] { return ++ticks == 2; });
  box.show();
  box.tmrPing_Timer();
  EXPECT_TRUE(box.isVisible());
  box.tmrPing_Timer();
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.Result(), IdOk);
}

TEST_F(DiscPromptWindow, ClicksDuringATickAreIgnored) {
  int ticks = 0;
  frmMyMsgBox box(nullptr, QStringLiteral("Plaats een lege schijf"), kDiscPromptFlags);
  box.StartWatch([&] {
    ++ticks;
    return false;
  });
  box.show();
  // A zero delay fires only when events are next processed, and that happens inside the tick
  // called below.
  QTimer::singleShot(0, &box, [&] { box.btnMsg[0]->click(); });
  box.tmrPing_Timer();  // the click arrives while the prompt blinks
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(ticks, 1);
  // The same click is obeyed once the tick is over. The earlier one was dropped and not kept for
  // later, as the box was still open.
  box.btnMsg[0]->click();
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.Result(), IdCancel);
}

TEST_F(DiscPromptWindow, ClosingTheBoxWhileItsTickWaitsEndsTheTickWithoutWatching) {
  int ticks = 0;
  frmMyMsgBox box(nullptr, QStringLiteral("Plaats een lege schijf"), kDiscPromptFlags);
  box.StartWatch([&] {
    ++ticks;
    // Had the watch been asked, the box would have closed with OK. The Cancel result and the zero
    // count show that the tick gave up first.
    return true;
  });
  box.show();
  QTimer::singleShot(0, &box, [&] { box.close(); });
  box.tmrPing_Timer();
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(box.Result(), IdCancel);
  EXPECT_FALSE(box.tmrPing->isActive());
}

TEST_F(DiscPromptWindow, DeletingTheBoxWhileItsTickWaitsDoesNoHarm) {
  // Allocated by hand because it is deleted from within its own tick. After its wait the tick must
  // not touch the box before making sure that it still exists.
  auto* box = new frmMyMsgBox(nullptr, QStringLiteral("Plaats een lege schijf"), kDiscPromptFlags);
  int ticks = 0;
  box->StartWatch([&] {
    ++ticks;
    return true;
  });
  box->show();
  QTimer::singleShot(0, [box] { delete box; });
  box->tmrPing_Timer();
  // Only the local counter may be read here, since box now points to a deleted object.
  EXPECT_EQ(ticks, 0);
}

TEST_F(DiscPromptWindow, ShowDiscPromptWatchesUntilABlankIsIn) {
  FakeDrives drives;
  drives.drives[1].format = kWrittenDisc;
  int ticks = 0;
  // The operator puts a blank in a while after the written disc came out.
  QTimer operatorHand;
  QObject::connect(&operatorHand, &QTimer::timeout, [&] {
    FakeDrives::Drive& drive = drives.drives[1];
    // Counts timer shots only after the tray was opened; the third, about 60 ms later, puts the
    // blank in.
    if (drive.trayOpenings == 1 && ++ticks == 3) {
      drive.state = kUnitStateReady;
      drive.format = kDiscFormatBlank;
    }
  });
  operatorHand.start(20);
  // Blocks in the prompt's own event loop, which is also what lets operatorHand fire.
  EXPECT_EQ(ShowDiscPrompt(drives, 1, "Plaats een lege schijf in station 1", kWatchBlank), IdOk);
  EXPECT_EQ(drives.drives[1].trayOpenings, 1);
  EXPECT_FALSE(MessageBoxOpen());
}

TEST_F(DiscPromptWindow, CancelInTheRealPromptGivesCancel) {
  FakeDrives drives;
  drives.drives[0].state = kUnitStateNoUsableDisc;
  QTimer::singleShot(50, [] {
    // The cast gives null when no window, or one of another type, is active; then nothing is
    // clicked.
    if (auto* box = qobject_cast<frmMyMsgBox*>(QApplication::activeModalWidget()))
      box->btnMsg[0]->click();
  });
  EXPECT_EQ(ShowDiscPrompt(drives, 0, "Plaats een lege schijf", kWatchBlank), IdCancel);
}

// ---- through the question seam ----------------------------------------------

TEST(ShowDiscPrompt, AScriptChoosesTheOutcome) {
  FakeDrives drives;
  {
    testing::ScriptedAnswers answers;
    // Answer 0 is "OK" and 1 is "Annuleren"; dismissing the question, as in the last block, counts
    // as Cancel too.
    answers.ExpectMessage("lege schijf", 0);
    EXPECT_EQ(ShowDiscPrompt(drives, 0, "Plaats een lege schijf", kWatchBlank), IdOk);
    const Question& question = answers.LastQuestion();
    EXPECT_EQ(question.title, kDriveWaitCaption);
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"OK", "Annuleren"}));
    // The default is "Annuleren", not "OK".
    EXPECT_EQ(question.defaultButton, 1);
  }
  {
    testing::ScriptedAnswers answers;
    answers.ExpectMessage("lege schijf", 1);
    EXPECT_EQ(ShowDiscPrompt(drives, 0, "Plaats een lege schijf", kWatchBlank), IdCancel);
  }
  {
    testing::ScriptedAnswers answers;
    answers.ExpectCancel(QuestionKind::Message);
    EXPECT_EQ(ShowDiscPrompt(drives, 0, "Plaats een lege schijf", kWatchBlank), IdCancel);
  }
  // The script decided all three outcomes, so no watch ran on the drive.
  EXPECT_EQ(drives.drives[0].stateQuestions, 0);
}

TEST(ShowDiscPrompt, WhileABoxIsUpNothingIsWatched) {
  FakeDrives drives;
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("lege schijf", 0);
  // Marks a box as open until the end of the test. The prompt then only asks its question, and the
  // answer alone gives the result.
  MessageBoxOpenScope open;
  EXPECT_EQ(ShowDiscPrompt(drives, 0, "Plaats een lege schijf", kWatchBlank), IdOk);
  EXPECT_TRUE(drives.drives.empty());
  EXPECT_TRUE(MessageBoxOpen());  // the open box is left as it was
}

}  // namespace
}  // namespace velto
