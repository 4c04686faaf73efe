#pragma once
// The two-recorder module against the default bench's robot, through the
// spooler and the engine linked into the test, as the program meets it: a
// bench in the test's data folder (with the module INI the bench installs),
// the engine's tray and command calls, the host's recorder list.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>

#include "EventWait.h"
#include "QzEngine.h"
#include "RoboTestSupport.h"
#include "ScriptedAnswers.h"
#include "platform/bench/Bench.h"
#include "robotics/EngineCalls.h"
#include "robotics/QzRobo.h"

namespace velto::testing {

// The application exists before the scripted answers install themselves on it.
struct BenchModuleApplication {
  BenchModuleApplication() { EnsureRoboApplication(); }
};

class BenchModuleTest : public ::testing::Test, private BenchModuleApplication {
protected:
  void SetUp() override {
    robo::ResetModuleForTesting();
    SetTimeScaleForTesting(0.01);
    ::setenv("VELTODVD_TIME_SCALE", "0.01", 1);
    ASSERT_EQ(QzEngineStart(1), QZ_OK);
    QzScanBuses();
    handle_ = QzOpenHandle();
    ASSERT_GE(handle_, 0);
    engine_.moveTray = Qz_MoveTray;
    engine_.sendCommand = QzSendCommand;
    robo::SetEngineForTesting(&engine_);
  }
  void TearDown() override {
    if (HasFailure()) {
      // The module's own account of what happened.
      std::ifstream log(data_.Folder().File("Media Courier PLUS_DEBUG.dbg"));
      std::cerr << log.rdbuf();
    }
    char state[ROBO_STATE_TEXT_SIZE];
    QzRobo_End(state);
    robo::SetEngineForTesting(nullptr);
    QzCloseHandle(handle_);
    ::unsetenv("VELTODVD_TIME_SCALE");
    SetTimeScaleForTesting(-1);
  }

  int Start() {
    if (QzRobo_Services(0, 500) != 1) return -1;
    return QzRobo_Init(handle_, 0, "VeltoDVD", "", kRecorders, map_, sets_, model_);
  }

  static int WaitForMove(int unit) {
    int answer = 0;
    RunEventsUntil([&] {
      answer = QzRobo_CheckMoveDisc(unit);
      return answer != 2;
    });
    return answer;
  }

  static bench::Robot Robot() {
    bench::Robot robot;
    bench::Bench().Read([&](const bench::BenchState& state) { robot = state.robots.front(); });
    return robot;
  }

  static bool OnRobot(const std::function<void(bench::BenchState&, bench::Robot&)>& act) {
    return bench::Bench().Update([&](bench::BenchState& state) { act(state, state.robots.front()); });
  }

  static constexpr const char* kRecorders =
      "1004,1,7,0,G,VELTO DVDR-2000\r\n1005,1,7,1,H,VELTO DVDR-2000\r\n1002,1,0,0,E,VELTO DVDR-2000\r\n";
  ScopedDataFolder data_;
  ScriptedAnswers answers_;  // a question the test does not expect fails it
  robo::EngineCalls engine_;
  int handle_ = -1;
  char map_[ROBO_MAP_TEXT_SIZE] = {};
  char sets_[ROBO_SET_LIST_SIZE] = {};
  char model_[ROBO_MODEL_NAME_SIZE] = {};
};

}  // namespace velto::testing
