// Phases and source reads handed to the engine stand-in on a bench of
// simulated drives: the copy's source read into the temporary folder, its
// failures, and each kind's phase start on recorders holding blanks. The
// engine's write and copy calls are watched on their way to the stand-in,
// so the flag words they carry can be checked.

#include "app/engine/RecordingSetup.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "EventWait.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "app/engine/DriveList.h"
#include "app/shell/EngineResult.h"
#include "app/shell/EngineStart.h"
#include "app/shell/LogEventCodes.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/Media.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// Runs a job's source read and recording phase against simulated drives and checks both what the
// engine was asked and what the files, locks and logs show afterwards. The fixture loads the
// engine, scans the buses and then swaps entries of the client's function table for EngineWatch's
// functions, which note their arguments in one static list and pass the call on. A test opens a
// job, sets its record, run state and settings, and only then calls StartSourceRead or
// StartKindPhase, since these read them. Started work goes on after the call returns, so its end
// is polled for while events run.
[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// SetUp gives this value both to the environment and to SetTimeScaleForTesting, so that the two
// agree.
constexpr double kTimeScale = 0.01;
constexpr std::int32_t kRecorder = bench::kDefaultRecorder1;

// What the engine was asked, recorded on the way to the stand-in.
struct EngineCall {
  std::string name;
  std::int32_t unit = 0;  // the reader of a copy or a save, the unit of a description
  // Holds the track kind for QzAddTrack and stays 0 for QzWriteTracks, which takes no flags.
  std::int32_t flags = 0;
  std::string path;
  // The recorders of a write or copy; empty for calls that take no list of units.
  std::vector<std::int32_t> units;
};

// The functions put in the table have no object to keep state in, so the list and the saved client
// are static and shared by the tests of this process. Install starts them afresh for each test.
struct EngineWatch {
  static inline std::vector<EngineCall> calls;
  static inline qz::QzEngineClient real;

  // Copies the list, because the caller's array need not outlive the call. A zero count or a null
  // pointer gives an empty vector.
  static std::vector<std::int32_t> Units(std::int32_t count, const std::int32_t* units) {
    return count > 0 && units ? std::vector<std::int32_t>(units, units + count)
                              : std::vector<std::int32_t>{};
  }
  static std::int32_t DiscInfo(std::int32_t h, std::int32_t unit, std::int32_t flags,
                               std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d,
                               std::int32_t* e, std::int32_t* f, std::int32_t* g, std::int32_t* i) {
    // The call is noted before it is passed on, so one that the engine refuses is in the list too.
    calls.push_back({"QzDiscInfo", unit, flags, "", {}});
    return real.QzDiscInfo(h, unit, flags, a, b, c, d, e, f, g, i);
  }
  static std::int32_t WriteImage(std::int32_t h, std::int32_t n, const std::int32_t* units,
                                 std::int32_t speed, std::int32_t flags, std::int32_t cache,
                                 const char* path) {
    // A null path is noted as an empty string, since std::string cannot be built from null; the
    // engine still gets the pointer as it came.
    calls.push_back({"QzWriteImage", 0, flags, path ? path : "", Units(n, units)});
    return real.QzWriteImage(h, n, units, speed, flags, cache, path);
  }
  static std::int32_t WriteTrackImage(std::int32_t h, std::int32_t n, const std::int32_t* units,
                                      std::int32_t speed, std::int32_t flags, std::int32_t cache,
                                      const char* path) {
    calls.push_back({"QzWriteTrackImage", 0, flags, path ? path : "", Units(n, units)});
    return real.QzWriteTrackImage(h, n, units, speed, flags, cache, path);
  }
  static std::int32_t CopyDisc(std::int32_t h, std::int32_t reader, std::int32_t n,
                               const std::int32_t* units, std::int32_t speed, std::int32_t flags,
                               std::int32_t cache) {
    calls.push_back({"QzCopyDisc", reader, flags, "", Units(n, units)});
    return real.QzCopyDisc(h, reader, n, units, speed, flags, cache);
  }
  static std::int32_t NewVideoCd(std::int32_t h, std::int32_t n, const std::int32_t* units,
                                 std::int32_t speed, std::int32_t flags) {
    calls.push_back({"QzNewVideoCD", 0, flags, "", Units(n, units)});
    return real.QzNewVideoCD(h, n, units, speed, flags);
  }
  // The pregap goes where the unit of other calls is.
  static std::int32_t AddTrack(std::int32_t h, const char* path, std::int32_t kind,
                               std::int32_t pregap, const char* isrc) {
    calls.push_back({"QzAddTrack", pregap, kind, path ? path : "", {}});
    return real.QzAddTrack(h, path, kind, pregap, isrc);
  }
  static std::int32_t WriteTracks(std::int32_t h, std::int32_t cache) {
    calls.push_back({"QzWriteTracks", 0, 0, "", {}});
    return real.QzWriteTracks(h, cache);
  }
  static std::int32_t SaveDiscImage(std::int32_t h, std::int32_t reader, const char* path,
                                    std::int32_t speed, std::int32_t flags) {
    calls.push_back({"QzSaveDiscImage", reader, flags, path ? path : "", {}});
    return real.QzSaveDiscImage(h, reader, path, speed, flags);
  }

  // Run this once for each freshly loaded client. On a client that is already watched, the watch's
  // own functions would be saved as the real ones and each call would then call itself without
  // end. Entries not replaced here go straight to the engine and leave no trace in the list.
  static void Install(qz::QzEngineClient& engine) {
    calls.clear();
    // The copy must come before the assignments below, while the table still points at the engine.
    real = engine;
    engine.QzDiscInfo = &DiscInfo;
    engine.QzWriteImage = &WriteImage;
    engine.QzWriteTrackImage = &WriteTrackImage;
    engine.QzCopyDisc = &CopyDisc;
    engine.QzSaveDiscImage = &SaveDiscImage;
    engine.QzNewVideoCD = &NewVideoCd;
    engine.QzAddTrack = &AddTrack;
    engine.QzWriteTracks = &WriteTracks;
  }
  // The calls of one name, in order.
  static std::vector<EngineCall> Named(const std::string& name) {
    std::vector<EngineCall> found;
    for (const EngineCall& call : calls) {
      if (call.name == name) found.push_back(call);
    }
    return found;
  }
};

struct LoggedEvent {
  int job;
  int code;
  std::string text;
};

// Gives each test its own data folder, loaded engine and empty call list. Tests change the
// settings, the discs or the job's state before they start anything.
class RecordingSetupOnTheBench : public testing::JobTablesTest {
protected:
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
    // Installed after the bus scan, so the scan's own calls are not in the list and tests can
    // expect exact counts such as one QzDiscInfo.
    EngineWatch::Install(engine_);
    JobExecutionHooks().engine = [this] { return &engine_; };
    JobExecutionHooks().goEvents = [](int) {};
    const auto log = [this](int job, int code, const std::string& text) {
      events_.push_back({job, code, text});
    };
    JobExecutionHooks().logAdd = log;
    // Engine errors and job log lines land in the same list, so an empty events_ means that
    // neither was reported.
    SetEngineErrorLog(log);
    Settings().TempFolder = data_.Folder().File("temp");
    // The folder has to exist: a source read into a missing one is refused, which one of the tests
    // below brings about on purpose.
    std::filesystem::create_directories(Settings().TempFolder);
    // The baseline for the flag checks: with these three settings a source read carries flags 0.
    // Tests turn on what they need, for example ReadErrorMode 1, which adds 512.
    Settings().ReadErrorMode = 0;
    Settings().CopyPregaps = FlagOff;
    Settings().CopyUpcIsrc = FlagOff;
    reader_ = Drives().IndexOfUnit(bench::kDefaultReader);
    ASSERT_GE(reader_, 0);
  }
  // Handles are closed while the engine is still loaded. The error log is cleared because its
  // lambda holds a pointer to this fixture, which is destroyed after the test.
  void TearDown() override {
    for (std::int32_t handle : handles_) engine_.QzCloseHandle(handle);
    SetEngineErrorLog(nullptr);
    EndEngine(engine_, Drives());
    JobTablesTest::TearDown();
    ::unsetenv("VELTODVD_BENCH");
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  // A job of the kind with its own engine handle, reading from the bench's reader.
  int OpenEngineJob(std::int32_t kind) {
    const int slot = OpenJob(kind);
    const std::int32_t handle = engine_.QzOpenHandle();
    EXPECT_GE(handle, 0);
    handles_.push_back(handle);
    Jobs().RunState(slot).EngineHandle = handle;
    // A job names its reader by index in Drives(), whereas the engine's calls take the unit
    // number; the two must not be mixed up.
    Jobs().Record(slot).Reader = reader_;
    return slot;
  }
  // With the hard disk in between, StartSourceRead has to make the image before StartKindPhase can
  // write it. Without it, StartKindPhase alone copies from the reader to the recorders.
  int OpenCopyJob(bool viaHardDisk) {
    const int slot = OpenEngineJob(JobKindCopy);
    Jobs().Record(slot).CopyViaHardDisk = viaHardDisk ? FlagOn : FlagOff;
    return slot;
  }
  int OpenImageJob(const std::string& path, bool trackImage) {
    const int slot = OpenEngineJob(JobKindImage);
    Jobs().Record(slot).ImagePath = path;
    // This flag decides between QzWriteTrackImage, with padding and disc flags, and QzWriteImage,
    // which gets the phase flags alone.
    Jobs().Record(slot).IsTrackImage = trackImage ? FlagOn : FlagOff;
    Jobs().RunState(slot).DiscType = 8;  // the DVD-R blanks of the bench
    return slot;
  }

  // A track image job that checks the post-gap, recorded disc at once and
  // closed, with the block size the job gives.
  int OpenPaddedTrackImageJob(const std::string& path, std::uint32_t blockSize) {
    const int slot = OpenImageJob(path, true);
    JobRecord& record = Jobs().Record(slot);
    record.PostGapCheck = FlagOn;
    record.BlockSize = blockSize;
    // Disc type 8 belongs to the DVD family, so this is the record type that counts; 3 yields the
    // disc-at-once and close bits.
    record.DvdRecordType = 3;
    return slot;
  }

  // Polls through the job's own PollSourceRead, which also frees the drive and fills the outcome
  // at the end. On a timeout the failure is recorded and Running is returned, so the caller's
  // comparison fails as well.
  SourceReadState PollUntilEnd(int slot, std::int32_t* outcome) {
    SourceReadState state = SourceReadState::Running;
    const auto ended = [&] {
      state = PollSourceRead(slot, outcome);
      return state != SourceReadState::Running;
    };
    if (!testing::RunEventsUntil(ended, testing::kHangLimitMs, 5))
      ADD_FAILURE() << "the source read never ended";
    return state;
  }
  // Asks the engine directly instead of the job, and returns the last status: QZ_OK after a good
  // end, an error code otherwise, or still QZ_RUNNING after a timeout.
  std::int32_t WaitForOperationEnd(int slot) {
    const std::int32_t handle = Jobs().RunState(slot).EngineHandle;
    std::int32_t running = QZ_RUNNING;
    const auto ended = [&] {
      running = engine_.QzRunningStatus(handle, 0, nullptr, nullptr);
      return running != QZ_RUNNING;
    };
    if (!testing::RunEventsUntil(ended, testing::kHangLimitMs, 5))
      ADD_FAILURE() << "the operation never ended";
    return running;
  }
  // Another program's handle can take the unit's lock: nobody holds it.
  bool UnitIsFree(std::int32_t unit) {
    // The probe needs a handle of its own, since the job's handle may be the one that holds the
    // lock.
    const std::int32_t other = engine_.QzOpenHandle();
    const bool free = engine_.QzLockUnit(other, unit, -1) == QZ_OK;
    engine_.QzCloseHandle(other);
    return free;
  }
  // A failed assertion leaves only this helper, not the test that called it; the test goes on with
  // the bench unchanged but is marked as failed.
  static void ChangeBench(const std::function<void(bench::BenchState&)>& change) {
    std::string error;
    ASSERT_TRUE(bench::Bench().Update(change, &error)) << error;
  }
  // Has to be called before the read starts. The tests use "read-error", which ends in
  // QZ_ERR_SOURCE_UNREADABLE, and "temp-full", which ends in -22.
  static void InjectReaderFault(const std::string& kind, int sector) {
    ChangeBench([&](bench::BenchState& state) {
      bench::FindUnit(state, bench::kDefaultReader)->faults.push_back({kind, sector, 1, false, {}});
    });
  }
  static void LoadAudioCdIntoTheReader() {
    const bench::Bench folder;
    ChangeBench([&](bench::BenchState& state) {
      bench::SampleSpec spec;
      spec.kind = "audio-cd";
      const std::string disc = bench::AddSample(folder, state, spec);
      ASSERT_FALSE(disc.empty());
      bench::Unit& reader = *bench::FindUnit(state, bench::kDefaultReader);
      bench::InsertDisc(state, reader, disc, 0);
      // Cleared after the disc is inserted, so that the first engine call does not meet a pending
      // attention on the tray.
      reader.tray.attention = false;
    });
  }
  std::vector<LoggedEvent> EventsOf(int code) const {
    std::vector<LoggedEvent> found;
    for (const LoggedEvent& event : events_) {
      if (event.code == code) found.push_back(event);
    }
    return found;
  }

  testing::ScopedDataFolder data_;
  qz::QzEngineClient engine_;
  testing::ScriptedAnswers answers_;
  std::vector<std::int32_t> handles_;
  std::vector<LoggedEvent> events_;
  // Index into Drives(), not a unit number; SetUp fails if the bench's reader is not found there.
  int reader_ = -1;
};

// --- The source read of a copy via the hard disk ---

TEST_F(RecordingSetupOnTheBench, TheSourceReadFillsTheTemporaryImageAndFreesTheReader) {
  const int slot = OpenCopyJob(true);
  ProgressBox bar;
  bar.resize(300, 20);
  Jobs().RunState(slot).ProgressBar = &bar;

  ASSERT_TRUE(StartSourceRead(slot));
  // Held as a reference so that the checks further down see the state as it is after the read and
  // after the phase.
  const JobRunState& state = Jobs().RunState(slot);
  EXPECT_EQ(state.RunState, JobRunStateCode::ReadingSource);
  EXPECT_EQ(state.RunImagePath, Settings().TempFolder + "/~QzJ" + std::to_string(slot) + "Cp.dcp");
  EXPECT_EQ(Drives()[reader_].UseState, kDriveInUseGood);
  EXPECT_EQ(Drives()[reader_].StatusText, "Bezig met lezen");
  ASSERT_EQ(EngineWatch::Named("QzSaveDiscImage").size(), 1u);
  EXPECT_EQ(EngineWatch::Named("QzSaveDiscImage")[0].flags, 0);
  EXPECT_FALSE(UnitIsFree(bench::kDefaultReader)) << "the job holds its reader while it reads";

  std::int32_t outcome = kNoOutcome;
  EXPECT_EQ(PollUntilEnd(slot, &outcome), SourceReadState::Done);
  // A finished read gives the job no outcome, because the recording is still to come.
  EXPECT_EQ(outcome, kNoOutcome);
  // The image must exceed 9000 blocks of 2048 bytes, or 18,432,000 bytes, so a file that was
  // merely created or cut short fails here.
  EXPECT_GT(std::filesystem::file_size(state.RunImagePath), 9000u * 2048);
  EXPECT_EQ(Drives()[reader_].UseState, kDriveFree);
  EXPECT_EQ(Drives()[reader_].StatusText, "");
  EXPECT_TRUE(UnitIsFree(bench::kDefaultReader));
  EXPECT_FALSE(bar.Picture().isNull()) << "the read was drawn on the job's bar";
  EXPECT_TRUE(events_.empty());

  // The rounds then record the image the read has made.
  Jobs().RunState(slot).PhaseFlags = 0;
  ASSERT_TRUE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  const auto writes = EngineWatch::Named("QzWriteImage");
  ASSERT_EQ(writes.size(), 1u);
  // The job has no ImagePath of its own; a copy via the hard disk writes from RunImagePath, which
  // StartSourceRead has set.
  EXPECT_EQ(writes[0].path, state.RunImagePath);
  EXPECT_EQ(writes[0].units, std::vector<std::int32_t>{kRecorder});
  EXPECT_EQ(writes[0].flags, 0) << "a whole-disc image carries no record-type bits";
  EXPECT_EQ(WaitForOperationEnd(slot), QZ_OK);
  std::int32_t format = 0;
  // This asks the recorder itself what it holds, so the result rests on the disc and not on the
  // job's own bookkeeping. Null stands for the values the test does not need.
  ASSERT_EQ(engine_.QzDiscInfo(state.EngineHandle, kRecorder, 0, &format, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
            QZ_OK);
  EXPECT_EQ(format, 241) << "the recorder's blank now holds the copy";
}

TEST_F(RecordingSetupOnTheBench, AnAudioSourceIsReadWithTheUpcIsrcAndPregapOptions) {
  LoadAudioCdIntoTheReader();
  Settings().CopyUpcIsrc = FlagOn;
  Settings().CopyPregaps = FlagOn;
  Settings().ReadErrorMode = 1;
  const int slot = OpenCopyJob(true);
  ASSERT_TRUE(StartSourceRead(slot));
  const auto descriptions = EngineWatch::Named("QzDiscInfo");
  ASSERT_FALSE(descriptions.empty());
  // The last description is the one that counts: the read flags depend on the source's format, so
  // they can only be given once that is known.
  EXPECT_EQ(descriptions.back().unit, bench::kDefaultReader);
  // CopyUpcIsrc gives 0xFFFFC000, which is -16384 as a signed number, and CopyPregaps adds 2,
  // making -16382.
  EXPECT_EQ(static_cast<std::uint32_t>(descriptions.back().flags), 0xFFFFC002u);
  ASSERT_EQ(EngineWatch::Named("QzSaveDiscImage").size(), 1u);
  EXPECT_EQ(EngineWatch::Named("QzSaveDiscImage")[0].flags, 512) << "read errors are skipped";
  std::int32_t outcome = kNoOutcome;
  EXPECT_EQ(PollUntilEnd(slot, &outcome), SourceReadState::Done);
}

TEST_F(RecordingSetupOnTheBench, AReadErrorOfTheSourceIsLoggedWithTheDrivesErrorText) {
  InjectReaderFault("read-error", 200);
  const int slot = OpenCopyJob(true);
  ASSERT_TRUE(StartSourceRead(slot));
  std::int32_t outcome = kNoOutcome;
  EXPECT_EQ(PollUntilEnd(slot, &outcome), SourceReadState::Failed);
  EXPECT_EQ(outcome, QZ_ERR_SOURCE_UNREADABLE) << "the job ends with the running status";
  const std::string& error = Jobs().RunState(slot).ErrorText;
  // Finding the text at position 0 makes this a test of the beginning only; what follows is the
  // drive's own error text.
  EXPECT_EQ(error.rfind("Fout tijdens lezen van schijf - ", 0), 0u) << error;
  const auto logged = EventsOf(LogSourceImageDriveError);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].job, slot);
  EXPECT_EQ(logged[0].text, "   Taak " + std::to_string(slot) + " - Fout: Stationsfout " + error +
                                " tijdens het opbouwen van de Disc-Capsule van de bronschijf");
  EXPECT_TRUE(UnitIsFree(bench::kDefaultReader));
}

