// Jobs run by the job engine on their windows' real timers, against a
// recording engine and a robot whose answers the test writes: the phases
// and rounds of a run, pause and stop, the refusals before a phase, what
// the robot is told, the queue around Start, and jobs that go away in the
// middle of a wait.

#include "app/engine/JobEngine.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ScriptedEngine.h"
#include "ScriptedRobotics.h"
#include "TempFolder.h"
#include "app/engine/DiscDisposal.h"
#include "app/engine/JobControl.h"
#include "app/engine/JobResults.h"
#include "app/engine/JobStart.h"
#include "app/engine/Robotics.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PacketWritingLock.h"
#include "app/shell/Progress.h"
#include "common/Clock.h"
#include "common/Questions.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

using testing::ScriptedEngine;

constexpr double kTimeScale = 0.01;
// A model whose write speed is taken as the job asks (no speed list is read).
constexpr std::int32_t kSpeedClassesModel = 8000;
constexpr std::int32_t kCdBlankSectors = 359847;
constexpr int kRunLimitMs = 30000;

// --- The engine's operations, as the test scripts them ---

// One phase handed to the engine (QzWriteTrackImage or QzWriteImage).
struct PhaseStart {
  int slot = 0;
  std::vector<std::int32_t> units;
  std::int32_t speed = 0;
  std::int32_t flags = 0;
  char Kind() const {
    if (flags & QZ_FLAG_TEST) return 'T';
    return (flags & QZ_FLAG_VERIFY) ? 'V' : 'R';
  }
};

// How an operation on a handle goes: running for a number of polls (or
// until a condition holds), then the running status and each unit's result.
struct Operation {
  int polls = 2;
  std::function<bool()> doneWhen;
  std::int32_t running = QZ_OK;
  std::map<std::int32_t, std::int32_t> unitResults;  // QZ_OK for the others
  bool finished = false;
  bool aborted = false;
};

// The job slots' engine handles are kHandleBase + slot.
constexpr std::int32_t kHandleBase = 100;

struct PhaseEngine {
  static inline std::vector<PhaseStart> starts;
  static inline int reads = 0;
  static inline std::map<std::int32_t, Operation> operations;
  // The operation of the n-th phase (from 0); a plain good phase without it.
  static inline std::function<Operation(int index, const PhaseStart&)> plan;
  static inline std::function<void(const PhaseStart&)> onStart;
  static inline std::function<bool()> readDoneWhen;
  static inline std::vector<std::pair<std::int32_t, std::int32_t>> reservations;
  static inline std::map<std::int32_t, std::int32_t> maxSpeedMode;

  static void Install() {
    ScriptedEngine::Install();
    starts.clear();
    reads = 0;
    operations.clear();
    plan = nullptr;
    onStart = nullptr;
    readDoneWhen = nullptr;
    reservations.clear();
    maxSpeedMode.clear();
    qz::QzEngineClient& client = ScriptedEngine::client;
    client.QzReserveUnit = &Reserve;
    client.QzWriteTrackImage = &WriteImage;
    client.QzWriteImage = &WriteImage;
    client.QzSaveDiscImage = &SaveDiscImage;
    client.QzRunningStatus = &RunningStatus;
    client.QzUnitStatus = &UnitStatus;
    client.QzMaxSpeedMode = &MaxSpeedMode;
    client.QzBatteryStatus = &NoBattery;
    client.QzImageDiscInfo = &NoImageInfo;
  }

  static std::string Phases() {
    std::string phases;
    for (const PhaseStart& start : starts) phases += start.Kind();
    return phases;
  }
  static int Reservations(std::int32_t reserve) {
    return static_cast<int>(
        std::count_if(reservations.begin(), reservations.end(),
                      [&](const auto& call) { return call.second == reserve; }));
  }

private:
  static std::int32_t Reserve(std::int32_t unit, std::int32_t reserve) {
    reservations.emplace_back(unit, reserve);
    return QZ_OK;
  }
  static std::int32_t WriteImage(std::int32_t handle, std::int32_t count, const std::int32_t* units,
                                 std::int32_t speed, std::int32_t flags, std::int32_t,
                                 const char*) {
    PhaseStart start;
    start.slot = handle - kHandleBase;
    start.units.assign(units, units + count);
    start.speed = speed;
    start.flags = flags;
    const int index = static_cast<int>(starts.size());
    starts.push_back(start);
    operations[handle] = plan ? plan(index, start) : Operation{};
    if (onStart) onStart(start);
    return QZ_OK;
  }
  static std::int32_t SaveDiscImage(std::int32_t handle, std::int32_t, const char*, std::int32_t,
                                    std::int32_t) {
    ++reads;
    Operation read;
    read.doneWhen = readDoneWhen;
    operations[handle] = read;
    return QZ_OK;
  }
  static std::int32_t RunningStatus(std::int32_t handle, std::int32_t abort, std::int32_t* done,
                                    std::int32_t* total) {
    const auto found = operations.find(handle);
    if (found == operations.end()) return QZ_ERR_HANDLE;
    Operation& operation = found->second;
    if (abort != 0 && !operation.finished) operation.aborted = operation.finished = true;
    if (done) *done = operation.finished ? 1000 : 500;
    if (total) *total = 1000;
    if (operation.aborted) return 81;
    if (!operation.finished) {
      const bool running = operation.doneWhen ? !operation.doneWhen() : operation.polls-- > 0;
      if (running) return QZ_RUNNING;
      operation.finished = true;
    }
    return operation.running;
  }
  static std::int32_t UnitStatus(std::int32_t handle, std::int32_t unit, std::int32_t* done,
                                 std::int32_t* total) {
    const auto found = operations.find(handle);
    if (found == operations.end()) return QZ_ERR_HANDLE;
    const Operation& operation = found->second;
    if (done) *done = operation.finished ? 1000 : 500;
    if (total) *total = 1000;
    if (!operation.finished) return QZ_RUNNING;
    if (operation.aborted) return 81;
    const auto result = operation.unitResults.find(unit);
    return result == operation.unitResults.end() ? QZ_OK : result->second;
  }
  static std::int32_t MaxSpeedMode(std::int32_t unit) {
    const auto found = maxSpeedMode.find(unit);
    return found == maxSpeedMode.end() ? 0 : found->second;
  }
  static std::int32_t NoBattery(std::int32_t, std::int32_t, std::int32_t*, std::int32_t*,
                                std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                std::int32_t*, std::int32_t*) {
    return QZ_ERR_NOT_SUPPORTED;
  }
  static std::int32_t NoImageInfo(std::int32_t, const char*, std::int32_t*, std::int32_t*,
                                  std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*,
                                  std::int32_t*) {
    return QZ_ERR_BAD_IMAGE;
  }
};

