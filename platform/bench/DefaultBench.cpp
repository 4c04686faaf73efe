/*
 * Builds the starting state of a bench: the units first, then their discs, then the robot. The
 * Make functions return plain Unit values and touch no shared state; discs are created inside the
 * BenchState and are passed around by id. Loading looks a unit up by its id in that state, so the
 * units have to be added before any disc is loaded. Preparing the data disc is a separate step
 * from registering it, which lets the caller do the preparing before it takes the bench's lock.
 */
#include "DefaultBench.h"

#include "Bench.h"
#include "RobotPrinter.h"
#include "RobotUnit.h"
#include "SampleDiscs.h"
#include "Trays.h"

namespace velto::bench {
namespace {

constexpr double kOperatorCloseNominalMs = 5000;

std::string UnitSerial(int id) { return "VLT" + std::to_string(id) + "A7Q"; }

// Creates the input discs in the given state, so the state changes even before the caller adds the
// returned robot. The two recorder ids refer to units that the caller puts into the state itself.
Robot MakeRobot(BenchState& state) {
  Robot robot;
  robot.name = kDefaultRobotPrinter;
  robot.family = "MCPLUS";
  robot.recorders = {kDefaultRobotTop, kDefaultRobotBottom};
  std::vector<std::string>& input = robot.bins[kRightBin];
  for (int i = 0; i < 50; ++i) {
    const std::string disc = AddBlank(state, kDvdR);
    // The bin lists the disc by its id, so the disc is detached from the state's own placing
    // before it goes in.
    DetachDisc(state, disc);
    input.push_back(disc);
  }
  robot.bins[kLeftBin] = {};
  robot.bins[kRejectSlide] = {};
  return robot;
}

// The unit must already be in the state, as the pointer found is used at once. The attention mark
// is cleared after the insertion, so the unit starts with none pending.
void Load(BenchState& state, int unitId, const std::string& disc) {
  Unit* unit = FindUnit(state, unitId);
  InsertDisc(state, *unit, disc, 0);
  unit->tray.attention = false;
}

}  // namespace

Unit MakeDvdRecorder(int id, char letter, int host, int target) {
  Unit unit;
  unit.id = id;
  unit.kind = "recorder";
  unit.vendor = "OPTIVEX";
  unit.product = "DVR-2216A";
  unit.firmware = "2.05";
  unit.serialNumber = UnitSerial(id);
  unit.letter = letter;
  unit.host = host;
  unit.target = target;
  unit.bus = 25;
  unit.model = 2216;
  unit.unitType = 9;
  unit.capabilities = 0x7F07;
  unit.cdText = 'U';
  unit.linkTech = 8192;
  unit.speedsCdR = {4, 8, 16, 24, 32, 40, 48};
  unit.speedsCdRw = {4, 10, 16, 24};
  unit.speedsDvdR = {1, 2, 4, 8, 12, 16};
  unit.speedsDvdRw = {1, 2, 4, 6, 8};
  unit.readSpeedCd = 48;
  unit.readSpeedDvd = 16;
  unit.operatorMode = "swap";
  unit.stack.blankMedia = kDvdR;
  // The count of -1 stands for a stack that does not run out.
  unit.stack.blankCount = -1;
  unit.autoCloseMs = static_cast<std::int64_t>(kOperatorCloseNominalMs);
  return unit;
}

// Starts from the stand-alone recorder, so both share model, speeds and capabilities, and then
// takes away the operator: no swap mode, an empty manual stack and no automatic closing. A new
// operator setting in MakeDvdRecorder has to be undone here too, or robot recorders would inherit
// it.
Unit MakeRobotRecorder(int id, char letter, int target, const std::string& robot) {
  Unit unit = MakeDvdRecorder(id, letter, 7, target);
  unit.robot = robot;
  unit.operatorMode = "none";
  unit.stack = ManualStack{};
  unit.autoCloseMs = 0;
  return unit;
}

// Leaves the drive letter at its default and sets the disc-related values to zero explicitly.
Unit MakeTapeUnit(int id, int host, int target) {
  Unit unit;
  unit.id = id;
  unit.kind = "tape";
  unit.vendor = "TAPERON";
  unit.product = "DLT-8000S";
  unit.firmware = "0173";
  unit.serialNumber = UnitSerial(id);
  unit.host = host;
  unit.target = target;
  unit.bus = 1;
  unit.deviceClass = 87;
  unit.capabilities = 0;
  unit.cdText = 0;
  unit.readSpeedCd = 0;
  unit.readSpeedDvd = 0;
  return unit;
}

Unit MakeReader(int id, char letter, int host, int target) {
  Unit unit;
  unit.id = id;
  unit.kind = "reader";
  unit.vendor = "LUMIRA";
  unit.product = "DVD-ROM LD-1648";
  unit.firmware = "1.20";
  unit.serialNumber = UnitSerial(id);
  unit.letter = letter;
  unit.host = host;
  unit.target = target;
  unit.bus = 25;
  unit.model = 300;
  unit.unitType = 7;
  unit.capabilities = 0x101;
  unit.cdText = 'U';
  unit.readSpeedCd = 48;
  unit.readSpeedDvd = 16;
  return unit;
}

bool PrepareDefaultDataDisc(const Bench& bench, PreparedDisc& data) {
  SampleSpec sample;
  sample.kind = "data-cd";
  sample.title = "sample data CD";
  return PrepareSample(bench, sample, data);
}

BenchState MakeDefaultBench(const Bench& bench, PreparedDisc& data) {
  BenchState state;
  state.units.push_back(MakeReader(kDefaultReader, 'D', 0, 0));
  state.units.push_back(MakeDvdRecorder(kDefaultRecorder1, 'E', 1, 0));
  state.units.push_back(MakeDvdRecorder(kDefaultRecorder2, 'F', 1, 1));
  state.units.push_back(MakeRobotRecorder(kDefaultRobotTop, 'G', 0, kDefaultRobotPrinter));
  state.units.push_back(MakeRobotRecorder(kDefaultRobotBottom, 'H', 1, kDefaultRobotPrinter));
  state.units.push_back(MakeTapeUnit(kDefaultTapeUnit, 2, 4));

  // An empty folder in `data` means there is no prepared disc; the reader then starts without one,
  // and the rest of the bench is built all the same.
  const std::string disc = data.folder.empty() ? std::string() : RegisterDisc(bench, state, data);
  if (!disc.empty()) Load(state, kDefaultReader, disc);
  Load(state, kDefaultRecorder1, AddBlank(state, kDvdR));
  Load(state, kDefaultRecorder2, AddBlank(state, kDvdR));
  state.robots.push_back(MakeRobot(state));
  // Comes after the robot has been added, because the call gets the whole state and can only see
  // robots already in it.
  InstallRobotDrivers(bench, state);
  return state;
}

// The result of the preparation is not tested here; the overload called next decides by the folder
// in `data`.
BenchState MakeDefaultBench(const Bench& bench) {
  PreparedDisc data;
  PrepareDefaultDataDisc(bench, data);
  return MakeDefaultBench(bench, data);
}

}  // namespace velto::bench
