#pragma once
// The bench's robots as the spooler stand-in reaches them: each robot is a
// printer named after it, on its port, with its model as the driver name.
// Every call takes the bench's lock, brings the bench to now and acts, so
// any process sees the same robot.

#include <string>
#include <string_view>
#include <vector>

#include "BenchModel.h"

namespace velto::bench {

class Bench;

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

// Where this machine's printer drivers keep their files (the Windows
// folder's system32/spool/drivers/w32x86, the Windows folder being the data
// folder); the robots' driver lies in its "3" folder.
std::string PrinterDriverDirectory();

// Installs, for each robot of a bench that lies in the data folder, what its
// driver and the robotics module find on a machine set up for it, unless
// already there: the driver INIs (CT_MCPlus.ini, <printer>.ini), its
// alignment page (CT_AlnPR.PRN) and the
// module's INI (<printer>_CFG.ini: the printer, its recorders' serial
// numbers, no label-program question). Benches elsewhere (tests' own) are
// left without, as a robot newly attached.
void InstallRobotDrivers(const Bench& bench, const BenchState& state);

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