// --- The robot ---

struct RobotJobCall {
  std::vector<std::int32_t> units;
  int count = 0;
  int what = 0;
};

class RobotScript : public testing::ScriptedRobotics {
public:
  int Robo_JobBeginsOrEnds(const std::vector<std::int32_t>& units, int count, int what) override {
    jobCalls.push_back({units, count, what});
    calls.push_back(
        {what == kRobotJobBegins ? "begin" : "end", units.empty() ? 0 : units[0], 0, 0, 0, {}});
    return beginAnswer;
  }
  int Robo_CheckMoveDisc(int unit) override {
    // Each move answers "moving" once when moves take a poll.
    const int answer = ScriptedRobotics::Robo_CheckMoveDisc(unit);
    if (!movesTakeAPoll || answer != 1) return answer;
    movingOnce = !movingOnce;
    return movingOnce ? kRobotMoving : answer;
  }
  int Robo_CheckAccumulator(int unit) override {
    calls.push_back({"accumulator", unit, 0, 0, 0, {}});
    const auto found = accumulator.find(unit);
    return found == accumulator.end() ? 0 : found->second;
  }
  // The calls of Robo_JobBeginsOrEnds whose first unit is the unit.
  std::vector<RobotJobCall> JobCallsOf(std::int32_t unit) const {
    std::vector<RobotJobCall> found;
    for (const RobotJobCall& call : jobCalls) {
      if (!call.units.empty() && call.units[0] == unit) found.push_back(call);
    }
    return found;
  }
  // Where a call of the name for the unit first comes among all calls; -1 none.
  int IndexOf(const std::string& name, int unit) const {
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].name == name && calls[i].unit == unit) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<RobotJobCall> jobCalls;
  int beginAnswer = kRobotBeginNow;
  std::map<int, int> accumulator;
  bool movesTakeAPoll = false;

private:
  bool movingOnce = false;
};

// --- The questions ---

class RecordedQuestions : public Answerer {
public:
  RecordedQuestions() { InstallAnswerer(this); }
  ~RecordedQuestions() override { InstallAnswerer(nullptr); }
  Answer Respond(const Question& question) override {
    texts.push_back(question.text);
    if (respond) return respond(question);
    Answer answer;
    answer.button = 0;  // OK, or Yes
    return answer;
  }
  bool Asked(const std::string& part) const {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
      return text.find(part) != std::string::npos;
    });
  }

  std::vector<std::string> texts;
  std::function<Answer(const Question&)> respond;
};

// --- A job window with a real timer ---

class TimedJobWindow : public testing::FakeJobWindow {
public:
  TimedJobWindow(int slot, std::int32_t kind, std::function<void(int)> tick)
      : FakeJobWindow(slot, kind) {
    action_.addItem("Testen en opnemen");
    speed_.addItem("Max", QZ_SPEED_MAX);
    speed_.addItem("16x", 16);
    speed_.setCurrentIndex(1);
    QObject::connect(&timer_, &QTimer::timeout, [this, tick = std::move(tick)] {
      // A server window in standby watches its folder instead of stepping its job.
      if (Kind() == JobKindServer && Jobs().IsSlot(Slot()) &&
          Jobs().RunState(Slot()).RunState == JobRunStateCode::PausedOrStandby)
        return;
      tick(Slot());
    });
  }
  QTimer* tmrTimer() override { return &timer_; }
  ProgressBox* pgrPlus() override { return &progress_; }
  QComboBox* cmbAction() override { return &action_; }
  QComboBox* cmbSpeed() override { return &speed_; }

  QTimer& Timer() { return timer_; }

private:
  QTimer timer_;
  ProgressBox progress_;
  QComboBox action_;
  QComboBox speed_;
};

struct LoggedEvent {
  int job = 0;
  int code = 0;
  std::string text;
};

struct Wait {
  int slot = 0;  // the job whose step waited; 0 outside every step
  int ms = 0;
};

