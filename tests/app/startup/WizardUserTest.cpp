// The wizard as a user meets it: the program started with its wizard option
// on a bench in a temporary data folder, worked with the mouse and the
// keyboard on the wizard's own controls while the main window stays hidden,
// and judged by what the user sees and by the discs on the bench.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AudioFixtures.h"
#include "BenchDiscs.h"
#include "EventWait.h"
#include "FlightRecorder.h"
#include "ModalWait.h"
#include "ProgramUserFixture.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/editors/JobWindowBase.h"
#include "app/editors/WizardWindow.h"
#include "app/engine/ConfirmationWindow.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/SpeedCombo.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/MainWindow.h"
#include "app/startup/MainWindowCommands.h"
#include "app/startup/Program.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/DiscLayout.h"

namespace velto {
namespace {

constexpr int kSectorBytes = 2352;

using testing::FileBytes;

[[maybe_unused]] const auto* const environment = testing::RegisterProgramApplication();

class WizardInUsersHands : public testing::ProgramUserFixture {
protected:
  void SetUp() override {
    ProgramUserFixture::SetUp();
    // The clock stands still only while the file exists (the live recording).
    ::setenv("VELTODVD_FAKE_NOW_FILE", data_.Folder().File("now").c_str(), 1);
    Settings().ShowConfirmation = 0;
    Settings().BurnProofMode = 1;
    SaveSettings();
    // The wizard works on one stand-alone recorder; no robot is connected.
    ASSERT_TRUE(bench::Bench(benchFolder_).Update([](bench::BenchState& state) {
      state.robots.clear();
    }));
  }

  void TearDown() override {
    std::filesystem::remove(data_.Folder().File("now"));
    ProgramUserFixture::TearDown();
    ::unsetenv("VELTODVD_FAKE_NOW_FILE");
  }

  // The wizard unloads its own job; a job handed to the full application
  // asks only when it has changed.
  bool AsksToSaveAtClose(int slot) override { return IsFlagSet(Jobs().RunState(slot).Modified); }

  // The program started with the wizard's option, as its main starts it.
  frmWizard& StartWizard() {
    StartProgramWith("/WIZARD");
    frmWizard* wizard = WizardWindow();
    if (!wizard) throw std::runtime_error("the wizard did not open");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard));
    return *wizard;
  }

  static void Click(QToolBar* bar, QAction* action) {
    // What the program has posted (a toolbar laying out the buttons a page
    // shows) is done before the user sees the window and clicks.
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    QWidget* button = bar ? bar->widgetForAction(action) : nullptr;
    ASSERT_NE(button, nullptr) << action->objectName().toStdString();
    ASSERT_TRUE(button->isEnabled()) << action->objectName().toStdString();
    ASSERT_TRUE(button->isVisible()) << action->objectName().toStdString() << " is folded away";
    QTest::mouseClick(button, Qt::LeftButton);
  }
  static void Click(frmWizard& wizard, QAction* action) {
    for (QToolBar* bar : wizard.findChildren<QToolBar*>())
      if (bar->widgetForAction(action)) return Click(bar, action);
    ADD_FAILURE() << "no button for " << action->objectName().toStdString();
  }

