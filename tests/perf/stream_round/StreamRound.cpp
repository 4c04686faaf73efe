// What the stream loop and the robot's moves add to the engine's work. The
// whole program (started as its main starts it, with the robotics module
// and the default bench's two-recorder robot) runs a stream job whose input
// bin holds two masters, each followed by eight blanks: the masters are
// read into the temporary image and the blanks recorded in rounds of two.
// Then the engine alone does the same reads and writes on the same units,
// the discs put into the trays by hand; its calls are timed, and apart from
// them the bench's own work for each disc put into a tray (it shows a data
// disc's files in the drive letter's folder, which no real drive does).
// Inside the job the engine's reads and writes and the robot's moves are
// timed on their way through; the rest is the stream loop's own steps. On
// both sides the reads and writes end at the status call that sees them
// end, which also shows each recorded copy's files in its drive letter's
// folder (links to the master's, once the bench has compared the bytes).
// The two take turns, each going first in every other repeat; each repeat
// gives its own ratios (of two runs side by side, under the same load), and
// the verdicts are on the medians of those; the medians of the times are
// shown with them. Everything runs at time scale 0.
// What the loop and the moves add is also judged on its own: the job's time
// outside its reads and writes, against the engine alone. A virtual disk's
// write speed can swing by a fifth between two runs of ten gigabytes, more
// than the whole of what is measured; that figure does not swing with it.
// The masters are full CDs by default, as the masters a stream job copies
// are; with smaller ones the fixed cost of each disc swap weighs more.
//   stream_round [--size-mb 650] [--repeats 3] [--no-letters 1] [--folder DIR]
// With --no-letters 1 the robot's recorders have no drive letter on the
// bench, which then keeps no folder of their discs' files: the figures
// without that work of the simulated hardware.
// The folder (default: a new one under /tmp) holds the data folder, the
// bench and the temporary folder; a folder on tmpfs (/dev/shm) leaves the
// disk's write-back out of the times. On a disk, each side's files are
// flushed after it and the sample masters before it, outside the timed
// window, so that neither side's time holds the write-back of files the
// other wrote. The program reports; it fails (exit code 1) only when a run
// could not be made.

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QzEngine.h"
#include "app/editors/JobWindowBase.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobRunState.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobStart.h"
#include "app/engine/NewJob.h"
#include "app/engine/Robotics.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/startup/MainWindowCommands.h"
#include "app/startup/Program.h"
#include "common/Clock.h"
#include "common/Questions.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/Media.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/qz/QzEngineClient.h"
#include "tests/perf/Figures.h"
#include "tests/perf/ProgramFolder.h"
#include "tests/perf/ProgramRun.h"

namespace velto {
namespace {

using perf::LoadAverage;
using perf::Median;
using SteadyClock = std::chrono::steady_clock;
constexpr int kMasters = 2;
constexpr int kBlanksPerMaster = 8;
constexpr std::int32_t kRecorders[] = {bench::kDefaultRobotTop, bench::kDefaultRobotBottom};
constexpr int kRecorderCount = 2;
constexpr double kTarget = 1.15;
constexpr int kSectorsPerMb = 512;
constexpr std::int32_t kActionRecord = 2;

struct Options {
  int sizeMb = 650;
  int repeats = 3;
  bool noLetters = false;
  std::string folder;
};

Options Parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--size-mb") options.sizeMb = std::clamp(std::atoi(argv[i + 1]), 1, 650);
    if (name == "--repeats") options.repeats = std::max(1, std::atoi(argv[i + 1]));
    if (name == "--folder") options.folder = argv[i + 1];
    if (name == "--no-letters") options.noLetters = std::atoi(argv[i + 1]) != 0;
  }
  return options;
}

double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// What a benchctl command line prints; empty, with the reason on stderr, when refused.
std::string Benchctl(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  if (bench::RunBenchCtl(arguments, out, err) != 0) {
    std::fprintf(stderr, "benchctl refused: %s", err.str().c_str());
    return std::string();
  }
  return out.str();
}