TEST_F(RecordingSetupOnTheBench, AFullTemporaryFolderEndsTheJobWithItsOwnMessage) {
  InjectReaderFault("temp-full", 300);
  const int slot = OpenCopyJob(true);
  ASSERT_TRUE(StartSourceRead(slot));
  std::int32_t outcome = kNoOutcome;
  EXPECT_EQ(PollUntilEnd(slot, &outcome), SourceReadState::Failed);
  // The same number that the engine gives for a missing temporary folder. Here it arises during
  // the read, so it comes back as the outcome and is logged under a code of its own.
  EXPECT_EQ(outcome, -22);
  const auto logged = EventsOf(LogCopyNoTempSpace);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].text,
            "   Taak " + std::to_string(slot) +
                ", Er is onvoldoende ruimte beschikbaar in de tijdelijke map voor de "
                "Disc-Capsule van de bron");
  EXPECT_EQ(Drives()[reader_].StatusText, "");
  EXPECT_TRUE(UnitIsFree(bench::kDefaultReader));
}

TEST_F(RecordingSetupOnTheBench, StopDuringTheSourceReadEndsTheJobAsAborted) {
  const int slot = OpenCopyJob(true);
  ASSERT_TRUE(StartSourceRead(slot));
  // Set between the start and the first poll, so it is PollSourceRead that must notice the
  // request, end the read and let go of the reader.
  Jobs().RunState(slot).AbortRequested = FlagOn;
  std::int32_t outcome = kNoOutcome;
  EXPECT_EQ(PollUntilEnd(slot, &outcome), SourceReadState::Failed);
  EXPECT_EQ(outcome, kOutcomeAbortedByUser);
  EXPECT_EQ(Drives()[reader_].StatusText, "");
  EXPECT_TRUE(UnitIsFree(bench::kDefaultReader));
  EXPECT_TRUE(EventsOf(LogSourceImageDriveError).empty());
}

