// The auto-loader accessory's cost. A job of 60 copies (the host's moves:
// a blank into each of the two recorders, then each out as good) runs
// through the two-recorder module on the default bench's robot with the
// accessory, its bins '3', '2' and '1' holding 20, 20 and 10 blanks.
//
// The job's nominal time is measured on a clock that moves on by exactly
// what the module waits and stands still while anything works: the moves,
// carries and the protocol's own waits, nothing of this machine's speed or
// load. The same job then runs a few times at time scale 0.01 on the real
// clock; each run against the nominal time scaled is the share added in
// real time (target at most 1.15). Part of that share is the simulated
// hardware's own work (the bench robot's printer channel, the accessory's
// pipes and the engine's tray calls: files read and written under a lock,
// which a real unit does in its own electronics). Each call into it is
// timed (by kind, a copy's count and mean time), and the share without it,
// what the system itself adds, is shown beside the whole; the target is on
// the whole. The two runs of a round take turns going first.
//
// Then the median of N status reads through the USB stand-in (open the
// status pipe, read, close; target at most 2 ms).
//
// The host looks at the module every quarter of a millisecond of real
// time, so that its own looking costs the job nothing on either clock.
//   accessory_job [--runs 3] [--reads 200] [--folder DIR]
// Exit code 1 only when a run could not be made.

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QzEngine.h"
#include "common/Clock.h"
#include "platform/bench/AutoLoader.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/win/Profile.h"
#include "platform/win/UsbPipes.h"
#include "robotics/AccessoryPort.h"
#include "robotics/EngineCalls.h"
#include "robotics/Module.h"
#include "robotics/QzRobo.h"
#include "robotics/RobotChannel.h"
#include "tests/perf/RobotModuleRun.h"
#include "tests/support/TestClocks.h"

namespace velto {
namespace {

using perf::Median;
using SteadyClock = std::chrono::steady_clock;
constexpr int kCopies = 60;
constexpr double kScale = 0.01;
constexpr double kJobTarget = 1.15;
constexpr double kReadTargetMs = 2.0;

double Seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

// The kinds of call into the simulated hardware, as the figures name them.
enum class Call { RobotStatus, RobotDocument, AccessoryStatus, AccessoryFrame, Tray, Command, Kinds };
constexpr const char* kCallNames[] = {"robot status", "robot document", "accessory status",
                                      "accessory frame", "tray", "engine command"};

// How many calls of each kind, and how long they took (each its own time).
struct CallTally {
  long calls[static_cast<int>(Call::Kinds)] = {};
  double seconds[static_cast<int>(Call::Kinds)] = {};
};

// The real clock, and how much of its time some thread spent inside the
// simulated hardware (time inside two threads' calls at once counts once).
// Asked to, it stands still meanwhile: the job's time on it is then what it
// would take if the hardware answered at once, and the module's waits and
// the bench's moves, which also read it, keep their lengths.
class HardwareClock : public Clock {
public:
  explicit HardwareClock(bool holds) : holds_(holds) {}
  std::int64_t NowMs() const override {
    std::lock_guard guard(lock_);
    const std::int64_t held = holds_ ? HeldNs(SteadyClock::now()) : 0;
    return startMs_ + (Ns(SteadyClock::now() - start_) - held) / 1000000;
  }
  void Enter() {
    std::lock_guard guard(lock_);
    if (inside_++ == 0) enteredAt_ = SteadyClock::now();
    ++calls_;
  }
  void Leave(Call kind, SteadyClock::time_point entered) {
    std::lock_guard guard(lock_);
    const SteadyClock::time_point now = SteadyClock::now();
    if (--inside_ == 0) heldNs_ += Ns(now - enteredAt_);
    ++tally_.calls[static_cast<int>(kind)];
    tally_.seconds[static_cast<int>(kind)] += Seconds(now - entered);
  }
  CallTally Tally() const {
    std::lock_guard guard(lock_);
    return tally_;
  }
  double HardwareSeconds() const {
    std::lock_guard guard(lock_);
    return static_cast<double>(HeldNs(SteadyClock::now())) / 1e9;
  }
  long Calls() const {
    std::lock_guard guard(lock_);
    return calls_;
  }

private:
  static std::int64_t Ns(SteadyClock::duration d) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  }
  std::int64_t HeldNs(SteadyClock::time_point now) const {
    return heldNs_ + (inside_ > 0 ? Ns(now - enteredAt_) : 0);
  }

