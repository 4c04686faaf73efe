// The robot channel's figures, on the default bench's robot through the
// two-recorder module and the spooler stand-in:
//   - a status read (prime and read the status value, decode the block):
//     the median of N reads (target at most 2 ms);
//   - from a posted move to its frame at the robot, at time scale 1: with
//     no worker running, and, with the worker running, from the robot's
//     end of one move to the next queued frame (target at most one worker
//     cycle, 500 ms, plus 50 ms);
//   - the process's processor time while the worker holds on a jammed
//     robot with its error window open, for S seconds at scale 1 (target
//     below 1 % of one core);
//   - a 20-copy labelled job (each round, as the program's job engine asks:
//     a blank into both recorders, a minute's recording, then move-and-print
//     of both) at scale 0.02 against its nominal time, from two runs at 0.02
//     and 0.04: what the job waits for scales, what the system adds does not
//     (target at most 1.15).
//   robot_channel [--reads 500] [--trials 3] [--hold 60] [--folder DIR]
// Exit code 1 only when a run could not be made.

#include <sys/resource.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "QzEngine.h"
#include "common/Clock.h"
#include "common/RobotProtocol.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/RobotUnit.h"
#include "robotics/Commands.h"
#include "robotics/EngineCalls.h"
#include "robotics/Module.h"
#include "robotics/QzRobo.h"
#include "robotics/RobotChannel.h"
#include "robotics/Waits.h"
#include "tests/perf/RobotModuleRun.h"