TEST_F(RecordingSetupOnTheBench, ASourceReadTheEngineRefusesIsReportedAndUnlocksTheReader) {
  Settings().TempFolder = data_.Folder().File("no/such/folder");
  const int slot = OpenCopyJob(true);
  // The expected message is announced beforehand, because StartSourceRead shows it before it
  // returns.
  answers_.ExpectMessage("Fout -22 in Qz-engine.", 0);
  EXPECT_FALSE(StartSourceRead(slot));
  EXPECT_NE(Jobs().RunState(slot).RunState, JobRunStateCode::ReadingSource);
  ASSERT_EQ(EventsOf(LogEngineError).size(), 1u);
  // No poll will follow a refused start, so StartSourceRead has to release the reader itself.
  EXPECT_TRUE(UnitIsFree(bench::kDefaultReader));
}

// --- Phases by kind ---

TEST_F(RecordingSetupOnTheBench, ADirectCopyCopiesFromTheReaderSkippingReadErrorsWhenAsked) {
  Settings().ReadErrorMode = 1;
  const int slot = OpenCopyJob(false);
  Jobs().RunState(slot).PhaseFlags = QZ_FLAG_TEST;
  ASSERT_TRUE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  const auto copies = EngineWatch::Named("QzCopyDisc");
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].unit, bench::kDefaultReader);
  EXPECT_EQ(copies[0].units, std::vector<std::int32_t>{kRecorder});
  // The 512 for skipping read errors is added to this call only. Were it stored in PhaseFlags, it
  // would stay in the job's state after the call.
  EXPECT_EQ(copies[0].flags, QZ_FLAG_TEST | 512);
  EXPECT_EQ(Jobs().RunState(slot).PhaseFlags, QZ_FLAG_TEST) << "the phase's own flags stay";
  const auto descriptions = EngineWatch::Named("QzDiscInfo");
  ASSERT_EQ(descriptions.size(), 1u) << "a data source is described once";
  EXPECT_EQ(descriptions[0].unit, bench::kDefaultReader);
  EXPECT_EQ(descriptions[0].flags, 0);
  EXPECT_EQ(WaitForOperationEnd(slot), QZ_OK);
}

