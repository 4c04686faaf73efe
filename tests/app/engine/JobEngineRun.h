/*
 * Replaces the calls of the engine client with static functions that keep one scripted operation
 * per handle, so that JobEngineTick runs against results the test has chosen. A test opens a job
 * with OpenTimedJob and readies it with Arm; from then on the window's timer calls Step, which
 * ticks the engine. Writes that a tick starts are recorded in PhaseEngine, and the status polls of
 * later ticks bring them to their end. Log entries, waits, robot calls and questions pile up in
 * vectors that the test reads afterwards. The scripted state is static and outlives a test, so
 * SetUp has to install it anew before a test scripts anything.
 */
#pragma once
// The job engine's test bench: a recording engine and a robot whose answers
// the test writes, scripted questions, and job windows with real timers
// (scaled by the test clock) that step the engine as the program's windows
// do. Shared by the engine's run tests and the Start tests.

#include <gtest/gtest.h>

#include <QApplication>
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
#include "EventWait.h"
#include "ScriptedEngine.h"
#include "ScriptedRobotics.h"
#include "TempFolder.h"
#include "app/engine/DiscDisposal.h"
#include "app/engine/JobControl.h"
#include "app/engine/JobEngine.h"
#include "app/engine/JobResults.h"
#include "app/engine/JobStart.h"
#include "app/engine/Robotics.h"
#include "app/engine/ServerJob.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PacketWritingLock.h"
#include "app/shell/Progress.h"
#include "common/Clock.h"
#include "common/Questions.h"

namespace velto::testing {

constexpr double kTimeScale = 0.01;
// At the CD rate of 75 sectors a second this is 359847 / 75 = 4797.96 seconds, just under 80
// minutes.
constexpr std::int32_t kCdBlankSectors = 359847;

// --- The engine's operations, as the test scripts them ---

// One phase handed to the engine (QzWriteTrackImage or QzWriteImage).
struct PhaseStart {
  int slot = 0;
  std::vector<std::int32_t> units;
  std::int32_t speed = 0;
  std::int32_t flags = 0;
  // The test flag is looked at first, so a start that carries both flags counts as 'T'. A start
  // with neither flag is a plain recording, 'R'.
  char Kind() const {
    if (flags & QZ_FLAG_TEST) return 'T';
    return (flags & QZ_FLAG_VERIFY) ? 'V' : 'R';
  }
};

// How an operation on a handle goes: running for a number of polls (or
// until a condition holds), then the running status and each unit's result.
struct Operation {
  // Counts the polls still answered with QZ_RUNNING: with 2, the first two polls say running and
  // the third ends the operation. It is not used when doneWhen is set.
  int polls = 2;
  std::function<bool()> doneWhen;
  // The status RunningStatus gives once the operation has ended by itself, so an error here makes
  // the whole phase fail. An aborted operation answers 81 instead.
  std::int32_t running = QZ_OK;
  std::map<std::int32_t, std::int32_t> unitResults;  // QZ_OK for the others
  bool finished = false;
  bool aborted = false;
};

// The job slots' engine handles are kHandleBase + slot.
constexpr std::int32_t kHandleBase = 100;

// The replacement calls are static functions and receive no object, so everything they read or
// record has to be static too.
struct PhaseEngine {
  static inline std::vector<PhaseStart> starts;
  static inline int reads = 0;
  // Keyed by engine handle. A new phase or read on a handle overwrites the previous operation, so
  // its status is gone from then on.
  static inline std::map<std::int32_t, Operation> operations;
  // The operation of the n-th phase (from 0); a plain good phase without it.
  static inline std::function<Operation(int index, const PhaseStart&)> plan;
  // Runs after the start is recorded and its operation stored, but before the engine's call
  // returns, so a test can still change operations for that handle here.
  static inline std::function<void(const PhaseStart&)> onStart;
  // Copied into the operation when a read starts; setting it later does not touch a read already
  // under way. Left empty, the read ends after the default number of polls.
  static inline std::function<bool()> readDoneWhen;
  static inline std::vector<std::pair<std::int32_t, std::int32_t>> reservations;
  static inline std::map<std::int32_t, std::int32_t> maxSpeedMode;
  // The battery of every recorder: its power source (0: no reading) and
  // the seconds it has left.
  static inline std::int32_t batterySource = 0;
  static inline std::int32_t batterySeconds = 0;

