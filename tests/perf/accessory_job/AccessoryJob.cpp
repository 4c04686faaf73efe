// The auto-loader accessory's cost. A job of 60 copies (the host's moves:
// a blank into each of the two recorders, then each out as good) runs
// through the two-recorder module on the default bench's robot with the
// accessory, its bins '3', '2' and '1' holding 20, 20 and 10 blanks, once at
// time scale 0.01 and once at 0.02. Everything the job waits for (moves,
// carries, the protocol's waits) scales; what the system adds does not, so
// the two runs give the job's nominal time and the share the system adds:
// the run at 0.01 against its nominal time scaled (target at most 1.15).
// Then the median of N status reads through the USB stand-in (open the
// status pipe, read, close; target at most 2 ms).
//   accessory_job [--reads 200] [--folder DIR]
// Exit code 1 only when a run could not be made.

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QzEngine.h"
#include "common/Clock.h"
#include "platform/bench/AutoLoader.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/win/Profile.h"
#include "platform/win/UsbPipes.h"
#include "robotics/EngineCalls.h"
#include "robotics/Module.h"
#include "robotics/QzRobo.h"
#include "robotics/Waits.h"

namespace velto {
namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kCopies = 60;
constexpr double kJobTarget = 1.15;
constexpr double kReadTargetMs = 2.0;

double Seconds(SteadyClock::duration d) { return std::chrono::duration<double>(d).count(); }

bool OnRobot(const std::function<void(bench::BenchState&, bench::Robot&)>& act) {
  return bench::Bench().Update([&](bench::BenchState& state) { act(state, state.robots.front()); });
}

int WaitForMove(int unit) {
  for (;;) {
    const int answer = QzRobo_CheckMoveDisc(unit);
    if (answer != 2) return answer;
    robo::Pause(250);
  }
}

// A fresh bench and module in the folder; the job's real time in seconds, or a negative value.
double RunJob(const std::string& folder, double scale) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/home");
  ::setenv("VELTODVD_HOME", (folder + "/home").c_str(), 1);
  // A bench inside the data folder comes with the module INI that names the recorders.
  ::setenv("VELTODVD_BENCH", (folder + "/home/bench").c_str(), 1);
  ::setenv("VELTODVD_TIME_SCALE", std::to_string(scale).c_str(), 1);
  SetTimeScaleForTesting(scale);
  robo::ResetModuleForTesting();
  if (QzEngineStart(1) != QZ_OK) return -1;
  QzScanBuses();
  const int handle = QzOpenHandle();
  robo::EngineCalls engine;
  engine.moveTray = Qz_MoveTray;
  engine.sendCommand = QzSendCommand;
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
  double seconds = -1;
  if (QzRobo_Services(0, 500) == 1 && QzRobo_Init(handle, 0, "VeltoDVD", "", recorders, map, sets, model) == 2) {
    const auto start = SteadyClock::now();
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
    if (good) seconds = Seconds(SteadyClock::now() - start);
  }
  char state[ROBO_STATE_TEXT_SIZE];
  QzRobo_End(state);
  robo::SetEngineForTesting(nullptr);
  QzCloseHandle(handle);
  return seconds;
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
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int Main(int argc, char** argv) {
  int reads = 200;
  std::string folder;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--reads") reads = std::atoi(argv[i + 1]);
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
  const double fast = RunJob(folder + "/run1", 0.01);
  const double slow = RunJob(folder + "/run2", 0.02);
  if (fast < 0 || slow < 0) {
    std::printf("accessory_job: a job run failed\n");
    return 1;
  }
  // T(s) = nominal * s + added: two scales give both.
  const double nominal = (slow - fast) / 0.01;
  const double ratio = fast / (nominal * 0.01);
  std::printf("60-copy job with the accessory: %.1f s at scale 0.01, %.1f s at 0.02\n", fast, slow);
  std::printf("  nominal job time %.0f s; at scale 0.01 %.3fx its nominal time (target <= %.2fx) %s\n", nominal,
              ratio, kJobTarget, ratio <= kJobTarget ? "OK" : "OVER");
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