class JobEngineRun : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    PhaseEngine::Install();
    ASSERT_FALSE(HasFatalFailure());
    Drives().ProgramHandle = 3;
    JobHooks& hooks = JobExecutionHooks();
    hooks.goEvents = [this](int ms) {
      waits_.push_back({steps_.empty() ? 0 : steps_.back(), ms});
      if (onWait_) onWait_(waits_.back());
      LetEventsRun(ms);
    };
    hooks.logAdd = [this](int job, int code, const std::string& text) {
      events_.push_back({job, code, text});
      if (onEvent_) onEvent_(events_.back());
    };
    hooks.logSave = [this] { ++logSaves_; };
    hooks.startJob = StartJob;
    hooks.startNextQueuedJob = StartNextQueuedJob;
    Settings().TempFolder = folder_.File("temp");
    std::filesystem::create_directories(Settings().TempFolder);
    Settings().ShowConfirmation = 0;
    Settings().ShowResultBox = 0;
    Settings().PauseAfterRound = 0;
    Settings().RoundEndTrays = 0;
    Settings().TrayCloseSeconds = 0;
    Settings().CountOnlyGoodDiscs = 0;
    Settings().BlankSizeMode = 0;
    Settings().BurnProofMode = 0;
    Settings().PlaySounds = 0;
    Settings().AcceptedOsjCodes.clear();
    SetPrintingJob(0);
  }
  void TearDown() override {
    for (auto& window : windows_) {
      if (auto* timed = dynamic_cast<TimedJobWindow*>(window.get())) timed->Timer().stop();
    }
    SetRobotics(nullptr);
    SetRoboticsConnected(false);
    SetPrintingJob(0);
    while (ProgramPacketWriting().SuspensionCount() > 0) ResumePacketWriting();
    Drives().ProgramHandle = -1;
    JobTablesTest::TearDown();
    ScriptedEngine::Reset();
    SetTimeScaleForTesting(-1);
    ::unsetenv("VELTODVD_BENCH");
  }

  static void LetEventsRun(int ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const std::int64_t realMs = ScaledMs(ms);
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < realMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
  }
  static bool RunUntil(const std::function<bool()>& done, int limitMs = kRunLimitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
      if (elapsed.elapsed() > limitMs) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
    return true;
  }
  static bool Ended(int slot) {
    if (!Jobs().IsOpen(slot)) return true;
    const JobRunStateCode code = Jobs().RunState(slot).RunState;
    return code >= JobRunStateCode::Succeeded && code <= JobRunStateCode::AbortedByUser;
  }
  static JobRunStateCode RunToEnd(int slot) {
    EXPECT_TRUE(RunUntil([slot] { return Ended(slot); })) << "job " << slot << " did not end";
    return Jobs().RunState(slot).RunState;
  }

  // A recorder holding a blank CD-R.
  int AddRecorder(std::int32_t unit, std::int32_t robotIndex = 0) {
    DriveInfo drive;
    drive.UnitId = unit;
    drive.Name = "Optivex DVR-2216A";
    drive.Firmware = "2.05";
    drive.Model = kSpeedClassesModel;
    drive.RobotIndex = robotIndex;
    Drives().Add(drive, KindDvdRw);
    testing::ScriptedUnit& disc = ScriptedEngine::units[unit];
    disc.format = 187;
    disc.discType = 5;
    disc.used = 0;
    disc.free = kCdBlankSectors;
    return Drives().DriveCount() - 1;
  }

  void Step(int slot) {
    steps_.push_back(slot);
    JobEngineTick(slot);
    steps_.pop_back();
  }

  // A job of the kind with its timed window and its row in the job list,
  // recorded on the drives; an image job records a track image.
  int OpenTimedJob(std::int32_t kind, const std::vector<int>& recorders, int copies, int action) {
    const int slot = AllocateJobSlot();
    EXPECT_NE(slot, 0);
    JobRecord& record = Jobs().Record(slot);
    record.Kind = kind;
    record.IsTrackImage = kind == JobKindImage ? FlagOn : FlagOff;
    record.ImagePath = folder_.Write("master" + std::to_string(slot) + ".iso", "image");
    record.PostGapCheck = FlagOff;
    record.RecorderCount = static_cast<std::int32_t>(recorders.size());
    for (std::size_t i = 0; i < recorders.size(); ++i) record.Recorders[i] = recorders[i];
    record.Copies = copies;
    record.Action = action;
    record.VerifyEvery = 0;
    record.WriteSpeed = 16;
    JobRunState& state = Jobs().RunState(slot);
    state.EngineHandle = kHandleBase + slot;
    state.JobPath = "/jobs/job" + std::to_string(slot) + ".qzj";
    windows_.push_back(
        std::make_unique<TimedJobWindow>(slot, kind, [this](int tick) { Step(tick); }));
    Jobs().SetWindow(slot, windows_.back().get());
    JobListOrder().Add(slot, "Taak " + std::to_string(slot), 0);
    return slot;
  }
  TimedJobWindow& TimedWindowOf(int slot) {
    return *static_cast<TimedJobWindow*>(Jobs().Window(slot));
  }

  // What Start leaves for the engine: the source described, run state 11
  // and the timer armed.
  void Arm(int slot, std::int32_t sizeSectors = 30000) {
    JobRunState& state = Jobs().RunState(slot);
    state.SizeSectors = sizeSectors;
    state.SourceSessions = 1;
    state.SourceFormat = 209;
    state.Speed = Jobs().Record(slot).WriteSpeed;
    state.AbortRequested = FlagOff;
    state.ProgressBar = Jobs().Window(slot)->pgrPlus();
    state.RunState = JobRunStateCode::Starting;
    SetJobTimer(slot, 1);
  }

  // Closes the job the way its window does when it unloads.
  void CloseTimedJob(int slot) {
    TimedWindowOf(slot).Timer().stop();
    JobListOrder().Remove(slot);
    CloseJobSlot(slot);
  }

  std::vector<int> Codes(int slot) const {
    std::vector<int> codes;
    for (const LoggedEvent& event : events_) {
      if (event.job == slot) codes.push_back(event.code);
    }
    return codes;
  }
  bool Logged(int slot, int code) const {
    const std::vector<int> codes = Codes(slot);
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }
  std::string TextOf(int slot, int code) const {
    for (const LoggedEvent& event : events_) {
      if (event.job == slot && event.code == code) return event.text;
    }
    return "";
  }
  int WaitsOf(int slot, int ms) const {
    return static_cast<int>(std::count_if(waits_.begin(), waits_.end(), [&](const Wait& wait) {
      return wait.slot == slot && wait.ms == ms;
    }));
  }

  int CountOf(int slot, int code) const {
    const std::vector<int> codes = Codes(slot);
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }

  testing::TempFolder folder_;
  int logSaves_ = 0;
  std::vector<LoggedEvent> events_;
  std::function<void(const LoggedEvent&)> onEvent_;
  std::vector<Wait> waits_;
  std::function<void(const Wait&)> onWait_;
  std::vector<int> steps_;
  RecordedQuestions questions_;
};

// --- Phases and rounds ---

