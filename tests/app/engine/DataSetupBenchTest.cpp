// A data job's phases handed to the engine: the image tree made once, in the
// first phase of round 1, and recorded again by every later phase and
// round; the previous session carried on by MultiSession's choice of
// track; and the ways the making of the tree fails. The disc answers come
// from a scripted engine, the data-image calls are recorded.

#include <gtest/gtest.h>

#include <QThread>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "EventWait.h"
#include "ScriptedAnswers.h"
#include "ScriptedDataImage.h"
#include "ScriptedEngine.h"
#include "TempFolder.h"
#include "app/engine/DataImage.h"
#include "app/engine/JobEngine.h"
#include "app/engine/RecordingSetup.h"
#include "app/shell/EngineResult.h"
#include "app/shell/EngineStart.h"
#include "app/shell/LogEventCodes.h"
#include "common/Clock.h"
#include "platform/bench/DefaultBench.h"

namespace velto {
namespace {

// Drives StartKindPhase for data jobs at two levels. DataSetup fills the job tables by hand, plays
// the scanner through a hook, and compares the calls kept by ScriptedDataImage with the job's run
// state and the logged events. The run state carries the image handle, the paths and the label
// from one phase to the next, so a test has to start its phases in the order a job runs them.
// DataJobOnTheBench loads a QzEngineClient instead, then records and verifies one small tree,
// waiting for each phase to end before it goes on.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using testing::DataImageCall;
using testing::ScriptedEngine;
using testing::ScriptedUnit;

constexpr std::int32_t kUnit = 1002;
constexpr std::int32_t kSecondUnit = 1003;
constexpr std::int32_t kHandle = 9;
constexpr std::int32_t kSpeed = 8;
constexpr std::int32_t kDvdR = 8;
constexpr std::int32_t kBlank = 187;
constexpr std::int32_t kAppendable = 213;

struct LoggedEvent {
  int job;
  int code;
  std::string text;
};

// QzTrackInfo of a disc whose tracks have the modes the test gives.
struct TrackModes {
  // Indexed by track number from 0, so the size of this list is also the number of tracks
  // TrackInfo answers for.
  static inline std::vector<std::int32_t> modes;
  static inline std::vector<std::int32_t> asked;
  static std::int32_t TrackInfo(std::int32_t, std::int32_t track, std::int32_t* session,
                                std::int32_t* mode, std::int32_t*, std::int32_t*, std::int32_t*) {
    asked.push_back(track);
    // A track outside the list is refused before any output is written. With modes left empty, as
    // SetUp leaves it, that goes for every track.
    if (track < 0 || track >= static_cast<std::int32_t>(modes.size())) return QZ_ERR_ARGUMENT;
    if (session) *session = 1;
    if (mode) *mode = modes[static_cast<std::size_t>(track)];
    return QZ_OK;
  }
};

class DataSetup : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    ScriptedEngine::Install();
    // A fatal assertion inside Install ends Install alone, not its caller. This check stops SetUp
    // as well, before it builds on a half-prepared engine.
    ASSERT_FALSE(HasFatalFailure());
    TrackModes::modes.clear();
    TrackModes::asked.clear();
    // Set after Install, so that this answer stands whatever Install put in the same entry.
    ScriptedEngine::client.QzTrackInfo = &TrackModes::TrackInfo;
    JobExecutionHooks().goEvents = [](int) {};
    // One function serves both the job hooks and the engine error log, so events holds the entries
    // of both in the order they came. It captures the fixture, which is why TearDown takes it out
    // of the error log again.
    const auto log = [this](int job, int code, const std::string& text) {
      events.push_back({job, code, text});
    };
    JobExecutionHooks().logAdd = log;
    SetEngineErrorLog(log);
    // Stands in for the file scanner. It notes the pass and the image handle at the moment of the
    // call, which shows that the image exists before the scan starts, and then returns what the
    // test chose.
    JobExecutionHooks().scanJobFiles = [this](int slot, int pass) {
      scans.push_back(pass);
      // The scanner fills the image the job holds.
      scannedImage = Jobs().RunState(slot).ImageHandle;
      // A refusal of the engine is the scanner's to report, as a failure.
      if (scanRefusedByEngine) Jobs().RunState(slot).HeldOutcome = kNoOutcome;
      return scanSucceeds;
    };
    Settings().TempFolder = temp_.Path();
    // An arbitrary value that has to come back as the cache argument of QzWriteDataImage.
    Settings().CacheBuffers = 12;
    Settings().StopUnreadable = FlagOff;
    Settings().HandleVideoTs = FlagOn;
  }
  void TearDown() override {
    SetEngineErrorLog(nullptr);
    JobTablesTest::TearDown();
    ScriptedEngine::Reset();
  }