  // A click on a row of one of the wizard's lists, as the user makes it.
  static void ClickRow(QTreeWidget* list, int row,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr) << "row " << row;
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      QPoint(rect.left() + 10, rect.center().y()));
  }

  static bool Enabled(frmMain& main, const char* command) {
    QAction* action = main.Action(command);
    return action && action->isEnabled();
  }

  static bool WaitFor(const std::function<bool()>& condition) {
    return testing::RunEventsUntil(condition);
  }

  // The disc in a unit's tray, as the bench holds it.
  bench::Disc DiscIn(int unitId) {
    bench::Disc found;
    bench::Bench bench(benchFolder_);
    bench.Update([&](bench::BenchState& state) {
      const bench::Unit* unit = bench::FindUnit(state, unitId);
      if (!unit) return;
      if (const bench::Disc* disc = bench::FindDisc(state, unit->tray.disc)) found = *disc;
    });
    return found;
  }
  // The sectors of the unit's running pass: a live track's once Stop has ended it.
  int LivePassTotal(int unitId) {
    int total = 0;
    bench::Bench(benchFolder_).Update([&](bench::BenchState& state) {
      if (const bench::Unit* unit = bench::FindUnit(state, unitId)) total = unit->activity.total;
    });
    return total;
  }

  bench::Disc DiscWithId(const std::string& id) {
    bench::Disc found;
    bench::Bench(benchFolder_).Update([&](bench::BenchState& state) {
      if (const bench::Disc* disc = bench::FindDisc(state, id)) found = *disc;
    });
    return found;
  }
  std::string TrackData(const bench::Disc& disc, std::size_t index) {
    return FileBytes(bench::Bench(benchFolder_).TrackPath(disc.id, disc.tracks.at(index)));
  }

  // The wizard's clock for the live recording: stopped, then moved on by hand.
  void StopClock() {
    stoppedMs_ = Clock::Instance().NowMs();
    StepClockMs(0);
  }
  void StepClockMs(std::int64_t ms) {
    stoppedMs_ += ms;
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(data_.Folder().File("now"), std::to_string(stoppedMs_), &error));
  }

  // An edition that offers Mixdeck ("J"); this build's own offers the
  // copy, data and audio functions only.
  static EditionConfig::Table WithMixdeck() {
    EditionConfig::Table table = EditionConfig::ThisEditionTable();
    table["CONF_JOBS"] += "J";
    return table;
  }

  ScopedEditionForTesting edition_{WithMixdeck()};
  std::int64_t stoppedMs_ = 0;
};

TEST_F(WizardInUsersHands, RecordsAFolderThroughTheHiddenDataJobAndHandsItToTheFullApplication) {
  const std::string folder = data_.Folder().File("reports");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/week1.txt") << "first week\n";
  std::ofstream(folder + "/week2.txt") << "second week\n";
  frmWizard& wizard = StartWizard();
  frmMain& main = *program_->MainWindow();
  EXPECT_FALSE(main.isVisible()) << "the wizard takes the main window's place";
  ASSERT_TRUE(WizardIsActive());
  ASSERT_EQ(Drives()[wizard.Recorder()].UnitId, bench::kDefaultRecorder1);

  QTest::mouseClick(wizard.btnFunc[1], Qt::LeftButton);  // the data disc
  ASSERT_EQ(wizard.WizardPage(), kPageData);
  const int slot = WizardJob();
  ASSERT_TRUE(Jobs().IsOpen(slot));
  EXPECT_EQ(Jobs().Record(slot).Kind, JobKindData);
  EXPECT_EQ(Jobs().Record(slot).RecorderCount, 1);
  EXPECT_EQ(Jobs().Record(slot).Recorders[0], wizard.Recorder());
  auto* window = dynamic_cast<JobWindowBase*>(Jobs().Window(slot));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->isVisible()) << "the job window works unseen";

  answers_.ExpectPath(QuestionKind::Folder, folder);
  Click(wizard, wizard.tbAddFolder);
  ASSERT_TRUE(WaitFor([&] { return wizard.lvwDList->topLevelItemCount() == 1; }));
  EXPECT_EQ(Jobs().Record(slot).EntryCount, 1);
  EXPECT_FALSE(wizard.lblDataStatus->text().isEmpty());

  // Start through the main window's Start; the result box always comes and
  // begins with the page's function.
  answers_.ExpectMessage("Gegevensschijf", 0);
  Click(wizard, wizard.btbGo);
  ASSERT_TRUE(WaitFor([&] {
    return Jobs().IsOpen(slot) && Jobs().RunState(slot).RunState >= JobRunStateCode::Succeeded &&
           Jobs().RunState(slot).RunState <= JobRunStateCode::AbortedByUser;
  }));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Succeeded);
  ASSERT_TRUE(WaitFor([&] { return answers_.Asked() >= 2; }));
  EXPECT_EQ(testing::GoodDiscsWith(benchFolder_, "second week\n"), 1);
  EXPECT_EQ(testing::GoodDiscsWith(benchFolder_, "first week\n"), 1);

  // The full application takes the job over in its own window.
  QTest::mouseClick(wizard.btnGoToFull, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([] { return WizardWindow() == nullptr; }));
  EXPECT_FALSE(WizardIsActive());
  EXPECT_TRUE(main.isVisible());
  ASSERT_TRUE(Jobs().IsOpen(slot));
  EXPECT_EQ(Jobs().Window(slot), window);
  EXPECT_TRUE(window->isVisible());
}