TEST_F(RecordingSetupOnTheBench, ADirectCopyOfAnAudioCdDescribesItAgainWithTheReadFlags) {
  LoadAudioCdIntoTheReader();
  Settings().CopyUpcIsrc = FlagOn;
  const int slot = OpenCopyJob(false);
  Jobs().RunState(slot).PhaseFlags = QZ_FLAG_TEST;
  ASSERT_TRUE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  const auto descriptions = EngineWatch::Named("QzDiscInfo");
  // The first description, with flags 0, finds out that the source is an audio CD; the second
  // repeats it with the read flags that this format calls for.
  ASSERT_EQ(descriptions.size(), 2u);
  EXPECT_EQ(descriptions[0].flags, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(descriptions[1].flags), 0xFFFFC000u);
  // The read flags belong to the description; the copy call itself carries just the phase's flag.
  EXPECT_EQ(EngineWatch::Named("QzCopyDisc")[0].flags, QZ_FLAG_TEST);
}

TEST_F(RecordingSetupOnTheBench, AWholeDiscImageIsWrittenWithThePhaseFlagsAlone) {
  const std::string image = data_.Folder().Write("master.dcp", std::string(100 * 2048, '\x5A'));
  const int slot = OpenImageJob(image, false);
  Jobs().RunState(slot).PhaseFlags = QZ_FLAG_TEST | QZ_FLAG_UNDERRUN_PROTECTION;
  ASSERT_TRUE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  const auto descriptions = EngineWatch::Named("QzDiscInfo");
  ASSERT_EQ(descriptions.size(), 1u);
  EXPECT_EQ(descriptions[0].unit, kRecorder) << "the head call describes the first recorder";
  const auto writes = EngineWatch::Named("QzWriteImage");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, image);
  // The job's disc type is set, yet no record-type or close bits appear: those are added for track
  // images only.
  EXPECT_EQ(writes[0].flags, QZ_FLAG_TEST | QZ_FLAG_UNDERRUN_PROTECTION);
  EXPECT_TRUE(EngineWatch::Named("QzWriteTrackImage").empty());
}