  // Gives a job that is ready for the first phase of round 1, with MultiSession -1 so that no
  // session is imported unless a test changes it. The caller adjusts the record, the run state or
  // the scripted disc afterwards.
  int OpenDataJob(std::int32_t action = 2) {
    const int slot = OpenJob(JobKindData);
    JobRecord& record = Jobs().Record(slot);
    record.Action = action;
    record.MultiSession = -1;
    record.VolumeLabel = "BACKUP";
    record.Publisher = "Uitgever";
    record.DataPreparer = "Samensteller";
    record.CacheThreshold = 4096;
    record.ReplaceIfNewer = 0;
    record.DvdFileSystem = 5;
    record.DvdRecordType = 3;
    JobRunState& state = Jobs().RunState(slot);
    state.EngineHandle = kHandle;
    state.DiscType = kDvdR;
    state.Round = 1;
    state.RunState = JobRunStateCode::RoundStart;
    // Replaces the first recorder's unit with a fresh one. A test that changes the disc must do so
    // after this call, and a fault set for an earlier job does not carry over to the next.
    ScriptedEngine::units[kUnit] = ScriptedUnit{};
    return slot;
  }
  // One phase, as the job engine sets it up after the state the job was in.
  bool StartPhase(int slot, std::int32_t round, JobRunStateCode before, std::int32_t phaseFlags) {
    JobRunState& state = Jobs().RunState(slot);
    state.Round = round;
    // The state before the phase tells the setup where the job stands: RoundStart opens a round,
    // Testing leads to recording, and Recording leads to verifying.
    state.RunState = before;
    state.PhaseFlags = phaseFlags;
    // Two recorders are passed in, so a test can check that the write gets both while the import
    // reads from the first.
    return StartKindPhase(slot, {kUnit, kSecondUnit}, kSpeed);
  }
  bool StartFirstPhase(int slot) { return StartPhase(slot, 1, JobRunStateCode::RoundStart, 0); }

  // Keeps the order of logging, and an empty result means that the code was not logged at all.
  std::vector<LoggedEvent> EventsOf(int code) const {
    std::vector<LoggedEvent> found;
    for (const LoggedEvent& event : events) {
      if (event.code == code) found.push_back(event);
    }
    return found;
  }

  testing::TempFolder temp_;
  testing::ScriptedAnswers answers_;
  testing::ScriptedDataImage images;
  std::vector<LoggedEvent> events;
  std::vector<int> scans;
  // Stays 0 until the scan hook runs. The handles the tests expect are 1 and higher, so 0 cannot
  // be mistaken for a real image.
  std::int32_t scannedImage = 0;
  bool scanSucceeds = true;
  bool scanRefusedByEngine = false;
};