TEST_F(JobEngineRun, ThePhasesOfEachRoundFollowTheActionAndWhatTheRecordersDid) {
  struct Case {
    const char* what;
    int action;
    int verifyEvery;
    int copies;
    int recorders;
    bool countOnlyGood;
    std::int32_t discFormat;  // 187 a blank, 209 a written disc
    // The phase (from 0) and unit that fails.
    int failingPhase;
    std::int32_t failingUnit;
    std::string phases;
    int good;
    int damaged;
    JobRunStateCode result;
  };
  const Case cases[] = {
      {"test and record", 1, 0, 1, 1, false, 187, -1, 0, "TR", 1, 0, JobRunStateCode::Succeeded},
      {"test, record and verify", 3, 0, 1, 1, false, 187, -1, 0, "TRV", 1, 0,
       JobRunStateCode::Succeeded},
      {"a record phase without a good disc is not verified", 3, 0, 1, 1, false, 187, 1, 5001, "TR",
       0, 1, JobRunStateCode::AbortedWithErrors},
      // Every 10th round is verified: rounds 1 and 11 of 11.
      {"verify every tenth round", 4, 4, 11, 1, false, 187, -1, 0,
       "RV" + std::string(9, 'R') + "RV", 11, 0, JobRunStateCode::Succeeded},
      // Verify only, every second round: the round between counts good.
      {"verify only every second round", 5, 1, 3, 1, false, 209, -1, 0, "VV", 3, 0,
       JobRunStateCode::Succeeded},
      {"a damaged disc counts as a copy", 2, 0, 2, 2, false, 187, 0, 5002, "R", 1, 1,
       JobRunStateCode::DoneWithErrors},
      {"a damaged disc adds a round when only good discs count", 2, 0, 2, 2, true, 187, 0, 5002,
       "RR", 2, 1, JobRunStateCode::DoneWithErrors},
  };
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::starts.clear();
    events_.clear();
    logSaves_ = 0;
    Settings().CountOnlyGoodDiscs = entry.countOnlyGood ? FlagOn : FlagOff;
    ScriptedEngine::units[5001].format = entry.discFormat;
    ScriptedEngine::units[5002].format = entry.discFormat;
    PhaseEngine::plan = [entry](int index, const PhaseStart&) {
      Operation operation;
      if (index == entry.failingPhase) operation.unitResults[entry.failingUnit] = -20;
      return operation;
    };
    std::vector<int> recorders = {first, second};
    recorders.resize(entry.recorders);
    const int slot = OpenTimedJob(JobKindImage, recorders, entry.copies, entry.action);
    Jobs().Record(slot).VerifyEvery = entry.verifyEvery;
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot), entry.result);
    EXPECT_EQ(PhaseEngine::Phases(), entry.phases);
    EXPECT_EQ(Jobs().RunState(slot).GoodCount, entry.good);
    EXPECT_EQ(Jobs().RunState(slot).DamagedCount, entry.damaged);
    EXPECT_EQ(Jobs().RunState(slot).CopiesLeft, 0);
    // The log file is written at every round's end and at the job's end.
    EXPECT_EQ(logSaves_, CountOf(slot, 107) + CountOf(slot, 207) + 1);
    CloseTimedJob(slot);
  }
}

TEST_F(JobEngineRun, ARoundIsLoggedAsStartedOnceHoweverManyPhasesItHas) {
  const int recorder = AddRecorder(5001);
  const int slot = OpenTimedJob(JobKindImage, {recorder}, 2, 3);
  Arm(slot);
  EXPECT_EQ(RunToEnd(slot), JobRunStateCode::Succeeded);
  EXPECT_EQ(PhaseEngine::Phases(), "TRVTRV");
  std::vector<std::string> started;
  for (const LoggedEvent& event : events_)
    if (event.job == slot && event.code == 106) started.push_back(event.text);
  EXPECT_EQ(started, (std::vector<std::string>{"   Taak 1 Ronde 1 Gestart - 16 - 1 recorder(s)",
                                               "   Taak 1 Ronde 2 Gestart - 16 - 1 recorder(s)"}));
  EXPECT_EQ(logSaves_, 3);
  CloseTimedJob(slot);
}

TEST_F(JobEngineRun, ADataJobsEngineCodesAreLoggedOnlyInDebugMode) {
  const int recorder = AddRecorder(5001);
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug ? "debug mode" : "normal");
    events_.clear();
    JobEngineState().debugMode = debug;
    const int slot = OpenTimedJob(JobKindData, {recorder}, 1, 2);
    Arm(slot);
    RunToEnd(slot);  // nothing scans the job's files here: it ends with errors
    EXPECT_TRUE(Logged(slot, 105));
    EXPECT_EQ(TextOf(slot, 115), debug ? "   Taak 1 - RecType:2 Mode:1 FSType:3" : "");
    CloseTimedJob(slot);
  }
  JobEngineState().debugMode = false;
}

TEST_F(JobEngineRun, ARoundEndedByAFailedTestCountsNoCopyAndTheNextRoundRecords) {
  // The second of two recorders fails the test: the first one's blank was
  // only tested, so the round makes no copy and the next round records.
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  PhaseEngine::plan = [](int index, const PhaseStart&) {
    Operation operation;
    if (index == 0) operation.unitResults[5002] = -20;
    return operation;
  };
  const int slot = OpenTimedJob(JobKindImage, {first, second}, 2, 1);
  Arm(slot);
  EXPECT_EQ(RunToEnd(slot), JobRunStateCode::DoneWithErrors);
  EXPECT_EQ(TextOf(slot, 207),
            "   Taak 1 Ronde 1 Beëindigd - 0 goede schijf/schijven, 1 "
            "beschadigde schijf/schijven");
  EXPECT_EQ(TextOf(slot, 107), "   Taak 1 Ronde 2 Beëindigd - 1 goede schijf/schijven");
  ASSERT_EQ(PhaseEngine::starts.size(), 3u);
  EXPECT_EQ(PhaseEngine::starts[2].Kind(), 'R');
  EXPECT_EQ(PhaseEngine::starts[2].units, (std::vector<std::int32_t>{5001}));
  EXPECT_TRUE(Logged(slot, 305)) << "the failing recorder is logged";
  EXPECT_EQ(Jobs().RunState(slot).ErrorText, "Fout -20 in sector 1000");
}

