/*
 * Simulates a disc robot as a state machine driven by clock readings: a move or print stores its
 * end time, and its effect on discs, trays and counters comes when AdvanceRobot is next called at
 * or after that time. TakeRobotDocument sorts incoming bytes into commands, engine messages and
 * prints, and RobotStatusValue answers from the same Robot fields. A robot must be settled with
 * AdvanceRobot before a new move starts, since that move overwrites the pending one. Discs are
 * string ids that pass between bins, trays, picker and shelf, an empty string meaning no disc.
 * Planned faults are used up by Strike.
 */
#include "RobotUnit.h"

#include <algorithm>
#include <utility>
#include <sstream>

#include "DefaultBench.h"
#include "Media.h"
#include "RobotCartridges.h"
#include "SampleDiscs.h"
#include "common/Clock.h"
#include "common/RobotPrintImage.h"
#include "common/RobotProtocol.h"

namespace velto::bench {
namespace {

using namespace velto::robot;

// The bottom recorder's place, beside robot::Place.
constexpr int kPlaceBottomRecorder = 6;

// One row of the carrying moves: CarryDisc, the picker-drop fault, the left button and a power
// cycle all take a move's source and target from here, so a new opcode needs just a row to work in
// each of them.
struct DiscMove {
  std::uint8_t opcode;
  int from;
  int to;
};

// Every move that carries a disc, with the bottom recorder's moves.
constexpr DiscMove kDiscMoves[] = {
    {0x80, kPlaceLeftBin, kPlaceRecorder},           {0x81, kPlaceLeftBin, kPlacePrinter},
    {0x82, kPlaceLeftBin, kPlaceRightBin},           {0x83, kPlaceRightBin, kPlaceRecorder},
    {0x84, kPlaceRightBin, kPlacePrinter},           {0x85, kPlaceRightBin, kPlaceLeftBin},
    {0x86, kPlaceRecorder, kPlacePrinter},           {0x87, kPlaceRecorder, kPlaceRightBin},
    {0x88, kPlaceRecorder, kPlaceLeftBin},           {0x8A, kPlacePrinter, kPlaceRightBin},
    {0x8B, kPlacePrinter, kPlaceLeftBin},            {0x8C, kPlacePrinter, kPlaceReject},
    {0x98, kPlacePrinter, kPlaceRecorder},           {0x9D, kPlaceLeftBin, kPlaceBottomRecorder},
    {0x9E, kPlaceRightBin, kPlaceBottomRecorder},    {0x9F, kPlaceBottomRecorder, kPlacePrinter},
    {0xA0, kPlaceBottomRecorder, kPlaceRightBin},    {0xA1, kPlaceBottomRecorder, kPlaceLeftBin},
    {0xA2, kPlaceBottomRecorder, kPlaceReject},      {0xA4, kPlaceLeftBin, kPlaceRecorder},
    {0xA5, kPlaceRightBin, kPlaceRecorder},          {0xA6, kPlaceLeftBin, kPlaceBottomRecorder},
    {0xA7, kPlaceRightBin, kPlaceBottomRecorder},
};

// Moves of the arm alone: where it goes.
constexpr std::pair<std::uint8_t, int> kArmMoves[] = {
    {kMoveToLeftBin, kPlaceLeftBin},   {kMoveToPrinter, kPlacePrinter},
    {kMoveToRecorder, kPlaceRecorder}, {kMoveToRightBin, kPlaceRightBin},
    {kMoveToReject, kPlaceReject},     {kToBottomRecorder, kPlaceBottomRecorder},
};

// Gives nullptr for an opcode that carries no disc, including 0; PowerCycleRobot relies on that
// when no move is pending.
const DiscMove* FindDiscMove(int opcode) {
  for (const DiscMove& move : kDiscMoves)
    if (move.opcode == opcode) return &move;
  return nullptr;
}

// Complete uses the result directly as a condition, so kPlaceNone has to count as false for the
// opcodes further down its chain to be reached.
int ArmTarget(int opcode) {
  for (const auto& [op, place] : kArmMoves)
    if (op == opcode) return place;
  return kPlaceNone;
}

// Opcodes from 0x80 up, and the reset, take time and go through StartMotion; the rest act at once
// in TakeCommand. An opcode from 0x80 up that is in no table still keeps the robot busy for the
// short time.
bool IsMotion(int opcode) { return opcode >= 0x80 || opcode == kOpReset; }

double NominalDuration(int opcode) {
  if (opcode == kOpReset) return kRobotResetMs;
  if (FindDiscMove(opcode)) return kRobotMoveMs;
  return kRobotShortMoveMs;
}

// Faults that strike a move, with the error bits they leave.
constexpr std::pair<const char*, int> kMoveFaults[] = {
    {"jam", kRobotErrorCarrier},         {"arm", kRobotErrorArm},
    {"input-empty", kRobotErrorInputEmpty}, {"output-full", kRobotErrorArm},
    {"picker-drop", kRobotErrorDropped}, {"mispick", kRobotErrorNotPicked},
    {"tray", kRobotErrorTray},           {"cartridge", kRobotErrorCartridge},
    {"printer-error", kRobotErrorPrinter}, {"ink-low", kRobotErrorInkLow},
    {"cover-open", 0},
};

// Zero is a valid answer (cover-open leaves no error bits), so "not a move fault" is -1 and
// callers must test for >= 0, not for non-zero.
int MoveFaultBits(const std::string& kind) {
  for (const auto& [name, bits] : kMoveFaults)
    if (kind == name) return bits;
  return -1;
}

// The first fault of the kinds that strikes this opcode, spent; nullopt when none.
std::optional<RobotFault> Strike(Robot& robot, int opcode, bool (*applies)(const std::string&)) {
  // The list order decides which of several matching faults strikes. A fault with a negative
  // opcode strikes whatever the opcode; a caller that passes -1 meets just those unbound faults.
  for (auto it = robot.faults.begin(); it != robot.faults.end(); ++it) {
    if (!applies(it->kind) || (it->opcode >= 0 && it->opcode != opcode)) continue;
    // Copied before the erase below, which would destroy the element the caller needs.
    RobotFault fault = *it;
    // A fault with times 2 drops to 1 at its first strike and is erased at its second. One with
    // times 0 or less is not counted down and goes on striking.
    if (it->times > 0 && --it->times == 0) robot.faults.erase(it);
    return fault;
  }
  return std::nullopt;
}

bool IsMoveFault(const std::string& kind) { return MoveFaultBits(kind) >= 0; }
bool IsLoseFrame(const std::string& kind) { return kind == "lose-frame"; }
bool IsNoStatus(const std::string& kind) { return kind == "no-status"; }
// This kind is also a move fault: Complete meets it on a move through IsMoveFault, while the reset
// and StartPrint look for it alone.
bool IsPrinterError(const std::string& kind) { return kind == "printer-error"; }

// The reject slide counts as a bin here, so discs put on it are kept in robot.bins like the
// others; nullptr sends callers on to the recorder and printer branches.
const char* BinOf(int place) {
  switch (place) {
    case kPlaceLeftBin: return kLeftBin;
    case kPlaceRightBin: return kRightBin;
    case kPlaceReject: return kRejectSlide;
    default: return nullptr;
  }
}

// Index 0 is the upper recorder and 1 the bottom one. The result is nullptr when the robot has no
// such recorder or the bench has no unit of that id, so a move to a bottom recorder on a
// one-recorder robot fails as an arm error.
Unit* RecorderAt(BenchState& state, const Robot& robot, int place) {
  const std::size_t index = place == kPlaceBottomRecorder ? 1 : 0;
  if (index >= robot.recorders.size()) return nullptr;
  return FindUnit(state, robot.recorders[index]);
}

bool IsRecorder(int place) { return place == kPlaceRecorder || place == kPlaceBottomRecorder; }

// Takes the disc at a place into the picker; the error bits when it cannot.
int PickFrom(BenchState& state, Robot& robot, int place) {
  if (!robot.picker.empty()) return kRobotErrorArm;  // a second disc
  if (const char* bin = BinOf(place)) {
    std::vector<std::string>& discs = robot.bins[bin];
    if (discs.empty()) return kRobotErrorInputEmpty;
    // The front of the vector is the top of the bin, which is where PutDown inserts.
    robot.picker = discs.front();
    discs.erase(discs.begin());
  } else if (IsRecorder(place)) {
    Unit* unit = RecorderAt(state, robot, place);
    // A disc can leave or enter a recorder only while its tray is open; the same rule stands in
    // RefusalOf.
    if (!unit || !unit->tray.open) return kRobotErrorArm;
    if (unit->tray.disc.empty()) return kRobotErrorNotPicked;
    robot.picker = unit->tray.disc;
    unit->tray.disc.clear();
    unit->tray.attention = true;
  } else if (place == kPlacePrinter) {
    if (robot.printerDisc.empty()) return kRobotErrorNotPicked;
    robot.picker = robot.printerDisc;
    robot.printerDisc.clear();
  } else {
    return kRobotErrorNotPicked;
  }
  // Reached by successful picks alone, since each failure returned earlier; this counter therefore
  // tells discs picked, not attempts.
  ++robot.counters[5];
  return 0;
}

// Whether the place can take a disc now; the error bits when not.
int RefusalOf(BenchState& state, Robot& robot, int place) {
  if (const char* bin = BinOf(place)) {
    // The reject slide has no limit, as in AddBlanksToBin and StackBin. Indexing robot.bins
    // creates a bin not used yet as an empty one.
    const bool full = place != kPlaceReject && int(robot.bins[bin].size()) >= kBinCapacity;
    return full ? kRobotErrorArm : 0;
  }
  if (IsRecorder(place)) {
    Unit* unit = RecorderAt(state, robot, place);
    return unit && unit->tray.open && unit->tray.disc.empty() ? 0 : kRobotErrorArm;
  }
  if (place == kPlacePrinter) return robot.printerDisc.empty() ? 0 : kRobotErrorArm;
  return kRobotErrorArm;
}

// Call it only after RefusalOf has answered 0 for the same place: the recorder's unit is used
// without a null test, and an occupied tray would lose the id of its disc.
void PutDown(BenchState& state, Robot& robot, int place) {
  const std::string disc = std::move(robot.picker);
  // A moved-from string has an unspecified value, and an empty picker is what tells the other
  // methods that no disc is held.
  robot.picker.clear();
  if (const char* bin = BinOf(place)) {
    // A disc put on a bin lies on top.
    robot.bins[bin].insert(robot.bins[bin].begin(), disc);
  } else if (IsRecorder(place)) {
    Unit* unit = RecorderAt(state, robot, place);
    unit->tray.disc = disc;
    unit->tray.attention = true;
  } else if (place == kPlacePrinter) {
    robot.printerDisc = disc;
  }
}

// A disc carried from one place to another; the error bits when it could not.
int CarryDisc(BenchState& state, Robot& robot, const DiscMove& move) {
  // A bin is left alone when the target refuses: 0x81 with a disc already in the printer keeps the
  // left bin's disc and does not move the arm. An empty source bin is reported before the target's
  // refusal. From a recorder or the printer the refusal is dropped here and met again after the
  // pick.
  if (const int refused = RefusalOf(state, robot, move.to); refused && BinOf(move.from)) {
    // Nothing was picked yet: the source keeps its disc.
    if (robot.bins[BinOf(move.from)].empty()) return kRobotErrorInputEmpty;
    return refused;
  }
  if (const int failed = PickFrom(state, robot, move.from)) return failed;
  // Set before the second refusal test, so that when the disc stays in the picker the arm is
  // already at the target and a later pick-or-drop command tries to put it down there.
  robot.armAt = move.to;
  if (const int refused = RefusalOf(state, robot, move.to)) return refused;  // the disc stays in the picker
  PutDown(state, robot, move.to);
  return 0;
}

// One opcode does both, depending on the picker: empty means pick at the arm's place, holding
// means put down there. A refused drop leaves the disc in the picker.
int PickOrDrop(BenchState& state, Robot& robot) {
  if (robot.picker.empty()) return PickFrom(state, robot, robot.armAt);
  if (const int refused = RefusalOf(state, robot, robot.armAt)) return refused;
  PutDown(state, robot, robot.armAt);
  return 0;
}

// The operator takes a disc out of the robot.
void TakeOut(BenchState& state, std::string& disc) {
  if (disc.empty()) return;
  ShelfOf(state).push_back(disc);
  disc.clear();
}

// Counters 0 to 2 are the colour inks used and 3 the black; 4 counts finished prints and 5 picked
// discs.
std::uint32_t& Counter(Robot& robot, int i) { return robot.counters[static_cast<std::size_t>(i)]; }

// Bit 1 stands for colour and 2 for black, the same bits as the cartridge code. The counters hold
// ink used, so low means at or above the warn level, and one of the three colour inks is enough.
int InkLowFlags(const Robot& robot) {
  int flags = 0;
  for (int i = 0; i < 3; ++i)
    if (robot.counters[i] >= robot.inkWarnLevel) flags |= 1;
  if (robot.counters[3] >= robot.inkWarnLevel) flags |= 2;
  return flags;
}

// The counters are raised to the warn level so that InkLowFlags agrees with the error bit; a
// counter already beyond it keeps its value.
void MakeInkLow(Robot& robot) {
  for (int i = 0; i < 4; ++i) Counter(robot, i) = std::max(Counter(robot, i), robot.inkWarnLevel);
  robot.error |= kRobotErrorInkLow;
}

// Applies a move fault: its error, and what it does to the disc.
void ApplyMoveFault(BenchState& state, Robot& robot, const RobotFault& fault, int opcode) {
  // Noted for every kind of fault, so that the left button, or shutting the cover, can start the
  // move again.
  robot.failedOpcode = opcode;
  // No error bit is set: SetRobotCover resumes a failed move only while the error is 0.
  if (fault.kind == "cover-open") {
    robot.coverOpen = true;
    return;
  }
  if (fault.kind == "ink-low") {
    MakeInkLow(robot);
    return;
  }
  if (fault.kind == "picker-drop") {
    // The disc falls on the way and lies in the robot until the operator places it.
    if (const DiscMove* move = FindDiscMove(opcode); move && PickFrom(state, robot, move->from) == 0)
      robot.dropped = std::exchange(robot.picker, {});
  }
  robot.error |= MoveFaultBits(fault.kind);
}

// Carries out a move in one step at its end; until then the discs still lie where they were. The
// caller has made sure that its time is up.
void Complete(BenchState& state, Robot& robot, int opcode) {
  // Cleared ahead of the early returns below, so no path leaves the move to be completed a second
  // time.
  robot.pendingOpcode = 0;
  robot.busyUntilMs = 0;
  if (opcode == kOpReset) {
    // A reset clears the error and the move to repeat, but discs in the picker, the trays and the
    // bins stay where they are.
    robot.error = 0;
    robot.failedOpcode = 0;
    robot.armAt = kPlaceNone;
    // A printer fault outlives a reset while it has strikes left.
    if (Strike(robot, opcode, IsPrinterError)) robot.error = kRobotErrorPrinter;
    return;
  }
  // A struck move ends here: its normal effect is skipped, and what happens to the disc is up to
  // ApplyMoveFault.
  if (const auto fault = Strike(robot, opcode, IsMoveFault)) {
    ApplyMoveFault(state, robot, *fault, opcode);
    return;
  }
  int error = 0;
  if (const DiscMove* move = FindDiscMove(opcode)) {
    error = CarryDisc(state, robot, *move);
  } else if (const int place = ArmTarget(opcode)) {
    robot.armAt = place;
  } else if (opcode == kPickDropDisc) {
    error = PickOrDrop(state, robot);
  } else if (opcode == kQuickPick) {
    error = robot.picker.empty() ? PickFrom(state, robot, robot.armAt) : 0;
    // An empty place answers "not picked", also for a bin.
    if (error == kRobotErrorInputEmpty) error = kRobotErrorNotPicked;
  } else if (opcode == kPrinterTrayOut) {
    robot.printerTrayOut = true;
  } else if (opcode == kPrinterTrayIn) {
    robot.printerTrayOut = false;
  }
  // The carriage stays at the change place until the next move takes it away.
  robot.carriageAtChange = opcode == kChangeCartridge;
  // The error is kept together with the opcode that caused it, which the left button reads to
  // repeat the move or to find where a dropped disc was going.
  if (error) {
    robot.error |= error;
    robot.failedOpcode = opcode;
  }
}

// The previous move's error is cleared at the start, not at the end, so a status read during the
// new move already shows 0. A reset shows last opcode 0, while the pending opcode keeps the real
// one for Complete.
void StartMotion(Robot& robot, int opcode, std::int64_t nowMs) {
  robot.error = 0;
  robot.lastOpcode = opcode == kOpReset ? 0 : opcode;
  robot.pendingOpcode = opcode;
  // At scale 0 a move takes no time: the next look at the robot finds it ended.
  robot.busyUntilMs = nowMs + ScaledMs(NominalDuration(opcode));
}

// False once the time is up, even if the move is still pending; AdvanceRobot has to complete it
// before another one starts.
bool Busy(const Robot& robot, std::int64_t nowMs) {
  return robot.pendingOpcode != 0 && nowMs < robot.busyUntilMs;
}

// An end time of 0 means no print. As with Busy, an ended print stays unfinished until
// AdvanceRobot runs FinishPrint.
bool Printing(const Robot& robot, std::int64_t nowMs) {
  return robot.printEndsMs != 0 && nowMs < robot.printEndsMs;
}

// The frame must have passed IsCommandFrame, as bytes 2 (opcode) and 3 (argument) are read without
// a length test.
void TakeCommand(BenchState& state, Robot& robot, const std::uint8_t* frame, std::int64_t nowMs) {
  const int opcode = frame[2];
  // The extended read is the driver's mode, taken whatever the unit does.
  if (opcode == kOpExtendedReadStart || opcode == kOpExtendedReadEnd) {
    robot.extendedRead = opcode == kOpExtendedReadStart;
    return;
  }
  // A print does not hold commands up; just an open cover or a move under way does. What arrives
  // then is counted and dropped, not queued.
  if (robot.coverOpen || Busy(robot, nowMs)) {
    ++robot.framesLost;
    return;
  }
  if (IsMotion(opcode)) {
    StartMotion(robot, opcode, nowMs);
    return;
  }
  switch (opcode) {
    // The failed opcode stays, so the left button can still repeat the move after the error was
    // cleared.
    case kOpClearError: robot.error = 0; break;
    // With a cartridge named it acknowledges the warning; without, the
    // module tells the printer a cartridge is empty.
    case kOpInkLowAck:
      if (frame[3] == 0) robot.error |= kRobotErrorInkLow;
      else robot.error &= ~kRobotErrorInkLow;
      break;
    case kOpCartridgeCheck:
      // A cartridge fault bound to no opcode strikes here or on a move, whichever comes first.
      if (Strike(robot, opcode, [](const std::string& k) { return k == "cartridge"; }))
        robot.error |= kRobotErrorCartridge;
      break;
    default: break;  // power button, accessory notice: nothing the bench shows
  }
  (void)state;
}

void StartPrint(Robot& robot, std::string_view image, std::int64_t nowMs, bool alignmentPage) {
  if (Printing(robot, nowMs) || robot.coverOpen) {
    ++robot.framesLost;
    return;
  }
  // Prints have no opcode, so -1 is passed and a printer fault bound to a certain opcode does not
  // strike here.
  if (Strike(robot, -1, IsPrinterError)) {
    robot.error |= kRobotErrorPrinter;
    return;
  }
  // The time grows by 1 ms for each 2000 bytes, so an image of 1000000 bytes adds 500 ms to the
  // base, up to the longest time.
  const double nominal = std::min(kRobotPrintLongestMs, kRobotPrintBaseMs + image.size() / 2000.0);
  // At least 1 ms even when the scale makes the time 0, so the print counts as running at this
  // reading of the clock and the end time lies past it.
  robot.printEndsMs = nowMs + std::max<std::int64_t>(1, ScaledMs(nominal));
  robot.printLabel = (alignmentPage ? "alignment page " : "PRN ") + std::to_string(image.size()) + " bytes";
  robot.printingAlignmentPage = alignmentPage;
  // Emptied first, so a print without a picture, or with no disc in the printer, names no picture
  // file.
  robot.printPicture.clear();
  // A picture printed on a disc is kept with it (RobotPrinter.h writes the file).
  if (const auto picture = PrintImagePicture(image); picture && !robot.printerDisc.empty()) {
    if (const auto facts = ReadPictureFacts(*picture); facts && !facts->text.empty())
      robot.printLabel = facts->text;
    // FinishPrint adds the 1 to counter 4 later, so the number is this print's own: after 41
    // finished prints the file is label-42.png.
    robot.printPicture = "label-" + std::to_string(robot.counters[4] + 1) + ".png";
  }
  // The ink is read now but charged in FinishPrint, so a print cut short by a power cycle uses
  // none. An image without ink data is charged 0.
  const auto ink = ReadPrintInk(image);
  robot.printInk = ink ? ink->use : std::array<std::uint32_t, 4>{};
}

void FinishPrint(BenchState& state, Robot& robot) {
  robot.printEndsMs = 0;
  // Compared with the flags after the print, so the warning is raised just when a cartridge newly
  // becomes low. With colour low before (1) and both after (3), 3 & ~1 = 2 raises it; 3 before and
  // after does not, so an acknowledged warning stays down.
  const int lowBefore = InkLowFlags(robot);
  for (int i = 0; i < 4; ++i) Counter(robot, i) += robot.printInk[i];
  robot.printInk = {};
  ++robot.counters[4];
  if (InkLowFlags(robot) & ~lowBefore) robot.error |= kRobotErrorInkLow;
  // The label goes to the disc in the printer when the print ends. With no disc there, the ink and
  // the print are still counted.
  if (Disc* disc = robot.printerDisc.empty() ? nullptr : FindDisc(state, robot.printerDisc)) {
    disc->label = robot.printLabel;
    disc->labelPicture = robot.printPicture;
  }
  robot.printLabel.clear();
  robot.printPicture.clear();
  robot.printerTrayOut = true;
  if (robot.printingAlignmentPage) FinishAlignmentPage(robot);
  robot.printingAlignmentPage = false;
}

// The replaced span is as long as the text, so the block keeps its size and the fields behind do
// not shift. A text shorter than the field leaves zeros after it.
void PutFirmware(std::string& block, const StatusLayout& layout, const Robot& robot) {
  const std::string text = robot.firmware.substr(0, kFirmwareTextLength);
  block.replace(layout.firmwareText, text.size(), text);
}

std::string StatusBlock(const Robot& robot, std::int64_t nowMs) {
  // The model decides the layout; a model not in the table gets the PLUS layout.
  const RobotModel* model = FindRobotModel(robot.model);
  const StatusLayout* layout = LayoutForSize(model ? model->statusSize : kStatusSizePlus);
  std::string block(layout->size, '\0');
  auto put = [&](int at, int value) {
    // A negative offset means that the layout has no such field, so the fields can be put without
    // asking which model it is.
    if (at >= 0) block[at] = static_cast<char>(value);
  };
  put(layout->duoMark, robot.model == "Media Courier DUO" ? 'B' : 0);
  put(layout->cartridge, InstalledCartridgeCode(robot));
  put(layout->inkLow, InkLowFlags(robot));
  // Counters go highest byte first: 319000000 is 0x13038DC0 and is written as 13 03 8D C0.
  for (int i = 0; i < kStatusCounters; ++i)
    for (int b = 0; b < 4; ++b)
      put(layout->counters + 4 * i + b, (robot.counters[i] >> (8 * (3 - b))) & 0xFF);
  put(layout->engineFirmware, robot.engineFirmware);
  put(layout->firmwareSub, robot.firmwareSub);
  PutFirmware(block, *layout, robot);
  put(layout->configuration, robot.configuration);
  put(layout->lastOpcode, robot.lastOpcode);
  put(layout->error, robot.error);
  put(layout->status, RobotStatusCharacter(robot, nowMs));
  put(layout->printerTray, PrinterTrayState(robot));
  put(layout->picker, robot.picker.empty() ? kPickerEmpty : kPickerHolds);
  // Needs its own test, since adding i to an offset of -1 would give 0 and more, which put would
  // accept.
  if (layout->alignment >= 0) {
    const auto cartridges = CartridgeStatusBytes(robot);
    for (int i = 0; i < kAlignmentBytes; ++i) put(layout->alignment + i, cartridges[static_cast<std::size_t>(i)]);
  }
  put(layout->rMark, robot.rMark ? 'R' : 0);
  // Comes last, when the fields are in place; a field put after it would not be covered by the
  // seal.
  SealStatusBlock(block);
  return block;
}

void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// The names here have to match the literals in kMoveFaults and in the kind tests, as strikes are
// found by comparing strings. The list is built once and lives on, so pointers into it from
// FindRobotFaultKind stay valid.
const std::vector<RobotFaultKind>& RobotFaultKinds() {
  static const std::vector<RobotFaultKind> kinds = {
      {"jam", "the carrier jams on a move (error 0x80)"},
      {"arm", "the arm fails on a move (error 0x40)"},
      {"input-empty", "a pick finds the input bin empty (error 0x24)"},
      {"output-full", "a drop finds the bin full (error 0x40)"},
      {"cover-open", "the operator opens the cover on a move"},
      {"picker-drop", "the disc drops on the way (error 0x28); the left button places it where it was going"},
      {"mispick", "a pick fails (error 0x04)"},
      {"printer-error", "the printer stalls (error 0x08), again after each reset while strikes remain"},
      {"cartridge", "the cartridges are not found (error 0x02)"},
      {"ink-low", "the cartridges run low (error 0x10)"},
      {"tray", "a tray fails to move (error 0x01)"},
      {"lose-frame", "a document is lost on the way"},
      {"no-status", "a status read gets no answer"},
  };
  return kinds;
}

const RobotFaultKind* FindRobotFaultKind(std::string_view name) {
  for (const RobotFaultKind& kind : RobotFaultKinds())
    if (name == kind.name) return &kind;
  return nullptr;
}

// The status size picks the block layout and the family, and the last number is how many recorders
// ChangeRobotModel gives the robot. StatusBlock compares one model name literally, so renaming it
// needs a change there too.
const std::vector<RobotModel>& RobotModels() {
  static const std::vector<RobotModel> models = {
      {"Media Courier PLUS", kStatusSizePlus, 2}, {"Media Courier WIDEPLUS", kStatusSizePlus, 2},
      {"Media Courier DUO", kStatusSizeDuo, 1},   {"Media Courier WIDE", kStatusSizeDuo, 1},
      {"Arkivon", kStatusSizeDuo, 1},             {"Media Courier", kStatusSizePlain, 1},
  };
  return models;
}

const RobotModel* FindRobotModel(std::string_view name) {
  for (const RobotModel& model : RobotModels())
    if (name == model.name) return &model;
  return nullptr;
}

namespace {

// A lock, a reservation or a running operation each keeps the unit from being removed.
bool AtWork(const Unit& unit) {
  return unit.lock.pid != 0 || unit.reservation.pid != 0 || !unit.activity.operation.empty();
}

// The first drive letter after `from` that no unit has.
char FreeLetter(const BenchState& state, char from) {
  // Letters up to and including `from` are not tried: after E, with F taken, the answer is G. With
  // none free up to Z the unit gets a blank letter.
  for (char letter = static_cast<char>(from + 1); letter <= 'Z'; ++letter) {
    const bool taken = std::any_of(state.units.begin(), state.units.end(),
                                   [letter](const Unit& unit) { return unit.letter == letter; });
    if (!taken) return letter;
  }
  return ' ';
}

// A recorder like the robot's first, below it.
void AddRecorderLike(BenchState& state, Robot& robot, const Unit& first) {
  // One above the highest id in the whole bench, so the new recorder cannot share an id with
  // another robot's or a loose unit.
  int id = 0;
  for (const Unit& unit : state.units) id = std::max(id, unit.id);
  Unit added = MakeRobotRecorder(id + 1, FreeLetter(state, first.letter), first.target + 1, robot.name);
  added.host = first.host;
  // `first` refers into this same vector, and push_back may move its elements, so `first` must not
  // be read from here on.
  state.units.push_back(added);
  robot.recorders.push_back(added.id);
}

void RemoveRecorder(BenchState& state, int id) {
  const auto unit = std::find_if(state.units.begin(), state.units.end(),
                                 [id](const Unit& u) { return u.id == id; });
  if (unit == state.units.end()) return;
  // The disc goes to the shelf before the unit is erased, or its id would be lost with the tray.
  // The caller takes the id off robot.recorders itself.
  if (!unit->tray.disc.empty()) ShelfOf(state).push_back(unit->tray.disc);
  state.units.erase(unit);
}

}  // namespace

// The checks come before the changes, so a refusal leaves name, model and recorders as they were;
// a move or print whose time was up is settled all the same.
bool ChangeRobotModel(BenchState& state, Robot& robot, const std::string& model,
                      const std::string& printer, std::int64_t nowMs, std::string* error) {
  const auto refuse = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const RobotModel* wanted = FindRobotModel(model);
  if (!wanted) return refuse("unknown robot model " + model);
  const std::string name = printer.empty() ? model : printer;
  if (const Robot* other = FindRobot(state, name); other && other != &robot)
    return refuse("another robot's printer is named " + name);
  // Without this, a move that has ended but is not yet completed would count as work and refuse
  // the change.
  AdvanceRobot(state, robot, nowMs);
  if (robot.pendingOpcode != 0 || robot.printEndsMs != 0) return refuse(robot.name + " is at work");
  // Just the recorders that would be removed are asked: from a model with two to one with one,
  // that is index 1.
  for (std::size_t i = static_cast<std::size_t>(wanted->recorders); i < robot.recorders.size(); ++i)
    if (const Unit* unit = FindUnit(state, robot.recorders[i]); unit && AtWork(*unit))
      return refuse("recorder " + std::to_string(unit->id) + " is at work");
  if (robot.recorders.empty()) return refuse(robot.name + " has no recorder");

  // The units name their robot by its printer name, so they are changed while robot.name still
  // holds the old one to compare with.
  for (Unit& unit : state.units)
    if (unit.robot == robot.name) unit.robot = name;
  robot.name = name;
  robot.model = model;
  robot.family = wanted->statusSize == kStatusSizePlus ? "MCPLUS" : "ROBO";
  while (robot.recorders.size() > static_cast<std::size_t>(wanted->recorders)) {
    RemoveRecorder(state, robot.recorders.back());
    robot.recorders.pop_back();
  }
  // One added recorder is enough: the robot has at least one by now, and no model in the table has
  // more than two.
  if (robot.recorders.size() < static_cast<std::size_t>(wanted->recorders))
    if (const Unit* first = FindUnit(state, robot.recorders.front())) AddRecorderLike(state, robot, *first);
  return true;
}

// The pointer leads into state.robots and holds until that vector grows or shrinks.
Robot* FindRobot(BenchState& state, std::string_view name) {
  for (Robot& robot : state.robots)
    if (robot.name == name) return &robot;
  return nullptr;
}

const Robot* FindRobot(const BenchState& state, std::string_view name) {
  for (const Robot& robot : state.robots)
    if (robot.name == name) return &robot;
  return nullptr;
}

// Settles whatever has ended by nowMs; calling it again at the same time changes nothing more. The
// result tells the caller that the bench has to be saved. A move is completed before a print, so
// if both have ended the print labels the disc that the move left in the printer.
bool AdvanceRobot(BenchState& state, Robot& robot, std::int64_t nowMs) {
  bool changed = false;
  if (robot.pendingOpcode != 0 && nowMs >= robot.busyUntilMs) {
    Complete(state, robot, robot.pendingOpcode);
    changed = true;
  }
  if (robot.printEndsMs != 0 && nowMs >= robot.printEndsMs) {
    FinishPrint(state, robot);
    changed = true;
  }
  return changed;
}

void TakeRobotDocument(BenchState& state, Robot& robot, std::string_view bytes, std::int64_t nowMs) {
  AdvanceRobot(state, robot, nowMs);
  // Struck before the bytes are sorted, so a command, an engine message or a print can be the one
  // lost.
  if (Strike(robot, -1, IsLoseFrame)) {
    ++robot.framesLost;
    return;
  }
  if (IsCommandFrame(bytes)) {
    TakeCommand(state, robot, reinterpret_cast<const std::uint8_t*>(bytes.data()), nowMs);
    return;
  }
  // Carriage home moves nothing the bench shows; the print engine's messages
  // reach its cartridges.
  if (IsCarriageHomeSequence(bytes)) return;
  if (const auto message = PrintEngineMessage(bytes)) {
    // The answer is not needed: an engine message it does not know leaves the robot unchanged.
    TakeEngineMessage(robot, *message);
    return;
  }
  // Asked before the plain print, so that the image goes on without its lead and its end sets the
  // alignment values.
  if (const auto page = AlignmentPageImage(bytes)) return StartPrint(robot, *page, nowMs, true);
  StartPrint(robot, bytes, nowMs, false);
}

std::optional<std::string> RobotStatusValue(Robot& robot, std::int64_t nowMs) {
  // The power is tested first, so a robot that is off does not use up a no-status strike.
  if (!robot.powered || Strike(robot, -1, IsNoStatus)) return std::nullopt;
  if (robot.extendedRead) return MakeExtendedBlock({robot.madeOn, robot.serial, robot.model});
  // While a print runs the answer is a single zero byte in place of the block, so a reader has to
  // check the length before it looks at fields.
  if (Printing(robot, nowMs)) return std::string(1, '\0');
  return StatusBlock(robot, nowMs);
}

char RobotStatusCharacter(const Robot& robot, std::int64_t nowMs) {
  // An open cover hides a running move: the character tells the cover first.
  if (robot.coverOpen) return kUnitCoverOpen;
  return Busy(robot, nowMs) ? kUnitBusy : kUnitIdle;
}

char PrinterTrayState(const Robot& robot) {
  if (robot.printerTrayOut) return kTrayOut;
  return robot.printerDisc.empty() ? kTrayInEmpty : kTrayInDisc;
}

std::string RobotDriverSettings(const Robot& robot) {
  std::string settings(340, '\0');
  PutLittleEndian(settings, 12, 2, 4);                  // form: 120 mm CD
  // Cartridge setting 3 is written as 2, 1 as 1, and other settings as 0.
  PutLittleEndian(settings, 140, static_cast<std::uint32_t>(robot.cartridge == 3 ? 2 : robot.cartridge == 1 ? 1 : 0), 4);
  PutLittleEndian(settings, 144, 1, 4);                 // resolution: best 600
  PutLittleEndian(settings, 232, 24, 2);                // inner diameter
  PutLittleEndian(settings, 308, 1u << 6, 4);           // bidirectional on, output normal
  PutLittleEndian(settings, 320, 1, 2);                 // outer margin
  return settings;
}

namespace {

// The operator has placed a dropped disc where its move was going (as the
// module's message asks) when that place takes it; true then. Otherwise he
// took it out of the robot.
bool PlaceDroppedDisc(BenchState& state, Robot& robot, int failed) {
  const DiscMove* move = FindDiscMove(failed);
  // PutDown takes its disc from the picker, so the picker has to be free. A failed opcode of 0 or
  // one that carries no disc has no target, and the disc goes to the shelf.
  if (!move || !robot.picker.empty() || RefusalOf(state, robot, move->to) != 0) {
    TakeOut(state, robot.dropped);
    return false;
  }
  robot.picker = std::exchange(robot.dropped, {});
  PutDown(state, robot, move->to);
  return true;
}

}  // namespace

// Clears the error, then either places a dropped disc, which finishes the failed move, or starts
// that move over. If the dropped disc went to the shelf instead, the move is repeated with the
// next disc at its source.
void PressLeftButton(BenchState& state, Robot& robot, std::int64_t nowMs) {
  AdvanceRobot(state, robot, nowMs);
  // Read after AdvanceRobot, so a move that fails just now is included, and before the field is
  // cleared below.
  const int failed = robot.failedOpcode;
  robot.error = 0;
  robot.failedOpcode = 0;
  if (!robot.dropped.empty() && PlaceDroppedDisc(state, robot, failed)) return;
  if (failed != 0 && !robot.coverOpen && !Busy(robot, nowMs)) {
    StartMotion(robot, failed, nowMs);
    robot.lastOpcode = failed;
  }
}

// A failed move is resumed only without error bits; one that left an error waits for the left
// button instead.
void SetRobotCover(Robot& robot, bool open, std::int64_t nowMs) {
  robot.coverOpen = open;
  // The cartridges may change while it is open: the print engine reads them again when asked.
  if (open) robot.engineFirmware = 0;
  // A move the opened cover stopped goes on once the cover is shut.
  if (!open && robot.failedOpcode != 0 && robot.error == 0 && !Busy(robot, nowMs)) {
    StartMotion(robot, robot.failedOpcode, nowMs);
    robot.failedOpcode = 0;
  }
}

void PowerCycleRobot(BenchState& state, Robot& robot, std::int64_t nowMs) {
  AdvanceRobot(state, robot, nowMs);
  // A move cut short leaves its disc where it was going when that place
  // takes it, else where it came from.
  if (const DiscMove* move = FindDiscMove(robot.pendingOpcode)) {
    // The target is asked before the pick, so a refusal leaves the disc at its source. Planned
    // faults do not strike here, since Complete is not used.
    if (RefusalOf(state, robot, move->to) == 0 && PickFrom(state, robot, move->from) == 0)
      PutDown(state, robot, move->to);
  }
  robot.pendingOpcode = 0;
  robot.busyUntilMs = 0;
  // A print cut short leaves no label on the disc, and neither its ink nor the print itself is
  // counted.
  robot.printEndsMs = 0;
  robot.printLabel.clear();
  robot.printPicture.clear();
  robot.printInk = {};
  robot.printingAlignmentPage = false;
  robot.lastOpcode = 0;
  robot.error = 0;
  robot.failedOpcode = 0;
  robot.extendedRead = false;
  robot.armAt = kPlaceNone;
  robot.powered = true;
}

bool AddBlanksToBin(BenchState& state, Robot& robot, const std::string& bin, int count) {
  std::vector<std::string>& discs = robot.bins[bin];
  // All or nothing: a count that does not fit adds no blanks.
  if (bin != kRejectSlide && int(discs.size()) + count > kBinCapacity) return false;
  int media = kDvdR;
  // Follows the top disc's medium, so a bin of CDs is filled up with the same kind; an empty bin
  // gets DVD-R.
  if (!discs.empty())
    if (const Disc* like = FindDisc(state, discs.front())) media = like->mediaType;
  for (int i = 0; i < count; ++i) {
    const std::string disc = AddBlank(state, media);
    DetachDisc(state, disc);
    // Added at the back, so the new blanks lie under the discs already there and are picked after
    // them.
    discs.push_back(disc);
  }
  return true;
}

namespace {

// The blanks that follow a master: its own family's recordable kind.
int BlankMediaAfter(const BenchState& state, const std::string& disc) {
  // No master yet, an unknown disc or an unknown medium all end in DVD-R.
  const Disc* master = disc.empty() ? nullptr : FindDisc(state, disc);
  const MediaInfo* media = master ? FindMedia(master->mediaType) : nullptr;
  return media && media->family == MediaFamily::kCd ? kCdR : kDvdR;
}

// Looks through every robot of the bench, not just the one being stacked, so that one disc cannot
// lie in two of them. Recorder trays are not searched.
bool InRobot(const BenchState& state, const std::string& disc) {
  for (const Robot& robot : state.robots) {
    if (robot.picker == disc || robot.dropped == disc || robot.printerDisc == disc) return true;
    for (const auto& entry : robot.bins)
      if (std::find(entry.second.begin(), entry.second.end(), disc) != entry.second.end())
        return true;
  }
  return false;
}

}  // namespace

// The first pass checks and the second one stacks, so a refusal changes no disc. Items go below
// what the bin already holds, in list order, so the first item is picked first.
bool StackBin(BenchState& state, Robot& robot, const std::string& bin,
              const std::vector<BinStackItem>& items, int blankMedia, std::string* error) {
  const auto refuse = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::size_t count = robot.bins[bin].size();
  for (const BinStackItem& item : items) {
    if (item.blanks < 0) return refuse("a count of blanks cannot be negative");
    // An item that names a disc counts as one, and its number of blanks is ignored here and in the
    // second pass.
    count += item.disc.empty() ? static_cast<std::size_t>(item.blanks) : 1;
    if (item.disc.empty()) continue;
    if (!FindDisc(state, item.disc)) return refuse("no disc " + item.disc);
    if (InRobot(state, item.disc)) return refuse(item.disc + " is in a robot already");
  }
  if (bin != kRejectSlide && count > static_cast<std::size_t>(kBinCapacity))
    return refuse("a bin holds at most " + std::to_string(kBinCapacity) + " discs");
  // Carries the last disc stacked on to the blanks behind it: with no blank medium given, a CD
  // master, 3 blanks, a DVD master and 2 blanks give 3 CD-R and then 2 DVD-R.
  std::string master;
  for (const BinStackItem& item : items) {
    if (!item.disc.empty()) {
      DetachDisc(state, item.disc);
      robot.bins[bin].push_back(item.disc);
      master = item.disc;
      continue;
    }
    const int media = blankMedia != 0 ? blankMedia : BlankMediaAfter(state, master);
    for (int i = 0; i < item.blanks; ++i) {
      const std::string disc = AddBlank(state, media);
      DetachDisc(state, disc);
      robot.bins[bin].push_back(disc);
    }
  }
  return true;
}

// The discs go to the shelf from the top down, and the bin stays as an empty entry.
void ClearBin(BenchState& state, Robot& robot, const std::string& bin) {
  std::vector<std::string>& shelf = ShelfOf(state);
  for (const std::string& disc : robot.bins[bin]) shelf.push_back(disc);
  robot.bins[bin].clear();
}

// Settles nothing, as the state is const; call AdvanceRobot first, or a move whose time is up is
// still listed as pending.
std::string DescribeRobot(const BenchState& state, const Robot& robot, std::int64_t nowMs) {
  std::ostringstream out;
  out << robot.name << ": " << robot.model << " on " << robot.port << (robot.powered ? "" : " (off)")
      << "\n  status " << RobotStatusCharacter(robot, nowMs) << ", error 0x" << std::hex
      << robot.error << ", last opcode 0x" << robot.lastOpcode << std::dec;
  if (robot.pendingOpcode) out << ", busy with " << CommandName(robot.pendingOpcode);
  if (Printing(robot, nowMs)) out << ", printing";
  out << "\n  cover " << (robot.coverOpen ? "open" : "closed") << ", picker "
      << (robot.picker.empty() ? "empty" : robot.picker)
      << (robot.dropped.empty() ? "" : ", dropped " + robot.dropped) << ", printer tray "
      << PrinterTrayState(robot) << (robot.printerDisc.empty() ? "" : " " + robot.printerDisc)
      << "\n";
  for (const char* bin : {kLeftBin, kRightBin, kRejectSlide}) {
    // The robot is const here and operator[] could add an entry, so the bin is looked up and a
    // missing one is told as 0 discs.
    const auto it = robot.bins.find(bin);
    out << "  " << bin << " bin: " << (it == robot.bins.end() ? 0 : it->second.size()) << " discs\n";
  }
  out << "  ink counters";
  for (std::uint32_t counter : robot.counters) out << ' ' << counter;
  out << ", cartridge setting " << robot.cartridge << ", frames lost " << robot.framesLost << "\n";
  // The casts to int matter, as a std::uint8_t would be written to the stream as a character. The
  // stream stays in hex until std::dec, which the numbers after it need.
  out << "  cartridges: colour holder 0x" << std::hex << int(robot.colourHolder) << ", black holder 0x"
      << int(robot.blackHolder) << std::dec << (robot.colourAlignNeeded ? ", colour needs aligning" : "")
      << (robot.blackAlignNeeded ? ", black needs aligning" : "") << ", alignment";
  for (std::uint8_t value : robot.alignment) out << ' ' << int(value);
  out << ", engine " << (robot.engineFirmware ? "ready" : "reading the cartridges")
      << (robot.carriageAtChange ? ", carriage at the change place" : "") << "\n";
  for (int id : robot.recorders)
    if (const Unit* unit = FindUnit(state, id))
      out << "  recorder " << unit->letter << ": tray " << (unit->tray.open ? "open" : "closed")
          << (unit->tray.disc.empty() ? "" : ", " + unit->tray.disc) << "\n";
  for (const RobotFault& fault : robot.faults)
    out << "  fault " << fault.kind << " x" << fault.times
        << (fault.opcode >= 0 ? " on " + CommandName(fault.opcode) : "") << "\n";
  return out.str();
}

}  // namespace velto::bench