namespace velto {
namespace {

using perf::Median;
using perf::ModuleOnBench;
using perf::OnRobot;
using SteadyClock = std::chrono::steady_clock;
constexpr double kReadTargetMs = 2.0;
constexpr double kWorkerCycleMs = 500;
constexpr double kFrameTargetMs = kWorkerCycleMs + 50;
constexpr double kHoldTargetShare = 0.01;
constexpr double kJobTarget = 1.15;
constexpr int kJobCopies = 20;
constexpr double kRecordingMs = 60000;  // nominal, each round
constexpr const char* kPrinter = bench::kDefaultRobotPrinter;

double Milliseconds(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ProcessorSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The spooler's channel, noting when each command frame has reached the robot.
class TimedChannel : public robo::RobotChannel {
public:
  struct Arrival {
    std::uint8_t opcode;
    SteadyClock::time_point at;
  };

  explicit TimedChannel(robo::RobotChannel& inner) : inner_(inner) {}

  std::unique_ptr<robo::RawDocument> StartDocument(const std::string& printer,
                                                   const std::string& name) override {
    auto document = inner_.StartDocument(printer, name);
    if (!document) return nullptr;
    return std::make_unique<TimedDocument>(std::move(document), *this);
  }
  Step PrimeAndRead(const std::string& printer, const std::string& value, void* buffer, std::size_t size,
                    std::size_t* length, unsigned long* error) override {
    return inner_.PrimeAndRead(printer, value, buffer, size, length, error);
  }
  std::vector<robo::LocalPrinter> LocalPrinters() override { return inner_.LocalPrinters(); }
  std::string DriverDirectory() override { return inner_.DriverDirectory(); }

  std::vector<Arrival> Arrivals() {
    std::lock_guard guard(lock_);
    return arrivals_;
  }
  void Forget() {
    std::lock_guard guard(lock_);
    arrivals_.clear();
  }

private:
  class TimedDocument : public robo::RawDocument {
  public:
    TimedDocument(std::unique_ptr<robo::RawDocument> inner, TimedChannel& channel)
        : inner_(std::move(inner)), channel_(channel) {}
    bool Write(const void* data, std::size_t length) override {
      bytes_.append(static_cast<const char*>(data), length);
      return inner_->Write(data, length);
    }
    bool End() override {
      const bool ended = inner_->End();
      if (robot::IsCommandFrame(bytes_)) channel_.Arrived(static_cast<std::uint8_t>(bytes_[2]));
      return ended;
    }

  private:
    std::unique_ptr<robo::RawDocument> inner_;
    TimedChannel& channel_;
    std::string bytes_;
  };

  void Arrived(std::uint8_t opcode) {
    std::lock_guard guard(lock_);
    arrivals_.push_back({opcode, SteadyClock::now()});
  }

  robo::RobotChannel& inner_;
  std::mutex lock_;
  std::vector<Arrival> arrivals_;
};

int WaitForMove(int unit) {
  for (;;) {
    const int answer = QzRobo_CheckMoveDisc(unit);
    if (answer != 2) return answer;
    robo::Pause(250);
  }
}

bool Move(int unit, int action) { return QzRobo_PostMoveDisc(unit, action, 0, 2) == 1 && WaitForMove(unit) == 1; }

// ---- Status reads ------------------------------------------------------------

double MedianStatusReadMs(int reads) {
  std::vector<double> times;
  robo::UnitStatus status;
  for (int i = 0; i < reads; ++i) {
    const auto start = SteadyClock::now();
    if (!robo::QueryUnitStatus(kPrinter, status, true)) return -1;
    times.push_back(Milliseconds(SteadyClock::now() - start));
  }
  return Median(times);
}

// ---- Post to frame -----------------------------------------------------------

struct FrameFigures {
  std::vector<double> idle;     // post -> frame, no worker running
  std::vector<double> running;  // the robot's end of a move -> the next queued frame
};

std::optional<SteadyClock::time_point> FrameTime(const std::vector<TimedChannel::Arrival>& arrivals,
                                                 std::uint8_t opcode) {
  for (const auto& arrival : arrivals)
    if (arrival.opcode == opcode) return arrival.at;
  return std::nullopt;
}

// One trial: a load posted to an idle module, then a job whose first load
// queues the start-of-job check (the arm to the recorder, a quick pick) and
// the load behind it, each sent once the robot ended the move before.
bool FrameTrial(TimedChannel& channel, FrameFigures& figures) {
  channel.Forget();
  const auto posted = SteadyClock::now();
  if (QzRobo_PostMoveDisc(bench::kDefaultRobotTop, 100, 0, 2) != 1) return false;
  if (WaitForMove(bench::kDefaultRobotTop) != 1) return false;
  const auto load = FrameTime(channel.Arrivals(), robot::kMoveRightBinToRecorder);
  if (!load) return false;
  figures.idle.push_back(Milliseconds(*load - posted));
  if (!Move(bench::kDefaultRobotTop, 200)) return false;

  if (QzRobo_JobBeginsOrEnds(nullptr, 1, 1) == 2) return false;
  channel.Forget();
  if (!Move(bench::kDefaultRobotTop, 100)) return false;
  const auto arrivals = channel.Arrivals();
  const auto arm = FrameTime(arrivals, robot::kMoveToRecorder);
  const auto pick = FrameTime(arrivals, robot::kQuickPick);
  if (!arm || !pick) return false;
  // The bench's robot ends an arm move 3 s (nominal) after its frame.
  const auto armDone = *arm + std::chrono::milliseconds(ScaledMs(bench::kRobotShortMoveMs));
  figures.running.push_back(Milliseconds(*pick - armDone));
  const bool unloaded = Move(bench::kDefaultRobotTop, 200);
  QzRobo_JobBeginsOrEnds(nullptr, 0, 2);
  return unloaded;
}

bool MeasureFrames(const std::string& folder, int trials, FrameFigures& figures) {
  TimedChannel channel(robo::Channel());
  ModuleOnBench module(folder, 1.0, &channel);
  if (!module.Started()) return false;
  for (int i = 0; i < trials; ++i)
    if (!FrameTrial(channel, figures)) return false;
  return true;
}

// ---- Holding on an error -------------------------------------------------------

QWidget* ErrorWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "ErrorDialog" && window->isVisible()) return window;
  return nullptr;
}

// The processor share while the worker holds on a jam the operator does not
// clear, its error window open; -1 when the window never came.
double HoldShare(const std::string& folder, int seconds) {
  ModuleOnBench module(folder, 1.0);
  if (!module.Started()) return -1;
  OnRobot([](bench::BenchState&, bench::Robot& robot) { robot.faults.push_back({"jam", 0, robot::kMoveRightBinToRecorder}); });
  if (QzRobo_PostMoveDisc(bench::kDefaultRobotTop, 100, 0, 2) != 1) return -1;
  double share = -1;
  double cpuStart = 0;
  SteadyClock::time_point wallStart;
  bool holding = false;
  QEventLoop loop;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    QWidget* window = ErrorWindow();
    if (!holding) {
      if (!window) return;
      holding = true;
      cpuStart = ProcessorSeconds();
      wallStart = SteadyClock::now();
      look.setInterval(1000);
      return;
    }
    const double wall = Milliseconds(SteadyClock::now() - wallStart) / 1000;
    if (wall < seconds) return;
    share = (ProcessorSeconds() - cpuStart) / wall;
    look.stop();
    if (auto* abort = window ? window->findChild<QPushButton*>("1178") : nullptr) abort->click();
    loop.quit();
  });
  look.start(50);
  // The worker asks for its error window on this thread; without it, no hold.
  QTimer::singleShot(std::chrono::seconds(seconds + 120), &loop, &QEventLoop::quit);
  loop.exec();
  WaitForMove(bench::kDefaultRobotTop);
  return share;
}

// ---- A 20-copy job -------------------------------------------------------------

bool MoveAndPrint(int unit, const std::string& label, int disc) {
  for (;;) {
    char file[ROBO_PATH_SIZE] = {};
    std::strncpy(file, label.c_str(), sizeof file - 1);
    const int answer = QzRobo_PostMoveAndPrint(unit, 2000, 0, file, "", disc);
    if (answer != 2) return answer == 1;
    robo::Pause(500);
  }
}