TEST_F(JobEngineRun, TheStartAndRoundEventsDescribeTheRunAndItsSpeed) {
  struct Case {
    const char* what;
    std::int32_t writeSpeed;
    std::int32_t maxSpeedMode;
    std::int32_t freeSectors;
    std::int32_t engineSpeed;
    std::string word;
  };
  const Case cases[] = {
      {"Max", QZ_SPEED_MAX, 0, kCdBlankSectors, QZ_SPEED_MAX, "Max"},
      {"Max on a unit with its own Max", QZ_SPEED_MAX, 1, kCdBlankSectors, QZ_SPEED_MAX_MODE,
       "1073741824"},
      {"Medium", QZ_SPEED_MEDIUM, 0, kCdBlankSectors, QZ_SPEED_MEDIUM, "Medium"},
      {"a speed", 16, 0, kCdBlankSectors, 16, "16"},
      {"a mini disc records at the minimum", QZ_SPEED_MAX, 0, 100000, QZ_SPEED_MIN, "Min"},
  };
  const int recorder = AddRecorder(5001);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::starts.clear();
    events_.clear();
    PhaseEngine::maxSpeedMode[5001] = entry.maxSpeedMode;
    ScriptedEngine::units[5001].free = entry.freeSectors;
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 1, 2);
    Jobs().Record(slot).WriteSpeed = entry.writeSpeed;
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot), JobRunStateCode::Succeeded);
    ASSERT_EQ(PhaseEngine::starts.size(), 1u);
    EXPECT_EQ(PhaseEngine::starts[0].speed, entry.engineSpeed);
    EXPECT_EQ(TextOf(slot, 106), "   Taak " + std::to_string(slot) + " Ronde 1 Gestart - " +
                                     entry.word + " - 1 recorder(s)");
    EXPECT_EQ(TextOf(slot, 105), "Taak " + std::to_string(slot) +
                                     " Gestart   <<<<<<< Beeldtaak - 1 schijf/schijven 1 "
                                     "recorder(s) - Optivex DVR-2216A 2.05 - Testen en opnemen "
                                     ">>>>>>>");
    CloseTimedJob(slot);
  }
}

// --- Pause and stop ---

TEST_F(JobEngineRun, APauseAskedDuringAPhaseHoldsTheJobBetweenRoundsUntilResumedOrStopped) {
  struct Case {
    const char* what;
    bool stop;
    JobRunStateCode result;
    int phases;
    int resultEvent;
  };
  const Case cases[] = {
      {"resumed", false, JobRunStateCode::Succeeded, 2, 109},
      {"stopped", true, JobRunStateCode::AbortedByUser, 1, 201},
  };
  const int recorder = AddRecorder(5001);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::starts.clear();
    events_.clear();
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 2, 2);
    PhaseEngine::onStart = [slot](const PhaseStart&) {
      if (PhaseEngine::starts.size() == 1) PauseJob(slot);
    };
    Arm(slot);
    ASSERT_TRUE(RunUntil([slot] { return Jobs().RunState(slot).PauseCounter >= 5; }));
    const JobRunState& state = Jobs().RunState(slot);
    EXPECT_EQ(state.RunState, JobRunStateCode::NextRound);
    EXPECT_EQ(PhaseEngine::starts.size(), 1u) << "the phase ran to its end";
    // "Onderbroken" blinks: shown on even counts, gone on odd ones.
    const std::string shown = WindowOf(slot).GoStatusText();
    EXPECT_EQ(shown, state.PauseCounter % 2 == 0 ? "Onderbroken" : "") << state.PauseCounter;
    ASSERT_TRUE(RunUntil([&] { return WindowOf(slot).GoStatusText() != shown; }));

    if (entry.stop) {
      StopJob(slot);
    } else {
      PauseJob(slot);
    }
    EXPECT_EQ(RunToEnd(slot), entry.result);
    EXPECT_EQ(static_cast<int>(PhaseEngine::starts.size()), entry.phases);
    EXPECT_TRUE(Logged(slot, entry.resultEvent));
    CloseTimedJob(slot);
  }
}

// --- Refusals before a phase ---

TEST_F(JobEngineRun, ARefusedBlankEndsTheJobWithErrors) {
  struct Case {
    const char* what;
    std::int32_t sizeSectors;
    std::int32_t discType;
    int copies;
    // The disc type the recorder holds from the second round on; 0 the same.
    std::int32_t laterDiscType;
    int refusal;
    int resultEvent;
    std::string phases;
  };
  const Case cases[] = {
      {"a recording larger than the blank", 400000, 5, 1, 0, 357, 312, ""},
      {"a DVD+RW for a job with a test", 30000, 79, 1, 0, 350, 311, ""},
      // The copies still to make are not a success, whatever round 1 made.
      {"a DVD+RW in the second round", 30000, 5, 2, 79, 350, 311, "TR"},
  };
  const int recorder = AddRecorder(5001);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::starts.clear();
    events_.clear();
    ScriptedEngine::units[5001].discType = entry.discType;
    onEvent_ = [&](const LoggedEvent& event) {
      if (event.code == 107 && entry.laterDiscType != 0)
        ScriptedEngine::units[5001].discType = entry.laterDiscType;
    };
    const int slot = OpenTimedJob(JobKindImage, {recorder}, entry.copies, 1);
    Arm(slot, entry.sizeSectors);
    EXPECT_EQ(RunToEnd(slot), JobRunStateCode::AbortedWithErrors);
    EXPECT_TRUE(Logged(slot, entry.refusal));
    EXPECT_TRUE(Logged(slot, entry.resultEvent));
    EXPECT_FALSE(Logged(slot, 109));
    EXPECT_EQ(PhaseEngine::Phases(), entry.phases);
    EXPECT_FALSE(Jobs().RunState(slot).ErrorText.empty());
    onEvent_ = nullptr;
    CloseTimedJob(slot);
  }
}