TEST_F(RecordingSetupOnTheBench, ATrackImageIsPaddedOnceAndWrittenWithItsDiscFlags) {
  const std::string data(200 * 2336, '\x33');
  const std::string image = data_.Folder().Write("track.img", data);
  const int slot = OpenPaddedTrackImageJob(image, 2336);
  Jobs().RunState(slot).PhaseFlags = QZ_FLAG_TEST;
  ASSERT_TRUE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  // 200 blocks of 2336 bytes are 467,200 bytes; the padding of 150 blocks adds 350,400, which
  // makes 817,600. The data holds no zeros, so its end cannot pass for padding.
  EXPECT_EQ(std::filesystem::file_size(image), data.size() + 150 * 2336);
  const auto writes = EngineWatch::Named("QzWriteTrackImage");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, image);
  EXPECT_EQ(writes[0].flags,
            QZ_FLAG_TEST | QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE | QZ_FLAG_BLOCK_2336);
  EXPECT_EQ(WaitForOperationEnd(slot), QZ_OK);

  // The disc flags are added to whatever PhaseFlags holds, so a new phase begins by setting the
  // word again.
  Jobs().RunState(slot).PhaseFlags = 0;
  ASSERT_TRUE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  EXPECT_EQ(std::filesystem::file_size(image), data.size() + 150 * 2336)
      << "the next phase finds the padding";
}

