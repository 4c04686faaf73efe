// The disc explorer on the bench: what it shows of a drive and its disc,
// and the operations on the disc, started with the window's own buttons.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <cstring>
#include <fstream>

#include "AudioFixtures.h"
#include "ModalWait.h"
#include "ScriptedAnswers.h"
#include "ToolsBench.h"
#include "app/engine/JobHooks.h"
#include "app/shell/AppSettings.h"
#include "app/editors/CdTextDialogs.h"
#include "app/shell/EditionConfig.h"
#include "app/tools/DiscExplorer.h"
#include "app/tools/ExplorerTexts.h"
#include "common/AtomicFile.h"
#include "platform/bench/Faults.h"

namespace velto {
namespace {

// Registered by a namespace-scope initialiser, so the call runs before the tests start; the
// pointer is kept only to have something to initialise.
[[maybe_unused]] const auto* const environment = testing::RegisterEngineTestApp();

// At 2048 bytes a sector this makes a track of 6,144,000 bytes, which the explorer's size column
// shows as 5,86MB.
constexpr int kSecondTrackSectors = 3000;
constexpr char kSucceeded[] = "Bewerking met succes voltooid.";

std::string FileBytes(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

// Fixture that holds one explorer window at a time over the simulated drives. A test prepares the
// disc, calls Open, waits for the analysis, works the window's widgets and then compares the
// window with the bench's own view of the disc (DiscIn, TrackBytes).
class ExplorerOnTheBench : public testing::ToolsOnTheBench {
protected:
  // The window is destroyed first, while everything the base class takes down is still there for
  // it to use.
  void TearDown() override {
    explorer_.reset();
    testing::ToolsOnTheBench::TearDown();
  }

  // The returned reference is good until explorer_ is reset or Open is called again. A test that
  // opens a second window resets explorer_ first, because the assignment below would otherwise
  // build the new window while the old one still exists.
  frmDiscDriveExplorer& Open(int unit, int paneMode = kNoPane) {
    Settings().ExplorerAutoRefresh = 1;  // as a new user has it
    explorer_ = std::make_unique<frmDiscDriveExplorer>(Drives().IndexOfUnit(unit), paneMode,
                                                       nullptr);
    explorer_->show();
    return *explorer_;
  }

  // Waits until the explorer has analysed the disc (or found none).
  void WaitForAnalysis(int state = kDiscAnalysed) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the lines after the
    // call still run. The same goes for WaitForIdle and RecordToneCd.
    ASSERT_TRUE(testing::RunEventsUntil([&] { return explorer_->DiscState() == state; }))
        << "disc state " << explorer_->DiscState();
  }

  void WaitForIdle() {
    ASSERT_TRUE(testing::RunEventsUntil([&] { return explorer_->OperationState() == kOpIdle; }));
  }

  // One text per top-level row, in display order. The list is flat: disc, sessions and tracks are
  // all top-level items, and the indentation is part of the text.
  std::vector<std::string> ListTexts(int column) const {
    std::vector<std::string> texts;
    for (int row = 0; row < explorer_->lvwDisc->topLevelItemCount(); ++row)
      texts.push_back(explorer_->lvwDisc->topLevelItem(row)->text(column).toStdString());
    return texts;
  }

  // An appendable CD-R whose second session, still open, holds a track of
  // the test's own data, in the unit.
  std::string MakeTwoSessionDisc(int unit) {
    // The steps depend on each other: the disc has to be ready before the engine can write to it,
    // and the handle stays open until the recording has ended.
    Insert(unit, "appendable-cd");
    WaitUntilReady(unit);
    const std::string image = folder_.Write("second.iso", std::string(kSecondTrackSectors * 2048, 'S'));
    const std::int32_t units[] = {unit};
    const int handle = engine_.QzOpenHandle();
    // EXPECT rather than ASSERT, since this method returns a value and ASSERT only compiles in
    // functions returning void.
    EXPECT_GE(engine_.QzWriteTrackImage(handle, 1, units, 0x80000000,
                                        QZ_FLAG_TRACK_AT_ONCE | QZ_FLAG_SESSION_OPEN, 0,
                                        image.c_str()), 0);
    // The write call only starts the job; the loop lets events run until the status is no longer
    // 80.
    EXPECT_TRUE(testing::RunEventsUntil(
        [&] { return engine_.QzRunningStatus(handle, 0, nullptr, nullptr) != 80; }));
    engine_.QzCloseHandle(handle);
    return image;
  }

  // An audio CD of the sample kind in the unit: its tracks of these lengths,
  // with a UPC, ISRCs and CD-Text.
  void InsertAudioCd(int unit, std::vector<int> lengths) {
    bench::SampleSpec spec;
    spec.kind = "audio-cd";
    spec.trackLengths = std::move(lengths);
    spec.upc = "8712345678906";
    spec.isrc = true;
    spec.cdText = true;
    spec.title = "Sample";
    Insert(unit, spec);
    WaitUntilReady(unit);
  }

  // An audio CD recorded from two Wave files of a tone (2 and 4 seconds) in
  // the unit: sound an MP3 encoder keeps.
  void RecordToneCd(int unit) {
    Insert(unit, "", bench::kCdR);
    WaitUntilReady(unit);
    const std::int32_t units[] = {unit};
    const int handle = engine_.QzOpenHandle();
    ASSERT_EQ(engine_.QzNewAudioDisc(handle, 1, units, 0x80000000,
                                     QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE, ""),
              1);
    // Gives tone2.wav and tone4.wav. In 16-bit stereo at 44,100 Hz a second fills 75 audio
    // sectors, so the tracks carry 150 and 300 sectors of sound.
    for (const double seconds : {2.0, 4.0}) {
      const std::string wave = folder_.File("tone" + std::to_string(int(seconds)) + ".wav");
      ASSERT_TRUE(testing::WriteWave(wave, 44100, 2, seconds));
      ASSERT_GT(engine_.QzAddTrack(handle, wave.c_str(), QZ_TRACK_WAVE, 150, ""), 0);
    }
    // All tracks have to be added before this call, which records the compilation in one go; as
    // above, the job runs on after it returns.
    ASSERT_GE(engine_.QzWriteTracks(handle, 0), 0);
    ASSERT_TRUE(testing::RunEventsUntil(
        [&] { return engine_.QzRunningStatus(handle, 0, nullptr, nullptr) != 80; }));
    engine_.QzCloseHandle(handle);
  }

  // Rows count every line of the list, not just tracks. On the two-session disc, 0 is the disc, 1
  // and 3 are the sessions, and 2 and 4 are tracks 01 and 02.
  void SelectOnly(int row) {
    explorer_->lvwDisc->clearSelection();
    explorer_->lvwDisc->topLevelItem(row)->setSelected(true);
  }

  // Types key by key, so that the box sees the same edits as from a user. The clear is needed
  // because the keys would otherwise be added to the name already there.
  void TypeFileName(const std::string& path) {
    QLineEdit* edit = explorer_->cmbFileName->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(path));
  }