// A written data CD of the size (into the unit when one is given): its id.
std::string SampleMaster(int sizeMb, const std::string& unit = std::string()) {
  std::vector<std::string> arguments = {"sample", "data-cd"};
  if (!unit.empty()) arguments.push_back(unit);
  arguments.insert(arguments.end(), {"--sectors", std::to_string(sizeMb * kSectorsPerMb)});
  const std::string said = Benchctl(arguments);
  return said.substr(0, said.find(' '));
}

// The engine's reads and writes inside the job, each from its start to the
// first status that tells the job it ended, timed on the way through.
class EngineOperationMeter {
public:
  explicit EngineOperationMeter(qz::QzEngineClient& engine) : engine_(engine) {
    save = std::exchange(engine.QzSaveDiscImage, &Save);
    write = std::exchange(engine.QzWriteImage, &Write);
    running = std::exchange(engine.QzRunningStatus, &Running);
    started.clear();
    seconds = 0;
  }
  ~EngineOperationMeter() {
    engine_.QzSaveDiscImage = save;
    engine_.QzWriteImage = write;
    engine_.QzRunningStatus = running;
  }
  static double Seconds() { return seconds; }

private:
  static std::int32_t Started(std::int32_t handle, std::int32_t result) {
    if (result >= 0) started[handle] = SteadyClock::now();
    return result;
  }
  static std::int32_t Save(std::int32_t handle, std::int32_t unit, const char* path,
                           std::int32_t speed, std::int32_t flags) {
    return Started(handle, save(handle, unit, path, speed, flags));
  }
  static std::int32_t Write(std::int32_t handle, std::int32_t count, const std::int32_t* units,
                            std::int32_t speed, std::int32_t flags, std::int32_t cache,
                            const char* path) {
    return Started(handle, write(handle, count, units, speed, flags, cache, path));
  }
  static std::int32_t Running(std::int32_t handle, std::int32_t abort, std::int32_t* done,
                              std::int32_t* total) {
    const std::int32_t status = running(handle, abort, done, total);
    const auto operation = started.find(handle);
    if (status != QZ_RUNNING && operation != started.end()) {
      seconds += SecondsSince(operation->second);
      started.erase(operation);
    }
    return status;
  }

  static inline decltype(&::QzSaveDiscImage) save = nullptr;
  static inline decltype(&::QzWriteImage) write = nullptr;
  static inline decltype(&::QzRunningStatus) running = nullptr;
  static inline std::map<std::int32_t, SteadyClock::time_point> started;
  static inline double seconds = 0;
  qz::QzEngineClient& engine_;
};

// The robot's moves in the job, each from its post to the first look that
// finds it ended (moves of the two recorders may overlap), passed on to the
// robotics library the program loaded.
class RobotMoveMeter : public RoboticsInterface {
public:
  RobotMoveMeter() : robotics_(Robotics()) { SetRobotics(this); }
  ~RobotMoveMeter() override { SetRobotics(robotics_); }
  double Seconds() const { return seconds_; }
  int Moves() const { return moves_; }