TEST_F(WizardInUsersHands, CopiesTheReadersDiscToAnIdenticalBlank) {
  ASSERT_EQ(Benchctl({"sample", "data-cd", "D", "--sectors", "900"}), 0);
  ASSERT_EQ(Benchctl({"blank", "E", "--media", "CD-R"}), 0);
  frmWizard& wizard = StartWizard();
  ASSERT_EQ(Drives()[wizard.Source()].UnitId, bench::kDefaultReader);
  const std::string master = [&] {
    const bench::Disc disc = DiscIn(bench::kDefaultReader);
    std::string bytes;
    for (std::size_t i = 0; i < disc.tracks.size(); ++i) bytes += TrackData(disc, i);
    return bytes;
  }();
  ASSERT_FALSE(master.empty());

  QTest::mouseClick(wizard.btnFunc[0], Qt::LeftButton);  // the disc copy
  ASSERT_EQ(wizard.WizardPage(), kPageCopy);
  const int slot = WizardJob();
  EXPECT_EQ(Jobs().Record(slot).Kind, JobKindCopy);
  EXPECT_EQ(Jobs().Record(slot).Reader, wizard.Source());
  // Two drives: the source is watched and the copy needs no hard disk.
  EXPECT_FALSE(wizard.chkViaHD->isChecked());
  EXPECT_TRUE(wizard.chkViaHD->isEnabled());
  EXPECT_TRUE(wizard.tmrTimerSource->isActive());
  ASSERT_TRUE(WaitFor([&] { return !wizard.lblDiscStatusSource->text().startsWith("Niet"); }));

  answers_.ExpectMessage("Schijf kopiëren", 0);
  Click(wizard, wizard.btbGo);
  ASSERT_TRUE(WaitFor([&] { return answers_.Asked() >= 1; }));
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Succeeded);
  EXPECT_EQ(testing::GoodDiscsHolding(benchFolder_, master), 2) << "the master and its copy";
}

// Loading takes the main window's place and "Volledige Applicatie" gives it
// back, each with the rectangle that flies from one window to the other.
TEST_F(WizardInUsersHands, TheWizardFliesInFromTheMainWindowAndBack) {
  // Window frames count in or not by whether a window was shown yet; the
  // display's frame is a few pixels wide.
  const auto near = [](const QRect& one, const QRect& other) {
    return std::abs(one.left() - other.left()) <= 4 && std::abs(one.top() - other.top()) <= 4 &&
           std::abs(one.right() - other.right()) <= 4 &&
           std::abs(one.bottom() - other.bottom()) <= 4;
  };
  const auto startsOn = [&](const std::vector<QRect>& frames, const QRect& window) {
    return frames.size() >= 3 && std::any_of(frames.begin(), frames.end() - 2, [&](const QRect& frame) {
             return near(frame, window);
           });
  };
  testing::FlightRecorder flight;
  frmWizard& wizard = StartWizard();
  frmMain& main = *program_->MainWindow();
  const QRect mainFrame = main.frameGeometry();
  const QRect wizardFrame = wizard.frameGeometry();
  ASSERT_FALSE(near(mainFrame, wizardFrame));
  EXPECT_EQ(flight.shown, 1);
  EXPECT_TRUE(startsOn(flight.frames, mainFrame)) << "the flight starts on the main window";
  ASSERT_FALSE(flight.frames.empty());
  EXPECT_TRUE(near(flight.frames.back(), wizardFrame)) << "and ends on the wizard";

  flight.frames.clear();
  QTest::mouseClick(wizard.btnGoToFull, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([] { return WizardWindow() == nullptr; }));
  EXPECT_EQ(flight.shown, 2);
  EXPECT_TRUE(startsOn(flight.frames, wizardFrame)) << "the flight back starts on the wizard";
  ASSERT_FALSE(flight.frames.empty());
  EXPECT_TRUE(near(flight.frames.back(), mainFrame)) << "and ends on the main window";
}

