// Video CD jobs end to end on a bench of simulated drives: the real Video CD
// job window driven with the mouse and keys, Start from its run toolbar, the
// conversion of the MPEG files into track files beside the patched template,
// the job engine and the engine stand-in's mode 2 tracks. What the recorders
// wrote is read back from the bench, and by an outside Video CD reader.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QThread>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EventWait.h"
#include "JobRunBench.h"
#include "MpegFixtures.h"
#include "ScriptedAnswers.h"
#include "app/editors/CapacityBar.h"
#include "app/editors/JobFrameRules.h"
#include "app/editors/VideoJobWindow.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobEngine.h"
#include "app/engine/JobStart.h"
#include "app/engine/VideoCdTracks.h"
#include "app/shell/EngineStart.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SizeFormat.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/DiscLayout.h"
#include "platform/bench/Media.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"
#include "platform/qz/QzEngineClient.h"
#include "utility/QzSub.h"

namespace velto {
namespace {

// Takes Video CD jobs from the Add button to the written disc and checks each stage. The fixture
// ties the main window's Start action to StartJob for the job in startSlot_, so that slot must be
// set before btbGo is clicked. Generated MPEG streams are chosen through scripted dialog answers,
// become tracks in the job's record, are converted into temporary track files and then recorded
// onto the bench's discs. The first test reads those discs back and compares them with a second
// conversion of the same sources. The later ones cover adding and listing files, and starts that
// are refused, which must leave the job idle and no track files behind.
[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

namespace fs = std::filesystem;
using testing::ReadWholeFile;

// The bytes each sector takes in a track file: 8 bytes in front, kPiece bytes of MPEG data and 4
// more behind, as 8 + 2324 + 4 = 2336.
constexpr std::size_t kSector = 2336;
constexpr std::size_t kPiece = 2324;
// The buttons of a message box, by their place.
constexpr int kOk = 0;
constexpr int kCancel = 1;

// The standard output and exit code of a program run without a shell.
int RunProgram(const std::string& command, std::string& output) {
  output.clear();
  // popen hands the line to the system's shell, which joins the error output to the standard
  // output. Callers must therefore quote paths themselves.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // pclose waits for the program to end. An exit code exists only if it ended normally; one killed
  // by a signal gives -1, the same as a pipe that could not be opened.
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveProgram(const std::string& name) {
  std::string ignored;
  // command -v is the shell's own lookup and returns 0 only when the name can be run.
  return RunProgram("command -v " + name, ignored) == 0;
}

class VideoJobsRunOnTheBench : public testing::JobRunBenchTest {
protected:
  void SetUp() override {
    runLimitMs_ = 180000;
    JobRunBenchTest::SetUp();
    // The run toolbar's Start runs the main window's Start on the job.
    main_ = std::make_unique<frmMain>();
    // JobWindowTest::SetUp puts an empty host in place, so the main window can be entered only
    // after the base has run.
    JobWindowServices().main = main_.get();
    // The slot is read when the action fires, not when it is connected, so the job opened last is
    // started. With 0 nothing happens. The connection ends with main_, its sender.
    QObject::connect(main_->Action("mnuFileGo"), &QAction::triggered, [this] {
      if (startSlot_ != 0) StartJob(startSlot_);
    });
    InstallCommandRefreshHooks(*main_);
    main_->show();
    main_->activateWindow();
    // The tests type into the windows, and keyboard focus needs an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
    LoadBlankCds();
  }

  void TearDown() override {
    // The job windows are closed first, then the main window goes, and the engine and bench end
    // last, when no window is left that could still use them.
    JobWindowTest::TearDown();
    main_.reset();
    EndEngineAndBench();
  }

  // A new Video CD job as the File menu makes it, on the bench's recorders.
  frmJobVideo& OpenVideoJob(int recorders = 1) {
    // Both recorders are entered in any case; RecorderCount decides how many of them the job uses.
    auto& window = Open<frmJobVideo>(testing::kNewVideo);
    JobRecord& record = Jobs().Record(window.Slot());
    record.RecorderCount = recorders;
    record.Recorders[0] = recorder1_;
    record.Recorders[1] = recorder2_;
    startSlot_ = window.Slot();
    return window;
  }

  // The files the operator will choose in the Add dialog.
  void ChooseFiles(const std::vector<std::string>& paths) {
    // Must be called before the click that opens the dialog, because the answer has to be waiting
    // by then. Messages expected during the adding are scripted after it.
    Answer files;
    files.paths = paths;
    answers_.Expect(QuestionKind::OpenFile, "", files);
  }
  void AddThroughTheDialog(JobWindowBase& window, const std::vector<std::string>& paths) {
    ChooseFiles(paths);
    Click(window, "btbAdd");
  }

  // A failed write is recorded as a test failure, but the path is returned all the same and the
  // test goes on.
  std::string Stream(const std::string& name, const testing::MpegPicture& picture) {
    const std::string path = sources_.File(name);
    std::string error;
    EXPECT_TRUE(testing::WriteVcdStream(path, picture, &error)) << error;
    return path;
  }

  // The track number counts from 0 here, so 0 is the disc's first track, the template.
  std::string TrackData(const bench::Disc& disc, int track) {
    return ReadWholeFile(bench::Bench(benchFolder_)
                             .TrackPath(disc.id, disc.tracks[static_cast<std::size_t>(track)]));
  }

  std::vector<std::string> TempTrackFiles(int slot) {
    std::vector<std::string> left;
    // For slot 2 the prefix is "~QzJ2T". The closing T keeps slot 1 from also matching the files
    // of slot 12.
    const std::string prefix = "~QzJ" + std::to_string(slot) + "T";
    for (const fs::directory_entry& entry : fs::directory_iterator(tempFolder_))
      if (entry.path().filename().string().rfind(prefix, 0) == 0)
        left.push_back(entry.path().string());
    return left;
  }

  // Looks at the bench as it is at this moment: true when at least one unit names an operation
  // under way.
  bool EngineStarted() {
    bool running = false;
    bench::Bench(benchFolder_).Read([&](const bench::BenchState& state) {
      for (const bench::Unit& unit : state.units)
        running = running || !unit.activity.operation.empty();
    });
    return running;
  }

  testing::TempFolder sources_;
  testing::ScriptedAnswers answers_;
  std::unique_ptr<frmMain> main_;
  // The job the Start action runs, 0 for none. OpenVideoJob sets it; a test that uses OpenJob and
  // then starts the job must set it itself.
  int startSlot_ = 0;
};

TEST_F(VideoJobsRunOnTheBench, TheOperatorMakesAVideoCdAndTwoRecordersWriteIt) {
  const std::string ntsc = Stream("ntsc.mpg", testing::NtscPicture(10));
  const std::string film = Stream("film.mpg", testing::FilmPicture(10));
  frmJobVideo& window = OpenVideoJob(2);
  const int slot = window.Slot();
  // With the old number selected, the typed 2 replaces it instead of being added behind it.
  window.txtCopies()->selectAll();
  QTest::keyClicks(window.txtCopies(), "2");
  EXPECT_EQ(Jobs().Record(slot).Copies, 2);
  EXPECT_TRUE(window.pctDragHere()->isVisible());
  EXPECT_EQ(window.pctJobIcon()->pixmap().isNull(), true);

  // Test, record and verify, chosen from the action list with the keys.
  QComboBox* action = window.cmbAction();
  // The entry is looked up by its text, since its place in the list depends on which actions are
  // offered.
  const int verifying = action->findText(QString::fromUtf8(kActionTestRecordVerify));
  ASSERT_GE(verifying, 0);
  // Each key press moves one entry, and of the two loops only the one in the needed direction does
  // anything.
  action->setFocus();
  while (action->currentIndex() < verifying) QTest::keyClick(action, Qt::Key_Down);
  while (action->currentIndex() > verifying) QTest::keyClick(action, Qt::Key_Up);

  // The film first, then the NTSC file; "+" moves the film below it.
  AddThroughTheDialog(window, {film, ntsc});
  // A reference to the live record, so later reads see what the window and its keys have changed.
  const JobRecord& record = Jobs().Record(slot);
  ASSERT_EQ(record.TrackCount, 2);
  QTreeWidget* list = window.lvwVList();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_End);
  // Home makes the first row current, which is the film, so the plus key moves that one down.
  QTest::keyClick(list, Qt::Key_Home);
  QTest::keyClick(list, Qt::Key_Plus);
  EXPECT_EQ(record.Tracks[0].SourcePath, ntsc);
  EXPECT_EQ(record.Tracks[1].SourcePath, film);
  // Two tracks and a closing row. Because of that row, End followed by Up is what reaches the last
  // track in the tests below.
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(2)->text(0), "  <<< >>> ");
  for (int i = 0; i < 2; ++i) {
    const TrackEntry& track = record.Tracks[static_cast<std::size_t>(i)];
    EXPECT_EQ(track.Description, "Track van video-CD");
    // Whole pieces of 2324 bytes, plus 85 sectors around them: 30 before the MPEG data and 55
    // after it, as the read-back loop further down shows.
    EXPECT_EQ(track.Length,
              static_cast<std::int32_t>(fs::file_size(track.SourcePath) / kPiece + 85));
    // Playing time is counted in 75ths of a second. The pictures run for ten seconds, and nine
    // (675) are asked for to leave room for how the end is measured.
    EXPECT_GE(track.VcdDuration, 9 * 75);
    EXPECT_FALSE(list->topLevelItem(i)->text(kVideoColumnLength).isEmpty());
  }
  const std::int32_t size = window.UpdateTrackList(1, 32);
  // With track lengths of 300 and 400 this would be 225 + 300 + 400 + 450 = 1375 sectors.
  EXPECT_EQ(size, 225 + record.Tracks[0].Length + record.Tracks[1].Length + 3 * 150);

  Click(window, "btbGo");
  // Runs the event loop until the job ends; the status text is printed if it did not succeed.
  EXPECT_EQ(RunUntilEnded(slot), JobRunStateCode::Succeeded)
      << window.lblStatus()->text().toStdString();
  // The success text may stand in either of the two status labels; one of them is enough.
  EXPECT_EQ(
      window.lblGoStatus()->text().toStdString().find("Met succes voltooid") != std::string::npos ||
          window.lblStatus()->text().toStdString().find("Met succes voltooid") != std::string::npos,
      true);
  EXPECT_TRUE(TempTrackFiles(slot).empty()) << "the track files are gone";

  // The files the job recorded, made again beside the test.
  testing::TempFolder again;
  // A copy in a string, because the path is passed through data() as a writable buffer.
  std::string templatePath = VideoCdTemplatePath();
  const std::string sources = ntsc + "\r\n" + film + "\r\n";
  // One target more than there are sources: T1 receives the patched template, and T2 and T3 the
  // two converted files.
  const std::string targets =
      again.File("T1") + "\r\n" + again.File("T2") + "\r\n" + again.File("T3") + "\r\n";
  ASSERT_EQ(PrepareVcdFiles(templatePath.data(), 0, sources.c_str(), targets.c_str()), 1);

  const std::vector<bench::Disc> discs = WrittenCds();
  // Two copies on two recorders give two discs, and each must hold the same three tracks.
  ASSERT_EQ(discs.size(), 2u);
  for (const bench::Disc& disc : discs) {
    SCOPED_TRACE(disc.id);
    EXPECT_EQ(bench::FormatCode(disc), 180);
    ASSERT_EQ(disc.tracks.size(), 3u);
    for (const bench::Track& track : disc.tracks) EXPECT_EQ(track.kind, bench::kTrackMode2);
    // Track 1 is the patched template; only the moment it was made differs.
    std::string patched = TrackData(disc, 0);
    std::string expected = again.Read("T1");
    ASSERT_EQ(patched.size(), expected.size());
    // Blanks the same 34 bytes in both strings and leaves their length alone, so the other bytes
    // must still match. They begin 821 bytes into sector 16, as 16 × 2336 + 821 = 38197.
    patched.replace(38197, 34, 34, '\0');
    expected.replace(38197, 34, 34, '\0');
    EXPECT_TRUE(patched == expected);
    EXPECT_TRUE(TrackData(disc, 1) == again.Read("T2"));
    EXPECT_TRUE(TrackData(disc, 2) == again.Read("T3") + std::string(150 * kSector, '\0'))
        << "the last track ends with the disc's empty sectors";
  }

  // The MPEG data of track 2 reads back unchanged, and as 352 x 240 MPEG-1.
  const std::string track = TrackData(discs.front(), 1);
  const std::string source = ReadWholeFile(ntsc);
  std::string payload;
  // Leaves out the first 30 and the last 55 sectors and takes the 2324 bytes behind each remaining
  // sector's first 8. What is left is one piece for each piece of the source file.
  for (std::size_t s = 30; s + 55 < track.size() / kSector; ++s)
    payload += track.substr(s * kSector + 8, kPiece);
  // The division drops an unfinished last piece of the source: of 10000 bytes, 4 × 2324 = 9296 are
  // compared.
  EXPECT_TRUE(payload == source.substr(0, source.size() / kPiece * kPiece));
  ASSERT_TRUE(testing::WriteWholeFile(sources_.File("payload.mpg"), payload));
  testing::VideoFacts facts;
  ASSERT_TRUE(testing::ReadVideoFacts(sources_.File("payload.mpg"), facts));
  EXPECT_EQ(facts.codec, "mpeg1video");
  EXPECT_EQ(facts.width, 352);
  EXPECT_EQ(facts.height, 240);
  // Ten seconds of NTSC are about 300 frames; the lower bound allows for frames lost where the
  // last piece is cut.
  EXPECT_GT(facts.frames, 250);

  // An outside Video CD reader accepts the disc written out and finds both entries.
  if (!HaveProgram("vcd-info")) GTEST_SKIP() << "vcd-info (vcdimager) is not installed";
  // Reached only when vcd-info is installed. The checks above have run by then, and a skip here
  // does not undo a failure among them.
  std::ostringstream out, err;
  const std::string cue = sources_.File("disc.cue");
  ASSERT_EQ(bench::RunBenchCtl({"export", discs.front().id, cue}, out, err), 0) << err.str();
  std::string report;
  EXPECT_EQ(RunProgram("vcd-info --no-banner --cue-file '" + cue + "'", report), 0) << report;
  EXPECT_NE(report.find("VCD 2.0 detected"), std::string::npos) << report;
  EXPECT_NE(report.find("ENTRY[00]: track#  1"), std::string::npos) << report;
  EXPECT_NE(report.find("ENTRY[01]: track#  2"), std::string::npos) << report;
  // The search is case-sensitive, hence the several spellings.
  for (const char* complaint : {"error", "Error", "ERROR", "warning", "WARN"})
    EXPECT_EQ(report.find(complaint), std::string::npos) << report;
}

TEST_F(VideoJobsRunOnTheBench, ThirtyTracksAndFiveFilesAddTwoAndTellTheLimitOnce) {
  const std::string stream = Stream("one.mpg", testing::NtscPicture(0.5));
  // The 30 tracks are put straight into the record with an invented length, which fills the list
  // without converting or measuring files.
  auto& window = OpenJob<frmJobVideo>(JobKindVideoCd, [&](JobRecord& record) {
    record.TrackCount = 30;
    for (int i = 0; i < 30; ++i) {
      record.Tracks[static_cast<std::size_t>(i)].SourcePath = stream;
      record.Tracks[static_cast<std::size_t>(i)].Description = "Track van video-CD";
      record.Tracks[static_cast<std::size_t>(i)].Length = 100;
    }
  });
  // Of these five files two still fit, as 30 + 2 = 32. The other three together must give one
  // message, not three.
  ChooseFiles({stream, stream, stream, stream, stream});
  answers_.ExpectMessage("Een video-CD kan maximaal 32 tracks bevatten.", kOk);
  Click(window, "btbAdd");
  EXPECT_EQ(Jobs().Record(window.Slot()).TrackCount, 32);
  EXPECT_EQ(answers_.Asked(), 2) << "the file dialog and one message";
  // A full list refuses before it looks at any file.
  ChooseFiles({stream});
  answers_.ExpectMessage("Een video-CD kan maximaal 32 tracks bevatten.", kOk);
  Click(window, "btbAdd");
  EXPECT_EQ(Jobs().Record(window.Slot()).TrackCount, 32);
}

TEST_F(VideoJobsRunOnTheBench, FilesThatAreNoVideoCdAreAskedAboutAndSkipped) {
  const std::string good = Stream("good.mpg", testing::NtscPicture(0.5));
  // A Video CD stream is taken whatever its name says.
  const std::string named = sources_.File("notes.txt");
  fs::copy_file(good, named);
  // A bare video header padded with zeros. It lacks the pack header a Video CD stream begins with,
  // so it must be refused.
  std::string elementary = testing::SequenceHeader(352, 240, 12, 4, 1150000);
  elementary.resize(5000, '\0');
  const std::string video = sources_.Write("video.m1v", elementary);
  // A proper stream, but 480 x 480 is not a picture size a Video CD track may have.
  const std::string wide = Stream("wide.mpg", {480, 480, 30000, 1001, 0.5});
  auto& window = OpenVideoJob();
  // OK skips a refused file and goes on; Cancel stops adding.
  ChooseFiles({named, video, wide, good});
  answers_.ExpectMessage("Het bestand '" + video + "' heeft niet de juiste indeling", kOk);
  answers_.ExpectMessage("- Film 352x240 23,976", kCancel);
  Click(window, "btbAdd");
  const JobRecord& record = Jobs().Record(window.Slot());
  ASSERT_EQ(record.TrackCount, 1);
  EXPECT_EQ(record.Tracks[0].SourcePath, named);
  // The last file refused is asked about too.
  ChooseFiles({good, wide});
  // Only the good file is added here, which brings the count from one to two.
  answers_.ExpectMessage("Het bestand '" + wide + "'", kOk);
  Click(window, "btbAdd");
  EXPECT_EQ(record.TrackCount, 2);
}

TEST_F(VideoJobsRunOnTheBench, FilesComeFromTheFinderAndFromADropOntoTheList) {
  const std::string found = Stream("found.mpg", testing::NtscPicture(0.5));
  const std::string dropped = Stream("dropped.mpg", testing::PalPicture(0.5));
  auto& window = OpenVideoJob();
  const JobRecord& record = Jobs().Record(window.Slot());
  EXPECT_EQ(window.UpdateTrackList(1, 32), 0) << "an empty list takes no room on the disc";
  std::vector<int> kinds;
  // Stands in for the finder window and notes which kind of file was asked for. It refers to
  // locals of this test, and the clean-up replaces the host that holds it.
  JobWindowServices().findFiles = [&](int kind) {
    kinds.push_back(kind);
    return std::vector<std::string>{found};
  };
  Click(window, "btbAddFinder");
  EXPECT_EQ(kinds, std::vector<int>{kFindVideo});
  ASSERT_EQ(record.TrackCount, 1);

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
  QWidget* viewport = window.lvwVList()->viewport();
  // Sends the enter and drop events straight to the list's viewport, and counts a drop as taken
  // only when both were accepted.
  const auto drop = [&] {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &dropped);
    return enter.isAccepted() && dropped.isAccepted();
  };
  ASSERT_TRUE(drop());
  // The drop is accepted at once, but the track is added later from the event loop, so the test
  // has to wait for it.
  ASSERT_TRUE(testing::RunEventsUntil([&] { return record.TrackCount == 2; }));
  EXPECT_EQ(record.Tracks[1].SourcePath, dropped);
  // While the job waits in the queue its list takes nothing.
  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Queued;
  EXPECT_FALSE(drop());
  // Lets a late addition happen before the count is checked; otherwise a wrongly taken drop could
  // go unnoticed.
  QCoreApplication::processEvents();
  EXPECT_EQ(record.TrackCount, 2);
  // The state was set by hand, with no run behind it, so it is put back before the clean-up closes
  // the window.
  Jobs().RunState(window.Slot()).RunState = JobRunStateCode::Idle;
}

TEST_F(VideoJobsRunOnTheBench, TheListShowsSizesAndTimesAndMarksMissingFiles) {
  const std::string a = Stream("a.mpg", testing::PalPicture(2));
  const std::string b = Stream("b.mpg", testing::FilmPicture(1));
  const std::string c = sources_.File("c.mpg");
  // A copy of its own, so that it can be removed later without touching the other two tracks.
  fs::copy_file(a, c);
  auto& window = OpenVideoJob();
  AddThroughTheDialog(window, {a, b, c});
  const JobRecord& record = Jobs().Record(window.Slot());
  ASSERT_EQ(record.TrackCount, 3);
  QTreeWidget* list = window.lvwVList();
  // Rows show the track number in two digits, counted from 1, so item 1 begins with "02".
  EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), "02 - " + b);
  // The size comes from the track's length in sectors, while the time column uses the separately
  // measured playing time.
  EXPECT_EQ(list->topLevelItem(1)->text(kVideoColumnSize).toStdString(),
            FormatSectorsAsSize(record.Tracks[1].Length, false, false));
  EXPECT_EQ(list->topLevelItem(0)->text(kVideoColumnLength).toStdString(),
            FormatSectorsAsTime(record.Tracks[0].VcdDuration, false));
  EXPECT_FALSE(window.pctDragHere()->isVisible());

  // A stream too short to measure keeps no playing time and shows none.
  std::string shortStream =
      testing::PackHeader(0) + testing::SequenceHeader(352, 240, 12, 4, 1150000);
  // Exactly three pieces, with one pack header and nothing but zeros behind the sequence header.
  // The length is therefore 3 + 85 = 88 sectors, while the playing time stays at -1.
  shortStream.resize(3 * kPiece, '\0');
  const std::string unmeasured = sources_.Write("short.mpg", shortStream);
  list->setFocus();
  // With the closing row current, the new track goes behind the last one and gets index 3.
  QTest::keyClick(list, Qt::Key_End);
  AddThroughTheDialog(window, {unmeasured});
  ASSERT_EQ(record.TrackCount, 4);
  EXPECT_EQ(record.Tracks[3].VcdDuration, -1);
  EXPECT_EQ(record.Tracks[3].Length, 3 + 85);
  EXPECT_TRUE(list->topLevelItem(3)->text(kVideoColumnLength).isEmpty());
  list->setFocus();
  QTest::keyClick(list, Qt::Key_End);
  // Up steps from the closing row to the last track, so the short stream is the one deleted.
  QTest::keyClick(list, Qt::Key_Up);
  Click(window, "btbDelete");
  ASSERT_EQ(record.TrackCount, 3);

  // A file removed outside the program shows as missing after Refresh.
  fs::remove(c);
  Click(window, "btbRefresh");
  EXPECT_TRUE(list->topLevelItem(2)->text(kVideoColumnSize).trimmed().isEmpty());
  // A total of -1 says that a listed file is missing. An empty list gives 0, and a complete one
  // its size in sectors.
  EXPECT_EQ(window.UpdateTrackList(1, 32), -1);

  // Delete takes the selected track away.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_End);
  QTest::keyClick(list, Qt::Key_Up);
  Click(window, "btbDelete");
  EXPECT_EQ(record.TrackCount, 2);
  // With the missing file's track gone, the total can be worked out again.
  EXPECT_GT(window.UpdateTrackList(1, 32), 0);
}