TEST_F(DataSetup, TheTreeIsMadeFilledAndRecordedWithTheJobsTexts) {
  const int slot = OpenDataJob();
  ASSERT_TRUE(StartFirstPhase(slot));

  // Taken from the same function for the same disc type, so the test checks that the mode is
  // passed on unchanged to both the new image and the write, not what its bits are.
  const std::int32_t writeMode = GetWriteModeFlags(slot, kDvdR);
  ASSERT_EQ(images.Count("QzNewDataImage"), 1);
  const DataImageCall made = images.Named("QzNewDataImage")[0];
  EXPECT_EQ(made.handle, kHandle);
  EXPECT_EQ(made.writeMode, writeMode);
  EXPECT_EQ(made.cacheThreshold, 4096);
  // The slot number is part of both file names, which keeps the trees of jobs in different slots
  // apart in one temp folder.
  EXPECT_EQ(made.treePath, temp_.Path() + "/~QzJ" + std::to_string(slot) + "DB.tmp");
  EXPECT_EQ(made.catalogPath, temp_.Path() + "/~QzJ" + std::to_string(slot) + "CA.tmp");
  const JobRunState& state = Jobs().RunState(slot);
  EXPECT_EQ(state.TempDbPath, made.treePath);
  EXPECT_EQ(state.TempCaPath, made.catalogPath);
  EXPECT_EQ(state.ImageHandle, 1);

  EXPECT_EQ(scans, std::vector<int>{1});
  EXPECT_EQ(scannedImage, 1) << "the scanner fills the image just made";
  const auto processing = EventsOf(LogJobProcessing);
  ASSERT_EQ(processing.size(), 1u);
  EXPECT_EQ(processing[0].text, JobPrefix(slot) + " Bezig met verwerking");

  ASSERT_EQ(images.Count("QzWriteDataImage"), 1);
  const DataImageCall write = images.Named("QzWriteDataImage")[0];
  EXPECT_EQ(write.units, (std::vector<std::int32_t>{kUnit, kSecondUnit}));
  EXPECT_EQ(write.speed, kSpeed);
  // The phase flags are 0 here, so just the disc flags remain. QZ_FLAG_IMAGE_BUILT must be absent
  // because this write is the first one for the tree.
  EXPECT_EQ(write.flags, QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE) << "the disc flags, no reuse";
  EXPECT_EQ(write.cache, 12);
  EXPECT_EQ(write.image, 1);
  EXPECT_EQ(write.writeMode, writeMode);
  EXPECT_EQ(write.texts.volumeLabel, "BACKUP");
  EXPECT_EQ(write.texts.publisher, "Uitgever");
  EXPECT_EQ(write.texts.preparer, "Samensteller");
  // The record has no ApplicationId of its own, so the edition's title with the build is expected.
  // The build number may change, but its last part has to keep three digits.
  EXPECT_TRUE(std::regex_match(write.texts.applicationId,
                               std::regex(R"(VeltoDVD 2\.1 - Build \d+\.\d+\.\d{3})")))
      << write.texts.applicationId;
  EXPECT_TRUE(images.Named("QzImportSession").empty()) << "MultiSession -1 imports nothing";
}