  int Robo_Services(int unitOrMode, int value) override {
    return robotics_->Robo_Services(unitOrMode, value);
  }
  int Robo_JobBeginsOrEnds(const std::vector<std::int32_t>& units, int count, int what) override {
    return robotics_->Robo_JobBeginsOrEnds(units, count, what);
  }
  int Robo_PostMoveDisc(int unit, int action, int robotSet, int mode) override {
    const int answer = robotics_->Robo_PostMoveDisc(unit, action, robotSet, mode);
    if (answer == 1) posted_[unit] = SteadyClock::now();
    return answer;
  }
  int Robo_CheckMoveDisc(int unit) override {
    const int answer = robotics_->Robo_CheckMoveDisc(unit);
    const auto move = posted_.find(unit);
    if (answer != kRobotMoving && move != posted_.end()) {
      seconds_ += SecondsSince(move->second);
      ++moves_;
      posted_.erase(move);
    }
    return answer;
  }
  int Robo_PostMoveAndPrint(int unit, int request, int robotSet, std::string& discFacePath,
                            const std::string& secondText, int copyNumber) override {
    return robotics_->Robo_PostMoveAndPrint(unit, request, robotSet, discFacePath, secondText,
                                            copyNumber);
  }
  int Robo_CheckPrinting(int unit) override { return robotics_->Robo_CheckPrinting(unit); }
  int Robo_CheckAccumulator(int unit) override { return robotics_->Robo_CheckAccumulator(unit); }

private:
  RoboticsInterface* robotics_;
  std::map<int, SteadyClock::time_point> posted_;
  double seconds_ = 0;
  int moves_ = 0;
};

struct StreamTimes {
  double total = -1;  // seconds from Start to the job's end; -1 when it failed
  double engine = 0;  // the engine's reads and writes in it
  double robot = 0;   // the robot's moves in it (summed over both recorders)
  int moves = 0;
};

struct EngineTimes {
  double total = -1;  // seconds of the engine's own calls; -1 when they failed
  double reads = 0;
  double writes = 0;
  double swaps = 0;  // the discs put into the trays by hand, the bench's own work
};

class StreamRound {
public:
  // noLetters: the robot's recorders lose their drive letters on the bench,
  // which then keeps no folder of their discs' files.
  StreamRound(std::string folder, int sizeMb, bool noLetters)
      : folder_(std::move(folder)), sizeMb_(sizeMb), noLetters_(noLetters) {}

  bool Start() {
    InstallAnswerer(&questions_);
    program_.Commands().newJob = [](int index) { NewJob(index); };
    WireMainCommands(program_);
    program_.Commands().showStarter = nullptr;
    if (program_.Start("") != Program::StartResult::Running)
      return Fail("the program did not start");
    if (!HasRobotRecorders())
      return Fail(
          "no robot serves the bench's recorders: is the robotics module beside the program?");
    AppSettings& settings = Settings();
    settings.TempFolder = folder_ + "/temp/";
    std::filesystem::create_directories(settings.TempFolder);
    settings.CheckReadSpeed = 0;
    settings.ShowConfirmation = 0;
    settings.ShowResultBox = 0;
    settings.PauseAfterRound = 0;
    settings.PlaySounds = 0;
    return true;
  }

  void End() {
    if (program_.QueryUnload()) program_.Unload();
    InstallAnswerer(nullptr);
  }

  // The stream job through the program: Start to the job's end.
  StreamTimes TimeStreamJob() {
    if (!FreshBench() || !StackInputBin()) return {};
    const int slot = NewJob(NewJobIndexOfKind(JobKindStream));
    if (slot == 0 || Jobs().Record(slot).RecorderCount != kRecorderCount) {
      Fail("the stream job did not take the robot's two recorders");
      return {};
    }
    Jobs().Record(slot).Action = kActionRecord;
    // The job's log lines, to tell why a run failed.
    std::vector<std::string> logged;
    const auto logAdd = JobExecutionHooks().logAdd;
    JobExecutionHooks().logAdd = [&](int job, int code, const std::string& text) {
      if (job == slot) logged.push_back(std::to_string(code) + " " + text);
      if (logAdd) logAdd(job, code, text);
    };
    StreamTimes times;
    EngineOperationMeter engine(*RecordingEngine());
    RobotMoveMeter robot;
    perf::FlushFileSystem(folder_);
    const auto start = SteadyClock::now();
    StartJob(slot);
    const bool ended = perf::RunEventsUntil([&] { return perf::JobEnded(slot); });
    times.total = SecondsSince(start);
    perf::FlushFileSystem(folder_);
    times.engine = EngineOperationMeter::Seconds();
    times.robot = robot.Seconds();
    times.moves = robot.Moves();
    const JobRunState& state = Jobs().RunState(slot);
    if (!ended || state.RunState != JobRunStateCode::Succeeded ||
        state.GoodCount != kMasters * kBlanksPerMaster || questions_.asked != 0) {
      std::fprintf(stderr, "the stream job ended in run state %d with %d good discs: %s\n",
                   static_cast<int>(state.RunState), state.GoodCount, state.ErrorText.c_str());
      for (const std::string& line : logged) std::fprintf(stderr, "  %s\n", line.c_str());
      times.total = -1;
      failed_ = true;
    }
    JobExecutionHooks().logAdd = logAdd;
    CloseJobs();
    return times;
  }