  // Declared before explorer_ and so destroyed after it. Each expected message is set up before
  // the action that raises it, as the box is answered while that action is still running.
  testing::ScriptedAnswers answers_;
  std::unique_ptr<frmDiscDriveExplorer> explorer_;
};

TEST_F(ExplorerOnTheBench, ShowsTheDriveAndATwoSessionDiscLineByLine) {
  MakeTwoSessionDisc(bench::kDefaultRecorder2);
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultRecorder2);
  EXPECT_EQ(Drives()[explorer.Drive()].UseState, kDriveExplorerOpen);
  EXPECT_EQ(explorer.windowTitle().toStdString(), std::string(kExplorerCaption) + " - F:");
  EXPECT_EQ(explorer.lblTriple->text().toStdString(), "Host:1 ID:1 Lun:0");
  WaitForAnalysis();
  const std::vector<std::string> texts = ListTexts(0);
  // ASSERT, because the lines below index the rows directly.
  ASSERT_EQ(texts.size(), 5u) << ::testing::PrintToString(texts);
  EXPECT_EQ(texts[1], "   Sessie 1");
  EXPECT_EQ(texts[2], "      01 - Mode 1-gegevenstrack - VELTO_SAMPLE  (2024-01-01 12:00)");
  EXPECT_EQ(texts[3], "   Sessie 2, Openen");
  // rfind with position 0 can only match at the start, so this checks the prefix and leaves the
  // rest of the line open.
  EXPECT_EQ(texts[4].rfind("      02 - Mode 1-gegevenstrack", 0), 0u) << texts[4];
  EXPECT_EQ(ListTexts(2)[4], "    5,86MB") << "right-aligned in ten characters";
  EXPECT_TRUE(explorer.btnCloseSession->isEnabled());
  EXPECT_TRUE(explorer.btnPrint->isEnabled());