// Runs the six phases of two rounds on one slot. The run state is not reset in between, since the
// kept image handle and label are what the later phases depend on.
TEST_F(DataSetup, AnActionThreeJobMakesItsTreeInTheTestPhaseAndRecordsItAgainEverywhereElse) {
  const int slot = OpenDataJob(3);
  Jobs().Record(slot).VolumeLabel = "<DATE_TIME>";
  Jobs().Record(slot).ApplicationId = "Archief";

  ASSERT_TRUE(StartPhase(slot, 1, JobRunStateCode::RoundStart, QZ_FLAG_TEST));
  // VolumeText holds the label with the placeholder filled in, six digits, an underscore and four
  // digits. It is read after the first phase and compared with all six writes, so a later phase
  // must not work out the date and time again.
  const std::string label = Jobs().RunState(slot).VolumeText;
  EXPECT_TRUE(std::regex_match(label, std::regex(R"(\d{6}_\d{4})"))) << label;
  // Round 1's record and verify phases, then round 2's three phases.
  ASSERT_TRUE(StartPhase(slot, 1, JobRunStateCode::Testing, 0));
  ASSERT_TRUE(StartPhase(slot, 1, JobRunStateCode::Recording, QZ_FLAG_VERIFY));
  ASSERT_TRUE(StartPhase(slot, 2, JobRunStateCode::RoundStart, QZ_FLAG_TEST));
  ASSERT_TRUE(StartPhase(slot, 2, JobRunStateCode::Testing, 0));
  ASSERT_TRUE(StartPhase(slot, 2, JobRunStateCode::Recording, QZ_FLAG_VERIFY));

  EXPECT_EQ(images.Count("QzNewDataImage"), 1);
  EXPECT_EQ(scans.size(), 1u) << "the files are added once";
  EXPECT_EQ(EventsOf(LogJobProcessing).size(), 1u);
  const auto writes = images.Named("QzWriteDataImage");
  ASSERT_EQ(writes.size(), 6u);
  const std::int32_t discFlags = QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE;
  // The three phases repeat per round, so i % 3 picks the flag: write 4 is the second phase of
  // round 2, 4 % 3 = 1, which gives 0 for plain recording.
  const std::int32_t phaseFlags[] = {QZ_FLAG_TEST, 0, QZ_FLAG_VERIFY};
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // The first write alone goes without the flag. From write 1 on the tree already exists, across
    // the change of round as well.
    const std::int32_t reuse = i == 0 ? 0 : QZ_FLAG_IMAGE_BUILT;
    EXPECT_EQ(writes[i].flags, phaseFlags[i % 3] | discFlags | reuse) << "write " << i;
    EXPECT_EQ(writes[i].image, 1) << "write " << i;
    EXPECT_EQ(writes[i].texts.volumeLabel, label) << "the label of the first phase stays";
    EXPECT_EQ(writes[i].texts.applicationId, "Archief");
  }
  EXPECT_EQ(Jobs().Record(slot).VolumeLabel, "<DATE_TIME>") << "the job keeps its label";
}

struct ImportCase {
  const char* name;
  // In these cases -1 imports nothing, 0 takes the last recorded track, and a positive number
  // names a track counted from 1.
  std::int32_t multiSession;
  std::int32_t discType;
  std::int32_t format;
  // With 3 tracks on an appendable disc, tracks 0 and 1 are recorded and track 2 is the empty one,
  // so the last session is found at 3 - 2 = 1.
  std::int32_t tracks;  // with the empty track of an appendable disc
  std::vector<std::int32_t> modes;
  // Counted from 0, unlike multiSession: naming track 1 expects 0 here, while naming track 3 of
  // this disc would reach the empty track and expects none.
  std::int32_t imported;  // the track carried on, kNoImportTrack none
};

class SessionImport : public DataSetup, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(SessionImport, CarriesOnTheTrackMultiSessionChooses) {
  const ImportCase& c = GetParam();
  const int slot = OpenDataJob();
  Jobs().Record(slot).MultiSession = c.multiSession;
  ScriptedUnit& disc = ScriptedEngine::units[kUnit];
  // The disc has to be described before the phase starts, because the choice of track is made
  // inside StartFirstPhase.
  disc.discType = c.discType;
  disc.format = c.format;
  disc.tracks = c.tracks;
  TrackModes::modes = c.modes;

  ASSERT_TRUE(StartFirstPhase(slot));
  const auto imports = images.Named("QzImportSession");
  if (c.imported == kNoImportTrack) {
    EXPECT_TRUE(imports.empty());
    return;
  }
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0].track, c.imported);
  EXPECT_EQ(imports[0].unit, kUnit) << "from the round's first recorder";
  EXPECT_EQ(imports[0].image, Jobs().RunState(slot).ImageHandle);
  EXPECT_EQ(imports[0].writeMode, GetWriteModeFlags(slot, c.discType));
  // calls[0] is the making of the image, so the import has to be the very next image call, ahead
  // of the write.
  ASSERT_EQ(images.calls[1].name, "QzImportSession") << "imported before the files are added";
}

