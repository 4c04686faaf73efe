#include "RobotPrinter.h"

#include <filesystem>

#include "Bench.h"
#include "RobotCartridges.h"
#include "RobotUnit.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/RobotPrintImage.h"

namespace velto::bench {
namespace {

// `act` answers and sets `changed` when it changed the bench; a question
// that changed nothing is neither compared nor saved.
using RobotAct = std::function<RobotReply(const Bench&, BenchState&, Robot&, std::int64_t, bool& changed)>;

// Runs `act` on the robot of that name in the bench brought to now.
RobotReply OnRobot(const std::string& printer, const RobotAct& act) {
  Bench bench;
  if (!std::filesystem::exists(bench.StatePath())) return RobotReply::kNoSuchRobot;
  RobotReply reply = RobotReply::kNoSuchRobot;
  const bool looked = bench.Inspect([&](BenchState& state) {
    bool changed = false;
    Robot* robot = FindRobot(state, printer);
    if (!robot) return false;
    reply = robot->powered ? act(bench, state, *robot, Clock::Instance().NowMs(), changed)
                           : RobotReply::kSwitchedOff;
    return changed;
  });
  return looked ? reply : RobotReply::kNoSuchRobot;
}

// The picture of a print that has begun goes beside the disc's data, under
// the name the disc takes when the print ends.
void KeepPrintedPicture(const Bench& bench, const Robot& robot, std::string_view document) {
  const auto picture = robot::PrintImagePicture(document);
  if (!picture || robot.printPicture.empty()) return;
  const std::string folder = bench.DiscFolder(robot.printerDisc);
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  WriteFileAtomically(folder + "/" + robot.printPicture, std::string(*picture), nullptr);
}

// Writes a file of the driver's unless it exists.
void InstallFile(const std::string& path, const std::string& content) {
  if (std::filesystem::exists(path)) return;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  WriteFileAtomically(path, content, nullptr);
}

// Writes an INI file of "key=value" lines under one section, CR LF, unless it exists.
void InstallIni(const std::string& path, const std::string& section,
                const std::vector<std::pair<std::string, std::string>>& values) {
  std::string text = "[" + section + "]\r\n";
  for (const auto& [key, value] : values) text += key + "=" + value + "\r\n";
  InstallFile(path, text);
}

std::string RecorderSerial(const BenchState& state, const Robot& robot, std::size_t index) {
  if (index >= robot.recorders.size()) return {};
  const Unit* unit = FindUnit(state, robot.recorders[index]);
  return unit ? unit->serialNumber : std::string();
}

bool InsideDataFolder(const std::string& folder) {
  const std::string data = DataFolder() + "/";
  return folder.compare(0, data.size(), data) == 0;
}

}  // namespace

std::string PrinterDriverDirectory() { return DataPath("system32/spool/drivers/w32x86"); }

void InstallRobotDrivers(const Bench& bench, const BenchState& state) {
  if (!InsideDataFolder(bench.Folder())) return;
  const std::string drivers = PrinterDriverDirectory() + "/3/";
  InstallIni(drivers + "CT_MCPlus.ini", "settings", {{"ColorSpits", "638"}, {"BlackSpits", "400"}});
  InstallFile(drivers + "CT_AlnPR.PRN", AlignmentPageDocument());
  for (const Robot& robot : state.robots) {
    InstallIni(drivers + robot.name + ".ini", "settings",
               {{"WarnLevelColor", "1"}, {"WarnLevelBlack", "1"}, {"Horizontal", "16"},
                {"Vertical", "16"}, {"Slot1Bidi", "16"}, {"Slot1FarBidi", "16"},
                {"Slot2Bidi", "16"}, {"Slot2Skew", "16"}, {"Cart1Type", "80"},
                {"Cart2Type", "63"}});
    std::vector<std::pair<std::string, std::string>> module = {
        {"Printer", robot.name}, {"InUse", "0"}, {"Show SureThing Question", "0"},
        {"Drive1Serial", RecorderSerial(state, robot, 0)}};
    if (robot.recorders.size() > 1) module.push_back({"Drive2Serial", RecorderSerial(state, robot, 1)});
    InstallIni(DataPath(robot.name + "_CFG.ini"), "SETTINGS", module);
  }
}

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
  return OnRobot(printer, [&](const Bench& bench, BenchState& state, Robot& robot, std::int64_t nowMs,
                              bool& changed) {
    changed = true;
    const std::int64_t printBefore = robot.printEndsMs;
    TakeRobotDocument(state, robot, document, nowMs);
    if (robot.printEndsMs != printBefore) KeepPrintedPicture(bench, robot, document);
    return RobotReply::kDone;
  });
}

RobotReply PrimeRobot(const std::string& printer) {
  return OnRobot(printer, [](const Bench&, BenchState&, Robot&, std::int64_t, bool&) { return RobotReply::kDone; });
}

RobotReply ReadRobotValue(const std::string& printer, std::string& value) {
  return OnRobot(printer, [&](const Bench&, BenchState& state, Robot& robot, std::int64_t nowMs, bool& changed) {
    // The status tells the robot at this reading of the clock: a move that
    // ended since the bench was brought up to date shows idle only with
    // its outcome in it. Otherwise a read changes the robot only by
    // striking a fault.
    const bool ended = AdvanceRobot(state, robot, nowMs);
    const std::vector<RobotFault> faults = robot.faults;
    const auto answer = RobotStatusValue(robot, nowMs);
    changed = ended || robot.faults != faults;
    if (!answer) return RobotReply::kSwitchedOff;
    value = *answer;
    return RobotReply::kDone;
  });
}

}  // namespace velto::bench