  // A disc changed from outside is seen at the next poll.
  Insert(bench::kDefaultRecorder2, "", bench::kDvdR);
  // The state alone would not do: it still says analysed for the old disc until a poll notices the
  // change. Waiting for two rows as well, where the old disc had five, makes sure the new disc is
  // the one listed.
  ASSERT_TRUE(testing::RunEventsUntil([&] {
    return explorer.DiscState() == kDiscAnalysed && ListTexts(0).size() == 2;
  })) << explorer.DiscState() << " " << ::testing::PrintToString(ListTexts(0));
  EXPECT_EQ(ListTexts(0)[1], "   Rand 1, Openen");
  EXPECT_EQ(explorer.Format(), 187);
  EXPECT_FALSE(explorer.btnCloseSession->isEnabled());
}

TEST_F(ExplorerOnTheBench, ShowsAnAudioCdWithItsUpcIsrcsAndCdText) {
  InsertAudioCd(bench::kDefaultReader, {300, 450});
  // Set before the window opens, so that the first analysis already runs with the option on.
  Settings().ShowUpcIsrc = 1;
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultReader);
  WaitForAnalysis();
  EXPECT_EQ(ListTexts(0), (std::vector<std::string>{
                              "Afgesloten audio-CD (CD A1) - UPC: 8712345678906",
                              "   Sessie 1",
                              "      01 - Audiotrack - ISRC: NLVEL2600001",
                              "      02 - Audiotrack - ISRC: NLVEL2600002",
                          }));
  EXPECT_EQ(ListTexts(1), (std::vector<std::string>{" ", " ", "0:00", "0:06"}));
  // Lengths at 75 sectors a second: 300 sectors are 0:04 and 450 are 0:06. The disc and session
  // rows hold a single space.
  EXPECT_EQ(ListTexts(2), (std::vector<std::string>{" ", " ", "0:04", "0:06"}));

  // The CD-Text beside the disc and its tracks, the session left out.
  ASSERT_TRUE(explorer.btnCDText->isEnabled());
  std::vector<std::vector<std::string>> shown;
  bool buttonsHidden = false;
  // Has to be set up before the click, which does not return until the modal dialog closes. The
  // callback copies the rows and then presses OK to let the click return. Should no dialog appear,
  // shown stays empty and buttonsHidden false, so both checks below fail.
  testing::OnNextModal<frmCDTextShow>([&](frmCDTextShow& dialog) {
    for (int row = 0; row < dialog.lvwDisc->topLevelItemCount(); ++row) {
      const QTreeWidgetItem* item = dialog.lvwDisc->topLevelItem(row);
      shown.push_back({item->text(0).toStdString(), item->text(1).toStdString(),
                       item->text(2).toStdString(), item->text(3).toStdString()});
    }
    // isHidden tells whether the button itself was hidden, whatever the state of its parent
    // window.
    buttonsHidden = dialog.btnEdit->isHidden() && dialog.btnCancel->isHidden();
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  });
  QTest::mouseClick(explorer.btnCDText, Qt::LeftButton);
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{
                       {"Schijf", "Sample", "Velto Ensemble", ""},
                       {"  01", "Stuk 1", "Velto Ensemble", "Componist 1"},
                       {"  02", "Stuk 2", "Velto Ensemble", "Componist 2"},
                   }));
  EXPECT_TRUE(buttonsHidden) << "the view mode edits nothing";

  // Without the option neither code is shown; a disc without CD-Text says so.
  explorer_.reset();
  Settings().ShowUpcIsrc = 0;
  bench::SampleSpec plain;
  plain.kind = "audio-cd";
  plain.trackLengths = {300};
  Insert(bench::kDefaultReader, plain);
  WaitUntilReady(bench::kDefaultReader);
  frmDiscDriveExplorer& again = Open(bench::kDefaultReader);
  WaitForAnalysis();
  EXPECT_EQ(ListTexts(0), (std::vector<std::string>{"Afgesloten audio-CD (CD A1)", "   Sessie 1",
                                                    "      01 - Audiotrack"}));
  answers_.ExpectMessage("Deze CD bevat geen CD-tekstinformatie.", 0);
  QTest::mouseClick(again.btnCDText, Qt::LeftButton);
}

