#pragma once
// The bench made on the first start when none exists: one reader holding a
// data disc, two stand-alone DVD recorders with blanks (their operator
// refills them from an endless stack of DVD-R blanks), and one two-recorder
// publishing robot ("Media Courier PLUS" on USB001) with 50 blank discs in
// its right bin; and a DLT tape unit (device class 87, no drive letter)
// holding a blank cartridge.

#include <string>

#include "BenchModel.h"

namespace velto::bench {

class Bench;

// Unit ids of the default bench.
constexpr int kDefaultReader = 1001;
constexpr int kDefaultRecorder1 = 1002;
constexpr int kDefaultRecorder2 = 1003;
constexpr int kDefaultRobotTop = 1004;
constexpr int kDefaultRobotBottom = 1005;
constexpr int kDefaultTapeUnit = 1006;
// The default robot, which is also its printer's name.
constexpr const char* kDefaultRobotPrinter = "Media Courier PLUS";

class PreparedDisc;

// The default bench's data disc, written before the bench is locked.
bool PrepareDefaultDataDisc(const Bench& bench, PreparedDisc& data);
// The default state around its prepared data disc (the lock is held).
BenchState MakeDefaultBench(const Bench& bench, PreparedDisc& data);
// The same, writing the data disc now.
BenchState MakeDefaultBench(const Bench& bench);

// A unit like those of the default bench, for tests and benchctl to add.
Unit MakeDvdRecorder(int id, char letter, int host, int target);
Unit MakeReader(int id, char letter, int host, int target);
// A recorder inside the robot of that name (host 7): the robot serves it.
Unit MakeRobotRecorder(int id, char letter, int target, const std::string& robot);
Unit MakeTapeUnit(int id, int host, int target);

}  // namespace velto::bench
