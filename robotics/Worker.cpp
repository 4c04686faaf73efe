#include "Worker.h"

#include <algorithm>
#include <cstring>

#include "AccessoryQueue.h"
#include "Commands.h"
#include "DebugLog.h"
#include "Ink.h"
#include "Messages.h"
#include "Module.h"
#include "Printing.h"
#include "Recovery.h"
#include "Units.h"
#include "Waits.h"
#include "common/Clock.h"

namespace velto::robo {
namespace {

// The printer-disc check gives up after this many OK answers without a disc.
constexpr int kPrinterDiscAnswers = 3;
// How often a swap that waits for the next round's loads looks again.
constexpr double kSwapWaitMs = 200;

void SetFrame(Command& command, std::uint8_t opcode) {
  const Frame frame = MakeFrame(opcode);
  command.fill(0);
  std::memcpy(command.data(), frame.data(), frame.size());
}

bool IsFrame(const Command& command, std::uint8_t opcode) {
  return !IsTextEntry(command.data()) && command[2] == opcode;
}

int InputBin() {
  std::lock_guard guard(M().lock);
  return M().inputBin;
}

int Row(bool bottom) {
  std::lock_guard guard(M().lock);
  return bottom ? M().bottomRow : M().currentRow;
}

int Setting(int ModuleSettings::*field) {
  std::lock_guard guard(M().lock);
  return M().settings.*field;
}

bool OutsideSdk() { return M().mode != HostMode::Sdk; }

// A printer load outside SDK mode first checks the cartridges; a refusal aborts the job.
void PrepareLoad() {
  if (!PrepareForLoadPrinter(RobotPrinter(), false)) {
    Log("PrepareForLoadPrinter failed aborting job");
    M().jobAborted = true;
  }
}

void OpenTray(int row, std::uint8_t state) { OpenCloseTray(false, row, state); }

// The tray rules of a frame about to be sent.
void PrepareTrays(const Command& command, const UnitStatus& status) {
  const std::uint8_t op = command[2];
  const bool holding = status.picker == 'O';
  const bool empty = status.picker == 'X';
  if (op == 0x80 || op == 0x83 || op == 0xA4 || op == 0xA5 || (op == robot::kMoveToRecorder && holding)) {
    OpenTray(Row(false), kTrayOpenEmpty);
  } else if (op == 0x86 || op == 0x87 || op == 0x88 || (op == robot::kMoveToRecorder && empty)) {
    if (op == 0x86 && OutsideSdk()) PrepareLoad();
    OpenTray(Row(false), kTrayOpenDisc);
    Pause(kPlus ? Setting(&ModuleSettings::driveDelay) : 5000);
  } else if (!kPlus) {
    if (op == robot::kMovePrinterToReject || op == robot::kMoveToReject) CloseTrayAsNeeded(Row(false));
  } else if (op == 0x9D || op == 0x9E || op == 0xA6 || op == 0xA7 || (op == robot::kToBottomRecorder && holding)) {
    CloseTrayAsNeeded(Row(false));
    OpenTray(Row(true), kTrayOpenEmpty);
  } else if (op == 0x9F || op == 0xA0 || op == 0xA1 || (op == robot::kToBottomRecorder && empty)) {
    if (op == 0x9F && OutsideSdk()) PrepareLoad();
    CloseTrayAsNeeded(Row(false));
    OpenTray(Row(true), kTrayOpenDisc);
    Pause(Setting(&ModuleSettings::driveDelayBottom));
  } else if (op == robot::kMovePrinterToReject || op == robot::kMoveToReject) {
    CloseRecorderTraysAsNeeded();
  }
}

void MarkDone(const Command& command) {
  const int n = std::atoi(reinterpret_cast<const char*>(command.data()) + 5);
  std::lock_guard guard(M().lock);
  int row = n;
  if (row < 0 || row >= static_cast<int>(M().units.size())) {
    Log("bDriveIndex out of RANGE!");
    row = M().currentRow;
  }
  if (row >= 0 && row < static_cast<int>(M().units.size())) M().units[static_cast<std::size_t>(row)].moveState = kMovesDone;
}

void WaitForNextRound() {
  Log("Cmd->>Waiting for next round to be queued");
  int polls = 0;
  bool queued = false;
  for (; polls < 31; ++polls) {
    {
      std::lock_guard guard(M().lock);
      queued = M().nextRoundQueued;
    }
    if (queued || !Pause(200)) break;
  }
  Log(queued ? "Next round is queued...continue...NextRoundQueued Flag set to FALSE"
             : "Next round is queued..timeout...NextRoundQueued Flag set to FALSE");
  std::lock_guard guard(M().lock);
  M().nextRoundQueued = false;
}

// "PRTOOUT": the printed disc leaves the printer once its recording is done.
std::uint8_t PrinterToOutput() {
  Module& m = M();
  Log("Move Printer to Output - wait for recording to complete");
  bool twoRecorders;
  {
    std::lock_guard guard(m.lock);
    twoRecorders = m.twoRecorderModel;
  }
  if (!twoRecorders && Setting(&ModuleSettings::recordPrint)) {
    // The wait ends with the recording, and also when the job is aborted or the module ends.
    PauseUntil([&] { return m.recordingDone.load() || m.jobAborted.load() || m.movementTestRunning.load(); }, 1000);
  }
  Pause(1000);
  Log("Recording complete - continue");
  std::lock_guard guard(m.lock);
  if (m.movementTestOutput) {
    const bool left = m.inputBin == kPlaceRightBin;
    Log(left ? "Moving printer to output (Left Bin)" : "Moving printer to output (Right Bin)");
    return left ? robot::kMovePrinterToLeftBin : robot::kMovePrinterToRightBin;
  }
  if (!m.alignmentPending && m.outputBin == kPlaceRightBin) return robot::kMovePrinterToRightBin;
  if (!m.alignmentPending && m.outputBin == kPlaceLeftBin) return robot::kMovePrinterToLeftBin;
  Log("Moving printer to output (Reject)");
  m.alignmentPending = false;
  return m.rejectFrame[2];
}

// A recorder's disc goes to the bin away from the input, where it waits
// (the accumulator): the frame is the move there.
// The parked disc is to go onto the input bin while the job runs and no
// load of the next round has been posted since it was parked.
bool SwapWaitsForTheNextLoads() {
  std::lock_guard guard(M().lock);
  const Module& m = M();
  return m.accumulator && !m.loadedSinceParking && m.jobRunning && !m.jobAborted;
}

bool ParkInAccumulator(Command& command, std::uint8_t op, bool left) {
  std::lock_guard guard(M().lock);
  M().accumulatorSide = left ? 1 : 0;
  M().accumulator = true;
  M().loadedSinceParking = false;
  SetFrame(command, op);
  return true;
}

// Turns a pseudo-command into its frame; false when there is nothing to send.
bool TranslateText(Command& command, const UnitStatus& status) {
  Module& m = M();
  const std::uint8_t* entry = command.data();
  const int input = InputBin();
  const bool left = input == kPlaceLeftBin;
  std::uint8_t op = 0;
  if (EntryIs(entry, "PRINT:")) {
    RunPrintStep(false, status);
    return false;
  }
  if (kPlus && EntryIs(entry, "PRINTRJ")) {
    RunPrintStep(true, status);
    return false;
  }
  if (EntryStarts(entry, "DONE:")) {
    MarkDone(command);
    return false;
  }
  if (EntryIs(entry, "HAFTERR")) {
    Log("Cmd->>Sending Carriage Home");
    SendCarriageHome();
    return false;
  }
  if (kPlus && EntryIs(entry, "SNDALGN")) {
    Log("Cmd->>Sending alignment print");
    m.printing = true;
    {
      std::lock_guard guard(m.lock);
      m.alignmentPending = true;
    }
    SendPrnFile(RobotPrinter(), AlignmentPrintFile());
    Pause(1000);
    return false;
  }
  if (kPlus && EntryIs(entry, "CHKALGN")) {
    Log("Cmd->>Checking alignment print");
    Log(TakeAlignmentValues(RobotPrinter(), false) ? "Cmd->>Alignment print Successful"
                                                   : "Cmd->>Alignment print Failed");
    return false;
  }
  if (kPlus && EntryIs(entry, "WAITRND")) {
    WaitForNextRound();
    return false;
  }
  if (kPlus && EntryIs(entry, "SWAPACC") && SwapWaitsForTheNextLoads()) {
    // Swapped now, the parked disc would lie on the input bin before the
    // next round's blanks have left it, and a load would take it for one.
    // The swap waits, and the loads, once posted, go first.
    Pause(kSwapWaitMs);
    StepBack(QueueId::Prn);
    return false;
  }
  if (kPlus && (EntryIs(entry, "SWAPACC") || EntryIs(entry, "SWACINE"))) {
    std::lock_guard guard(m.lock);
    if (EntryIs(entry, "SWAPACC")) m.route = true;
    if (!m.accumulator) return false;
    op = m.accumulatorSide == 1 ? robot::kMoveRightBinToLeftBin : robot::kMoveLeftBinToRightBin;
  } else if (kPlus && EntryIs(entry, "RTOACC")) {
    OpenTray(Row(false), kTrayOpenDisc);
    Pause(Setting(&ModuleSettings::driveDelay));
    return ParkInAccumulator(command, left ? robot::kMoveRecorderToRightBin : robot::kMoveRecorderToLeftBin, left);
  } else if (kPlus && EntryIs(entry, "BRTOACC")) {
    CloseTrayAsNeeded(Row(false));
    OpenTray(Row(true), kTrayOpenDisc);
    Pause(Setting(&ModuleSettings::driveDelayBottom));
    return ParkInAccumulator(command, left ? robot::kBottomRecorderToRightBin : robot::kBottomRecorderToLeftBin,
                             left);
  } else if (kPlus && EntryIs(entry, "ACCTOPT")) {
    {
      std::lock_guard guard(m.lock);
      op = m.accumulatorSide == 1 ? robot::kMoveRightBinToPrinter : robot::kMoveLeftBinToPrinter;
    }
    if (OutsideSdk()) PrepareLoad();
    std::lock_guard guard(m.lock);
    m.accumulator = false;
  } else if (EntryStarts(entry, "INTOREC") || (kPlus && EntryStarts(entry, "INTORSP"))) {
    const bool special = EntryStarts(entry, "INTORSP");
    Log(left ? "Moving input (Left Bin) to recorder" : "Moving input (Right Bin) to recorder");
    op = left ? (special ? 0xA4 : 0x80) : (special ? 0xA5 : 0x83);
  } else if (kPlus && (EntryStarts(entry, "INTOBRC") || EntryStarts(entry, "INTOBRS"))) {
    const bool special = EntryStarts(entry, "INTOBRS");
    Log(left ? "Moving input (Left Bin) to BOTTOM recorder" : "Moving input (Right Bin) to BOTTOM recorder");
    op = left ? (special ? 0xA6 : 0x9D) : (special ? 0xA7 : 0x9E);
  } else if (EntryStarts(entry, "MVTOINP")) {
    Log(left ? "Moving input (Left Bin) to recorder" : "Moving input (Right Bin) to recorder");
    op = left ? robot::kMoveToLeftBin : robot::kMoveToRightBin;
  } else if (EntryStarts(entry, "INTOPTR")) {
    if (kPlus && !m.alignmentPending && OutsideSdk()) PrepareLoad();
    std::lock_guard guard(m.lock);
    if (!left) {
      const bool accumulated = kPlus && m.accumulator && m.accumulatorSide == 1;
      Log(accumulated ? "Accum Disc In Input (Right) bin so we are moving Left bin to printer"
                      : "Moving input (Right Bin) to printer");
      op = accumulated ? robot::kMoveLeftBinToPrinter : robot::kMoveRightBinToPrinter;
    } else {
      const bool accumulated = kPlus && m.accumulator && m.accumulatorSide == 0;
      Log(accumulated ? "Accum Disc In Input (Left) bin so we are moving Right bin to printer"
                      : "Moving input (Left Bin) to printer");
      op = accumulated ? robot::kMoveRightBinToPrinter : robot::kMoveLeftBinToPrinter;
    }
  } else if (EntryStarts(entry, "PRTOOUT")) {
    op = PrinterToOutput();
    if (op == M().rejectFrame[2]) CloseRecorderTraysAsNeeded();
  } else if (EntryStarts(entry, "RECTOUT")) {
    Log(!left ? "Moving recorder to output (Left Bin)" : "Moving recorder to output (Right Bin)");
    op = !left ? robot::kMoveRecorderToLeftBin : robot::kMoveRecorderToRightBin;
  } else if (kPlus && EntryStarts(entry, "BRCTOUT")) {
    Log(!left ? "Moving BOTTOM recorder to output (Left Bin)" : "Moving BOTTOM recorder to output (Right Bin)");
    op = !left ? robot::kBottomRecorderToLeftBin : robot::kBottomRecorderToRightBin;
  } else if (EntryStarts(entry, "INTOOUT")) {
    Log(!left ? "Moving Input to Output (Right->Left Bin)" : "Moving Input to Output (Left->Right Bin)");
    op = !left ? robot::kMoveRightBinToLeftBin : robot::kMoveLeftBinToRightBin;
  } else if (EntryStarts(entry, "PAUS")) {
    const int tenths = std::atoi(reinterpret_cast<const char*>(entry) + 4);
    if (tenths > 0) {
      Log("PAUSE: Sleep for %d ms", tenths * 100);
      Pause(tenths * 100.0);
    }
    return false;
  } else {
    return false;
  }
  SetFrame(command, op);
  return true;
}

void AfterLoad(bool bottom) {
  Module& m = M();
  OpenCloseTray(true, Row(bottom), kTrayClosedDisc);
  RecordAccessoryBins(Row(bottom));
  std::lock_guard guard(m.lock);
  m.recordingDone = false;
  m.nextRoundQueued = false;
  Log("NextRoundQueued Flag set to FALSE");
}

// After a move into the printer: the disc must lie in the printer's tray.
// The operator is asked to place it; without anyone to ask, and after the
// third OK without a disc, the job is aborted rather than asked forever.
void CheckDiscInPrinter() {
  Module& m = M();
  Log("POST: Moving disc into printer... check for disc present");
  const std::string printer = RobotPrinter();
  UnitStatus status;
  for (int answers = 0;;) {
    if (m.stop || m.jobAborted) return;
    QueryUnitStatus(printer, status, false);
    if (status.tray == 'O' || status.tray == 'X') MovePrinterTray('I', status);
    if (status.tray == 'D') return;
    if (m.quiet || answers >= kPrinterDiscAnswers) {
      Log("No disc in the printer - aborting the job");
      m.jobAborted = true;
      return;
    }
    MovePrinterTray('O', status);
    ShowRoboMessage(193);
    ++answers;
    MovePrinterTray('I', status);
    Pause(1000);
  }
}

void UpdatePickerPlace(std::uint8_t op) {
  std::lock_guard guard(M().lock);
  int& place = M().pickerPlace;
  switch (op) {
    case robot::kMoveToLeftBin: place = kPlaceLeftBin; break;
    case robot::kMoveToPrinter: place = kPlacePrinter; break;
    case robot::kMoveToRecorder: place = kPlaceRecorder; break;
    case robot::kMoveToRightBin: place = kPlaceRightBin; break;
    case robot::kMoveToReject: place = kPlaceReject; break;
    case robot::kToBottomRecorder: place = kPlus ? kPlaceBottomRecorder : kPlaceNone; break;
    case 0x92: case 0x80: case 0x83: case 0xA4: case 0xA5: case 0x9D: case 0x9E: case 0xA6: case 0xA7:
    case 0x82: case 0x85: case 0x81: case 0x84: case 0x86: case 0x9F: break;
    default: place = kPlaceNone;
  }
}

}  // namespace

bool PreCommandProcess(Command& command, const UnitStatus& status, QueueId from) {
  Log("-->PreCommandProcess()");
  bool send = true;
  if (IsTextEntry(command.data())) send = TranslateText(command, status);
  if (send) {
    const std::uint8_t op = command[2];
    int place;
    {
      std::lock_guard guard(M().lock);
      place = M().pickerPlace;
    }
    if ((op == robot::kQuickPick || op == robot::kPickDropDisc) && place == kPlacePrinter) {
      UnitStatus current = status;
      MovePrinterTray('O', current);
    }
    PrepareTrays(command, status);
  }
  Log(send ? "PreCommandProcess() returning TRUE" : "PreCommandProcess() returning FALSE");
  return send;
}

int PostCommandProcess(const UnitStatus& status, QueueId from) {
  Module& m = M();
  Log("-->POSTCommandProcess()");
  {
    std::lock_guard guard(m.lock);
    m.mispickRetryAllowed = true;
  }
  const std::uint8_t last = m.lastOpcodeSent;
  int result = 0;
  if (status.lastOpcode == last) {
    int place;
    {
      std::lock_guard guard(m.lock);
      m.stallCount = 0;
      place = m.pickerPlace;
    }
    if (last == robot::kQuickPick && WideModel()) QuickPickCheck(status, from);
    if (last == 0x80 || last == 0x83 || last == 0xA4 || last == 0xA5 || (last == 0x92 && place == kPlaceRecorder))
      AfterLoad(false);
    if (kPlus && (last == 0x9D || last == 0x9E || last == 0xA6 || last == 0xA7 ||
                  (last == 0x92 && place == kPlaceBottomRecorder)))
      AfterLoad(true);
    if (kPlus && (last == 0x82 || last == 0x85)) {
      std::lock_guard guard(m.lock);
      if (m.accumulator) m.accumulatorSide = last == 0x82 ? 1 : 0;
    }
    if (kPlus && (last == 0x81 || last == 0x84 || last == 0x86 || last == 0x9F)) CheckDiscInPrinter();
    if (last == 0x86 || last == 0x9F) PrinterTakesRowDisc(Row(last == 0x9F));
    UpdatePickerPlace(last);
    if (last == 0x80 || last == 0x81 || last == 0x83 || last == 0x84 || last == 0x9D || last == 0x9E ||
        (last == 0x92 && (place == kPlaceLeftBin || place == kPlaceRightBin))) {
      std::lock_guard guard(m.lock);
      m.emptyBinCount = 0;
      m.binSwitched = false;
    }
    if (last == robot::kPickDropDisc && status.picker != 'O')
      SendCarriageHome();
  } else {
    Log("!##! RoboStatus.bLastCmdReq= %s  g_bLastCommandSent= %s", CommandName(status.lastOpcode).c_str(),
        CommandName(last).c_str());
    result = 1;
    if (WideModel() && status.lastOpcode == 0) result = ResetRecovery(status, from);
  }
  Log("PostCommandProcess Returning");
  return result;
}

namespace {

struct Current {
  Command command{};
  bool have = false;
  bool sent = false;
  QueueId from = QueueId::Global;
};

void LogNext(const Current& current) {
  const std::uint8_t* e = current.command.data();
  const bool global = current.from == QueueId::Global;
  int index;
  {
    std::lock_guard guard(M().lock);
    index = (global ? M().global.read : M().prn.read) - 1;
  }
  const auto i = static_cast<unsigned short>(index);
  if (IsTextEntry(e)) {
    if (global) Log("Next GLOBAL CMD = %s   bIndex=%hu", EntryText(e).c_str(), i);
    else Log("next PRINT CMD = %s   bIndex2=%hu", EntryText(e).c_str(), i);
  } else if (IsAccessoryEntry(e)) {
    Log("Next %s CMD =  %x %x %x %x %x %x %x   bIndex=%hu", global ? "GLOBAL" : "PRINT", e[0], e[1], e[2], e[3],
        e[4], e[5], e[6], i);
  } else if (global) {
    Log("Next GLOBAL CMD =  %s  bIndex=%hu", CommandName(e[2]).c_str(), i);
  } else {
    Log("Next PRINT CMD = %s  bIndex2=%hu", CommandName(e[2]).c_str(), i);
  }
}

bool CarriedOut(Current& current, const UnitStatus& status, const AccessoryStatus& accessory, bool check) {
  if (!current.have || !current.sent) return true;
  if (!check) return true;
  if (IsAccessoryEntry(current.command.data())) return PostCommandProcessAutoLoader(accessory) == 0;
  return PostCommandProcess(status, current.from) == 0;
}

// With the accessory in use the worker goes on only when the accessory
// answers without an error to report; its handling may step the queue back.
bool AccessoryGoesOn(AccessoryStatus& accessory, bool& check, QueueId from) {
  if (!AccessoryInUse()) return true;
  if (!ReadAccessoryStatus(accessory)) return false;
  bool goOn = true;
  const bool on = CheckAccessoryStatus(accessory, goOn, from);
  check = check && goOn;
  return on;
}

// How a cycle of the worker ended, which sets when the next one begins.
enum class Cycle { Looked, Sent, TookUnsent };

constexpr double kCycleMs = 500;

// After a send the unit has its 500 ms to take the command. An entry handled
// here and not sent (a pseudo-command, "DONE:") moved nothing, so the next
// one is taken at once. A cycle that only looked comes round 500 ms after it
// began, however long its reads took: the unit's moves are watched at their
// own pace, not at the pace of this machine.
std::int64_t NextCycleMs(Cycle cycle, std::int64_t cycleStartMs) {
  switch (cycle) {
    case Cycle::Sent: return NowMs() + ScaledMs(kCycleMs);
    case Cycle::TookUnsent: return NowMs();
    case Cycle::Looked: break;
  }
  return cycleStartMs + ScaledMs(kCycleMs);
}

void EndWorker() {
  Module& m = M();
  {
    std::lock_guard guard(m.lock);
    m.global.count = m.global.read = 0;
    m.prn.count = m.prn.read = 0;
    m.route = false;
    // The request to drop the rest of the queue was this worker's: a later
    // worker must not drop the moves posted after it.
    m.killMainQueue = false;
    m.busy = false;
  }
  Log("SendQueueThread() RETURNING-->");
}

// The next entry, or, with both queues empty, the worker's end, in one hold
// of the lock: a move posted meanwhile is either taken here or finds the
// worker gone and starts the next one; it is never emptied away unseen.
bool TakeNextOrEnd(Current& current) {
  std::lock_guard guard(M().lock);
  if (TakeNext(current.command, current.from)) return true;
  EndWorker();
  return false;
}

void SendQueueThread() {
  Module& m = M();
  Log("-->SendQueueThread() called");
  {
    std::lock_guard guard(m.lock);
    Log("g_bCmdIndex=%hu  g_bPRN_Index=%hu", static_cast<unsigned short>(m.global.count),
        static_cast<unsigned short>(m.prn.count));
  }
  const std::string printer = RobotPrinter();
  Current current;
  UnitStatus status;
  AccessoryStatus accessory;
  while (!m.stop) {
    const std::int64_t cycleStart = NowMs();
    bool check = true;
    Cycle cycle = Cycle::Looked;
    const bool answered = QueryUnitStatus(printer, status, false);
    if (answered && CheckSystemErrors(status, check, current.from) &&
        AccessoryGoesOn(accessory, check, current.from)) {
      {
        std::lock_guard guard(m.lock);
        if (m.killMainQueue) {
          // What was queued before the recording ended is dropped; moves the
          // host posted after that notice are the next step's and stay.
          Log("Global Queue being terminated");
          m.global.read = std::clamp(m.killMainQueueBefore, m.global.read, m.global.count);
          m.killMainQueue = false;
        }
      }
      if (CarriedOut(current, status, accessory, check)) {
        bool held;
        {
          std::lock_guard guard(m.lock);
          held = m.heldBehindCartridge;
          m.heldBehindCartridge = false;
        }
        // The command held while the cartridge change went out is sent after it.
        if (held && current.have && !IsFrame(current.command, robot::kChangeCartridge)) StepBack(current.from);
        if (!TakeNextOrEnd(current)) return;
        current.have = true;
        LogNext(current);
        current.sent = IsAccessoryEntry(current.command.data())
                           ? PreCommandProcessAutoLoader(current.command, current.from)
                           : PreCommandProcess(current.command, status, current.from);
        if (!current.sent) cycle = Cycle::TookUnsent;
      } else if (m.lastOpcodeSent == robot::kChangeCartridge) {
        if (current.have && !IsFrame(current.command, robot::kChangeCartridge)) StepBack(current.from);
        {
          std::lock_guard guard(m.lock);
          m.heldBehindCartridge = false;
        }
        SetFrame(current.command, robot::kChangeCartridge);
        current.sent = true;
      } else {
        current.sent = true;
      }
      if (m.jobAborted) {
        AbortJob(status);
        break;
      }
      if (current.sent && !m.stop && IsAccessoryEntry(current.command.data())) {
        SendAccessoryFrame(current.command);
        cycle = Cycle::Sent;
      } else if (current.sent && !m.stop) {
        SendUnitCommand(printer, WireFrame(current.command.data()).data(), 8, true);
        TrackDiscMove(current.command[2]);
        Log(">>Sent CMD:  %s", CommandName(current.command[2]).c_str());
        cycle = Cycle::Sent;
      }
    }
    if (!PauseUntilMs(NextCycleMs(cycle, cycleStart))) break;
    if (m.jobAborted) {
      AbortJob(status);
      break;
    }
  }
  EndWorker();
}

}  // namespace

void StartWorker() {
  Module& m = M();
  std::thread finished;
  {
    std::lock_guard guard(m.lock);
    if (m.busy) return;
    m.busy = true;
    finished = std::move(m.worker);
  }
  if (finished.joinable()) finished.join();
  std::lock_guard guard(m.lock);
  m.worker = std::thread(SendQueueThread);
}

bool RunQueue() {
  StartWorker();
  Module& m = M();
  const bool ended = PauseUntil([&] { return !m.busy || m.jobAborted; }, 300);
  if (m.jobAborted || !ended) {
    Log("SendQueue STOPPED by user.");
    return false;
  }
  return true;
}

bool JoinWorker(std::int64_t deadlineMs) {
  Module& m = M();
  const bool ended = AwaitUntil([&] { return !m.busy.load(); }, deadlineMs);
  std::thread worker;
  {
    std::lock_guard guard(m.lock);
    worker = std::move(m.worker);
  }
  if (!worker.joinable()) return true;
  if (ended) {
    worker.join();
    return true;
  }
  // A thread that did not stop in time is left to end on its own; the
  // module's state outlives it.
  worker.detach();
  return false;
}

}  // namespace velto::robo