  // The engine alone: each master read from the top recorder into an image,
  // then its blanks recorded two at a time; the trays filled by hand.
  EngineTimes TimeEngineAlone() {
    EngineTimes times;
    qz::QzEngineClient* engine = RecordingEngine();
    if (!engine || !FreshBench()) {
      Fail("no engine");
      return times;
    }
    const std::string image = folder_ + "/temp/engine-alone.dcp";
    const std::int32_t handle = engine->QzOpenHandle();
    const std::vector<std::int32_t> units(std::begin(kRecorders), std::end(kRecorders));
    bool good = handle >= 0;
    for (int master = 0; master < kMasters && good; ++master) {
      const std::string id = SampleMaster(sizeMb_);
      perf::FlushFileSystem(folder_);
      good = !id.empty() && Timed(times.swaps, [&] {
        return PutIntoTrays({id});
      }) && Timed(times.reads, [&] {
        return Operation(*engine, handle, {kRecorders[0]}, [&] {
          return engine->QzSaveDiscImage(handle, kRecorders[0], image.c_str(), QZ_SPEED_MAX, 0);
        });
      });
      for (int round = 0; good && round < kBlanksPerMaster / kRecorderCount; ++round) {
        good = Timed(times.swaps,
                     [&] {
                       return PutIntoTrays({"", ""});
                     }) &&
               Timed(times.writes, [&] {
                 return Operation(*engine, handle, units, [&] {
                   return engine->QzWriteImage(handle, kRecorderCount, units.data(), QZ_SPEED_MAX,
                                               0, 0, image.c_str());
                 });
               });
      }
    }
    engine->QzCloseHandle(handle);
    perf::FlushFileSystem(folder_);
    std::filesystem::remove(image);
    if (!good) {
      Fail("the engine's reads and writes failed");
      return times;
    }
    times.total = times.reads + times.writes;
    return times;
  }

  bool Failed() const { return failed_; }

private:
  static bool HasRobotRecorders() {
    for (std::int32_t unit : kRecorders) {
      const int drive = Drives().IndexOfUnit(unit);
      if (drive < 0 || Drives()[drive].RobotIndex == 0) return false;
    }
    return true;
  }

  // The default bench again, with its recorded discs gone.
  bool FreshBench() {
    if (Benchctl({"reset"}).empty()) return Fail("the bench could not be reset");
    if (noLetters_)
      bench::Bench().Update([](bench::BenchState& state) {
        for (std::int32_t id : kRecorders) bench::FindUnit(state, id)->letter = ' ';
      });
    return true;
  }

  bool StackInputBin() {
    std::vector<std::string> stack = {"robot", "#1", "bin", "right", "stack"};
    for (int master = 0; master < kMasters; ++master) {
      const std::string id = SampleMaster(sizeMb_);
      if (id.empty()) return Fail("no master");
      stack.insert(stack.end(), {id, std::to_string(kBlanksPerMaster)});
    }
    if (Benchctl({"robot", "#1", "bin", "right", "clear"}).empty() || Benchctl(stack).empty())
      return Fail("the input bin could not be stacked");
    return true;
  }