// The job says 2048 (its default), the file holds 2336-byte blocks: the
// padding, the block-size bit and so the engine's reading follow the file.
TEST_F(RecordingSetupOnTheBench, ATrackImageIsPaddedAndWrittenWithTheBlockSizeItsFileShows) {
  std::string data(200 * 2336, '\x33');
  // Places a volume descriptor in block 16, behind the 8 bytes of subheader: 16 x 2336 + 8 =
  // 37,384. The literal is split because C and D are hex digits and would otherwise be read as
  // part of the \x01 escape.
  data.replace(16 * 2336 + 8, 6,
               "\x01"
               "CD001");
  const std::string image = data_.Folder().Write("mode2.img", data);
  const int slot = OpenPaddedTrackImageJob(image, 2048);
  Jobs().RunState(slot).PhaseFlags = 0;
  ASSERT_TRUE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  EXPECT_EQ(std::filesystem::file_size(image), data.size() + 150 * 2336);
  const auto writes = EngineWatch::Named("QzWriteTrackImage");
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].flags, QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE | QZ_FLAG_BLOCK_2336);
  EXPECT_EQ(WaitForOperationEnd(slot), QZ_OK);
}

TEST_F(RecordingSetupOnTheBench, ATrackImageThatCannotBePaddedIsNotStarted) {
  const std::string image = data_.Folder().File("gone.iso");
  const int slot = OpenImageJob(image, true);
  Jobs().Record(slot).PostGapCheck = FlagOn;
  // Given a known value first, so the check at the end can show that the failure is reported
  // through the return value, the error text and the log, and leaves the held outcome alone.
  Jobs().RunState(slot).HeldOutcome = kNoOutcome;
  EXPECT_FALSE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  const std::string expected = "Fout tijdens schrijven naar bestand '" + image + "'.";
  EXPECT_EQ(Jobs().RunState(slot).ErrorText, expected);
  const auto logged = EventsOf(LogFileWriteError);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0].text, "   Taak " + std::to_string(slot) + ", " + expected);
  EXPECT_EQ(Jobs().RunState(slot).HeldOutcome, kNoOutcome);
  EXPECT_TRUE(EngineWatch::Named("QzWriteTrackImage").empty());
}