TEST_F(VideoJobsRunOnTheBench, AMissingTemplateIsToldAndNothingStarts) {
  const std::string stream = Stream("a.mpg", testing::NtscPicture(0.5));
  auto& window = OpenVideoJob();
  AddThroughTheDialog(window, {stream});
  const std::string missing = dataFolder_.Folder().File("gone/Vcd.dta");
  // Points the template path at a file that was never made, until the end of this test, so it must
  // stand before the click on Start.
  ScopedVideoCdTemplateForTesting gone(missing);
  answers_.ExpectMessage("Fout tijdens openen van het bestand '" + missing +
                             "'. Probeer de toepassing opnieuw te installeren.",
                         kOk);
  Click(window, "btbGo");
  EXPECT_EQ(Jobs().RunState(window.Slot()).RunState, JobRunStateCode::Idle);
  EXPECT_TRUE(TempTrackFiles(window.Slot()).empty());
  EXPECT_FALSE(EngineStarted());
}

TEST_F(VideoJobsRunOnTheBench, TooLittleTemporarySpaceIsAskedAboutFirst) {
  const std::string stream = Stream("a.mpg", testing::NtscPicture(0.5));
  auto& window = OpenJob<frmJobVideo>(JobKindVideoCd, [&](JobRecord& record) {
    record.RecorderCount = 1;
    record.Recorders[0] = recorder1_;
    record.TrackCount = 1;
    record.Tracks[0].SourcePath = stream;
    record.Tracks[0].Description = "Track van video-CD";
    // The space needed is worked out from the recorded length, not from the file itself, so a
    // half-second stream is enough to ask for more than the disk has.
    record.Tracks[0].Length = 1000000000;  // some 2 TB of track file
  });
  startSlot_ = window.Slot();
  answers_.ExpectMessage("Er is onvoldoende vrije ruimte beschikbaar in map '" + tempFolder_ + "'",
                         kCancel);
  Click(window, "btbGo");
  EXPECT_EQ(Jobs().RunState(window.Slot()).RunState, JobRunStateCode::Idle);
  EXPECT_TRUE(TempTrackFiles(window.Slot()).empty()) << "nothing was converted";
}

TEST_F(VideoJobsRunOnTheBench, AConversionThatFailsGivesUpAndLeavesNoFiles) {
  const std::string first = Stream("a.mpg", testing::NtscPicture(0.5));
  const std::string second = Stream("b.mpg", testing::NtscPicture(0.5));
  auto& window = OpenVideoJob();
  AddThroughTheDialog(window, {first, second});
  // The second file changed into something else after it was added.
  testing::WriteWholeFile(second, "Geen MPEG meer.");
  answers_.ExpectMessage("Fout -202 tijdens converteren van bestanden.", kOk);
  Click(window, "btbGo");
  EXPECT_EQ(Jobs().RunState(window.Slot()).RunState, JobRunStateCode::Idle);
  // After the refused start the window must be usable again, so that the operator can correct the
  // list.
  EXPECT_TRUE(window.tbEdit()->isEnabled() || window.lvwVList()->isEnabled());
  EXPECT_TRUE(TempTrackFiles(window.Slot()).empty()) << "a refused start deletes what it made";
  EXPECT_FALSE(EngineStarted());
}

}  // namespace
}  // namespace velto
