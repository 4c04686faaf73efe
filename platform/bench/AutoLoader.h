#pragma once
// The auto-loader accessory on a bench robot: what it does with the command
// frames written to its command pipe, the 80-byte status it answers on its
// status pipe, and what the operator (benchctl robot R accessory) does to
// it. A command takes its time on the bench clock (a carry 8 s nominal, an
// arm move 3 s); a frame that arrives while it is busy is lost, one that
// arrives while it is paused waits for the Pause button. Errors come from
// real causes (an empty bin, a closed or occupied tray) or from injected
// faults; Pause clears an error: a dropped disc is placed where it was
// going, a carry that failed runs again.
//
// The USB stand-in (platform/win/UsbPipes.h) reaches the accessory by its
// device path, through the bench's lock, so any process sees the same one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BenchModel.h"

namespace velto::bench {

constexpr int kAutoLoaderBinCapacity = 100;
constexpr std::size_t kAutoLoaderStatusSize = 80;

// Error values of the status.
constexpr int kAutoLoaderDropped = 1;
constexpr int kAutoLoaderNotPicked = 2;
constexpr int kAutoLoaderMovement = 4;
constexpr int kAutoLoaderBinEmpty = 16;
constexpr int kAutoLoaderMultiple = 64;

// Nominal durations.
constexpr double kAutoLoaderCarryMs = 8000;
constexpr double kAutoLoaderArmMs = 3000;
constexpr double kAutoLoaderPickMs = 2000;
constexpr double kAutoLoaderStoreMs = 500;
constexpr double kAutoLoaderLastDiscMs = 20000;
constexpr double kAutoLoaderResetMs = 5000;

// The nominal time a command takes (0 for those done at once).
double AutoLoaderCommandMs(int opcode);

// A new accessory: empty bins, the factory calibration, the arm over bin '2'.
AutoLoader NewAutoLoader();
const std::map<std::string, int>& FactoryCalibration();

// Brings the accessory to the time: a command whose time is up completes
// (true when one did).
bool AdvanceAutoLoader(BenchState& state, Robot& robot, std::int64_t nowMs);
// A frame written to the command pipe (8 bytes 1B 04 with a good sum; anything else is ignored).
void TakeAutoLoaderFrame(BenchState& state, Robot& robot, std::string_view frame, std::int64_t nowMs);
// The 80-byte status block now.
std::string AutoLoaderStatus(const AutoLoader& loader, std::int64_t nowMs);
char AutoLoaderState(const AutoLoader& loader, std::int64_t nowMs);

// The operator's Pause button.
void PressAutoLoaderPause(BenchState& state, Robot& robot, std::int64_t nowMs);
// Adds n blanks to bin '1' to '4' (like the robot's, DVD-R when it has none);
// false when they would not fit.
bool AddBlanksToAutoLoaderBin(BenchState& state, Robot& robot, int bin, int count);

struct AutoLoaderFaultKind {
  const char* name;
  const char* description;
};
const std::vector<AutoLoaderFaultKind>& AutoLoaderFaultKinds();

// benchctl robot R accessory WORDS...: add, remove, show, bin 1-4 add N,
// pause, fault KIND (strikes the next `times` carries). The text to print;
// std::invalid_argument for a wrong command line.
std::string AutoLoaderCommand(BenchState& state, Robot& robot, const std::vector<std::string>& words,
                              int times, std::int64_t nowMs);
std::string DescribeAutoLoader(const AutoLoader& loader, std::int64_t nowMs);

// The device path the accessory of a robot is found by.
std::string AutoLoaderDevicePath(const Robot& robot);

// Through the bench's lock, for the USB stand-in: the device paths of the
// accessories present, a frame written to one, its status read. False when
// no accessory has that path (or there is no bench).
std::vector<std::string> AutoLoaderDevicePaths();
bool WriteToAutoLoader(const std::string& devicePath, std::string_view frame);
bool ReadAutoLoaderStatus(const std::string& devicePath, std::string& block);

}  // namespace velto::bench