// Tracks of an audio CD extracted with the window's buttons: Wave files hold
// the disc's sectors as they are, an MP3 file decodes to the same sound.
TEST_F(ExplorerOnTheBench, ExtractsAudioTracksToWaveAndMp3) {
  if (!Edition().HasMp3Encoder()) GTEST_SKIP() << "this edition extracts Wave only";
  RecordToneCd(bench::kDefaultRecorder2);
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultRecorder2, kTrackPane);
  WaitForAnalysis();
  ASSERT_EQ(ListTexts(0).size(), 4u) << ::testing::PrintToString(ListTexts(0));
  explorer.cmbExtractType->setCurrentIndex(kExtractWave);
  // Rows 2 and 3 are the two tracks, below the disc and its only session.
  explorer.lvwDisc->clearSelection();
  explorer.lvwDisc->topLevelItem(2)->setSelected(true);
  explorer.lvwDisc->topLevelItem(3)->setSelected(true);
  // With several tracks selected the typed name is only a base: each file gets a space, the
  // two-digit track number and the extension, here "Mix 01.wav" and "Mix 02.wav". A single track,
  // as in the MP3 part below, uses the name itself.
  const std::string mix = folder_.File("Mix");
  TypeFileName(mix);
  QTest::mouseClick(explorer.btnExtract, Qt::LeftButton);
  WaitForIdle();
  for (int track : {1, 2}) {
    const std::string wave = FileBytes(mix + " 0" + std::to_string(track) + ".wav");
    // Guards the substr(44) below, which skips the 44-byte Wave header and would throw on a
    // shorter file.
    ASSERT_GT(wave.size(), 44u) << track;
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    // File numbers start at 1 and TrackBytes at 0, hence track - 1. Comparing inside EXPECT_TRUE
    // keeps a mismatch from printing whole tracks.
    EXPECT_TRUE(wave.substr(44) == TrackBytes(bench::kDefaultRecorder2, track - 1)) << track;
  }

  // "MP3 (192 Kbps)" turns the name's extension along.
  SelectOnly(3);
  TypeFileName(folder_.File("Song.wav"));
  explorer.cmbExtractType->setCurrentIndex(3);
  // The handler is called directly, so the check of the new extension does not depend on what
  // setCurrentIndex signals.
  explorer.cmbExtractType_Click();
  EXPECT_EQ(explorer.cmbFileName->currentText().toStdString(), folder_.File("Song.mp3"));
  QTest::mouseClick(explorer.btnExtract, Qt::LeftButton);
  WaitForIdle();
  EXPECT_EQ(Settings().ExplorerExtractType, 3);
  const std::string pcm = TrackBytes(bench::kDefaultRecorder2, 1);
  const std::string decoded = testing::ReferenceDecode(folder_.File("Song.mp3"));
  // Equal sizes make the loop's reads from decoded safe in range, and also show that the MP3
  // decodes to the track's full length.
  ASSERT_EQ(decoded.size(), pcm.size());
  double signal = 0, noise = 0;
  // Walks both streams as 16-bit samples and sums the squares of the original and of the
  // difference. A shift in time counts as noise too, so the decoded sound must line up sample by
  // sample.
  for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
    std::int16_t a = 0, b = 0;
    std::memcpy(&a, pcm.data() + i, 2);
    std::memcpy(&b, decoded.data() + i, 2);
    signal += double(a) * a;
    noise += (double(a) - b) * (double(a) - b);
  }
  // A power ratio of 100 is 10 * log10(100) = 20 dB. Silence would fail, as 0 is not greater than
  // 0, which is why the disc carries tones.
  EXPECT_GT(signal, 100 * noise) << "more than 20 dB above the codec's noise";
}