TEST_F(RecordingSetupOnTheBench, AServerJobWritesItsImageLikeAnImageJob) {
  const std::string image = data_.Folder().Write("server.dcp", std::string(50 * 2048, '\x11'));
  // The helper for image jobs is not used, so IsTrackImage keeps its default and the whole-disc
  // call is expected.
  const int slot = OpenEngineJob(JobKindServer);
  Jobs().Record(slot).ImagePath = image;
  ASSERT_TRUE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  ASSERT_EQ(EngineWatch::Named("QzWriteImage").size(), 1u);
  EXPECT_EQ(EngineWatch::Named("QzWriteImage")[0].path, image);
}

TEST_F(RecordingSetupOnTheBench, APhaseOnAnEmptyRecorderIsReportedAndNotStarted) {
  // The disc is taken out after SetUp has scanned the buses, so the phase start has to discover
  // the empty tray by itself.
  ChangeBench([](bench::BenchState& state) {
    bench::RemoveDisc(state, *bench::FindUnit(state, kRecorder));
  });
  const std::string image = data_.Folder().Write("master.dcp", std::string(100 * 2048, '\x5A'));
  const int slot = OpenImageJob(image, false);
  answers_.ExpectMessage("in Qz-engine.", 0);
  EXPECT_FALSE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  EXPECT_EQ(EventsOf(LogEngineError).size(), 1u);
  // The start stops before the write call, so the engine is not asked to record at all.
  EXPECT_TRUE(EngineWatch::Named("QzWriteImage").empty());
}