// --- The robot ---

TEST_F(JobEngineRun, TheRobotIsToldTheJobsRecordersAtItsBeginAndItsEnd) {
  struct Case {
    const char* what;
    bool stop;
    int end;
  };
  const Case cases[] = {{"run to its end", false, kRobotJobEnds},
                        {"stopped by the user", true, kRobotJobAbortedByUser}};
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  const int first = AddRecorder(6001, 1);
  const int second = AddRecorder(6002, 1);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    robot.jobCalls.clear();
    const int slot = OpenTimedJob(JobKindImage, {first, second}, 5, 2);
    PhaseEngine::onStart = [&](const PhaseStart& start) {
      if (entry.stop) StopJob(start.slot);
    };
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot),
              entry.stop ? JobRunStateCode::AbortedByUser : JobRunStateCode::Succeeded);
    ASSERT_EQ(robot.jobCalls.size(), 2u);
    const std::vector<std::int32_t> units = {6001, 6002};
    EXPECT_EQ(robot.jobCalls[0].units, units);
    EXPECT_EQ(robot.jobCalls[0].count, 2) << "the recorders, not the 5 copies";
    EXPECT_EQ(robot.jobCalls[0].what, kRobotJobBegins);
    EXPECT_EQ(robot.jobCalls[1].units, units);
    EXPECT_EQ(robot.jobCalls[1].count, 2);
    EXPECT_EQ(robot.jobCalls[1].what, entry.end);
    CloseTimedJob(slot);
  }
}

TEST_F(JobEngineRun, ARobotFailureWhileWaitingForBlanksIsAFailureNotTheUsersStop) {
  struct Case {
    const char* what;
    int postAnswer;
    int checkAnswer;
  };
  const Case cases[] = {{"a refused move", 0, 1}, {"a failed move", 1, kRobotMoveFailed}};
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  const int recorder = AddRecorder(6001, 1);
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    robot.postAnswer = entry.postAnswer;
    robot.checkAnswer = entry.checkAnswer;
    const int slot = OpenTimedJob(JobKindImage, {recorder}, 1, 2);
    Arm(slot);
    EXPECT_EQ(RunToEnd(slot), JobRunStateCode::AbortedWithErrors);
    EXPECT_TRUE(Logged(slot, 312));
    EXPECT_FALSE(Logged(slot, 201));
    EXPECT_EQ(robot.jobCalls.back().what, kRobotJobEnds);
    CloseTimedJob(slot);
  }
}

TEST_F(JobEngineRun, TheRobotsBeginWaitDelaysOnlyTheJobThatAskedForIt) {
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  robot.beginAnswer = kRobotBeginWait;
  const int robotRecorder = AddRecorder(6001, 1);
  const int manualRecorder = AddRecorder(5001);
  DriveInfo readerDrive;
  readerDrive.UnitId = 3001;
  readerDrive.Name = "Optivex CD-ROM";
  Drives().Add(readerDrive, KindDvdRw);
  const int reader = Drives().DriveCount() - 1;
  testing::ScriptedUnit& source = ScriptedEngine::units[3001];
  source.format = 209;
  source.discType = 5;
  source.used = 30000;
  source.free = 0;

  // Job A copies through the hard disk: its robot asked for the wait, which
  // falls due once its source is read.
  bool sourceRead = false;
  PhaseEngine::readDoneWhen = [&] { return sourceRead; };
  const int copy = OpenTimedJob(JobKindCopy, {robotRecorder}, 1, 2);
  Jobs().Record(copy).Reader = reader;
  Jobs().Record(copy).CopyViaHardDisk = FlagOn;
  Arm(copy);
  ASSERT_TRUE(RunUntil([&] { return PhaseEngine::reads == 1; }));

  // Job B has no robot and runs meanwhile without the wait.
  const int image = OpenTimedJob(JobKindImage, {manualRecorder}, 1, 2);
  Arm(image);
  EXPECT_EQ(RunToEnd(image), JobRunStateCode::Succeeded);
  EXPECT_EQ(WaitsOf(image, 1000), 0);
  EXPECT_EQ(Jobs().RunState(copy).RunState, JobRunStateCode::ReadingSource);

  sourceRead = true;
  EXPECT_EQ(RunToEnd(copy), JobRunStateCode::Succeeded);
  EXPECT_EQ(WaitsOf(copy, 1000), 12);
}