  const bool holds_;
  const std::int64_t startMs_ = Clock::Instance().NowMs();
  const SteadyClock::time_point start_ = SteadyClock::now();
  mutable std::mutex lock_;
  int inside_ = 0;
  SteadyClock::time_point enteredAt_{};
  std::int64_t heldNs_ = 0;
  long calls_ = 0;
  CallTally tally_;
};

// The clock of the run being made, when it is a HardwareClock.
std::atomic<HardwareClock*> gHardwareClock{nullptr};

template <typename Act>
auto Timed(Call kind, Act&& act) {
  struct Inside {
    Call kind;
    HardwareClock* clock = gHardwareClock.load();
    SteadyClock::time_point entered = SteadyClock::now();
    explicit Inside(Call k) : kind(k) {
      if (clock) clock->Enter();
    }
    ~Inside() {
      if (clock) clock->Leave(kind, entered);
    }
  } inside(kind);
  return act();
}

class TimedDocument : public robo::RawDocument {
public:
  explicit TimedDocument(std::unique_ptr<robo::RawDocument> inner) : inner_(std::move(inner)) {}
  bool Write(const void* data, std::size_t length) override {
    return Timed(Call::RobotDocument, [&] { return inner_->Write(data, length); });
  }
  bool End() override { return Timed(Call::RobotDocument, [&] { return inner_->End(); }); }

private:
  std::unique_ptr<robo::RawDocument> inner_;
};

class TimedChannel : public robo::RobotChannel {
public:
  explicit TimedChannel(robo::RobotChannel& inner) : inner_(inner) {}
  std::unique_ptr<robo::RawDocument> StartDocument(const std::string& printer, const std::string& name) override {
    auto document = Timed(Call::RobotDocument, [&] { return inner_.StartDocument(printer, name); });
    return document ? std::make_unique<TimedDocument>(std::move(document)) : nullptr;
  }
  Step PrimeAndRead(const std::string& printer, const std::string& value, void* buffer, std::size_t size,
                    std::size_t* length, unsigned long* error) override {
    return Timed(Call::RobotStatus, [&] { return inner_.PrimeAndRead(printer, value, buffer, size, length, error); });
  }
  std::vector<robo::LocalPrinter> LocalPrinters() override { return inner_.LocalPrinters(); }
  std::string DriverDirectory() override { return inner_.DriverDirectory(); }

private:
  robo::RobotChannel& inner_;
};

class TimedPort : public robo::AccessoryPort {
public:
  explicit TimedPort(robo::AccessoryPort& inner) : inner_(inner) {}
  std::vector<std::string> DeviceInterfaces() override { return inner_.DeviceInterfaces(); }
  bool Write(const std::string& pipe, const std::uint8_t* bytes, std::size_t length, std::size_t* count) override {
    return Timed(Call::AccessoryFrame, [&] { return inner_.Write(pipe, bytes, length, count); });
  }
  bool Read(const std::string& pipe, std::uint8_t* buffer, std::size_t size, std::size_t* count) override {
    return Timed(Call::AccessoryStatus, [&] { return inner_.Read(pipe, buffer, size, count); });
  }

private:
  robo::AccessoryPort& inner_;
};

std::int32_t TimedMoveTray(std::int32_t handle, std::int32_t unit, std::int32_t mode) {
  return Timed(Call::Tray, [&] { return Qz_MoveTray(handle, unit, mode); });
}

std::int32_t TimedSendCommand(std::int32_t handle, std::int32_t unit, std::int32_t cdbLength,
                              const std::uint8_t* cdb, std::int32_t dataLength, std::uint8_t* data,
                              std::int32_t direction, std::int32_t timeoutMs) {
  return Timed(Call::Command, [&] { return QzSendCommand(handle, unit, cdbLength, cdb, dataLength, data, direction, timeoutMs); });
}

struct JobRun {
  double seconds = -1;  // on the clock in use; negative when the job failed
  double hardwareSeconds = 0;
  long hardwareCalls = 0;
  CallTally tally;  // the job's calls by kind
};

int WaitForMove(int unit) {
  for (;;) {
    const int answer = QzRobo_CheckMoveDisc(unit);
    if (answer != 2) return answer;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
}

// A fresh bench and module in the folder; the job's time in seconds on the
// clock in use (real time when it is the system's).
JobRun RunJob(const std::string& folder, double scale, TimedChannel& channel) {
  JobRun run;
  const auto withAccessory = [](const std::string& dataFolder) {
    perf::OnRobot([](bench::BenchState& state, bench::Robot& robot) {
      robot.accessory = bench::NewAutoLoader();
      bench::AddBlanksToAutoLoaderBin(state, robot, '3', 20);
      bench::AddBlanksToAutoLoaderBin(state, robot, '2', 20);
      bench::AddBlanksToAutoLoaderBin(state, robot, '1', 10);
    });
    const std::string ini = dataFolder + "/Media Courier PLUS_CFG.ini";
    win::WritePrivateProfileString("SETTINGS", "QBNCalibrated", "1", ini);
    win::WritePrivateProfileString("SETTINGS", "QBNWarnedFirstUse", "1", ini);
  };
  perf::ModuleOnBench module(folder, scale, &channel, {TimedMoveTray, TimedSendCommand}, withAccessory);
  if (!module.Started()) return run;
  const std::int64_t start = Clock::Instance().NowMs();
  HardwareClock* hardware = gHardwareClock.load();
  const double hardwareBefore = hardware ? hardware->HardwareSeconds() : 0;
  const long callsBefore = hardware ? hardware->Calls() : 0;
  const CallTally tallyBefore = hardware ? hardware->Tally() : CallTally{};
  bool good = QzRobo_JobBeginsOrEnds(nullptr, kCopies, 1) == 3;
  for (int round = 0; good && round < kCopies / 2; ++round) {
    for (int action : {100, 200}) {
      for (int unit : {bench::kDefaultRobotTop, bench::kDefaultRobotBottom}) {
        good = good && QzRobo_PostMoveDisc(unit, action, 0, 2) == 1 && WaitForMove(unit) == 1;
      }
      if (action == 100) QzRobo_JobBeginsOrEnds(nullptr, 0, 4);
    }
  }
  QzRobo_JobBeginsOrEnds(nullptr, 2, 2);
  if (good) {
    run.seconds = static_cast<double>(Clock::Instance().NowMs() - start) / 1000;
    if (hardware) {
      run.hardwareSeconds = hardware->HardwareSeconds() - hardwareBefore;
      run.hardwareCalls = hardware->Calls() - callsBefore;
      run.tally = hardware->Tally();
      for (int kind = 0; kind < static_cast<int>(Call::Kinds); ++kind) {
        run.tally.calls[kind] -= tallyBefore.calls[kind];
        run.tally.seconds[kind] -= tallyBefore.seconds[kind];
      }
    }
  }
  return run;
}

// Each kind of call a copy, and its mean time.
void PrintTally(const CallTally& tally) {
  std::printf("    a copy:");
  const char* separator = " ";
  for (int kind = 0; kind < static_cast<int>(Call::Kinds); ++kind) {
    if (tally.calls[kind] == 0) continue;
    std::printf("%s%s %.1f x %.3f ms", separator, kCallNames[kind], static_cast<double>(tally.calls[kind]) / kCopies,
                tally.seconds[kind] * 1000 / static_cast<double>(tally.calls[kind]));
    separator = ", ";
  }
  std::printf("\n");
}

double MedianReadMs(int reads) {
  const auto devices = win::PresentDeviceInterfaces(win::kAccessoryInterfaceClass);
  if (devices.empty()) return -1;
  std::vector<double> times;
  char block[80];
  for (int i = 0; i < reads; ++i) {
    const auto start = SteadyClock::now();
    win::PipeHandle pipe = win::OpenPipe(devices.front() + "\\" + win::kStatusPipe);
    std::size_t count = 0;
    const bool read = pipe && win::ReadPipe(pipe, block, sizeof block, &count);
    win::ClosePipe(pipe);
    if (!read || count != sizeof block) return -1;
    times.push_back(Seconds(SteadyClock::now() - start) * 1000);
  }
  return Median(times);
}

int Main(int argc, char** argv) {
  const perf::RunOptions options = perf::ReadOptions(argc, argv);
  const int runs = perf::IntOption(options, "--runs", 3);
  const int reads = perf::IntOption(options, "--reads", 200);
  const std::string folder = perf::RunFolder(perf::TextOption(options, "--folder"), "accessory_job");
  if (folder.empty()) return 1;
  perf::PrepareToRun();
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  TimedChannel channel(robo::Channel());
  TimedPort port(robo::Port());
  robo::SetAccessoryPortForTesting(&port);
  double nominal;
  {
    testing::SleepDrivenClock waitOnly;
    waitOnly.now = Clock::Instance().NowMs();
    testing::ScopedClock installed(waitOnly);
    nominal = RunJob(folder + "/nominal", 1, channel).seconds;
  }
  if (nominal <= 0) {
    std::printf("accessory_job: the nominal run failed\n");
    return 1;
  }
  perf::PrintMachine("before");
  std::printf("60-copy job with the accessory: nominal time %.1f s (%.2f s a copy)\n", nominal, nominal / kCopies);
  // Each round runs the job on the real clock and on the one that stands
  // still while the simulated hardware works, the two in turn first.
  std::vector<double> whole, own;
  for (int i = 1; i <= runs; ++i) {
    for (bool holds : {i % 2 == 0, i % 2 != 0}) {
      HardwareClock clock(holds);
      gHardwareClock = &clock;
      JobRun run;
      {
        testing::ScopedClock installed(clock);
        run = RunJob(folder + "/run" + std::to_string(i) + (holds ? "held" : ""), kScale, channel);
      }
      gHardwareClock = nullptr;
      if (run.seconds < 0) {
        std::printf("accessory_job: a job run failed\n");
        return 1;
      }
      const double ratio = run.seconds / (nominal * kScale);
      (holds ? own : whole).push_back(ratio);
      std::printf("  run %d at scale %.2f%s (%s): %.2f s, %.3fx its nominal time; %ld calls into the "
                  "simulated hardware (%.0f a copy) took %.2f s\n",
                  i, kScale, holds ? " without the hardware's time" : "", perf::LoadText().c_str(), run.seconds,
                  ratio, run.hardwareCalls, static_cast<double>(run.hardwareCalls) / kCopies, run.hardwareSeconds);
      PrintTally(run.tally);
    }
  }
  const double wholeMedian = Median(whole);
  std::printf("  median of %d runs: %.3fx its nominal time (target <= %.2fx) %s; without the hardware's time "
              "%.3fx\n",
              runs, wholeMedian, kJobTarget, wholeMedian <= kJobTarget ? "OK" : "OVER", Median(own));
  const double median = MedianReadMs(reads);
  if (median < 0) {
    std::printf("accessory_job: the status could not be read\n");
    return 1;
  }
  std::printf("accessory status read through the pipes: median %.3f ms of %d (target <= %.1f ms) %s\n", median,
              reads, kReadTargetMs, median <= kReadTargetMs ? "OK" : "OVER");
  return perf::Finished(folder);
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) { return velto::Main(argc, argv); }
