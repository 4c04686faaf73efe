/*
 * Simulates a disc-carrying accessory attached to a robot. A command frame goes through
 * TakeAutoLoaderFrame to TakeCommand, which ignores, holds or starts it; Start only notes the
 * command and its end time, and Complete carries it out once a later call finds that time reached.
 * Discs move between bins, printer, recorder trays and picker as strings, an empty string meaning
 * no disc. Pause, injected faults and the benchctl commands work on the same AutoLoader record,
 * and the device functions reach it through a Bench opened for each call.
 */
#include "AutoLoader.h"

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "Bench.h"
#include "RobotUnit.h"
#include "SampleDiscs.h"
#include "common/AccessoryProtocol.h"
#include "common/Clock.h"

namespace velto::bench {
namespace {

using namespace velto::accessory;
using Command = std::array<std::uint8_t, 3>;

std::string PlaceName(int place) { return std::string(1, static_cast<char>(place)); }

// Places are character codes, not numbers: '3' gives bins[2]. Null tells the callers to try the
// printer and the recorders next.
std::vector<std::string>* BinAt(AutoLoader& loader, int place) {
  return IsBin(place) ? &loader.bins[static_cast<std::size_t>(place - '1')] : nullptr;
}

// The recorder at 'B' (top) or 'C' (bottom) of the robot.
Unit* RecorderAt(BenchState& state, const Robot& robot, int place) {
  // Everything but kBottomRecorder gives index 0, so callers rule out bins and the printer first.
  const std::size_t index = place == kBottomRecorder ? 1 : 0;
  if (index >= robot.recorders.size()) return nullptr;
  return FindUnit(state, robot.recorders[index]);
}

// Takes the disc at a place into the picker; the error value when it cannot.
int PickFrom(BenchState& state, Robot& robot, int place) {
  AutoLoader& loader = *robot.accessory;
  if (!loader.picker.empty()) return kErrorMultiple;
  if (std::vector<std::string>* bin = BinAt(loader, place)) {
    if (bin->empty()) return kErrorBinEmpty;
    // The front of the vector is the top of the bin; PutDown inserts at the same end.
    loader.picker = bin->front();
    bin->erase(bin->begin());
  } else if (place == kPrinter) {
    if (robot.printerDisc.empty()) return kErrorNotPicked;
    loader.picker = std::move(robot.printerDisc);
    // A moved-from string has no promised value, and emptiness is what marks a free place, so it
    // is cleared by hand, here and after the other moves.
    robot.printerDisc.clear();
  } else if (Unit* unit = RecorderAt(state, robot, place)) {
    if (!unit->tray.open || unit->tray.disc.empty()) return kErrorNotPicked;
    loader.picker = std::move(unit->tray.disc);
    unit->tray.disc.clear();
    unit->tray.attention = true;
  } else {
    return kErrorMovement;
  }
  return 0;
}

// Whether the place takes a disc now; the error value when not.
int RefusalOf(BenchState& state, Robot& robot, int place) {
  AutoLoader& loader = *robot.accessory;
  if (std::vector<std::string>* bin = BinAt(loader, place))
    return int(bin->size()) >= kAutoLoaderBinCapacity ? kErrorMovement : 0;
  if (place == kPrinter) return robot.printerDisc.empty() ? 0 : kErrorMultiple;
  const Unit* unit = RecorderAt(state, robot, place);
  return unit && unit->tray.open && unit->tray.disc.empty() ? 0 : kErrorMovement;
}

void PutDown(BenchState& state, Robot& robot, int place, std::string disc) {
  AutoLoader& loader = *robot.accessory;
  if (std::vector<std::string>* bin = BinAt(loader, place)) {
    bin->insert(bin->begin(), std::move(disc));  // a disc put on a bin lies on top
  } else if (place == kPrinter) {
    robot.printerDisc = std::move(disc);
  } else if (Unit* unit = RecorderAt(state, robot, place)) {
    unit->tray.disc = std::move(disc);
    unit->tray.attention = true;
  }
}

int DropPicked(BenchState& state, Robot& robot, int place) {
  // The place is asked before the picker lets go, so a refused drop leaves the disc in the picker
  // for the rerun to find.
  if (const int refused = RefusalOf(state, robot, place)) return refused;
  std::string disc = std::move(robot.accessory->picker);
  robot.accessory->picker.clear();
  PutDown(state, robot, place, std::move(disc));
  return 0;
}

bool IsCarry(int opcode) { return opcode == kOpPlaceToBin || opcode == kOpBinToPlace; }

// The first injected fault of a carry, spent; empty when none strikes.
std::string Strike(AutoLoader& loader) {
  if (loader.faults.empty()) return {};
  AutoLoaderFault& fault = loader.faults.front();
  const std::string kind = fault.kind;
  // A count of 2 strikes twice and is then removed; a count of 0 is never lowered, so that fault
  // stays and hides those behind it.
  if (fault.times > 0 && --fault.times == 0) loader.faults.erase(loader.faults.begin());
  return kind;
}

int CarryError(const std::string& fault) {
  if (fault == "not-picked") return kErrorNotPicked;
  if (fault == "movement") return kErrorMovement;
  if (fault == "bin-empty") return kErrorBinEmpty;
  return 0;
}

int Carry(BenchState& state, Robot& robot, const Command& command) {
  AutoLoader& loader = *robot.accessory;
  const int from = command[1], to = command[2];
  const std::string fault = Strike(loader);
  // These faults end the carry with the discs and the arm where they were.
  if (const int error = CarryError(fault)) return error;
  // A carry run again after a refused drop still holds its disc.
  if (loader.picker.empty())
    if (const int failed = PickFrom(state, robot, from)) return failed;
  // Set before the drop is tried, so after a refusal the arm stands over the target with the disc
  // still in the picker.
  loader.armAt = static_cast<char>(to);
  if (fault == "dropped") {
    // The fallen disc is kept aside in loader.dropped, where Pause or the removal of the accessory
    // picks it up.
    loader.dropped = std::move(loader.picker);
    loader.picker.clear();
    return kErrorDropped;
  }
  if (const int refused = DropPicked(state, robot, to)) return refused;
  // With "multiple" the disc has arrived and only the report is an error.
  return fault == "multiple" ? kErrorMultiple : 0;
}

int Perform(BenchState& state, Robot& robot, const Command& command) {
  AutoLoader& loader = *robot.accessory;
  switch (command[0]) {
    case kOpMoveTo:
      if (!IsPlace(command[2])) return kErrorMovement;
      loader.armAt = static_cast<char>(command[2]);
      return 0;
    case kOpStore:
      if (!IsPlace(command[2])) return kErrorMovement;
      // Copies the value of the place under the arm to the named place: with factory values, the
      // arm over '2' and a store to '3', place 3 changes from 3600 to 2400.
      loader.calibration[PlaceName(command[2])] = loader.calibration[PlaceName(loader.armAt)];
      return 0;
    case kOpPickDrop:
      // The same command picks or drops, depending only on whether the picker holds a disc.
      return loader.picker.empty() ? PickFrom(state, robot, loader.armAt) : DropPicked(state, robot, loader.armAt);
    case kOpFactoryDefaults:
      loader.calibration = FactoryCalibration();
      return 0;
    case kOpFactoryReset:
      // Only the arm goes back; calibration is left to kOpFactoryDefaults.
      loader.armAt = '2';
      return 0;
    case kOpPlaceToBin:
    case kOpBinToPlace:
      return Carry(state, robot, command);
    // Reached by kOpLastDisc, for one: it takes its time but changes nothing here.
    default:
      return 0;
  }
}

void Complete(BenchState& state, Robot& robot) {
  AutoLoader& loader = *robot.accessory;
  const Command command = loader.pending;
  // Clearing pending is what frees the accessory; AdvanceAutoLoader would otherwise complete the
  // same command again on its next call.
  loader.pending = {};
  loader.busyUntilMs = 0;
  const int error = Perform(state, robot, command);
  loader.error = error;
  // What Pause runs again: a carry that moved nothing, or a drop refused.
  const bool rerun = error && error != kErrorDropped && error != kErrorMultiple;
  // An injected drop is finished by Pause itself and an injected "multiple" has already delivered,
  // so running either again would move a second disc. A zero opcode stands for no command.
  loader.failed = rerun ? command : Command{};
}

void Start(AutoLoader& loader, const Command& command, std::int64_t nowMs) {
  loader.error = 0;
  loader.lastCommand = command[0];
  // Only a carry has a source and a target; PressAutoLoaderPause later reads lastTo to place a
  // dropped disc.
  if (IsCarry(command[0])) {
    loader.lastFrom = command[1];
    loader.lastTo = command[2];
  }
  loader.pending = command;
  // At least 1 ms, so that a duration scaled down to 0 still shows as busy at nowMs.
  loader.busyUntilMs = nowMs + std::max<std::int64_t>(1, ScaledMs(AutoLoaderCommandMs(command[0])));
}

bool Busy(const AutoLoader& loader, std::int64_t nowMs) { return loader.pending[0] != 0 && nowMs < loader.busyUntilMs; }

void Run(BenchState& state, Robot& robot, const Command& command, std::int64_t nowMs) {
  AutoLoader& loader = *robot.accessory;
  if (AutoLoaderCommandMs(command[0]) == 0) {
    loader.pending = command;
    Complete(state, robot);
    loader.lastCommand = command[0];
    return;
  }
  Start(loader, command, nowMs);
}

void TakeCommand(BenchState& state, Robot& robot, const Command& command, std::int64_t nowMs) {
  AutoLoader& loader = *robot.accessory;
  switch (command[0]) {
    case kOpPublisherType:
      loader.publisherType = command[1];
      loader.lastCommand = command[0];
      return;
    case kOpClearError:
      // Clearing is no command performed: the last one stays for the module's check.
      loader.error = 0;
      loader.failed = {};
      return;
    default:
      break;
  }
  if (AutoLoaderCommandMs(command[0]) == 0 && command[0] != kOpPublisherType) return;  // unknown: ignored
  // A lost command is not queued and sets no error; lastCommand keeps its old value.
  if (Busy(loader, nowMs) || loader.held[0] != 0) return;  // lost
  // The fault is spent now, and the carry that met it is held below rather than started, so it
  // moves no disc while the pause lasts.
  if (IsCarry(command[0]) && !loader.faults.empty() && loader.faults.front().kind == "paused") {
    Strike(loader);
    loader.paused = true;
  }
  if (loader.paused) {
    // Only one command fits here. It runs when Pause is pressed again, and until then the test
    // above drops further commands that take time.
    loader.held = command;
    return;
  }
  Run(state, robot, command, nowMs);
}

std::string Usage() {
  return "usage: benchctl robot R accessory add|remove|show|pause|bin 1-4 add N|fault KIND [--times N]";
}

AutoLoader& Present(Robot& robot) {
  if (!robot.accessory) throw std::invalid_argument(robot.name + " has no accessory (robot R accessory add)");
  return *robot.accessory;
}

int Number(const std::string& text) {
  std::size_t end = 0;
  int value = -1;
  try {
    // stoi stops at the first character that does not fit, and end tells where: "12x" gives 2
    // against a size of 3 and is refused. An empty word gives -1, which the callers' range checks
    // refuse.
    value = std::stoi(text, &end);
  } catch (const std::exception&) {
  }
  if (end != text.size()) throw std::invalid_argument("not a number: " + text);
  return value;
}

// Runs `act` on the accessory found by its device path, in the bench brought
// to now; `act` tells whether it changed the bench (a status read does not,
// and then nothing is compared or saved).
bool OnAutoLoader(const std::string& devicePath,
                  const std::function<bool(BenchState&, Robot&, std::int64_t)>& act) {
  Bench bench;
  if (!std::filesystem::exists(bench.StatePath())) return false;
  bool found = false;
  // The callback's result says whether the bench changed, so finding the accessory is noted apart
  // in found.
  const bool looked = bench.Inspect([&](BenchState& state) {
    for (Robot& robot : state.robots) {
      if (!robot.accessory || AutoLoaderDevicePath(robot) != devicePath) continue;
      found = true;
      return act(state, robot, Clock::Instance().NowMs());
    }
    return false;
  });
  return looked && found;
}

}  // namespace

double AutoLoaderCommandMs(int opcode) {
  switch (opcode) {
    case kOpPlaceToBin: case kOpBinToPlace: return kAutoLoaderCarryMs;
    case kOpMoveTo: return kAutoLoaderArmMs;
    case kOpPickDrop: return kAutoLoaderPickMs;
    case kOpStore: case kOpFactoryDefaults: return kAutoLoaderStoreMs;
    case kOpLastDisc: return kAutoLoaderLastDiscMs;
    case kOpFactoryReset: return kAutoLoaderResetMs;
    // 0 also means unknown: TakeCommand ignores an opcode that has no duration here, so a new
    // timed command needs its case in this switch as well as in Perform.
    default: return 0;
  }
}

const std::map<std::string, int>& FactoryCalibration() {
  static const std::map<std::string, int> values = {{"1", 1200}, {"2", 2400}, {"3", 3600}, {"4", 4800},
                                                    {"A", 640},  {"B", 320},  {"C", 160}};
  return values;
}

AutoLoader NewAutoLoader() {
  AutoLoader loader;
  loader.calibration = FactoryCalibration();
  return loader;
}

bool AdvanceAutoLoader(BenchState& state, Robot& robot, std::int64_t nowMs) {
  if (!robot.accessory) return false;
  AutoLoader& loader = *robot.accessory;
  // The paused flag is not asked: a pause holds back the next command, while one already started
  // runs to its end.
  if (loader.pending[0] == 0 || nowMs < loader.busyUntilMs) return false;
  Complete(state, robot);
  return true;
}

void TakeAutoLoaderFrame(BenchState& state, Robot& robot, std::string_view frame, std::int64_t nowMs) {
  if (!robot.accessory || !robot::IsCommandFrame(frame)) return;
  // A due command must be completed first. Busy no longer counts it once its time is past, so
  // Start would overwrite it and its work would never be done.
  AdvanceAutoLoader(state, robot, nowMs);
  TakeCommand(state, robot,
              {static_cast<std::uint8_t>(frame[2]), static_cast<std::uint8_t>(frame[3]),
               static_cast<std::uint8_t>(frame[4])},
              nowMs);
}

char AutoLoaderState(const AutoLoader& loader, std::int64_t nowMs) {
  if (loader.paused) return kPaused;
  return Busy(loader, nowMs) ? kBusy : kIdle;
}

std::string AutoLoaderStatus(const AutoLoader& loader, std::int64_t nowMs) {
  std::string block(kStatusSize, '\0');
  block[0] = 0x01;
  block[kLastCommandAt] = static_cast<char>(loader.lastCommand);
  block[kPublisherTypeAt] = static_cast<char>(loader.publisherType);
  block[kPositionAt] = loader.armAt;
  block[kFromAt] = static_cast<char>(loader.lastFrom);
  block[kToAt] = static_cast<char>(loader.lastTo);
  block[kErrorAt] = static_cast<char>(loader.error);
  block[kStateAt] = AutoLoaderState(loader, nowMs);
  block[kPickerAt] = loader.picker.empty() ? kPickerEmpty : kPickerHolds;
  block[kStatusSize - 1] = 0x04;
  SealStatus(block);
  return block;
}

void PressAutoLoaderPause(BenchState& state, Robot& robot, std::int64_t nowMs) {
  AdvanceAutoLoader(state, robot, nowMs);
  AutoLoader& loader = *robot.accessory;
  // With an error showing, the press only answers the error and leaves the paused flag alone;
  // pausing takes another press.
  if (loader.error) {
    const Command failed = loader.failed;
    loader.error = 0;
    loader.failed = {};
    if (!loader.dropped.empty()) {
      // The operator placed the dropped disc where it was going.
      std::string disc = std::move(loader.dropped);
      loader.dropped.clear();
      PutDown(state, robot, loader.lastTo, std::move(disc));
    } else if (failed[0] != 0) {
      Start(loader, failed, nowMs);
    }
    return;
  }
  if (!loader.paused) {
    loader.paused = true;
    return;
  }
  loader.paused = false;
  const Command held = loader.held;
  // While held is set, TakeCommand drops new timed commands, so it has to be emptied on release.
  loader.held = {};
  if (held[0] != 0) Run(state, robot, held, nowMs);
}

bool AddBlanksToAutoLoaderBin(BenchState& state, Robot& robot, int bin, int count) {
  std::vector<std::string>* discs = BinAt(*robot.accessory, bin);
  // All or nothing: the room is checked for the whole count before the first disc is made.
  if (!discs || int(discs->size()) + count > kAutoLoaderBinCapacity) return false;
  // The new blanks match the first disc in the robot's right bin, or are kDvdR when that bin is
  // empty or its disc is not found.
  int media = kDvdR;
  const auto right = robot.bins.find(kRightBin);
  if (right != robot.bins.end() && !right->second.empty())
    if (const Disc* like = FindDisc(state, right->second.front())) media = like->mediaType;
  for (int i = 0; i < count; ++i) {
    const std::string disc = AddBlank(state, media);
    DetachDisc(state, disc);
    discs->push_back(disc);
  }
  return true;
}

const std::vector<AutoLoaderFaultKind>& AutoLoaderFaultKinds() {
  // The names are matched as text in CarryError, Carry and TakeCommand; a name added only here
  // would be accepted and spent without effect.
  static const std::vector<AutoLoaderFaultKind> kinds = {
      {"dropped", "the next carry drops its disc on the way (error 1)"},
      {"not-picked", "the next carry picks nothing (error 2)"},
      {"movement", "the next carry fails to move (error 4)"},
      {"multiple", "the next carry picks more than one disc (error 64)"},
      {"bin-empty", "the next carry finds its bin empty (error 16)"},
      {"paused", "the operator pauses the accessory at the next carry"},
  };
  return kinds;
}

std::string AutoLoaderCommand(BenchState& state, Robot& robot, const std::vector<std::string>& words, int times,
                              std::int64_t nowMs) {
  if (words.empty()) throw std::invalid_argument(Usage());
  const std::string& what = words[0];
  std::ostringstream out;
  if (what == "add") {
    if (!robot.accessory) robot.accessory = NewAutoLoader();
    out << robot.name << ": accessory attached\n";
  } else if (what == "remove") {
    if (robot.accessory) {
      // The discs go to the shelf first, as the reset below destroys the record that names them.
      std::vector<std::string>& shelf = ShelfOf(state);
      for (const auto& bin : robot.accessory->bins) shelf.insert(shelf.end(), bin.begin(), bin.end());
      for (const std::string* disc : {&robot.accessory->picker, &robot.accessory->dropped})
        if (!disc->empty()) shelf.push_back(*disc);
    }
    robot.accessory.reset();
    out << robot.name << ": accessory removed\n";
  } else if (what == "show") {
    AdvanceAutoLoader(state, robot, nowMs);
    out << DescribeAutoLoader(Present(robot), nowMs);
  } else if (what == "pause") {
    // PressAutoLoaderPause uses the accessory without a test, so Present has to throw first if
    // there is none.
    Present(robot);
    PressAutoLoaderPause(state, robot, nowMs);
    out << robot.name << ": accessory Pause pressed\n";
  } else if (what == "bin" && words.size() == 4 && words[2] == "add") {
    Present(robot);
    const int bin = Number(words[1]);
    const int count = Number(words[3]);
    if (bin < 1 || bin > 4) throw std::invalid_argument("the accessory's bins are 1 to 4");
    // The number becomes a place code on the way: 3 is passed as '3'.
    if (count < 0 || !AddBlanksToAutoLoaderBin(state, robot, '0' + bin, count))
      throw std::invalid_argument("an accessory bin holds at most " + std::to_string(kAutoLoaderBinCapacity) +
                                  " discs");
    out << robot.name << ": accessory bin " << bin << " holds " << robot.accessory->bins[bin - 1].size()
        << " discs\n";
  } else if (what == "fault" && words.size() == 2) {
    AutoLoader& loader = Present(robot);
    bool known = false;
    for (const AutoLoaderFaultKind& kind : AutoLoaderFaultKinds()) known = known || words[1] == kind.name;
    if (!known) throw std::invalid_argument("unknown accessory fault kind " + words[1]);
    if (times < 0) throw std::invalid_argument("--times must not be negative");
    loader.faults.push_back({words[1], times});
    out << robot.name << ": accessory fault " << words[1] << " injected\n";
  } else {
    throw std::invalid_argument(Usage());
  }
  return out.str();
}

std::string DescribeAutoLoader(const AutoLoader& loader, std::int64_t nowMs) {
  std::ostringstream out;
  out << "  accessory: status " << AutoLoaderState(loader, nowMs) << ", error " << loader.error
      << ", arm over " << loader.armAt << ", picker " << (loader.picker.empty() ? "empty" : loader.picker);
  // The stream keeps its number base, so std::dec has to follow or the disc counts would print in
  // hexadecimal.
  if (loader.pending[0]) out << ", busy with 0x" << std::hex << int(loader.pending[0]) << std::dec;
  if (!loader.dropped.empty()) out << ", dropped " << loader.dropped;
  out << "\n";
  for (int bin = 0; bin < 4; ++bin)
    out << "  accessory bin " << bin + 1 << ": " << loader.bins[std::size_t(bin)].size() << " discs\n";
  out << "  calibration";
  for (const auto& [place, value] : loader.calibration) out << ' ' << place << '=' << value;
  out << "\n";
  for (const AutoLoaderFault& fault : loader.faults) out << "  accessory fault " << fault.kind << " x" << fault.times << "\n";
  return out.str();
}

std::string AutoLoaderDevicePath(const Robot& robot) {
  // OnAutoLoader compares this text whole, and the serial is what tells one robot's accessory from
  // another's.
  return "\\\\?\\usb#vid_0d49&pid_7410#qbn" + robot.serial + "#{932f1ebe-79aa-4dd7-a04b-2b7b910b3a13}";
}

std::vector<std::string> AutoLoaderDevicePaths() {
  std::vector<std::string> paths;
  Bench bench;
  if (!std::filesystem::exists(bench.StatePath())) return paths;
  bench.Read([&](const BenchState& state) {
    for (const Robot& robot : state.robots)
      if (robot.accessory && robot.powered) paths.push_back(AutoLoaderDevicePath(robot));
  });
  return paths;
}

bool WriteToAutoLoader(const std::string& devicePath, std::string_view frame) {
  return OnAutoLoader(devicePath, [&](BenchState& state, Robot& robot, std::int64_t nowMs) {
    TakeAutoLoaderFrame(state, robot, frame, nowMs);
    return true;
  });
}

bool ReadAutoLoaderStatus(const std::string& devicePath, std::string& block) {
  return OnAutoLoader(devicePath, [&](BenchState&, Robot& robot, std::int64_t nowMs) {
    // The caller's block is written only once an accessory matches the path.
    block = AutoLoaderStatus(*robot.accessory, nowMs);
    return false;
  });
}

}  // namespace velto::bench