// A double click on the window's own background gives the wizard its first
// size (590 x 450 pixels, 8850 x 6750 twips); one on a control does not.
TEST_F(WizardInUsersHands, ADoubleClickOnTheBackgroundGivesTheWizardItsFirstSize) {
  frmWizard& wizard = StartWizard();
  const QSize first(590, 450);
  const QSize larger(900, 700);
  const QPoint margin(1, larger.height() / 2);
  struct Case {
    const char* what;
    QWidget* target;
    bool resizes;
  };
  const Case cases[] = {
      {"the help text", wizard.lblHelpMessage, false},
      {"a function's description", wizard.lblFuncDescr[0], false},
      {"the recorder combo", wizard.cmbRec, false},
      {"the window's own margin", &wizard, true},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    wizard.resize(larger);
    ASSERT_TRUE(WaitFor([&] { return wizard.size() == larger; }));
    const QPoint at = entry.target == &wizard ? margin : entry.target->rect().center();
    if (entry.target == &wizard) {
      ASSERT_EQ(wizard.childAt(at), nullptr) << "not the background";
    }
    QTest::mouseDClick(entry.target, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(WaitFor([&] { return wizard.size() == (entry.resizes ? first : larger); }))
        << wizard.width() << "x" << wizard.height();
  }
}

// The web-link button is the edition's wizard picture: without the picture
// there is none; with it, it shows on the start and Mixdeck pages only and
// opens the edition's site.
class WizardWebLink : public WizardInUsersHands, public ::testing::WithParamInterface<bool> {};

TEST_P(WizardWebLink, ShowsOnTheStartAndMixdeckPagesExactlyWhenTheEditionHoldsItsPicture) {
  const bool pictured = GetParam();
  EditionConfig::Table table = WithMixdeck();
  table["imgCONF_WIZARD"] = pictured ? "1" : "";
  ScopedEditionForTesting edition(table);
  frmWizard& wizard = StartWizard();
  EXPECT_EQ(wizard.btnWebLink->isVisible(), pictured) << "start page";
  QTest::mouseClick(wizard.btnFunc[1], Qt::LeftButton);  // the data disc
  EXPECT_FALSE(wizard.btnWebLink->isVisible()) << "data page";
  QTest::mouseClick(wizard.btnBack, Qt::LeftButton);
  ASSERT_EQ(wizard.WizardPage(), kPageStart);
  EXPECT_EQ(wizard.btnWebLink->isVisible(), pictured) << "start page again";
  QTest::mouseClick(wizard.btnFunc[3], Qt::LeftButton);  // Mixdeck
  ASSERT_EQ(wizard.WizardPage(), kPageMixdeck);
  EXPECT_EQ(wizard.btnWebLink->isVisible(), pictured) << "Mixdeck";
  if (!pictured) return;
  EXPECT_EQ(wizard.btnWebLink->toolTip(), "Tessary");
  EXPECT_EQ(wizard.btnWebLink->geometry().right(), wizard.width() - 1 - 4) << "at the top right";
  EXPECT_EQ(wizard.btnWebLink->y(), 4);
  QTest::mouseClick(wizard.btnWebLink, Qt::LeftButton);
  EXPECT_EQ(opened_, std::vector<std::string>{"https://www.tessary.example/veltodvd"});
  EXPECT_TRUE(started_.empty()) << "no shell";
}

INSTANTIATE_TEST_SUITE_P(Editions, WizardWebLink, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithPicture" : "WithoutPicture");
                         });

