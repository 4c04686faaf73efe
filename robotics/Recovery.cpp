/*
 * Decides from a status reading whether the worker may go on, and repairs what it can by putting
 * moves back into the queue. CheckSystemErrors sorts the reading by state and error bits and
 * passes it to a handler that logs, tells the operator or arranges a retry; true means go on, and
 * check turns false where the stopped move was stepped back. ResetRecovery and QuickPickCheck work
 * as a pair after a printer reset: the first queues a quick pick at the place in doubt, the second
 * acts on its result. Where the module lock is taken, it is released before dialogs, pauses and
 * unit commands.
 */
#include "Recovery.h"

#include <vector>

#include "Commands.h"
#include "DebugLog.h"
#include "ErrorDialog.h"
#include "Messages.h"
#include "Module.h"
#include "Printing.h"
#include "Units.h"
#include "Waits.h"

namespace velto::robo {
namespace {

// Each error line is written once per error value.
void LogError(const UnitStatus& status, const char* text) {
  {
    std::lock_guard guard(M().lock);
    // CheckSystemErrors puts the stored value back to -1 once a reading is free of errors, so the
    // same error is logged again when it returns.
    if (M().lastErrorLogged == status.error) return;
    M().lastErrorLogged = status.error;
  }
  Log("%s", text);
}

// True only when all the given bits are set: error 0x04 alone does not satisfy 0x24, while 0x2C
// does.
bool Has(const UnitStatus& s, std::uint8_t bits) { return (s.error & bits) == bits; }

int Pick(int plain, int withAccessory) { return M().accessoryPresent ? withAccessory : plain; }

// Picks the message from the opcode that was running when the disc fell. In a Plus build 0x84
// gives 163, or 218 with the accessory present; otherwise it gives 163 either way. An opcode not
// listed gives 166.
int DropMessage(std::uint8_t opcode) {
  if (!kPlus) {
    switch (opcode) {
      case 0x80: case 0x83: return 162;
      case 0x84: case 0x86: return 163;
      case 0x88: case 0x8B: return 164;
      case 0x8C: case 0x91: return 165;
      default: return 166;
    }
  }
  switch (opcode) {
    case 0x80: case 0x83: case 0xA4: case 0xA5: return Pick(190, 221);
    case 0x82: return Pick(206, 222);
    case 0x84: case 0x86: case 0x9F: return Pick(163, 218);
    case 0x88: case 0x8B: case 0xA1: return Pick(164, 219);
    case 0x8C: case 0x91: return 165;
    case 0x9D: case 0x9E: case 0xA6: return Pick(189, 220);
    default: return 166;
  }
}

bool InputEmpty(const UnitStatus& status, bool& check, QueueId from) {
  Module& m = M();
  bool switchBin;
  {
    std::lock_guard guard(m.lock);
    // A nonzero emptyBinCount blocks a second switch, so when the other bin turns out empty too
    // the operator is told instead of the bins alternating without end. A named bin is never
    // swapped for the other.
    switchBin = (m.settings.kioskMode || m.movementTestOutput) && m.emptyBinCount == 0 && !m.namedBin;
  }
  if (switchBin) {
    bool accumulated;
    {
      std::lock_guard guard(m.lock);
      if (m.inputBin == kPlaceRightBin) {
        Log("RIGHT INPUT EMPTY: In Kiosk Mode Going to the LEFT bin");
        m.inputBin = kPlaceLeftBin;
      } else {
        Log("LEFT INPUT EMPTY: In Kiosk Mode Going to the RIGHT bin");
        m.inputBin = kPlaceRightBin;
      }
      accumulated = kPlus && m.accumulator;
      ++m.emptyBinCount;
    }
    // The order matters: the stopped move is stepped back first, then the text is inserted in
    // front of it, so the worker takes SWACINE before it repeats the move.
    StepBack(from);
    check = false;
    if (accumulated) InsertNextText(from, "SWACINE");
    // KillError overwrites the status it is given with fresh readings, so it works on a copy.
    UnitStatus current = status;
    KillError(current);
    return true;
  }
  LogError(status, "ERROR: DISC OUT.");
  int message = 105;
  bool stream;
  {
    std::lock_guard guard(m.lock);
    if (m.settings.kioskMode) m.binSwitched = true;
    stream = m.streamJob;
    if (kPlus && m.settings.kioskMode && m.accumulator) message = m.accumulatorSide ? 195 : 194;
  }
  if (stream) m.jobAborted = true;
  else ShowErrorDialog(message, true);
  return false;
}

bool NotPicked(const UnitStatus& status, bool& check, QueueId from) {
  Module& m = M();
  // After a quick pick a missing disc is an answer, not a failure. The error is left standing for
  // QuickPickCheck, which reads the same bit.
  if (WideModel() && status.lastOpcode == robot::kQuickPick && (status.error & 0x04)) return true;
  LogError(status, "ERROR: NOT_PICKED");
  int row = -1;
  bool bottom = false;
  bool stream;
  {
    std::lock_guard guard(m.lock);
    stream = m.streamJob;
    // The retry is used up below by clearing mispickRetryAllowed, so a second mispick is reported
    // unless the flag has been set again. Row stays -1 when the pick did not concern a recorder.
    if (WideModel() && m.mispickRetryAllowed) {
      const std::uint8_t op = status.lastOpcode;
      if (op == 0x86 || op == 0x87 || op == 0x88 || m.pickerPlace == kPlaceRecorder) row = m.currentRow;
      else if (kPlus && (op == 0x9F || op == 0xA0 || op == 0xA1 || m.pickerPlace == kPlaceBottomRecorder)) {
        row = m.bottomRow;
        bottom = true;
      }
    }
  }
  if (row >= 0) {
    LogBoth(bottom ? "Mispick from Bottom Recorder -> Retrying" : "Mispick from Recorder -> Retrying");
    UnitStatus current = status;
    // The error is cleared before the tray moves and before the pick is offered again; otherwise
    // the repeated pick would meet the old error.
    KillError(current);
    // The disc is reseated: the tray closes and opens again.
    OpenCloseTray(true, row, kTrayClosedDisc);
    Pause(15000);
    OpenCloseTray(false, row, kTrayOpenDisc);
    {
      std::lock_guard guard(m.lock);
      m.mispickRetryAllowed = false;
    }
    StepBack(from);
    check = false;
    if (stream) m.jobAborted = true;
    return true;
  }
  if (stream) {
    m.jobAborted = true;
    return false;
  }
  const std::uint8_t op = status.lastOpcode;
  if (op == 0x8A || op == 0x8B || op == 0x8C) {
    if (m.quiet && m.mode == HostMode::Sdk) {
      // With no operator to ask, the print is given up here: a later ResetRecovery then finds
      // neither a running print nor a last opcode to repeat.
      m.printing = false;
      m.lastOpcodeSent = 0;
    } else {
      ShowRoboMessage(126);
      UnitStatus current = status;
      KillError(current);
    }
    return false;
  }
  ShowErrorDialog(108, true);
  return false;
}

void InkLow(const UnitStatus& status) {
  LogError(status, "WARNING: CARTRIDGE EMPTY");
  if (M().quiet) return;
  // The top bit is dropped and the rest is a two-bit mask. A reading of 0x83 gives 3, both
  // cartridges: message 156 is shown, and each of the two is acknowledged by its own frame below.
  const int which = status.inkLow & 0x7F;
  if (which < 1 || which > 3) {
    ShowPlainBox("Unable to determine which ink cartridge is LOW.  Please install new cartridges.");
    return;
  }
  const std::string printer = RobotPrinter();
  if (ShowRoboMessage(153 + which, Buttons::OkCancel) == Reply::Ok) {
    SendOpcode(printer, robot::kChangeCartridge, true);
    {
      std::lock_guard guard(M().lock);
      M().heldBehindCartridge = true;
    }
    ShowRoboMessage(M().accessoryPresent ? 213 : which == 3 ? 159 : 158);
  } else {
    ShowRoboMessage(157);
  }
  if (which & 1) SendFrame(printer, MakeFrame(robot::kOpInkLowAck, 1));
  if (which & 2) SendFrame(printer, MakeFrame(robot::kOpInkLowAck, 2));
}

// The operator answers the box once the extra discs are out; the unit does
// not run the stopped move again by itself, so once its error is cleared the
// worker repeats the move (else the disc would be taken for loaded).
bool ArmError(const UnitStatus& status, bool& check, QueueId from) {
  LogError(status, "ERROR: ARM MOVE/Multiple Disc ERROR");
  if (!WideModel()) {
    ShowErrorDialog(150, true);
    return false;
  }
  const std::uint8_t op = status.lastOpcode;
  const bool intoPrinter = op == 0x81 || op == 0x84 || op == 0x86 || op == 0x9F;
  bool twoRecorders;
  {
    std::lock_guard guard(M().lock);
    twoRecorders = M().twoRecorderModel;
  }
  ShowRoboMessage(intoPrinter ? 185 : twoRecorders ? 182 : 192);
  if (M().quiet) return false;
  UnitStatus current = status;
  // KillError can give up with the error still there, so the fresh reading decides whether the
  // move is repeated.
  KillError(current);
  if (!current.IdleWithoutError()) return false;
  Log("Arm error cleared - repeating the move");
  StepBack(from);
  check = false;
  return true;
}

void PrinterStall(const UnitStatus& status) {
  Module& m = M();
  int stalls;
  {
    std::lock_guard guard(m.lock);
    stalls = m.stallCount;
  }
  // Two stalls in a row are tried again with a reset; the third is reported.
  if (stalls >= 2) {
    LogError(status, "ERROR: LEX PRINTER COMMUNICATIONS_ERROR");
    ShowErrorDialog(106, true);
    return;
  }
  LogBoth("ICE - Most likely carriage stall. Reset to retry.");
  {
    std::lock_guard guard(m.lock);
    ++m.stallCount;
  }
  ResetRobotics();
  Pause(1000);
  std::int64_t started;
  {
    std::lock_guard guard(m.lock);
    started = m.printStartMs;
  }
  // With a print under way for more than ten seconds, the printer tray is sent out after the
  // reset, following a further wait of eleven seconds.
  if (m.printing && Elapsed(started, 10001)) {
    Pause(11000);
    UnitStatus current = status;
    MovePrinterTray('O', current);
  }
}

// The order of the tests matters. 0x24 and 0x28 are pairs of bits that have to be recognised
// first: 0x28 would otherwise be taken for a mispick through its 0x20 bit, and 0x24 likewise. The
// test for NotPicked accepts either bit of 0x24, and 0x08 alone means a printer stall. Only the
// handlers for an empty input, a mispick and an arm error can return true.
bool IdleWithError(const UnitStatus& status, bool& check, QueueId from) {
  if (Has(status, 0x24)) return InputEmpty(status, check, from);
  if (Has(status, 0x28)) {
    LogError(status, "ERROR: DROPPED DISC");
    ShowErrorDialog(DropMessage(status.lastOpcode), true);
    return false;
  }
  if (status.error & 0x24) return NotPicked(status, check, from);
  if (status.error & 0x02) {
    LogError(status, "ERROR: CARTRIDGE CODE");
    ShowErrorDialog(kPlus ? Pick(148, 215) : 148, true);
    return false;
  }
  if (status.error & 0x10) {
    InkLow(status);
    return false;
  }
  if (status.error & 0x40) return ArmError(status, check, from);
  if (status.error & 0x08) {
    PrinterStall(status);
    return false;
  }
  if (status.error & 0x80) {
    LogError(status, "ERROR: CARRIER MOVEMENT");
    ShowErrorDialog(151, true);
    return false;
  }
  if (status.error & 0x01) {
    LogError(status, "ERROR: TRAY MOVEMENT ERROR");
    ShowErrorDialog(143, true);
  }
  return false;
}

void CountBusyReadings(const UnitStatus& status) {
  Module& m = M();
  std::lock_guard guard(m.lock);
  // The ten busy readings have to follow one another; any other state starts the count again.
  if (status.state != 'B' || !m.binSwitched) {
    m.busyReadings = 0;
    return;
  }
  if (++m.busyReadings >= 10) {
    m.emptyBinCount = 0;
    m.binSwitched = false;
    m.busyReadings = 0;
    Log("Unit Busy: Resetting Empty Bin count");
  }
}

// Lets the worker go on in spite of an error when the main queue is to be stopped, since it would
// otherwise stay held at this check. A busy unit still holds it back.
bool KillMainQueueOverride(const UnitStatus& status) {
  Module& m = M();
  {
    std::lock_guard guard(m.lock);
    if (!m.killMainQueue || status.state == 'B') return false;
  }
  if (status.error) {
    Log("Killing Error so Global queue can be stopped");
    UnitStatus current = status;
    KillError(current);
  }
  Log("KillMainQueue=1 return 1 from CheckSystemErrors");
  return true;
}

}  // namespace

bool WideModel() {
  // Also called by NotPicked with the lock already held.
  std::lock_guard guard(M().lock);
  return M().ninetyByteModel || M().twoRecorderModel;
}

void InsertSequence(QueueId from, std::initializer_list<std::uint8_t> opcodes) {
  // Each insertion lands at the read index and pushes the earlier ones back, so the opcodes go in
  // last to first. For {A, B}, B is inserted, then A in front of it, and the worker takes A, then
  // B.
  std::vector<std::uint8_t> order(opcodes);
  for (auto it = order.rbegin(); it != order.rend(); ++it) InsertNextFrame(from, *it);
}

bool CheckSystemErrors(const UnitStatus& status, bool& check, QueueId from) {
  check = true;
  // The error has gone and the cover is not reported open, so a dialog still showing for it can
  // close by itself.
  if (status.state != 'C' && status.error == 0) {
    {
      std::lock_guard guard(M().lock);
      M().lastErrorLogged = -1;
    }
    AutoCloseErrorDialog();
  }
  bool goOn = false;
  if (status.IdleWithoutError()) {
    // While printing, an idle unit is not enough; CheckEndOfPrinting decides whether the worker
    // may go on.
    goOn = !M().printing || CheckEndOfPrinting(status);
  } else if (status.state == 'I') {
    goOn = IdleWithError(status, check, from);
  } else if (status.state == 'C') {
    if (M().accessoryPresent) {
      SendOpcode(RobotPrinter(), robot::kOpAccessoryNotice);
    } else {
      LogError(status, "PAUSED: COVER OPEN");
      ShowErrorDialog(167, true);
    }
  }
  // Runs on each check whatever the outcome, because the count depends on seeing non-busy readings
  // too.
  CountBusyReadings(status);
  if (goOn) return true;
  return KillMainQueueOverride(status);
}

// Needs the reading that showed the error, since the first clear command is sent on its strength.
// The clear is repeated at each look while the unit is idle with an error. Nothing is returned on
// giving up after about ten seconds; the caller has to look at the status.
void KillError(UnitStatus& status) {
  Log("->KillError()");
  const std::string printer = RobotPrinter();
  constexpr double kPollMs = 200;
  for (int look = 0, looks = Looks(10000, kPollMs);; ++look) {
    if (status.state == 'I' && status.error) SendOpcode(printer, robot::kOpClearError);
    if (QueryUnitStatus(printer, status, false) && status.IdleWithoutError()) break;
    if (look >= looks || !Pause(kPollMs)) break;
  }
  Log("<-KillError() exiting");
}

// Leaves the last reading in the caller's status, whether or not the unit became idle in time.
bool WaitIdle(UnitStatus& status, double limitMs) {
  const std::string printer = RobotPrinter();
  return PauseUntil([&] { return QueryUnitStatus(printer, status, false) && status.IdleWithoutError(); },
                    500, limitMs);
}

void MovePrinterTray(char target, UnitStatus& status) {
  Log("MovePrinterTray '%c'", target);
  const std::string printer = RobotPrinter();
  for (int look = 0, looks = Looks(30000, kPrinterTrayPollMs); look < looks; ++look) {
    if (QueryUnitStatus(printer, status, false) && status.Idle()) {
      // A tray state of 'D' also counts as in. After an order the loop looks again, and repeats it
      // if the unit is idle with the tray still out of place.
      if (status.tray == target || (target == 'I' && status.tray == 'D')) {
        Log("Printer tray is in the proper position.");
        return;
      }
      const bool out = target == 'O';
      Log(out ? "We must move the printer tray OUT." : "We must move the printer tray IN.");
      SendOpcode(printer, out ? robot::kPrinterTrayOut : robot::kPrinterTrayIn);
    }
    if (!Pause(kPrinterTrayPollMs)) return;
  }
}

void ResetRobotics() {
  Log("RESET Robotics..");
  const std::string printer = RobotPrinter();
  SendOpcode(printer, robot::kOpReset);
  UnitStatus status;
  if (M().powerButtonDisabled) {
    // The opcode is sent after this wait even if the unit did not become idle within the 20
    // seconds.
    WaitIdle(status, 20000);
    Log("Disabling power button..");
    SendOpcode(printer, robot::kOpDisablePowerButton);
    Log("DisablePowerButton returning");
  }
  if (kPlus && M().accessoryPresent) {
    WaitIdle(status, 20000);
    SendOpcode(printer, robot::kOpAccessoryNotice);
  }
  Log("RESET Robotics returning");
}

void AbortJob(const UnitStatus& status) {
  Log("->AbortJob()");
  Module& m = M();
  // The two builds end a job differently: Plus closes the trays that need it and clears a standing
  // error, the other closes the tray of the current row and resets the unit.
  if (kPlus) {
    CloseRecorderTraysAsNeeded();
  } else {
    int row;
    {
      std::lock_guard guard(m.lock);
      row = m.currentRow;
    }
    OpenCloseTray(true, row, kTrayClosedEmpty);
  }
  {
    std::lock_guard guard(m.lock);
    if (m.streamJob) m.firstRound = true;
    // The job's queued moves end with it. Once the abort is over, a unit
    // whose move was dropped has nothing more to do; reported as moving, its
    // host would wait for it for ever.
    for (UnitEntry& unit : m.units)
      if (unit.moveState == kMovesQueued) unit.moveState = 0;
  }
  if (kPlus && status.error) {
    Log("Killing error in Abort job");
    UnitStatus current = status;
    KillError(current);
  } else if (!kPlus) {
    ResetRobotics();
  }
  const bool sdk = m.mode == HostMode::Sdk;
  if (!sdk) Pause(1000);
  // Plus clears the flag outside SDK mode, the other build only in SDK mode. In the remaining two
  // cases jobAborted is still as it was on return.
  if (kPlus ? !sdk : sdk) m.jobAborted = false;
  ClosePrintingDialog();
  Log("<-AbortJob() exiting");
}

// Returns 0 when moves were queued to find out where the disc is, or to bring the tray out, and 1
// when the reset calls for nothing more.
int ResetRecovery(const UnitStatus& status, QueueId from) {
  Module& m = M();
  const std::uint8_t last = m.lastOpcodeSent;
  LogSecond(" PRINTER RESET!  LastCommandSent= %s", CommandName(last).c_str());
  if (m.powerButtonDisabled) {
    Log("Disabling power button..");
    SendOpcode(RobotPrinter(), robot::kOpDisablePowerButton);
    Log("DisablePowerButton returning");
  }
  int from_, to;
  {
    std::lock_guard guard(m.lock);
    from_ = m.lastFrom;
    to = m.lastTo;
  }
  const bool toRecorder = to == kPlaceRecorder || last == robot::kMoveToRecorder;
  const bool toPrinter = to == kPlacePrinter || last == robot::kMoveToPrinter;
  if (toRecorder) {
    Log("Check for disc in the recorder...");
    m.recorderCheckPending = true;
    if (last == robot::kMoveToRecorder) InsertSequence(from, {robot::kMoveToRecorder});
    else InsertSequence(from, {robot::kMoveToRecorder, robot::kQuickPick, last == 0x80 ? std::uint8_t{0x80} : std::uint8_t{0x83}});
    return 0;
  }
  if (toPrinter || from_ == kPlacePrinter) {
    Log(toPrinter ? "Check to see if the disc got put INTO the printer..."
                  : "Check to see if disc got moved OUT of the printer...");
    m.recorderCheckPending = true;
    if (last == robot::kMoveToPrinter) InsertSequence(from, {robot::kMoveToPrinter});
    else InsertSequence(from, {robot::kMoveToPrinter, robot::kQuickPick});
    return 0;
  }
  if (m.printing) {
    Log("We were printing so need to send printer tray OUT now.");
    InsertSequence(from, {robot::kPrinterTrayOut});
    return 0;
  }
  return 1;
}

// Reads the result of the quick pick, where a clear 0x04 bit means a disc was picked, and compares
// it with the last move's source and target to tell whether that move had been completed.
void QuickPickCheck(const UnitStatus& status, QueueId from) {
  Module& m = M();
  const bool picked = (status.error & 0x04) == 0;
  int place, input, lastTo, lastFrom;
  {
    std::lock_guard guard(m.lock);
    place = m.pickerPlace;
    input = m.inputBin;
    lastTo = m.lastTo;
    lastFrom = m.lastFrom;
  }
  UnitStatus current = status;
  if (place == kPlaceRecorder || place == kPlaceBottomRecorder) {
    const std::uint8_t check = place == kPlaceBottomRecorder ? robot::kToBottomRecorder : robot::kMoveToRecorder;
    if (!picked) {
      Log("QuickPick found no disc in Recorder - Kill Error now.");
      KillError(current);
    } else if (m.recorderCheckPending) {
      LogBoth(input == kPlaceRightBin ? "-->Disc found in recorder. Moving back to Right Bin to re-start."
                                      : "-->Disc found in recorder. Moving back to Left Bin to re-start.");
      // The drop is followed by a return to the recorder and another pick. The pending flag is
      // cleared at the end of this call, so a disc found that time is rejected rather than taken
      // back to the bin.
      InsertSequence(from, {input == kPlaceRightBin ? robot::kMoveToRightBin : robot::kMoveToLeftBin, robot::kPickDropDisc, check, robot::kQuickPick});
    } else {
      Log("Disc left in Recorder. Rejecting it now.");
      CloseRecorderTraysEmpty();
      // Byte 2 of a frame is its opcode, which InsertSequence builds into a new frame.
      InsertSequence(from, {m.rejectPlaceMove[2], robot::kPickDropDisc, check, robot::kQuickPick});
    }
  } else if (place == kPlacePrinter && !picked) {
    Log("QuickPick found no disc in printer - Kill Error now.");
    KillError(current);
    // The disc never reached the printer, so the move is repeated from its source. If the last
    // move was leading out of the printer, an empty printer is what it should leave and nothing is
    // queued.
    if (lastTo == kPlacePrinter) {
      if (lastFrom == kPlaceRecorder) {
        Log("-->Need to move disc from Recorder-to-Printer");
        InsertSequence(from, {robot::kMoveRecorderToPrinter});
      } else if (lastFrom == kPlaceLeftBin) {
        Log("-->Need to move disc from LeftBin-to-Printer");
        InsertSequence(from, {robot::kMoveLeftBinToPrinter});
      } else if (lastFrom == kPlaceRightBin) {
        Log("-->Need to move disc from RightBin-to-Printer");
        InsertSequence(from, {robot::kMoveRightBinToPrinter});
      }
    }
  } else if (place == kPlacePrinter) {
    Log("QuickPick picked disc from printer - Check if correct");
    if (lastTo == kPlacePrinter) {
      Log("-->Correct. Just drop it back off and shut the tray.");
      LogSecond("-->Disc had made it to the Printer OK.");
      // The pick lifted a disc that was already where it belonged, so it has to be put down before
      // the tray goes in.
      InsertSequence(from, {robot::kPickDropDisc, robot::kPrinterTrayIn});
    } else if (lastTo == kPlaceLeftBin) {
      Log("-->Disc Left in Printer. Moving to Left Bin");
      InsertSequence(from, {robot::kMovePrinterToLeftBin});
    } else if (lastTo == kPlaceRightBin) {
      Log("-->Disc Left in Printer. Moving to Right Bin");
      InsertSequence(from, {robot::kMovePrinterToRightBin});
    } else if (lastTo == kPlaceReject) {
      Log("-->Disc Left in Printer. Moving to Reject");
      InsertSequence(from, {m.rejectFrame[2]});
    } else {
      Log("-->Disc Left in Printer. Moving to Recorder");
      InsertSequence(from, {robot::kMovePrinterToRecorder});
    }
  }
  m.recorderCheckPending = false;
}

}  // namespace velto::robo