// The audio test measures on the second track, else the third, when it
// lasts the test's 7,500 sectors; a bench drive reads every block alike.
TEST_F(ExplorerOnTheBench, AudioExtractionTestChoosesItsTrackAndReportsTheAccuracy) {
  // In the first case track 2 is long enough with 7600 sectors. In the second it has only 6000, so
  // track 3 with 9000 is taken. In the third, 7499 is one sector short and 7000 is too few as
  // well, so the user gets the explanation instead of a result.
  struct Case {
    std::vector<int> lengths;
    const char* message;
  } cases[] = {
      {{300, 7600, 300}, "Audio-extractie 100% correct."},
      {{300, 6000, 9000}, "Audio-extractie 100% correct."},
      {{300, 7499, 7000}, "Als u de audio-extractie wilt testen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lengths));
    InsertAudioCd(bench::kDefaultReader, c.lengths);
    frmDiscDriveExplorer& explorer = Open(bench::kDefaultReader);
    WaitForAnalysis();
    answers_.ExpectMessage(c.message, 0);
    // Toolbar actions are addressed by position: 3 is the data read speed, 4 the audio test and 5
    // the recorder self-test. A change in the toolbar's order has to be followed here. The test is
    // over when trigger returns, so its message can be read at once.
    explorer.tbEject->actions()[4]->trigger();
    const std::string text = answers_.LastQuestion().text;
    // Only a measured result opens with the speed; the explanation of the third case does not
    // contain "correct" and skips this check.
    if (text.find("correct") != std::string::npos)
      EXPECT_EQ(text.rfind("Algemene extractiesnelheid ", 0), 0u) << text;
    // The scratch file must be gone after every case, including the one where nothing was
    // measured.
    EXPECT_FALSE(std::ifstream(Settings().TempFolder + "~QzJ0Dg.tmp").good());
    explorer_.reset();
  }
}

TEST_F(ExplorerOnTheBench, TheTimerNeverReentersAnAnalysisThatLetsMessagesRun) {
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultReader);
  int reentries = 0;
  // The hook runs whenever the job code lets events through, and tries to start another analysis
  // by both routes, the timer and a direct refresh. Both must return without starting one.
  JobExecutionHooks().goEvents = [&](int) {
    ++reentries;
    explorer.tmrTimer_Timer();
    explorer.RefreshNow();
  };
  WaitForAnalysis();
  // The hook refers to locals of this test, so it has to be removed before they go out of scope.
  // This line is reached even after a timeout, since a failed wait only leaves the helper.
  JobExecutionHooks().goEvents = nullptr;
  // Without this check a hook that never ran would let the count below pass while proving nothing.
  EXPECT_GT(reentries, 0);
  EXPECT_EQ(explorer.AnalysisCount(), 1);
}