// The hidden audio window's edit rules, counted on the wizard's own track
// list: its buttons and the main window's Edit commands agree.
TEST_F(WizardInUsersHands, TheEditCommandsFollowTheSelectionInTheWizardsTrackList) {
  Answer files;
  for (const char* name : {"one.wav", "two.wav", "three.wav"}) {
    files.paths.push_back(data_.Folder().File(name));
    ASSERT_TRUE(testing::WriteWave(files.paths.back(), 44100, 2, 1.0));
  }
  frmWizard& wizard = StartWizard();
  frmMain& main = *program_->MainWindow();
  QTest::mouseClick(wizard.btnFunc[2], Qt::LeftButton);  // the audio disc
  ASSERT_EQ(wizard.WizardPage(), kPageAudio);
  answers_.Expect(QuestionKind::OpenFile, "", files);
  Click(wizard, wizard.tbAddTrack);
  ASSERT_EQ(wizard.lvwAList->topLevelItemCount(), 3);

  struct Case {
    const char* what;
    std::vector<int> rows;  // clicked, the others with Ctrl
    bool up, down, remove;
  };
  const Case cases[] = {
      {"the first track", {0}, false, true, true},
      {"a middle track", {1}, true, true, true},
      {"the last track (the wizard's list has no end-marker row)", {2}, true, false, true},
      {"two tracks", {0, 2}, false, false, true},
      {"the one selected track clicked off again", {0, 0}, false, false, false},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    ClickRow(wizard.lvwAList, entry.rows.front());
    for (std::size_t i = 1; i < entry.rows.size(); ++i)
      ClickRow(wizard.lvwAList, entry.rows[i], Qt::ControlModifier);
    EXPECT_EQ(wizard.btbUp->isEnabled(), entry.up);
    EXPECT_EQ(wizard.btbDown->isEnabled(), entry.down);
    EXPECT_EQ(wizard.tbTrackDelete->isEnabled(), entry.remove);
    EXPECT_EQ(Enabled(main, "mnuEditUp"), entry.up);
    EXPECT_EQ(Enabled(main, "mnuEditDown"), entry.down);
    EXPECT_EQ(Enabled(main, "mnuEditDelete"), entry.remove);
  }

  // Up on the middle track: it moves with its selection, and is now first.
  ClickRow(wizard.lvwAList, 1);
  Click(wizard, wizard.btbUp);
  EXPECT_TRUE(wizard.lvwAList->topLevelItem(0)->text(0).contains("two.wav"));
  ASSERT_EQ(wizard.lvwAList->selectedItems().size(), 1);
  EXPECT_EQ(wizard.lvwAList->selectedItems().front(), wizard.lvwAList->topLevelItem(0));
  EXPECT_FALSE(wizard.btbUp->isEnabled());
  EXPECT_FALSE(Enabled(main, "mnuEditUp"));
  EXPECT_TRUE(wizard.btbDown->isEnabled());

  // Refresh rebuilds the list from the job: the moved order stays.
  Click(wizard, wizard.tbTrackRefresh);
  ASSERT_EQ(wizard.lvwAList->topLevelItemCount(), 3);
  const char* order[] = {"two.wav", "one.wav", "three.wav"};
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(wizard.lvwAList->topLevelItem(row)->text(0).contains(order[row])) << row;
}