TEST_F(JobEngineRun, EachJobDisposesOfItsDiscsFromItsOwnPlace) {
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  std::vector<int> drives;
  for (std::int32_t unit : {6001, 6002, 6003, 6004}) {
    drives.push_back(AddRecorder(unit, 1));
    Drives()[drives.back()].PrinterBits = 1;  // a separate printer
    Drives()[drives.back()].UseState = kDriveInUseGood;
  }
  const std::string face = folder_.Write("face.qzf", "face");
  const auto openRound = [&](int firstDrive) {
    const int slot = OpenTimedJob(JobKindImage, {drives[firstDrive], drives[firstDrive + 1]}, 2, 2);
    JobRunState& state = Jobs().RunState(slot);
    state.RunState = JobRunStateCode::Recording;
    state.RoundRecorderCount = 2;
    state.RoundRecorders[0] = drives[firstDrive];
    state.RoundRecorders[1] = drives[firstDrive + 1];
    Jobs().Record(slot).PrintEnabled = FlagOn;
    Jobs().Record(slot).DiscFacePath = face;
    return slot;
  };
  const int first = openRound(0);
  const int second = openRound(2);
  // Job 1's first disc goes to the accumulator's printer at once; its second
  // waits for the printer, where job 1 then stands (its second recorder).
  robot.accumulator[6001] = 1;
  EXPECT_EQ(DisposeRecordedDiscs(first, false), kDisposalAgainMs);
  EXPECT_EQ(Jobs().RunState(first).RunState, JobRunStateCode::PrinterBusy);
  SetPrintingJob(0);
  // Job 2 sends its first disc to the printer meanwhile and waits there.
  EXPECT_EQ(DisposeRecordedDiscs(second, false), kDisposalAgainMs);
  SetPrintingJob(0);
  // Job 1 goes on after the disc it sent last.
  EXPECT_EQ(DisposeRecordedDiscs(first, false), kDisposalDone);
  EXPECT_EQ(robot.Posted(6002), (std::vector<int>{kRobotToPrinter}));
  EXPECT_EQ(robot.Posted(6001), (std::vector<int>{kRobotToPrinter}));
  // Job 2 goes on after its own first disc.
  EXPECT_EQ(DisposeRecordedDiscs(second, false), kDisposalAgainMs);
  SetPrintingJob(0);
  EXPECT_EQ(DisposeRecordedDiscs(second, false), kDisposalDone);
  EXPECT_EQ(robot.Posted(6003), (std::vector<int>{kRobotToPrinter}));
  EXPECT_EQ(robot.Posted(6004), (std::vector<int>{kRobotToPrinter}));
}

TEST_F(JobEngineRun, TheRobotHearsOfAJobsEndBeforeTheNextQueuedJobBegins) {
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  Settings().ShowResultBox = FlagOn;
  const int firstDrive = AddRecorder(6001, 1);
  const int secondDrive = AddRecorder(6002, 1);
  const int running = OpenTimedJob(JobKindImage, {firstDrive}, 1, 2);
  const int queued = OpenTimedJob(JobKindImage, {secondDrive}, 1, 2);
  Arm(running);
  StartJob(queued);
  ASSERT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Queued);
  // The result box is modal: the other jobs step while it is up.
  questions_.respond = [&](const Question& question) {
    if (question.text.find("Met succes voltooid") != std::string::npos)
      RunUntil([&] { return robot.IndexOf("begin", 6002) >= 0; }, 5000);
    Answer answer;
    answer.button = 0;
    return answer;
  };
  EXPECT_EQ(RunToEnd(running), JobRunStateCode::Succeeded);
  EXPECT_EQ(RunToEnd(queued), JobRunStateCode::Succeeded);
  ASSERT_GE(robot.IndexOf("begin", 6002), 0);
  EXPECT_LT(robot.IndexOf("end", 6001), robot.IndexOf("begin", 6002));
}

// --- The server job ---

TEST_F(JobEngineRun, AServerJobGoesBackToStandbyAndDeletesTheSubmission) {
  const int recorder = AddRecorder(5001);
  const int slot = OpenTimedJob(JobKindServer, {recorder}, 1, 2);
  const std::vector<std::string> submission = {"JJRJ001.dcp", "JJRJ001.qzf", "JJRJ001.go1",
                                               "JJRJ001.go2", "JJRJ001.gr"};
  const std::vector<std::string> others = {"JJRJ0010.dcp", "JJRJ002.gr", "JJRJ002.dcp"};
  for (const std::string& name : submission) folder_.Write("server/" + name, "x");
  for (const std::string& name : others) folder_.Write("server/" + name, "x");
  Jobs().Record(slot).ImagePath = folder_.File("server/JJRJ001.dcp");
  Settings().ShowResultBox = FlagOn;
  Arm(slot);
  ASSERT_TRUE(RunUntil([slot] {
    return Jobs().RunState(slot).RunState == JobRunStateCode::PausedOrStandby &&
           Jobs().RunState(slot).GoodCount == 1;
  }));
  EXPECT_TRUE(Logged(slot, 109));
  EXPECT_EQ(WindowOf(slot).GoStatusText(), "Standby");
  QTimer& timer = TimedWindowOf(slot).Timer();
  EXPECT_TRUE(timer.isActive());
  EXPECT_EQ(timer.interval(), ScaledMs(5000));
  for (const std::string& name : submission)
    EXPECT_FALSE(std::filesystem::exists(folder_.File("server/" + name))) << name;
  for (const std::string& name : others)
    EXPECT_TRUE(std::filesystem::exists(folder_.File("server/" + name))) << name;
  EXPECT_TRUE(questions_.texts.empty()) << "no result box for a server job";
}

// --- Start and the queue ---

TEST_F(JobEngineRun, AStartThatGivesUpGivesBackOnlyWhatItTook) {
  struct Case {
    const char* what;
    std::int32_t kind;
    int copies;
    bool otherJobRuns;
    const char* question;
  };
  const Case cases[] = {
      {"copies question cancelled", JobKindImage, 1, false, "Wilt u evenveel kopieën"},
      {"names refused", JobKindData, 2, false, nullptr},
      {"names refused while another job runs", JobKindData, 2, true, nullptr},
  };
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  const int otherDrive = AddRecorder(5003);
  JobExecutionHooks().scanJobFiles = [](int, int) { return false; };
  // Another holder keeps packet writing suspended: a resume too many shows.
  ASSERT_TRUE(SuspendPacketWriting());
  const std::uint32_t suspensions = ProgramPacketWriting().SuspensionCount();
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    PhaseEngine::reservations.clear();
    questions_.texts.clear();
    questions_.respond = [](const Question& question) {
      return question.buttons.size() == 3 ? Answer::Cancel() : Answer{};
    };
    const int other = OpenTimedJob(JobKindImage, {otherDrive}, 1, 2);
    if (entry.otherJobRuns) Jobs().RunState(other).RunState = JobRunStateCode::Recording;
    const int slot = OpenTimedJob(entry.kind, {first, second}, entry.copies, 2);
    Jobs().Record(slot).EntryCount = 1;

    StartJob(slot);
    EXPECT_EQ(Jobs().RunState(slot).RunState, JobRunStateCode::Idle);
    if (entry.question) {
      EXPECT_TRUE(questions_.Asked(entry.question));
    }
    EXPECT_TRUE(PhaseEngine::reservations.empty()) << "nothing reserved, nothing released";
    EXPECT_EQ(ProgramPacketWriting().SuspensionCount(), suspensions);
    const std::vector<std::string>& log = WindowOf(slot).log;
    EXPECT_EQ(log.empty() ? "" : log.back(), "enable") << "the window is enabled again";
    EXPECT_FALSE(TimedWindowOf(slot).Timer().isActive());
    Jobs().RunState(other).RunState = JobRunStateCode::Idle;
    CloseTimedJob(slot);
    CloseTimedJob(other);
  }
}