// The job's real time in seconds, or a negative value.
double RunJob(const std::string& folder, double scale) {
  ModuleOnBench module(folder, scale);
  if (!module.Started()) return -1;
  const std::string label = folder + "/label.prn";
  std::ofstream(label, std::ios::binary)
      << robot::MakePrintImage(robot::PrnFormat::kTwoRecorder, {3, {1200, 3400, 5600, 780}});
  const int units[] = {bench::kDefaultRobotTop, bench::kDefaultRobotBottom};
  const auto start = SteadyClock::now();
  if (QzRobo_JobBeginsOrEnds(nullptr, kJobCopies, 1) == 2) return -1;
  bool good = true;
  int printed = 0;
  for (int round = 0; good && round < kJobCopies / 2; ++round) {
    for (int unit : units) good = good && QzRobo_PostMoveDisc(unit, 100, 0, 2) == 1;
    for (int unit : units) good = good && WaitForMove(unit) == 1;
    // The recording: the host posts nothing meanwhile, and the robot goes
    // on with the prints of the round before.
    robo::Pause(kRecordingMs);
    for (int unit : units) good = good && MoveAndPrint(unit, label, ++printed);
    for (int unit : units) good = good && WaitForMove(unit) == 1;
  }
  QzRobo_JobBeginsOrEnds(nullptr, 2, 2);
  int stacked = 0;
  OnRobot([&](bench::BenchState&, bench::Robot& robot) { stacked = static_cast<int>(robot.bins[bench::kLeftBin].size()); });
  if (!good || stacked != kJobCopies) {
    std::printf("robot_channel: the job at scale %.2f %s, %d discs in the output bin\n", scale,
                good ? "ran" : "failed", stacked);
    return -1;
  }
  return Milliseconds(SteadyClock::now() - start) / 1000;
}

const char* Verdict(bool met) { return met ? "OK" : "OVER"; }

int Main(int argc, char** argv) {
  const perf::RunOptions options = perf::ReadOptions(argc, argv);
  const int reads = perf::IntOption(options, "--reads", 500);
  const int trials = perf::IntOption(options, "--trials", 3);
  const int hold = perf::IntOption(options, "--hold", 60);
  const std::string folder = perf::RunFolder(perf::TextOption(options, "--folder"), "robot_channel");
  if (folder.empty()) return 1;
  perf::PrepareToRun();
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  perf::PrintMachine("before");

  double median = -1;
  {
    ModuleOnBench module(folder + "/reads", 1.0);
    if (module.Started()) median = MedianStatusReadMs(reads);
  }
  if (median < 0) {
    std::printf("robot_channel: the status could not be read\n");
    return 1;
  }
  std::printf("status read through the channel: median %.3f ms of %d (target <= %.1f ms) %s\n", median, reads,
              kReadTargetMs, Verdict(median <= kReadTargetMs));

  FrameFigures frames;
  if (!MeasureFrames(folder + "/frames", trials, frames)) {
    std::printf("robot_channel: the moves for the frame times failed\n");
    return 1;
  }
  const double idleMax = *std::max_element(frames.idle.begin(), frames.idle.end());
  const double runningMax = *std::max_element(frames.running.begin(), frames.running.end());
  std::printf("post to frame at scale 1, no worker running: median %.1f ms, at most %.1f ms of %d (target <= %.0f ms) %s\n",
              Median(frames.idle), idleMax, trials, kFrameTargetMs, Verdict(idleMax <= kFrameTargetMs));
  std::printf("move ended to next queued frame, worker running: median %.1f ms, at most %.1f ms of %d (target <= %.0f ms) %s\n",
              Median(frames.running), runningMax, trials, kFrameTargetMs, Verdict(runningMax <= kFrameTargetMs));

  const double share = HoldShare(folder + "/hold", hold);
  if (share < 0) {
    std::printf("robot_channel: the worker never held on the jam\n");
    return 1;
  }
  std::printf("holding %d s on a jam with the error window open: %.2f %% of a core (target < %.0f %%) %s\n", hold,
              share * 100, kHoldTargetShare * 100, Verdict(share < kHoldTargetShare));

  const double fast = RunJob(folder + "/job1", 0.02);
  const double slow = RunJob(folder + "/job2", 0.04);
  if (fast < 0 || slow < 0) {
    std::printf("robot_channel: a job run failed\n");
    return 1;
  }
  // T(s) = nominal * s + added: two scales give both.
  const double nominal = (slow - fast) / 0.02;
  const double ratio = fast / (nominal * 0.02);
  std::printf("%d-copy labelled job: %.1f s at scale 0.02, %.1f s at 0.04\n", kJobCopies, fast, slow);
  std::printf("  nominal job time %.0f s; at scale 0.02 %.3fx its nominal time (target <= %.2fx) %s\n", nominal,
              ratio, kJobTarget, Verdict(ratio <= kJobTarget));
  return perf::Finished(folder);
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) { return velto::Main(argc, argv); }