// Each name becomes part of a test name, so it has to be unique and may hold no spaces or
// punctuation. The audio case expects no import at all, not a step back to the data track before
// it. The two cases of format 248 that import expect track 0 whatever number MultiSession gives.
INSTANTIATE_TEST_SUITE_P(
    Tracks, SessionImport,
    ::testing::Values(
        ImportCase{"LastSessionOfABlankDisc", 0, kDvdR, kBlank, 1, {69}, kNoImportTrack},
        ImportCase{"LastSessionIsData", 0, kDvdR, kAppendable, 3, {1, 1, 69}, 1},
        ImportCase{"LastSessionIsAudio", 0, 5, kAppendable, 3, {1, 0, 69}, kNoImportTrack},
        ImportCase{"NamedTrack", 1, kDvdR, kAppendable, 3, {1, 1, 69}, 0},
        ImportCase{"NamedTrackBeyondTheDisc", 3, kDvdR, kAppendable, 3, {1, 1, 69}, kNoImportTrack},
        ImportCase{"DvdPlusRwGrowsItsOnlySession", 2, 79, 248, 4, {1, 1, 1, 69}, 0},
        ImportCase{"BdReGrowsItsOnlySession", 0, 93, 248, 1, {1}, 0},
        ImportCase{"NotAskedFor", -1, 79, 248, 2, {1, 69}, kNoImportTrack}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataSetup, ATrackThatCannotBeLoadedIsLoggedAndThePhaseNotStarted) {
  const int slot = OpenDataJob();
  Jobs().Record(slot).MultiSession = 0;
  ScriptedEngine::units[kUnit].format = kAppendable;
  ScriptedEngine::units[kUnit].tracks = 3;
  // MultiSession 0 with 3 tracks chooses index 1. The message below counts from 1 and therefore
  // speaks of track 2.
  TrackModes::modes = {1, 1, 69};
  images.importResult = QZ_ERR_BAD_IMAGE;

  EXPECT_FALSE(StartFirstPhase(slot));
  const std::string error =
      "Fout tijdens laden van track 2 (track kan onvolledig zijn, geen gegevens bevatten of van "
      "een afwijkend type zijn)";
  EXPECT_EQ(Jobs().RunState(slot).ErrorText, error);
  const auto logged = EventsOf(LogSourceReadError);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].job, slot);
  // The log entry puts the job prefix before the text, while ErrorText keeps the bare message.
  EXPECT_EQ(logged[0].text, JobPrefix(slot) + ", " + error);
  EXPECT_TRUE(scans.empty());
  EXPECT_EQ(images.Count("QzWriteDataImage"), 0);
  EXPECT_EQ(Jobs().RunState(slot).ImageHandle, 1) << "kept for the job end to close";
}

// A scan that returns false without touching HeldOutcome counts as the user's cancel. The image
// stays open after the failed phase, and EndJob is what closes it and sets the handle to 0.
TEST_F(DataSetup, ACancelledScanEndsTheJobAsStoppedByTheUserAndItsEndClosesTheImage) {
  const int slot = OpenDataJob();
  scanSucceeds = false;
  // Starts from no outcome, so the value checked after the phase can only have been set during it.
  Jobs().RunState(slot).HeldOutcome = kNoOutcome;

  EXPECT_FALSE(StartFirstPhase(slot));
  EXPECT_EQ(Jobs().RunState(slot).HeldOutcome, kOutcomeAbortedByUser);
  EXPECT_EQ(images.Count("QzWriteDataImage"), 0);
  // The processing entry belongs to a scan that succeeded, so a cancelled one must not leave it in
  // the log.
  EXPECT_TRUE(EventsOf(LogJobProcessing).empty());

  Settings().ShowResultBox = 0;
  Settings().PlaySounds = 0;
  EndJob(slot, Jobs().RunState(slot).HeldOutcome);
  EXPECT_TRUE(images.openImages.empty()) << "the job end closes the image";
  EXPECT_EQ(Jobs().RunState(slot).ImageHandle, 0);
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::AbortedByUser);
}