TEST_F(JobEngineRun, AQueuedJobHoldsItsDrivesAndPacketWritingUntilItLeavesTheQueue) {
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  const int running = OpenTimedJob(JobKindImage, {first}, 1, 2);
  Jobs().RunState(running).RunState = JobRunStateCode::Recording;
  const int queued = OpenTimedJob(JobKindImage, {second}, 1, 2);
  const std::uint32_t suspensions = ProgramPacketWriting().SuspensionCount();

  StartJob(queued);
  EXPECT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Queued);
  EXPECT_EQ(PhaseEngine::reservations,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{5002, -1}}));
  EXPECT_EQ(ProgramPacketWriting().SuspensionCount(), suspensions + 1);
  EXPECT_EQ(RunningJobsText(), "1 taak/taken actief, 1 taak/taken in wachtrij");

  StopJob(queued);
  EXPECT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Idle);
  EXPECT_EQ(PhaseEngine::reservations,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{5002, -1}, {5002, 0}}));
  EXPECT_EQ(ProgramPacketWriting().SuspensionCount(), suspensions);
}

TEST_F(JobEngineRun, TheQueueWaitsForAJobStartedWhileItWaitedToStartTheNext) {
  const int first = AddRecorder(5001);
  const int second = AddRecorder(5002);
  const int third = AddRecorder(5003);
  // The queue waits 3 seconds after a job's end, then half a second after
  // giving the next job's window the focus.
  for (const int startedDuring : {3000, 500}) {
    SCOPED_TRACE(startedDuring);
    PhaseEngine::reservations.clear();
    const int running = OpenTimedJob(JobKindImage, {first}, 1, 2);
    const int queued = OpenTimedJob(JobKindImage, {second}, 1, 2);
    const int late = OpenTimedJob(JobKindImage, {third}, 1, 2);
    // The late job runs long enough to outlast the queue's waits.
    PhaseEngine::plan = [late](int, const PhaseStart& start) {
      Operation operation;
      if (start.slot == late) operation.polls = 30;
      return operation;
    };
    Arm(running);
    StartJob(queued);
    ASSERT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Queued);
    // The user starts another job meanwhile.
    bool lateStarted = false;
    onWait_ = [&](const Wait& wait) {
      if (wait.ms != startedDuring || lateStarted) return;
      lateStarted = true;
      StartJob(late);
    };
    EXPECT_EQ(RunToEnd(running), JobRunStateCode::Succeeded);
    ASSERT_TRUE(lateStarted);
    EXPECT_TRUE(IsActiveState(Jobs().RunState(late).RunState));
    EXPECT_EQ(Jobs().RunState(queued).RunState, JobRunStateCode::Queued);
    EXPECT_EQ(RunToEnd(late), JobRunStateCode::Succeeded);
    EXPECT_EQ(RunToEnd(queued), JobRunStateCode::Succeeded);
    EXPECT_EQ(PhaseEngine::Reservations(-1), PhaseEngine::Reservations(0));
    onWait_ = nullptr;
    for (int slot : {late, queued, running}) CloseTimedJob(slot);
  }
}

// --- Jobs that go away during a wait ---

// Closes the job at its n-th wait, for every n a run has, and reopens
// another job in its slot in the second pass: every step must let go of the
// slot's tables across its waits.
TEST_F(JobEngineRun, AJobClosedDuringAnyOfItsWaitsLeavesTheEngineSound) {
  RobotScript robot;
  SetRobotics(&robot);
  SetRoboticsConnected(true);
  robot.beginAnswer = kRobotBeginWait;
  robot.movesTakeAPoll = true;
  const int recorder = AddRecorder(6001, 1);
  // Slots 1 to 4 stay open, so the job's slot 5 is dropped when it closes.
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i) idle.push_back(OpenTimedJob(JobKindImage, {recorder}, 1, 2));
  for (const bool reopen : {false, true}) {
    for (int closeAt = 1;; ++closeAt) {
      SCOPED_TRACE(::testing::Message()
                   << (reopen ? "reopened" : "closed") << " at wait " << closeAt);
      const int slot = OpenTimedJob(JobKindImage, {recorder}, 2, 3);
      ASSERT_EQ(slot, 5);
      Jobs().Record(slot).VerifyEvery = 0;
      int seen = 0;
      bool closed = false;
      onWait_ = [&](const Wait& wait) {
        if (closed || wait.slot != slot || ++seen != closeAt) return;
        closed = true;
        CloseTimedJob(slot);
        if (reopen) OpenTimedJob(JobKindImage, {recorder}, 1, 2);
      };
      Arm(slot);
      ASSERT_TRUE(RunUntil([&] { return closed || Ended(slot); }));
      // Whatever of the step is left runs out.
      LetEventsRun(2000);
      onWait_ = nullptr;
      if (Jobs().IsOpen(slot)) CloseTimedJob(slot);
      if (!closed) {
        // The whole run had its begin wait, robot moves and verify pauses.
        EXPECT_GT(closeAt, 20);
        break;
      }
    }
  }
  EXPECT_EQ(CountOpenJobs(), 4);
}

}  // namespace
}  // namespace velto