// The data page's delete button and the wizard's Start and Stop follow the
// hidden job through a start that the user gives up at its confirmation.
TEST_F(WizardInUsersHands, StartStopAndDeleteFollowTheHiddenDataJob) {
  const std::string folder = data_.Folder().File("letters");
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/letter.txt") << "dear operator\n";
  frmWizard& wizard = StartWizard();
  frmMain& main = *program_->MainWindow();
  QTest::mouseClick(wizard.btnFunc[1], Qt::LeftButton);  // the data disc
  answers_.ExpectPath(QuestionKind::Folder, folder);
  Click(wizard, wizard.tbAddFolder);
  ASSERT_TRUE(WaitFor([&] { return wizard.lvwDList->topLevelItemCount() == 1; }));
  EXPECT_FALSE(wizard.tbEditDelete->isEnabled());
  EXPECT_FALSE(Enabled(main, "mnuEditDelete"));
  ClickRow(wizard.lvwDList, 0);
  EXPECT_TRUE(wizard.tbEditDelete->isEnabled());
  EXPECT_TRUE(Enabled(main, "mnuEditDelete"));
  EXPECT_TRUE(wizard.btbGo->isEnabled());
  EXPECT_FALSE(wizard.btbStop->isEnabled());

  // The confirmation window comes while the job starts; the user cancels.
  Settings().ShowConfirmation = 1;
  bool whileStarting = false;
  testing::OnNextModal<frmShowSpeed>([&](frmShowSpeed& confirmation) {
    whileStarting = true;
    EXPECT_FALSE(wizard.btbGo->isEnabled());
    EXPECT_TRUE(wizard.btbStop->isEnabled());
    EXPECT_FALSE(wizard.tbEditDelete->isEnabled());
    EXPECT_FALSE(wizard.btnBack->isEnabled());
    QTest::mouseClick(confirmation.btnCancel, Qt::LeftButton);
  });
  Click(wizard, wizard.btbGo);
  const int slot = WizardJob();
  ASSERT_TRUE(WaitFor([&] {
    return whileStarting && Jobs().RunState(slot).RunState == JobRunStateCode::Idle;
  }));
  EXPECT_TRUE(wizard.btbGo->isEnabled());
  EXPECT_FALSE(wizard.btbStop->isEnabled());
  ASSERT_EQ(wizard.lvwDList->selectedItems().size(), 1);
  EXPECT_TRUE(wizard.tbEditDelete->isEnabled()) << "the selected entry may go again";

  Click(wizard, wizard.tbEditDelete);
  EXPECT_EQ(wizard.lvwDList->topLevelItemCount(), 0);
  EXPECT_EQ(Jobs().Record(slot).EntryCount, 0);
  EXPECT_FALSE(wizard.tbEditDelete->isEnabled());
  EXPECT_FALSE(Enabled(main, "mnuEditDelete"));
}