TEST_F(ExplorerOnTheBench, BuildsAWholeDiscImageThatRecordsAnIdenticalDisc) {
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultReader, kImagePane);
  WaitForAnalysis();
  const std::string dcp = folder_.File("reader");
  TypeFileName(dcp);
  QTest::mouseClick(explorer.btnGo, Qt::LeftButton);
  // Checked right after the click: the extension is added to the box when the operation starts,
  // not when it ends.
  EXPECT_EQ(explorer.cmbFileName->currentText().toStdString(), dcp + ".dcp");
  WaitForIdle();
  EXPECT_EQ(Settings().RecentImages[0], dcp + ".dcp");

  // The image recorded onto a blank gives the reader's disc again.
  WaitUntilReady(bench::kDefaultRecorder1);
  const std::int32_t units[] = {bench::kDefaultRecorder1};
  const int handle = engine_.QzOpenHandle();
  // A result of zero or more means that the recording has started; whether the disc is right is
  // judged by the comparisons after the wait.
  ASSERT_GE(engine_.QzWriteImage(handle, 1, units, 0x80000000, 0, 0, (dcp + ".dcp").c_str()), 0);
  ASSERT_TRUE(testing::RunEventsUntil(
      [&] { return engine_.QzRunningStatus(handle, 0, nullptr, nullptr) != 80; }));
  engine_.QzCloseHandle(handle);
  EXPECT_TRUE(TrackBytes(bench::kDefaultRecorder1, 0) == TrackBytes(bench::kDefaultReader, 0));
  EXPECT_EQ(DiscIn(bench::kDefaultRecorder1).tracks.size(), DiscIn(bench::kDefaultReader).tracks.size());
}

TEST_F(ExplorerOnTheBench, ExtractsADataTrackToAnIsoFile) {
  MakeTwoSessionDisc(bench::kDefaultRecorder2);
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultRecorder2, kTrackPane);
  WaitForAnalysis();
  // Row 4 is track 02 in the second session, which is index 1 for TrackBytes.
  SelectOnly(4);
  const std::string iso = folder_.File("track2");
  TypeFileName(iso);
  QTest::mouseClick(explorer.btnExtract, Qt::LeftButton);
  WaitForIdle();
  EXPECT_TRUE(FileBytes(iso + ".iso") == TrackBytes(bench::kDefaultRecorder2, 1));
  EXPECT_EQ(Settings().RecentExtractFolders[0], iso + ".iso");
}

TEST_F(ExplorerOnTheBench, AFailedExtractionLeavesTheUsersFileOfTheBaseName) {
  MakeTwoSessionDisc(bench::kDefaultRecorder2);
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultRecorder2, kTrackPane);
  WaitForAnalysis();
  // The typed name is an existing file, but with two tracks selected it is only the base name; the
  // first output is "tracks 01.iso". Cleaning up after the failure must remove that one and leave
  // this file alone.
  const std::string mine = folder_.Write("tracks.iso", "the user's own file");
  // The fault is added after the analysis, so that the disc is listed normally and only the
  // extraction runs into it.
  ASSERT_TRUE(Bench().Update([](bench::BenchState& state) {
    bench::Fault fault;
    fault.kind = "read-error";
    fault.sector = 100;
    bench::FindUnit(state, bench::kDefaultRecorder2)->faults.push_back(fault);
  }));
  explorer.lvwDisc->clearSelection();
  explorer.lvwDisc->topLevelItem(2)->setSelected(true);
  explorer.lvwDisc->topLevelItem(4)->setSelected(true);
  TypeFileName(mine);
  QTest::mouseClick(explorer.btnExtract, Qt::LeftButton);
  WaitForIdle();
  EXPECT_EQ(explorer.OperationState(), kOpIdle);
  EXPECT_EQ(FileBytes(mine), "the user's own file");
  EXPECT_FALSE(std::ifstream(folder_.File("tracks 01.iso")).good()) << "the partial track goes";
}

TEST_F(ExplorerOnTheBench, ClosesTheOpenSession) {
  MakeTwoSessionDisc(bench::kDefaultRecorder2);
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultRecorder2);
  WaitForAnalysis();
  QTest::mouseClick(explorer.btnCloseSession, Qt::LeftButton);
  WaitForIdle();
  // Asks the bench rather than the window, so the close is proven on the disc itself before the
  // refreshed list is checked.
  EXPECT_EQ(DiscIn(bench::kDefaultRecorder2).state, bench::DiscState::kClosed);
  WaitForAnalysis();
  // Row 3 is the second session, which read "Sessie 2, Openen" while it was open.
  EXPECT_EQ(ListTexts(0)[3], "   Sessie 2");
  EXPECT_FALSE(explorer.btnCloseSession->isEnabled());
}