TEST_F(DataSetup, AScanTheEngineRefusedEndsTheJobWithErrorsNotAsStoppedByTheUser) {
  const int slot = OpenDataJob();
  scanSucceeds = false;
  scanRefusedByEngine = true;
  EXPECT_FALSE(StartFirstPhase(slot));
  // The hook put kNoOutcome back during the scan, and the failed phase must leave it so. EndJob
  // then turns a missing outcome into AbortedWithErrors.
  EXPECT_EQ(Jobs().RunState(slot).HeldOutcome, kNoOutcome);
  Settings().ShowResultBox = 0;
  Settings().PlaySounds = 0;
  EndJob(slot, Jobs().RunState(slot).HeldOutcome);
  EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::AbortedWithErrors);
}

// The blocks follow the order of the setup: describing the disc, making the image, writing it.
// Each checks that nothing after the refused step was done, and each opens a job of its own.
TEST_F(DataSetup, EngineRefusalsStopThePhaseWhereTheyHappen) {
  {
    SCOPED_TRACE("the disc cannot be described");
    const int slot = OpenDataJob();
    ScriptedEngine::units[kUnit].discResult = QZ_ERR_NOT_READY;
    answers_.ExpectMessage("Fout -11 in Qz-engine.", 0);
    EXPECT_FALSE(StartFirstPhase(slot));
    EXPECT_TRUE(images.calls.empty());
  }
  {
    SCOPED_TRACE("no image");
    const int slot = OpenDataJob();
    images.newResult = QZ_ERR_FILE;
    answers_.ExpectMessage("Fout -22 in Qz-engine.", 0);
    EXPECT_FALSE(StartFirstPhase(slot));
    // The negative result of the engine must not end up in the run state as if it were a handle.
    EXPECT_EQ(Jobs().RunState(slot).ImageHandle, 0);
    EXPECT_TRUE(scans.empty());
  }
  {
    SCOPED_TRACE("the recording refused");
    const int slot = OpenDataJob();
    // The previous block left newResult at an error. A positive value is handed out as the handle,
    // so 4 lets this job get as far as the write.
    images.newResult = 4;
    images.writeResult = QZ_ERR_UNIT_BUSY;
    answers_.ExpectMessage("Fout -5 in Qz-engine.", 0);
    EXPECT_FALSE(StartFirstPhase(slot));
    EXPECT_EQ(Jobs().RunState(slot).ImageHandle, 4) << "kept for the job end to close";
  }
  // One entry for each of the three blocks, so no refusal is logged twice or passed over.
  EXPECT_EQ(EventsOf(LogEngineError).size(), 3u);
}

// --- On the bench, with the engine stand-in ---

class DataJobOnTheBench : public testing::JobTablesTest {
protected:
  static constexpr double kTimeScale = 0.01;

