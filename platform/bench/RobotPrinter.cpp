#include "RobotPrinter.h"

#include <filesystem>

#include "Bench.h"
#include "RobotUnit.h"
#include "common/Clock.h"

namespace velto::bench {
namespace {

// Runs `act` on the robot of that name in the bench brought to now.
RobotReply OnRobot(const std::string& printer,
                   const std::function<RobotReply(BenchState&, Robot&, std::int64_t)>& act) {
  Bench bench;
  if (!std::filesystem::exists(bench.StatePath())) return RobotReply::kNoSuchRobot;
  RobotReply reply = RobotReply::kNoSuchRobot;
  const bool updated = bench.Update([&](BenchState& state) {
    Robot* robot = FindRobot(state, printer);
    if (!robot) return;
    reply = robot->powered ? act(state, *robot, Clock::Instance().NowMs()) : RobotReply::kSwitchedOff;
  });
  return updated ? reply : RobotReply::kNoSuchRobot;
}

}  // namespace

std::vector<RobotPrinter> RobotPrinters() {
  std::vector<RobotPrinter> printers;
  Bench().Read([&](const BenchState& state) {
    for (const Robot& robot : state.robots)
      printers.push_back({robot.name, robot.port, robot.model, RobotDriverSettings(robot)});
  });
  return printers;
}

bool IsRobotPrinter(const std::string& name) {
  for (const RobotPrinter& printer : RobotPrinters())
    if (printer.name == name) return true;
  return false;
}

RobotReply SendToRobot(const std::string& printer, std::string_view document) {
  return OnRobot(printer, [&](BenchState& state, Robot& robot, std::int64_t nowMs) {
    TakeRobotDocument(state, robot, document, nowMs);
    return RobotReply::kDone;
  });
}

RobotReply PrimeRobot(const std::string& printer) {
  return OnRobot(printer, [](BenchState&, Robot&, std::int64_t) { return RobotReply::kDone; });
}

RobotReply ReadRobotValue(const std::string& printer, std::string& value) {
  return OnRobot(printer, [&](BenchState&, Robot& robot, std::int64_t nowMs) {
    const auto answer = RobotStatusValue(robot, nowMs);
    if (!answer) return RobotReply::kSwitchedOff;
    value = *answer;
    return RobotReply::kDone;
  });
}

}  // namespace velto::bench