TEST_F(ExplorerOnTheBench, AFailedCloseIsReportedAndKeepsAnEarlierOutput) {
  MakeTwoSessionDisc(bench::kDefaultRecorder2);
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultRecorder2, kImagePane);
  WaitForAnalysis();
  const std::string earlier = folder_.Write("earlier.dcp", "an earlier image");
  // Closing a session writes no image, yet the box names an existing one. The clean-up after a
  // failed operation must not take that name for its own partial output and delete the file.
  TypeFileName(earlier);
  ASSERT_TRUE(Bench().Update([](bench::BenchState& state) {
    bench::Fault fault;
    fault.kind = "write-error";
    bench::FindUnit(state, bench::kDefaultRecorder2)->faults.push_back(fault);
  }));
  answers_.ExpectMessage("Fout -10 in Qz-engine.", 0);
  QTest::mouseClick(explorer.btnCloseSession, Qt::LeftButton);
  WaitForIdle();
  EXPECT_EQ(FileBytes(earlier), "an earlier image");
  // The failed close leaves the session open, so the disc can still be appended to.
  EXPECT_EQ(DiscIn(bench::kDefaultRecorder2).state, bench::DiscState::kAppendable);
}

TEST_F(ExplorerOnTheBench, DataReadSpeedAndRecorderSelfTest) {
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultReader);
  WaitForAnalysis();
  answers_.ExpectMessage("gegevensextractie geslaagd", 0);
  explorer.tbEject->actions()[3]->trigger();
  EXPECT_EQ(answers_.LastQuestion().text.rfind("Algemene snelheid ", 0), 0u)
      << answers_.LastQuestion().text;
  EXPECT_FALSE(std::ifstream(Settings().TempFolder + "~QzJ0Dg.tmp").good());

  // The reader is no recorder.
  answers_.ExpectMessage("Alleen recorders kunnen deze functie gebruiken.", 0);
  explorer.tbEject->actions()[5]->trigger();
  // The first window goes before one for another drive is opened; the reference explorer must not
  // be used after this.
  explorer_.reset();

  WaitUntilReady(bench::kDefaultRecorder1);
  frmDiscDriveExplorer& recorder = Open(bench::kDefaultRecorder1);
  WaitForAnalysis();
  answers_.ExpectMessage("Zelftest opname met succes voltooid.", 0);
  recorder.tbEject->actions()[5]->trigger();
  EXPECT_EQ(DiscIn(bench::kDefaultRecorder1).state, bench::DiscState::kBlank)
      << "a test recording writes nothing";
}

// At the clock's own pace, so that the image is still being read when the user acts.
class ExplorerAtRealPace : public ExplorerOnTheBench {
protected:
  // Set in the constructor because GoogleTest runs it before SetUp, so the bench starts with this
  // pace.
  ExplorerAtRealPace() { timeScale_ = 1.0; }
};

TEST_F(ExplorerAtRealPace, ClosingDuringAnOperationIsRefused) {
  frmDiscDriveExplorer& explorer = Open(bench::kDefaultReader, kImagePane);
  WaitForAnalysis();
  TypeFileName(folder_.File("slow.dcp"));
  QTest::mouseClick(explorer.btnGo, Qt::LeftButton);
  // If the operation were already over, close() would have nothing to refuse and the rest would
  // test nothing, so the test stops here.
  ASSERT_NE(explorer.OperationState(), kOpIdle);
  answers_.ExpectMessage("U moet de extractie stoppen voordat u afsluit.", 0);
  // close() returns false when the window turns the close event down. The window is then still
  // open, and its Stop button can be used below.
  EXPECT_FALSE(explorer.close());
  QTest::mouseClick(explorer.btnStop, Qt::LeftButton);
  // Stopping takes effect while events run, so the file is looked for only once the operation is
  // idle.
  WaitForIdle();
  EXPECT_FALSE(std::ifstream(folder_.File("slow.dcp")).good()) << "the stopped image goes";
}

}  // namespace
}  // namespace velto
