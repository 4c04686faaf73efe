#pragma once
// A publishing robot on the bench: what it does with the commands and print
// data its printer receives, how it answers its status, and what the
// operator (benchctl robot) does to it. Plain functions on the bench state;
// RobotPrinter.h reaches them through the bench's lock.
//
// Places: the left and right bins (at most kBinCapacity discs each), the
// reject slide, the picker, the printer tray (out or in, with or without a
// disc), the cover and the recorders' trays; a disc passes only into or out
// of an open recorder tray. A move takes its disc into the picker when it is
// received and puts it down when its time is up (moves 3-8 s nominal, a
// reset 8 s, a print 15-60 s after which the tray moves out); frames that
// arrive while the robot is busy are lost. Errors come from real causes
// (empty source, closed tray, full bin, a second disc) or from injected
// faults; the left button clears the error and runs the stopped move again,
// or, after a drop, stands for the operator placing the dropped disc where
// it was going. Shutting the cover lets a move it stopped go on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BenchModel.h"

namespace velto::bench {

constexpr int kBinCapacity = 50;
constexpr const char* kLeftBin = "left";
constexpr const char* kRightBin = "right";
constexpr const char* kRejectSlide = "reject";

// Error byte bits.
constexpr int kRobotErrorTray = 0x01;
constexpr int kRobotErrorCartridge = 0x02;
constexpr int kRobotErrorNotPicked = 0x04;
constexpr int kRobotErrorPrinter = 0x08;
constexpr int kRobotErrorInkLow = 0x10;
constexpr int kRobotErrorPick = 0x20;
constexpr int kRobotErrorArm = 0x40;
constexpr int kRobotErrorCarrier = 0x80;
constexpr int kRobotErrorInputEmpty = kRobotErrorNotPicked | kRobotErrorPick;
constexpr int kRobotErrorDropped = kRobotErrorPick | kRobotErrorPrinter;

// Nominal durations.
constexpr double kRobotMoveMs = 6000;       // between bins, recorders and printer
constexpr double kRobotShortMoveMs = 3000;  // arm or tray alone
constexpr double kRobotResetMs = 8000;
constexpr double kRobotPrintBaseMs = 15000;
constexpr double kRobotPrintLongestMs = 60000;

struct RobotFaultKind {
  const char* name;
  const char* description;
};
const std::vector<RobotFaultKind>& RobotFaultKinds();
const RobotFaultKind* FindRobotFaultKind(std::string_view name);

// The models: driver names and their status block sizes.
struct RobotModel {
  const char* name;
  std::size_t statusSize;
  int recorders;
};
const std::vector<RobotModel>& RobotModels();
const RobotModel* FindRobotModel(std::string_view name);

// Makes the robot a unit of another model: its driver and status block, its
// family, and its printer's name (the model's, as a newly installed robot's
// printer is named after its driver, unless a name is given). A
// one-recorder model keeps the robot's first recorder and the others leave
// the bench, their discs onto the shelf; a two-recorder model gets a second
// recorder like the first. Nothing changes, and *error says why, when the
// model is unknown, the name is another robot's, or the robot or a recorder
// that would leave is at work.
bool ChangeRobotModel(BenchState& state, Robot& robot, const std::string& model,
                      const std::string& printer, std::int64_t nowMs, std::string* error);

Robot* FindRobot(BenchState& state, std::string_view name);
const Robot* FindRobot(const BenchState& state, std::string_view name);

// Brings the robot to the time: a move whose time is up completes, a print
// that is done labels its disc and moves the tray out. True when either happened.
bool AdvanceRobot(BenchState& state, Robot& robot, std::int64_t nowMs);

// A RAW document the robot's printer received: a command frame, the
// carriage-home sequence, a print-engine message or print data.
void TakeRobotDocument(BenchState& state, Robot& robot, std::string_view bytes, std::int64_t nowMs);

// What the driver answers for the status value now: the unit status block,
// one byte while printing, or the extended block while the extended read is
// on. Nothing when the robot is switched off or a no-status fault strikes
// (which spends it).
std::optional<std::string> RobotStatusValue(Robot& robot, std::int64_t nowMs);

// The status character, tray and picker letters now.
char RobotStatusCharacter(const Robot& robot, std::int64_t nowMs);
char PrinterTrayState(const Robot& robot);

// The driver-private part of the robot printer's device mode (form, cartridge,
// resolution, flags, margins), as the driver keeps it.
std::string RobotDriverSettings(const Robot& robot);

// What the operator does.
void PressLeftButton(BenchState& state, Robot& robot, std::int64_t nowMs);
// Shutting the cover lets a move it stopped go on.
void SetRobotCover(Robot& robot, bool open, std::int64_t nowMs);
void PowerCycleRobot(BenchState& state, Robot& robot, std::int64_t nowMs);
// Adds n blanks like the bin's first disc (DVD-R when empty); false when
// they would not fit.
bool AddBlanksToBin(BenchState& state, Robot& robot, const std::string& bin, int count);
void ClearBin(BenchState& state, Robot& robot, const std::string& bin);
// One entry of a mixed stack: a disc of the bench (a master), or a count
// of blanks.
struct BinStackItem {
  std::string disc;  // empty for blanks
  int blanks = 0;
};
// Puts the items on the bin in order, after the discs there: each disc
// leaves wherever it lay, each count adds blanks of blankMedia, or (0) of
// the recordable kind of the disc before them (CD-R after a CD, DVD-R
// otherwise). Nothing changes when a disc is unknown, is a disc already
// on a bin or in the picker, or the bin would pass its capacity; the
// reason is then in *error.
bool StackBin(BenchState& state, Robot& robot, const std::string& bin,
              const std::vector<BinStackItem>& items, int blankMedia, std::string* error);

// A text of the robot's state for benchctl.
std::string DescribeRobot(const BenchState& state, const Robot& robot, std::int64_t nowMs);

}  // namespace velto::bench