// Mixdeck on a blank CD-R: two Wave files as tracks 1 and 2 with the
// session left open, then 3 s of the live input as track 3, then the disc
// closed.
TEST_F(WizardInUsersHands, MixdeckRecordsFilesThenLiveInputThenClosesTheDisc) {
  const std::string first = data_.Folder().File("first.wav");
  const std::string second = data_.Folder().File("second.wav");
  const std::string input = data_.Folder().File("input.wav");
  ASSERT_TRUE(testing::WriteWave(first, 44100, 2, 1.0));
  ASSERT_TRUE(testing::WriteWave(second, 44100, 2, 2.0));
  ASSERT_TRUE(testing::WriteWave(input, 44100, 2, 6.0));
  ASSERT_EQ(Benchctl({"blank", "E", "--media", "CD-R"}), 0);
  ASSERT_EQ(Benchctl({"soundin", input}), 0);
  frmWizard& wizard = StartWizard();
  ASSERT_TRUE(wizard.btnFunc[3]->isVisible()) << "a recorder with a link technology offers Mixdeck";
  QTest::mouseClick(wizard.btnFunc[3], Qt::LeftButton);
  ASSERT_EQ(wizard.WizardPage(), kPageMixdeck);
  EXPECT_FALSE(wizard.cmbAction->isEnabled());
  EXPECT_EQ(wizard.cmbAction->currentIndex(), 2);
  ASSERT_TRUE(WaitFor([&] { return wizard.btbGoFile->isEnabled(); }));
  EXPECT_TRUE(wizard.lblHelpMessage->text().contains("is een lege CD"));
  EXPECT_FALSE(wizard.btbFinalize->isEnabled());

  Answer files;
  files.paths = {first, second};
  answers_.Expect(QuestionKind::OpenFile, "", files);
  Click(wizard, wizard.btbGoFile);
  EXPECT_NE(wizard.WizardActivity(), kActivityNone);
  ASSERT_TRUE(WaitFor([&] {
    return wizard.WizardActivity() == kActivityNone && wizard.btbFinalize->isEnabled();
  }));
  EXPECT_TRUE(wizard.lblHelpMessage->text().contains("niet-afgesloten audio-CD"));
  EXPECT_EQ(wizard.lvwJList->topLevelItemCount(), 2);
  bench::Disc disc = DiscIn(bench::kDefaultRecorder1);
  EXPECT_EQ(bench::FormatCode(disc), 165);
  const std::string id = disc.id;

  // Live: the clock stands still, so the input plays exactly 3 s.
  StopClock();
  Click(wizard, wizard.btbGoLive);
  ASSERT_EQ(wizard.WizardActivity(), kActivityLive);
  EXPECT_TRUE(wizard.btbStop->isEnabled());
  EXPECT_FALSE(wizard.btnClose->isEnabled());
  StepClockMs(ScaledMs(2000));  // the lead-in
  StepClockMs(ScaledMs(3000));
  Click(wizard, wizard.btbStop);
  // The next tick passes Stop to the engine, which ends the live track with
  // what the input gave until now; its closing time then passes.
  ASSERT_TRUE(WaitFor([&] { return LivePassTotal(bench::kDefaultRecorder1) < 1000; }));
  ASSERT_TRUE(WaitFor([&] {
    StepClockMs(ScaledMs(100));
    return wizard.WizardActivity() == kActivityNone;
  }));
  std::filesystem::remove(data_.Folder().File("now"));
  ASSERT_TRUE(WaitFor([&] { return wizard.btbFinalize->isEnabled(); }));
  EXPECT_EQ(wizard.lvwJList->topLevelItemCount(), 3);

  Click(wizard, wizard.btbFinalize);
  ASSERT_EQ(wizard.WizardActivity(), kActivityClosing);
  EXPECT_FALSE(wizard.btbStop->isEnabled()) << "closing the disc cannot be stopped";
  ASSERT_TRUE(WaitFor([&] { return wizard.WizardActivity() == kActivityNone; }));

  disc = DiscWithId(id);
  EXPECT_EQ(disc.state, bench::DiscState::kClosed);
  EXPECT_EQ(bench::FormatCode(disc), 161);
  ASSERT_EQ(disc.tracks.size(), 3u);
  EXPECT_TRUE(TrackData(disc, 0) == testing::SinePcm(44100, 2, 1.0));
  EXPECT_TRUE(TrackData(disc, 1) == testing::SinePcm(44100, 2, 2.0));
  EXPECT_EQ(disc.tracks[2].length, 225);
  EXPECT_TRUE(TrackData(disc, 2) == testing::SinePcm(44100, 2, 6.0).substr(0, 225 * kSectorBytes));
  // The tray opened for the finished disc (the operator has taken it out
  // since, or not yet); the recorder is free again.
  bench::Bench(benchFolder_).Update([&](bench::BenchState& state) {
    const bench::Unit* unit = bench::FindUnit(state, bench::kDefaultRecorder1);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->tray.open || unit->tray.disc != id);
    EXPECT_EQ(unit->lock.pid, 0);
    EXPECT_EQ(unit->reservation.pid, 0);
  });
}

