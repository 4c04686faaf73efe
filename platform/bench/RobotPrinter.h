#pragma once
// The bench's robots as the spooler stand-in reaches them: each robot is a
// printer named after it, on its port, with its model as the driver name.
// Every call takes the bench's lock, brings the bench to now and acts, so
// any process sees the same robot.

#include <string>
#include <string_view>
#include <vector>

namespace velto::bench {

struct RobotPrinter {
  std::string name;
  std::string port;
  std::string driver;
  std::string driverSettings;  // the private part of its device mode
};

enum class RobotReply {
  kDone,
  kNoSuchRobot,  // no robot of that name (or no bench)
  kSwitchedOff,  // the robot gives no answer
};

// The robots of the bench, in its order; empty when there is no bench yet.
std::vector<RobotPrinter> RobotPrinters();
bool IsRobotPrinter(const std::string& name);

// A RAW document to the robot.
RobotReply SendToRobot(const std::string& printer, std::string_view document);
// Asks the robot's driver for a fresh answer.
RobotReply PrimeRobot(const std::string& printer);
// The driver's answer for the status value (see RobotUnit.h).
RobotReply ReadRobotValue(const std::string& printer, std::string& value);

}  // namespace velto::bench
