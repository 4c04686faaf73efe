#pragma once
// What the robot benchmarks share: a fresh default bench in a folder of its
// own with the two-recorder module started on its robot as the program
// starts it, a change made to that robot, and the machine's line.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "QzEngine.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "robotics/EngineCalls.h"
#include "robotics/Module.h"
#include "robotics/QzRobo.h"
#include "robotics/RobotChannel.h"
#include "tests/perf/Figures.h"

namespace velto::perf {

// The command line's "--name value" pairs.
using RunOptions = std::map<std::string, std::string>;
inline RunOptions ReadOptions(int argc, char** argv) {
  RunOptions options;
  for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
  return options;
}

// A whole-number option, at least `least`; `fallback` when it is not given.
inline int IntOption(const RunOptions& options, const std::string& name, int fallback, int least = 1) {
  const auto it = options.find(name);
  return it == options.end() ? fallback : std::max(least, std::atoi(it->second.c_str()));
}

inline std::string TextOption(const RunOptions& options, const std::string& name) {
  const auto it = options.find(name);
  return it == options.end() ? std::string() : it->second;
}

// Windows offscreen, and each figure shown as soon as it is printed.
inline void PrepareToRun() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

// The folder a benchmark works in: the one given, else a new one under /tmp
// named after it; empty when none could be made.
inline std::string RunFolder(const std::string& given, const std::string& name) {
  if (!given.empty()) return given;
  std::string pattern = "/tmp/" + name + "-XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// The processors and the load, beside the figures measured under them.
inline void PrintMachine(const char* when) {
  std::printf("machine %s: %u processors, %s\n", when,
              std::max(1u, std::thread::hardware_concurrency()), LoadText().c_str());
}

// The end of a whole run: the load it ended under, its folder removed; 0.
inline int Finished(const std::string& folder) {
  PrintMachine("afterwards");
  std::filesystem::remove_all(folder);
  return 0;
}

// Changes the default bench's robot (the first), under the bench's lock.
inline bool OnRobot(const std::function<void(bench::BenchState&, bench::Robot&)>& act) {
  return bench::Bench().Update([&](bench::BenchState& state) { act(state, state.robots.front()); });
}

// The two-recorder module on a fresh default bench in `folder` (its data
// folder and bench inside it) at the time scale, started as the program
// starts it; ends the module and the engine handle when it goes.
class ModuleOnBench {
public:
  // `channel`: the module's channel to the robot (null: the spooler's);
  // `engine`: the engine's tray and command calls the module makes;
  // `beforeInit`: what to change on the bench and in the data folder before Init.
  using Preparation = std::function<void(const std::string& dataFolder)>;
  explicit ModuleOnBench(const std::string& folder, double scale, robo::RobotChannel* channel = nullptr,
                         const robo::EngineCalls& engine = {Qz_MoveTray, QzSendCommand},
                         const Preparation& beforeInit = {})
      : engine_(engine) {
    const std::string home = folder + "/home";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(home);
    ::setenv("VELTODVD_HOME", home.c_str(), 1);
    // A bench inside the data folder comes with the module INI that names the recorders.
    ::setenv("VELTODVD_BENCH", (home + "/bench").c_str(), 1);
    ::setenv("VELTODVD_TIME_SCALE", std::to_string(scale).c_str(), 1);
    SetTimeScaleForTesting(scale);
    robo::ResetModuleForTesting();
    robo::SetChannelForTesting(channel);
    if (QzEngineStart(1) != QZ_OK) return;
    QzScanBuses();
    handle_ = QzOpenHandle();
    robo::SetEngineForTesting(&engine_);
    if (beforeInit) beforeInit(home);
    char map[ROBO_MAP_TEXT_SIZE] = {}, sets[ROBO_SET_LIST_SIZE] = {}, model[ROBO_MODEL_NAME_SIZE] = {};
    const char* recorders = "1004,1,7,0,G,VELTO DVDR-2000\r\n1005,1,7,1,H,VELTO DVDR-2000\r\n";
    started_ = QzRobo_Services(0, 500) == 1 &&
               QzRobo_Init(handle_, 0, "VeltoDVD", "", recorders, map, sets, model) == 2;
  }
  ~ModuleOnBench() {
    char state[ROBO_STATE_TEXT_SIZE];
    QzRobo_End(state);
    robo::SetEngineForTesting(nullptr);
    robo::SetChannelForTesting(nullptr);
    if (handle_) QzCloseHandle(handle_);
  }
  ModuleOnBench(const ModuleOnBench&) = delete;
  ModuleOnBench& operator=(const ModuleOnBench&) = delete;

  bool Started() const { return started_; }

private:
  robo::EngineCalls engine_;
  std::int32_t handle_ = 0;
  bool started_ = false;
};

}  // namespace velto::perf