TEST_F(WizardInUsersHands, LiveRecordingOnACdRwWithoutLinkIsRefusedAndTheSpeedComesBack) {
  ASSERT_TRUE(bench::Bench(benchFolder_).Update([](bench::BenchState& state) {
    bench::FindUnit(state, bench::kDefaultRecorder1)->linkTech = 0;
  }));
  ASSERT_EQ(Benchctl({"blank", "E", "--media", "CD-RW"}), 0);
  Settings().BurnProofMode = 0;
  frmWizard& wizard = StartWizard();
  QTest::mouseClick(wizard.btnFunc[3], Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return wizard.btbGoLive->isEnabled(); }));
  wizard.cmbSpeed->setFocus();
  QTest::keyClick(wizard.cmbSpeed, Qt::Key_End);  // the slowest speed offered
  const QString chosen = wizard.cmbSpeed->currentText();
  ASSERT_NE(chosen, "1x");
  answers_.ExpectMessage("geen 1x ('live') snelheid", 0);
  Click(wizard, wizard.btbGoLive);
  EXPECT_EQ(answers_.Asked(), 1);
  EXPECT_EQ(wizard.WizardActivity(), kActivityNone);
  EXPECT_EQ(wizard.cmbSpeed->currentText(), chosen);
  EXPECT_EQ(DiscIn(bench::kDefaultRecorder1).state, bench::DiscState::kBlank);
}

// A wizard job in another slot than 1 is normal: no box, a line in the log.
TEST_F(WizardInUsersHands, AWizardJobInAnotherSlotIsNoCauseForAlarm) {
  frmWizard& wizard = StartWizard();
  const int first = AllocateJobSlot();
  ASSERT_EQ(first, 1);
  Jobs().Record(first).Kind = JobKindCopy;  // a slot in use
  QTest::mouseClick(wizard.btnFunc[1], Qt::LeftButton);
  EXPECT_EQ(WizardJob(), 2);
  EXPECT_EQ(answers_.Asked(), 0);
  Jobs().Record(first).Kind = JobKindFree;
}

// Closing the wizard while Mixdeck records live: the close is refused while
// it runs; a wizard that goes all the same ends the track and frees the
// recorder.
TEST_F(WizardInUsersHands, ClosingDuringALiveRecordingStopsItCleanly) {
  const std::string input = data_.Folder().File("input.wav");
  ASSERT_TRUE(testing::WriteWave(input, 44100, 2, 6.0));
  ASSERT_EQ(Benchctl({"blank", "E", "--media", "CD-R"}), 0);
  ASSERT_EQ(Benchctl({"soundin", input}), 0);
  frmWizard& wizard = StartWizard();
  QTest::mouseClick(wizard.btnFunc[3], Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return wizard.btbGoLive->isEnabled(); }));
  Click(wizard, wizard.btbGoLive);
  ASSERT_EQ(wizard.WizardActivity(), kActivityLive);
  answers_.ExpectMessage("U moet de taak stoppen", 0);
  EXPECT_FALSE(wizard.close());
  EXPECT_EQ(WizardWindow(), &wizard);
  delete &wizard;
  EXPECT_EQ(WizardWindow(), nullptr);
  const bench::Disc disc = DiscIn(bench::kDefaultRecorder1);
  EXPECT_FALSE(disc.damaged);
  ASSERT_EQ(disc.tracks.size(), 1u);
  EXPECT_EQ(bench::FormatCode(disc), 165);
  bench::Bench(benchFolder_).Update([&](bench::BenchState& state) {
    const bench::Unit* unit = bench::FindUnit(state, bench::kDefaultRecorder1);
    EXPECT_EQ(unit->lock.pid, 0);
    EXPECT_EQ(unit->reservation.pid, 0);
  });
}

}  // namespace
}  // namespace velto