  // The environment is set before the engine is loaded and started, so that it starts with the
  // bench folder and time scale of this test. The handle is opened last, once the buses have been
  // scanned.
  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", data_.Folder().File("bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    std::string error;
    ASSERT_TRUE(engine_.Load(std::string(), &error)) << error;
    EngineStartHost host;
    host.debugMode = true;
    host.letEventsRun = [](int) {};
    ASSERT_TRUE(InitEngineAndScanBuses(engine_, Drives(), false, host));
    handle_ = engine_.QzOpenHandle();
    ASSERT_GE(handle_, 0);
    JobExecutionHooks().engine = [this] { return &engine_; };
    JobExecutionHooks().goEvents = [](int) {};
    // Adds the files in pass 1 alone. Any other pass returns false and would make the phase fail.
    JobExecutionHooks().scanJobFiles = [this](int slot, int pass) {
      return pass == 1 && AddFiles(Jobs().RunState(slot).ImageHandle);
    };
    Settings().TempFolder = data_.Folder().File("temp");
    std::filesystem::create_directories(Settings().TempFolder);
    // The 5000 bytes written here have to match the size that AddFiles gives the engine for this
    // file.
    source_ = data_.Folder().Write("bron/verslag.txt", std::string(5000, 'v'));
  }
  // Undoes SetUp from the inside out: the handle is closed while the engine still runs, and the
  // engine ends before the job tables and the environment are put back.
  void TearDown() override {
    engine_.QzCloseHandle(handle_);
    EndEngine(engine_, Drives());
    JobTablesTest::TearDown();
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // What the scanner adds for a job of one folder holding one file.
  bool AddFiles(std::int32_t image) {
    // The root comes first, then the folder, then the file inside it. The chain stops at the first
    // negative result, which then fails the scan.
    return engine_.QzAddFolder(image, "/", 16, 0, 0) >= 0 &&
           engine_.QzAddFolder(image, "/VERSLAG/", 16, 0, 0) >= 0 &&
           engine_.QzAddFile(image, "/VERSLAG/verslag.txt", source_.c_str(), 32, 5000, 0, 0) >= 0;
  }
  // Polls the handle while events run and returns the last status seen. After the time limit that
  // is still QZ_RUNNING, so the caller's comparison with QZ_OK fails too.
  std::int32_t WaitForTheEnd() {
    std::int32_t running = QZ_RUNNING;
    const auto ended = [&] {
      running = engine_.QzRunningStatus(handle_, 0, nullptr, nullptr);
      return running != QZ_RUNNING;
    };
    if (!testing::RunEventsUntil(ended, testing::kHangLimitMs, 5))
      ADD_FAILURE() << "the phase never ended";
    return running;
  }
  // The outcome of the recorder itself, asked for separately because the status of the handle
  // alone does not show how this unit ended.
  std::int32_t UnitOutcome() {
    std::int32_t done = 0, total = 0;
    return engine_.QzUnitStatus(handle_, bench::kDefaultRecorder1, &done, &total);
  }

  testing::ScopedDataFolder data_;
  testing::ScriptedAnswers answers_;
  qz::QzEngineClient engine_;
  std::int32_t handle_ = -1;
  std::string source_;
};

TEST_F(DataJobOnTheBench, TheTreeRecordedIsVerifiedAgainstTheDiscAndClosedAtTheEnd) {
  const int slot = OpenJob(JobKindData);
  JobRecord& record = Jobs().Record(slot);
  record.Action = 4;
  record.MultiSession = -1;
  record.VolumeLabel = "VERSLAG";
  JobRunState& state = Jobs().RunState(slot);
  state.EngineHandle = handle_;
  state.DiscType = 8;
  state.Round = 1;
  state.RunState = JobRunStateCode::RoundStart;
  const std::vector<std::int32_t> units{bench::kDefaultRecorder1};

  state.PhaseFlags = 0;
  ASSERT_TRUE(StartKindPhase(slot, units, QZ_SPEED_MAX));
  // Path and handle are copied now because closing the image sets the handle to 0, and both are
  // needed afterwards to show that the file and the image are gone.
  const std::string tree = Jobs().RunState(slot).TempDbPath;
  const std::int32_t image = Jobs().RunState(slot).ImageHandle;
  EXPECT_TRUE(std::filesystem::exists(tree)) << "the engine keeps its tree there";
  EXPECT_EQ(WaitForTheEnd(), QZ_OK);
  EXPECT_EQ(UnitOutcome(), QZ_OK);

  // Moves the job on by hand as its engine would after recording. The image handle stays in the
  // run state, so the verify phase uses the tree that was just written.
  Jobs().RunState(slot).RunState = JobRunStateCode::Recording;
  Jobs().RunState(slot).PhaseFlags = QZ_FLAG_VERIFY;
  ASSERT_TRUE(StartKindPhase(slot, units, QZ_SPEED_MAX));
  EXPECT_EQ(WaitForTheEnd(), QZ_OK);
  EXPECT_EQ(UnitOutcome(), QZ_OK) << "the same tree again, byte for byte";

  CloseJobDataImage(slot);
  EXPECT_EQ(Jobs().RunState(slot).ImageHandle, 0);
  EXPECT_FALSE(std::filesystem::exists(tree));
  EXPECT_LT(engine_.QzAddFolder(image, "/", 16, 0, 0), 0) << "the image is gone";
}

}  // namespace
}  // namespace velto
