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
// timed, and the share without it, what the system itself adds, is shown
// beside the whole.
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
#include "tests/support/TestClocks.h"

namespace velto {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kCopies = 60;
constexpr double kScale = 0.01;
constexpr double kJobTarget = 1.15;
constexpr double kReadTargetMs = 2.0;

double Seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

bool OnRobot(const std::function<void(bench::BenchState&, bench::Robot&)>& act) {
  return bench::Bench().Update([&](bench::BenchState& state) { act(state, state.robots.front()); });
}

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
  void Leave() {
    std::lock_guard guard(lock_);
    if (--inside_ == 0) heldNs_ += Ns(SteadyClock::now() - enteredAt_);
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
};

// The clock of the run being made, when it is a HardwareClock.
std::atomic<HardwareClock*> gHardwareClock{nullptr};

template <typename Call>
auto Timed(Call&& call) {
  struct Inside {
    HardwareClock* clock = gHardwareClock.load();
    Inside() {
      if (clock) clock->Enter();
    }
    ~Inside() {
      if (clock) clock->Leave();
    }
  } inside;
  return call();
}

class TimedDocument : public robo::RawDocument {
public:
  explicit TimedDocument(std::unique_ptr<robo::RawDocument> inner) : inner_(std::move(inner)) {}
  bool Write(const void* data, std::size_t length) override {
    return Timed([&] { return inner_->Write(data, length); });
  }
  bool End() override { return Timed([&] { return inner_->End(); }); }

private:
  std::unique_ptr<robo::RawDocument> inner_;
};

class TimedChannel : public robo::RobotChannel {
public:
  explicit TimedChannel(robo::RobotChannel& inner) : inner_(inner) {}
  std::unique_ptr<robo::RawDocument> StartDocument(const std::string& printer, const std::string& name) override {
    auto document = Timed([&] { return inner_.StartDocument(printer, name); });
    return document ? std::make_unique<TimedDocument>(std::move(document)) : nullptr;
  }
  Step PrimeAndRead(const std::string& printer, const std::string& value, void* buffer, std::size_t size,
                    std::size_t* length, unsigned long* error) override {
    return Timed([&] { return inner_.PrimeAndRead(printer, value, buffer, size, length, error); });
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
    return Timed([&] { return inner_.Write(pipe, bytes, length, count); });
  }
  bool Read(const std::string& pipe, std::uint8_t* buffer, std::size_t size, std::size_t* count) override {
    return Timed([&] { return inner_.Read(pipe, buffer, size, count); });
  }

private:
  robo::AccessoryPort& inner_;
};

std::int32_t TimedMoveTray(std::int32_t handle, std::int32_t unit, std::int32_t mode) {
  return Timed([&] { return Qz_MoveTray(handle, unit, mode); });
}

std::int32_t TimedSendCommand(std::int32_t handle, std::int32_t unit, std::int32_t cdbLength,
                              const std::uint8_t* cdb, std::int32_t dataLength, std::uint8_t* data,
                              std::int32_t direction, std::int32_t timeoutMs) {
  return Timed([&] { return QzSendCommand(handle, unit, cdbLength, cdb, dataLength, data, direction, timeoutMs); });
}

struct JobRun {
  double seconds = -1;  // on the clock in use; negative when the job failed
  double hardwareSeconds = 0;
  long hardwareCalls = 0;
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
JobRun RunJob(const std::string& folder, double scale) {
  JobRun run;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/home");
  ::setenv("VELTODVD_HOME", (folder + "/home").c_str(), 1);
  // A bench inside the data folder comes with the module INI that names the recorders.
  ::setenv("VELTODVD_BENCH", (folder + "/home/bench").c_str(), 1);
  ::setenv("VELTODVD_TIME_SCALE", std::to_string(scale).c_str(), 1);
  SetTimeScaleForTesting(scale);
  robo::ResetModuleForTesting();
  if (QzEngineStart(1) != QZ_OK) return run;
  QzScanBuses();
  const int handle = QzOpenHandle();
  robo::EngineCalls engine;
  engine.moveTray = TimedMoveTray;
  engine.sendCommand = TimedSendCommand;
  robo::SetEngineForTesting(&engine);
  OnRobot([](bench::BenchState& state, bench::Robot& robot) {
    robot.accessory = bench::NewAutoLoader();
    bench::AddBlanksToAutoLoaderBin(state, robot, '3', 20);
    bench::AddBlanksToAutoLoaderBin(state, robot, '2', 20);
    bench::AddBlanksToAutoLoaderBin(state, robot, '1', 10);
  });
  const std::string ini = folder + "/home/Media Courier PLUS_CFG.ini";
  win::WritePrivateProfileString("SETTINGS", "QBNCalibrated", "1", ini);
  win::WritePrivateProfileString("SETTINGS", "QBNWarnedFirstUse", "1", ini);
  char map[ROBO_MAP_TEXT_SIZE] = {}, sets[ROBO_SET_LIST_SIZE] = {}, model[ROBO_MODEL_NAME_SIZE] = {};
  const char* recorders = "1004,1,7,0,G,VELTO DVDR-2000\r\n1005,1,7,1,H,VELTO DVDR-2000\r\n";
  if (QzRobo_Services(0, 500) == 1 && QzRobo_Init(handle, 0, "VeltoDVD", "", recorders, map, sets, model) == 2) {
    const std::int64_t start = Clock::Instance().NowMs();
    HardwareClock* hardware = gHardwareClock.load();
    const double hardwareBefore = hardware ? hardware->HardwareSeconds() : 0;
    const long callsBefore = hardware ? hardware->Calls() : 0;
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
      }
    }
  }
  char state[ROBO_STATE_TEXT_SIZE];
  QzRobo_End(state);
  robo::SetEngineForTesting(nullptr);
  QzCloseHandle(handle);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
  int runs = 3;
  int reads = 200;
  std::string folder;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--reads") reads = std::atoi(argv[i + 1]);
    else if (option == "--folder") folder = argv[i + 1];
  }
  if (folder.empty()) {
    std::string pattern = "/tmp/accessory_job-XXXXXX";
    if (!::mkdtemp(pattern.data())) return 1;
    folder = pattern;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  TimedChannel channel(robo::Channel());
  robo::SetChannelForTesting(&channel);
  TimedPort port(robo::Port());
  robo::SetAccessoryPortForTesting(&port);
  double nominal;
  {
    testing::SleepDrivenClock waitOnly;
    waitOnly.now = Clock::Instance().NowMs();
    testing::ScopedClock installed(waitOnly);
    nominal = RunJob(folder + "/nominal", 1).seconds;
  }
  if (nominal <= 0) {
    std::printf("accessory_job: the nominal run failed\n");
    return 1;
  }
  std::printf("60-copy job with the accessory: nominal time %.1f s (%.2f s a copy)\n", nominal, nominal / kCopies);
  // Each round runs the job on the real clock, then on the one that stands
  // still while the simulated hardware works.
  std::vector<double> whole, own;
  for (int i = 1; i <= runs; ++i) {
    for (bool holds : {false, true}) {
      HardwareClock clock(holds);
      gHardwareClock = &clock;
      JobRun run;
      {
        testing::ScopedClock installed(clock);
        run = RunJob(folder + "/run" + std::to_string(i) + (holds ? "held" : ""), kScale);
      }
      gHardwareClock = nullptr;
      if (run.seconds < 0) {
        std::printf("accessory_job: a job run failed\n");
        return 1;
      }
      const double ratio = run.seconds / (nominal * kScale);
      (holds ? own : whole).push_back(ratio);
      std::printf("  run %d at scale %.2f%s: %.2f s, %.3fx its nominal time; %ld calls into the simulated "
                  "hardware (%.0f a copy) took %.2f s\n",
                  i, kScale, holds ? " without the hardware's time" : "", run.seconds, ratio, run.hardwareCalls,
                  static_cast<double>(run.hardwareCalls) / kCopies, run.hardwareSeconds);
    }
  }
  const double ownMedian = Median(own);
  std::printf("  median of %d runs: %.3fx in all, %.3fx added by the system (target <= %.2fx) %s\n", runs,
              Median(whole), ownMedian, kJobTarget, ownMedian <= kJobTarget ? "OK" : "OVER");
  const double median = MedianReadMs(reads);
  if (median < 0) {
    std::printf("accessory_job: the status could not be read\n");
    return 1;
  }
  std::printf("accessory status read through the pipes: median %.3f ms of %d (target <= %.1f ms) %s\n", median,
              reads, kReadTargetMs, median <= kReadTargetMs ? "OK" : "OVER");
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) { return velto::Main(argc, argv); }