  // The base script is installed first, so that the calls assigned below replace its entries. All
  // scripts and records are emptied as well, which means a test must set plan, onStart and the
  // rest after this has run.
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
    batterySource = 0;
    batterySeconds = 0;
    qz::QzEngineClient& client = ScriptedEngine::client;
    client.QzReserveUnit = &Reserve;
    client.QzWriteTrackImage = &WriteImage;
    client.QzWriteImage = &WriteImage;
    client.QzCopyDisc = &CopyDisc;
    client.QzSaveDiscImage = &SaveDiscImage;
    client.QzRunningStatus = &RunningStatus;
    client.QzUnitStatus = &UnitStatus;
    client.QzMaxSpeedMode = &MaxSpeedMode;
    client.QzBatteryStatus = &Battery;
    client.QzImageDiscInfo = &NoImageInfo;
  }

  // One letter per phase in starting order, over all jobs: a test run, a recording and a
  // verification give "TRV".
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
  // Starts a phase without doing any work: the status calls carry it on from the stored operation.
  // The slot is recovered from the handle, so handle 102 belongs to job 2.
  static std::int32_t WriteImage(std::int32_t handle, std::int32_t count, const std::int32_t* units,
                                 std::int32_t speed, std::int32_t flags, std::int32_t,
                                 const char*) {
    PhaseStart start;
    start.slot = handle - kHandleBase;
    start.units.assign(units, units + count);
    start.speed = speed;
    start.flags = flags;
    // Taken before the start is added, so the first phase gets 0. The number runs over all jobs
    // together; a plan for several jobs should tell them apart by start.slot.
    const int index = static_cast<int>(starts.size());
    starts.push_back(start);
    operations[handle] = plan ? plan(index, start) : Operation{};
    if (onStart) onStart(start);
    return QZ_OK;
  }
  // A direct copy is a phase like any other.
  static std::int32_t CopyDisc(std::int32_t handle, std::int32_t, std::int32_t count,
                               const std::int32_t* units, std::int32_t speed, std::int32_t flags,
                               std::int32_t cache) {
    // The unnamed second argument is dropped and the cache value lands in a parameter WriteImage
    // ignores, so a copy leaves the same kind of record as a write from an image.
    return WriteImage(handle, count, units, speed, flags, cache, "");
  }
  static std::int32_t SaveDiscImage(std::int32_t handle, std::int32_t, const char*, std::int32_t,
                                    std::int32_t) {
    // Reads are counted apart from starts, so they neither shift the index given to plan nor show
    // up in Phases(). No image file is written.
    ++reads;
    Operation read;
    read.doneWhen = readDoneWhen;
    operations[handle] = read;
    return QZ_OK;
  }
  // This is the call that moves an operation forward; UnitStatus merely looks. A unit therefore
  // stays at QZ_RUNNING until the handle itself has been polled to its end.
  static std::int32_t RunningStatus(std::int32_t handle, std::int32_t abort, std::int32_t* done,
                                    std::int32_t* total) {
    const auto found = operations.find(handle);
    if (found == operations.end()) return QZ_ERR_HANDLE;
    Operation& operation = found->second;
    // An abort takes effect within the same call, which already answers 81. An operation that had
    // finished before keeps its own result.
    if (abort != 0 && !operation.finished) operation.aborted = operation.finished = true;
    // Progress is filled in before the poll is counted, so the poll that ends an operation still
    // reports 500 of 1000, and the next one reports 1000.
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
    // An abort overrules the scripted unit results: each unit then answers 81. Without an abort, a
    // unit absent from unitResults answers QZ_OK.
    if (operation.aborted) return 81;
    const auto result = operation.unitResults.find(unit);
    return result == operation.unitResults.end() ? QZ_OK : result->second;
  }
  static std::int32_t MaxSpeedMode(std::int32_t unit) {
    const auto found = maxSpeedMode.find(unit);
    return found == maxSpeedMode.end() ? 0 : found->second;
  }
  static std::int32_t Battery(std::int32_t, std::int32_t, std::int32_t* lowest,
                              std::int32_t* charge, std::int32_t*, std::int32_t* remaining,
                              std::int32_t* source, std::int32_t*, std::int32_t* charging,
                              std::int32_t*) {
    // With no power source the outputs stay untouched, so the caller has to go by the result code.
    // Otherwise the five named outputs are written and must point to storage.
    if (batterySource == 0) return QZ_ERR_NOT_SUPPORTED;
    *lowest = 60;
    *charge = 80;
    *remaining = batterySeconds;
    *source = batterySource;
    *charging = 0;
    return QZ_OK;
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

class RobotScript : public ScriptedRobotics {
public:
  // Records the call twice: jobCalls keeps the full unit list, while calls keeps the first unit (0
  // for an empty list) in one sequence with the other robot calls, so that IndexOf can compare
  // their order. beginAnswer is returned for the end of a job too.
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
    // The flag flips on each finished answer: the first is turned into kRobotMoving, the second
    // passes as 1, the third is moving again. It is shared by all units, and answers other than 1
    // pass through without flipping it.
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
  // The object registers itself as the answerer for its whole lifetime. Its destructor leaves no
  // answerer rather than restoring an earlier one, so two of these should not overlap.
  RecordedQuestions() { InstallAnswerer(this); }
  ~RecordedQuestions() override { InstallAnswerer(nullptr); }
  Answer Respond(const Question& question) override {
    texts.push_back(question.text);
    // The text is already recorded here, so respond can look at texts and find the current
    // question last.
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

// Calls back once with the first window of the type that opens modally, as
// the operator sees it.
template <class Window>
class ModalWatch {
public:
  // A modal window blocks the code that opened it but runs its own event loop, in which this timer
  // keeps firing. That lets the callback inspect or close the window. The watch must be created
  // before the window opens and stay alive until then.
  explicit ModalWatch(std::function<void(Window&)> seen) : seen_(std::move(seen)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
      if (!window || !window->isVisible()) return;
      // Stopped before the callback, because the callback may run events itself and would
      // otherwise be called again for the same window.
      timer_.stop();
      ++count;
      seen_(*window);
    });
    timer_.start(1);
  }
  int count = 0;

private:
  std::function<void(Window&)> seen_;
  QTimer timer_;
};

// --- A job window with a real timer ---

class TimedJobWindow : public FakeJobWindow {
public:
  TimedJobWindow(int slot, std::int32_t kind, std::function<void(int)> tick)
      : FakeJobWindow(slot, kind) {
    action_.addItem("Testen en opnemen");
    speed_.addItem("Max", QZ_SPEED_MAX);
    speed_.addItem("16x", 16);
    // Selects 16x, the same speed OpenTimedJob puts in the job's record.
    speed_.setCurrentIndex(1);
    QObject::connect(&timer_, &QTimer::timeout, [this, tick = std::move(tick)] {
      // A server window in standby watches its folder instead of stepping its job.
      if (ServerWaitsForTicket(Slot())) return PollServerFolder(Slot());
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

class JobEngineRun : public JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    SetTimeScaleForTesting(kTimeScale);
    PhaseEngine::Install();
    // A fatal assertion in a called function ends just that function, so a failed base or engine
    // setup has to be checked for here to stop this one.
    ASSERT_FALSE(HasFatalFailure());
    Drives().ProgramHandle = 3;
    JobHooks& hooks = JobExecutionHooks();
    hooks.goEvents = [this](int ms) {
      // The wait is charged to the innermost running step. onWait_ runs before any events do, so a
      // test can change the job's situation in the middle of a step.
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
    // These settings start from zero so that the outcome does not hang on defaults; a test
    // switches on what it examines, after SetUp.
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
    // Timers are stopped first, so that no tick reaches a job while the robot, the drives and the
    // job tables are being taken down.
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
    // Pending events get one pass even for a wait of 0 ms. Other jobs' timers can fire here, so
    // their steps may run nested inside the step that waits.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const std::int64_t realMs = ScaledMs(ms);
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < realMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QThread::msleep(1);
    }
  }
  static bool RunUntil(const std::function<bool()>& done, std::int64_t limitMs = kHangLimitMs) {
    return RunEventsUntil(done, limitMs);
  }
  static bool Ended(int slot) {
    // A closed slot counts as ended, since a job may close itself. The range test below relies on
    // the end states lying side by side in the enumeration, from Succeeded to AbortedByUser.
    if (!Jobs().IsOpen(slot)) return true;
    const JobRunStateCode code = Jobs().RunState(slot).RunState;
    return code >= JobRunStateCode::Succeeded && code <= JobRunStateCode::AbortedByUser;
  }
  static JobRunStateCode RunToEnd(int slot) {
    // A timeout marks the test as failed but does not stop it; the state returned is then whatever
    // the job had reached.
    EXPECT_TRUE(RunUntil([slot] { return Ended(slot); })) << "job " << slot << " did not end";
    return Jobs().RunState(slot).RunState;
  }

  // A recorder holding a blank CD-R.
  int AddRecorder(std::int32_t unit, std::int32_t robotIndex = 0) {
    DriveInfo drive;
    drive.UnitId = unit;
    drive.Name = "Optivex DVR-2216A";
    drive.Firmware = "2.05";
    // A model whose write speed is taken as the job asks (no speed list is read).
    drive.Model = kModelSpeedClassesOnly;
    drive.RobotIndex = robotIndex;
    Drives().Add(drive, KindDvdRw);
    ScriptedUnit& disc = ScriptedEngine::units[unit];
    disc.format = 187;
    disc.discType = 5;
    disc.used = 0;
    disc.free = kCdBlankSectors;
    // Gives the position of the drive just added, not its unit number; OpenTimedJob takes these
    // positions as its recorders.
    return Drives().DriveCount() - 1;
  }

  // A stack is needed because steps nest: when job 1 waits and job 2's timer fires, steps_ holds
  // 1, 2 and a wait in job 2 is charged to 2. Once that step returns, further waits count for 1
  // again.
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
    // WriteImage subtracts the same base to find the slot, so the two must stay in agreement.
    state.EngineHandle = kHandleBase + slot;
    state.JobPath = "/jobs/job" + std::to_string(slot) + ".qzj";
    // The fixture owns the window; the job table gets a plain pointer. CloseTimedJob leaves the
    // object in windows_, so it outlives the job's slot.
    windows_.push_back(
        std::make_unique<TimedJobWindow>(slot, kind, [this](int tick) { Step(tick); }));
    Jobs().SetWindow(slot, windows_.back().get());
    JobListOrder().Add(slot, "Taak " + std::to_string(slot), 0);
    return slot;
  }
  TimedJobWindow& TimedWindowOf(int slot) {
    // The cast is unchecked: use it only for an open slot whose window came from OpenTimedJob.
    return *static_cast<TimedJobWindow*>(Jobs().Window(slot));
  }

  // What Start leaves for the engine: the source described, run state 11
  // and the timer armed.
  void Arm(int slot, std::int32_t sizeSectors = 30000) {
    JobRunState& state = Jobs().RunState(slot);
    state.SizeSectors = sizeSectors;
    state.SourceSessions = 1;
    state.SourceFormat = 209;
    // Copied from the record at this moment, so a test that wants another speed must change the
    // record before calling Arm.
    state.Speed = Jobs().Record(slot).WriteSpeed;
    state.AbortRequested = FlagOff;
    state.ProgressBar = Jobs().Window(slot)->pgrPlus();
    state.RunState = JobRunStateCode::Starting;
    // Armed last, with the state complete. The timer fires only when events run, so the test can
    // still adjust the state after Arm returns.
    SetJobTimer(slot, 1);
  }

  // Closes the job the way its window does when it unloads.
  void CloseTimedJob(int slot) {
    // Stopped before the slot is given up, so that no later tick steps a job that is gone.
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
  // Gives the text of the first matching entry. An empty result can also mean that nothing was
  // logged; Logged tells the two apart.
  std::string TextOf(int slot, int code) const {
    for (const LoggedEvent& event : events_) {
      if (event.job == slot && event.code == code) return event.text;
    }
    return "";
  }
  int CountOf(int slot, int code) const {
    const std::vector<int> codes = Codes(slot);
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }
  // Compares the milliseconds as the engine asked for them, before the time scale shortens them.
  int WaitsOf(int slot, int ms) const {
    return static_cast<int>(std::count_if(waits_.begin(), waits_.end(), [&](const Wait& wait) {
      return wait.slot == slot && wait.ms == ms;
    }));
  }

  TempFolder folder_;
  int logSaves_ = 0;
  std::vector<LoggedEvent> events_;
  std::function<void(const LoggedEvent&)> onEvent_;
  std::vector<Wait> waits_;
  std::function<void(const Wait&)> onWait_;
  std::vector<int> steps_;
  // Installed when the fixture is constructed, so questions are already answered during SetUp.
  RecordedQuestions questions_;
};

}  // namespace velto::testing