  // Puts discs into the recorders' trays by hand, as the robot would: for
  // each recorder from the top a disc of the shelf, or "" for a new blank.
  static bool PutIntoTrays(const std::vector<std::string>& discs) {
    return bench::Bench().Update([&](bench::BenchState& state) {
      for (std::size_t i = 0; i < discs.size(); ++i) {
        bench::Unit* unit = bench::FindUnit(state, kRecorders[i]);
        std::vector<std::string>& shelf = bench::ShelfOf(state);
        if (!unit->tray.disc.empty()) shelf.push_back(unit->tray.disc);
        shelf.erase(std::remove(shelf.begin(), shelf.end(), discs[i]), shelf.end());
        unit->tray.disc = discs[i].empty() ? bench::AddBlank(state, bench::kCdR) : discs[i];
        unit->tray.open = false;
      }
    });
  }

  // Adds the seconds of the step to the sum; false when it failed.
  static bool Timed(double& sum, const std::function<bool()>& step) {
    const auto begin = SteadyClock::now();
    if (!step()) return false;
    sum += SecondsSince(begin);
    return true;
  }

  // Starts one engine operation and waits for it, polling as often as the
  // engine can answer; false when it or a unit failed.
  static bool Operation(qz::QzEngineClient& engine, std::int32_t handle,
                        const std::vector<std::int32_t>& units,
                        const std::function<std::int32_t()>& start) {
    if (start() < 0) return false;
    std::int32_t status = QZ_RUNNING;
    while ((status = engine.QzRunningStatus(handle, 0, nullptr, nullptr)) == QZ_RUNNING)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool good = status == QZ_OK;
    for (std::int32_t unit : units)
      good = good && engine.QzUnitStatus(handle, unit, nullptr, nullptr) == 1;
    return good;
  }