// A Video CD: the patched template as track 1, then each MPEG file's track
// file, all mode 2 with pregaps of 150, onto a CD-R.
TEST_F(RecordingSetupOnTheBench, AVideoCdAddsTheTemplateThenEachTrackFile) {
  // A Video CD needs a CD, and the bench's blanks are DVD-R, so the recorder's disc is exchanged
  // first.
  ChangeBench([](bench::BenchState& state) {
    bench::Unit& recorder = *bench::FindUnit(state, kRecorder);
    bench::RemoveDisc(state, recorder);
    bench::InsertDisc(state, recorder, bench::AddBlank(state, bench::kCdR), 0);
    recorder.tray.attention = false;
  });
  const int slot = OpenEngineJob(JobKindVideoCd);
  Jobs().Record(slot).TrackCount = 2;
  std::vector<std::string> files;
  // TrackCount counts the MPEG files alone; with the template as track 1, two of them make three
  // files, T1 to T3.
  for (int track = 1; track <= 3; ++track) {
    files.push_back(Settings().TempFolder + "/~QzJ" + std::to_string(slot) + "T" +
                    std::to_string(track) + ".tmp");
    // The helper takes a path relative to the data folder, so the bare file name is cut off behind
    // the last slash and put under temp, which is the TempFolder. The files are 200, 400 and 600
    // blocks long.
    data_.Folder().Write("temp/" + files.back().substr(files.back().rfind('/') + 1),
                         std::string(static_cast<std::size_t>(200 * track) * 2336, '\x20'));
  }
  ASSERT_TRUE(StartKindPhase(slot, {kRecorder}, QZ_SPEED_MAX));
  const auto begun = EngineWatch::Named("QzNewVideoCD");
  ASSERT_EQ(begun.size(), 1u);
  EXPECT_EQ(begun[0].units, std::vector<std::int32_t>{kRecorder});
  const auto added = EngineWatch::Named("QzAddTrack");
  ASSERT_EQ(added.size(), 3u);
  for (std::size_t i = 0; i < added.size(); ++i) {
    EXPECT_EQ(added[i].path, files[i]);
    EXPECT_EQ(added[i].flags, QZ_TRACK_MODE2);
    EXPECT_EQ(added[i].unit, 150) << "the pregap";
  }
  // The recording is begun once, after the disc has been opened with QzNewVideoCD and its tracks
  // added.
  EXPECT_EQ(EngineWatch::Named("QzWriteTracks").size(), 1u);
  EXPECT_EQ(WaitForOperationEnd(slot), QZ_OK);
}

}  // namespace
}  // namespace velto