  static void CloseJobs() {
    for (int slot = 1; slot <= Jobs().Count(); ++slot) {
      if (!Jobs().IsOpen(slot)) continue;
      if (auto* window = dynamic_cast<JobWindowBase*>(Jobs().Window(slot))) window->Unload();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  bool Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    failed_ = true;
    return false;
  }

  std::string folder_;
  int sizeMb_;
  bool noLetters_;
  Program program_;
  perf::NoQuestions questions_;
  bool failed_ = false;
};

const char* Verdict(bool pass) { return pass ? "PASS" : "FAIL"; }

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  using namespace velto;
  const Options options = Parse(argc, argv);
  const std::string folder = perf::PrepareProgramFolder(options.folder, "stream-round");
  if (folder.empty()) return 1;
  // The bench lies in the data folder, as the program's own default bench
  // does: the robot's driver and the module's INI are installed for it, so
  // the module knows its recorders without asking.
  ::setenv("VELTODVD_BENCH", (folder + "/home/bench").c_str(), 1);
  QApplication app(argc, argv);
  StreamRound round(folder, options.sizeMb, options.noLetters);
  if (!round.Start()) return 1;
  // One run of each that is not counted: the first job and the first
  // recording of a process pay for what every later one finds ready.
  if (round.TimeStreamJob().total < 0 || round.TimeEngineAlone().total < 0) return 1;
  std::vector<double> jobs, jobEngines, robots, rests, engines, reads, writes, swaps, loads;
  // Each repeat's own ratios, of two runs side by side under the same load.
  std::vector<double> ratios, withSwapsRatios, addedRatios;
  int moves = 0;
  for (int i = 0; i < options.repeats && !round.Failed(); ++i) {
    const bool jobFirst = i % 2 == 0;
    EngineTimes engine;
    if (!jobFirst) engine = round.TimeEngineAlone();
    const StreamTimes job = round.Failed() ? StreamTimes{} : round.TimeStreamJob();
    if (jobFirst && !round.Failed()) engine = round.TimeEngineAlone();
    if (round.Failed()) break;
    jobs.push_back(job.total);
    jobEngines.push_back(job.engine);
    robots.push_back(job.robot);
    rests.push_back(job.total - job.engine - job.robot);
    moves = job.moves;
    loads.push_back(LoadAverage());
    engines.push_back(engine.total);
    reads.push_back(engine.reads);
    writes.push_back(engine.writes);
    swaps.push_back(engine.swaps);
    ratios.push_back(job.total / engine.total);
    withSwapsRatios.push_back(job.total / (engine.total + engine.swaps));
    addedRatios.push_back(1 + (job.total - job.engine) / engine.total);
    std::printf(
        "repeat %d, %s first: stream job %.3f s (its reads and writes %.3f s, %d robot moves "
        "%.3f s), engine alone %.3f s (reads %.3f s, writes %.3f s; discs put into the trays by "
        "hand %.3f s), ratio %.3f (%.3f with the swaps, %.3f added), load %.2f\n",
        i + 1, jobFirst ? "job" : "engine", job.total, job.engine, job.moves, job.robot,
        engine.total, engine.reads, engine.writes, engine.swaps, ratios.back(),
        withSwapsRatios.back(), addedRatios.back(), loads.back());
  }
  round.End();
  if (round.Failed() || jobs.empty()) {
    std::fprintf(stderr, "a run failed; the folder %s is left as it was\n", folder.c_str());
    return 1;
  }
  const double job = Median(jobs);
  const double engine = Median(engines);
  const double ratio = Median(ratios);
  std::printf(
      "%d masters of %d MB, %d blanks each, on %d robot recorders%s, time scale 0, "
      "median of %zu\n",
      kMasters, options.sizeMb, kBlanksPerMaster, kRecorderCount,
      options.noLetters ? " without drive letters" : "", jobs.size());
  std::printf("%-48s %10s  %s\n", "figure", "value", "target");
  std::printf("%-48s %10.3f\n", "stream job through the program (s)", job);
  std::printf("%-48s %10.3f\n", "  its reads and writes, start to seen ended (s)",
              Median(jobEngines));
  std::printf("%-48s %10.3f\n",
              ("  its " + std::to_string(moves) + " robot moves, post to seen ended (s)").c_str(),
              Median(robots));
  std::printf("%-48s %10.1f\n", "    a robot move, on average (ms)",
              moves > 0 ? Median(robots) * 1000 / moves : 0.0);
  std::printf("%-48s %10.3f\n", "  the rest: the stream loop's own steps (s)", Median(rests));
  std::printf("%-48s %10.3f\n", "engine alone, same reads and writes (s)", engine);
  std::printf("%-48s %10.3f\n", "  its two master reads (s)", Median(reads));
  std::printf("%-48s %10.3f\n", "  its eight rounds of two copies (s)", Median(writes));
  std::printf("%-48s %10.3f\n", "the bench's own work for the same disc swaps (s)", Median(swaps));
  std::printf("%-48s %10.3f  < %.2f  %s\n", "stream job / engine alone (median of repeats')",
              ratio, kTarget, Verdict(ratio > 0 && ratio < kTarget));
  // The bench shows a data disc's files in a drive letter's folder whenever
  // one enters a tray; no real drive does, so that share is shown.
  const double withSwaps = Median(withSwapsRatios);
  std::printf("%-48s %10.3f  < %.2f  %s\n", "stream job / (engine alone + bench swaps)", withSwaps,
              kTarget, Verdict(withSwaps < kTarget));
  // The loop's steps and the moves (with the bench's work inside them),
  // whatever the disk did to the reads and writes.
  const double added = Median(addedRatios);
  std::printf("%-48s %10.3f  < %.2f  %s\n", "1 + (job - its reads and writes) / engine alone",
              added, kTarget, Verdict(added < kTarget));
  std::printf("%-48s %10.2f\n", "machine load (1 min), median of the repeats", Median(loads));
  if (options.folder.empty()) std::filesystem::remove_all(folder);
  return 0;
}
