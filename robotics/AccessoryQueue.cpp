/*
 * Turns the accessory's pseudo-commands into queue entries and judges the status that comes back
 * after its frames. A text entry is replaced by entries put at the front of the same queue, and
 * those may be texts that expand in turn when fetched. A sent frame is remembered, and
 * PostCommandProcessAutoLoader compares it with the status before any bins or trays are updated.
 * CheckAccessoryStatus handles errors and may rewrite the queue when an input bin runs empty. The
 * input index and the bins kept per row and for the printer, all under the module's lock, tie a
 * disc's load to its later output.
 */
#include "AccessoryQueue.h"

#include <cstring>
#include <vector>

#include "AccessoryDialogs.h"
#include "DebugLog.h"
#include "Module.h"
#include "Recovery.h"
#include "Units.h"

namespace velto::robo {
namespace {

using namespace velto::accessory;

// An entry as it is stored: a text with its ending NUL, or frame bytes.
using Entry = std::string;

Entry Text(const char* text) { return std::string(text, std::strlen(text) + 1); }
Entry FrameEntry(const Frame& frame) { return std::string(frame.begin(), frame.end()); }
Entry Publisher(std::uint8_t opcode) { return FrameEntry(MakeFrame(opcode)); }

// Inserts the entries so that they are fetched next, in the given order.
void InsertNext(QueueId from, const std::vector<Entry>& entries) {
  // Each insertion lands in front of the one before, so the list is walked backwards: for A, B, C
  // the calls insert C, B, A, and A is fetched first.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) InsertNextEntry(from, it->data(), it->size());
}

int InputIndex() {
  std::lock_guard guard(M().lock);
  return M().accessory.inputIndex;
}

int RowOf(bool top) {
  std::lock_guard guard(M().lock);
  return top ? M().currentRow : M().bottomRow;
}

bool ValidRow(int row) { return row >= 0 && row < kMaxUnits; }

// A stored output bin other than '1' to '3' is sent as '4'.
char Sendable(char bin) { return bin == '1' || bin == '2' || bin == '3' ? bin : '4'; }

char RowOutputBin(int row) {
  std::lock_guard guard(M().lock);
  // The 0 for a row out of range is none of '1' to '3', so Sendable turns it into '4'.
  return ValidRow(row) ? M().accessory.rowOutputBin[static_cast<std::size_t>(row)] : 0;
}

std::uint8_t TrayState(int row) {
  std::lock_guard guard(M().lock);
  if (row < 0 || row >= static_cast<int>(M().units.size())) return kTrayUnknown;
  return M().units[static_cast<std::size_t>(row)].trayState;
}

void OpenRecorder(int row) {
  // The new state carries over whether a disc lies in the tray; a state other than closed with a
  // disc is taken as empty.
  OpenCloseTray(false, row, TrayState(row) == kTrayClosedDisc ? kTrayOpenDisc : kTrayOpenEmpty);
}

void CloseTop() {
  const int row = RowOf(true);
  const std::uint8_t state = TrayState(row);
  // An unknown state is treated as open and empty, so the tray is closed to be sure. A tray
  // already closed matches neither branch and gets no command.
  if (state == kTrayOpenEmpty || state == kTrayUnknown) OpenCloseTray(true, row, kTrayClosedEmpty);
  else if (state == kTrayOpenDisc) OpenCloseTray(true, row, kTrayClosedDisc);
}

// A load: from the accessory's input bin of the index into a place, or,
// once its bins are used up, the publisher's own load.
void ExpandLoad(QueueId from, char place, const char* publisherLoad) {
  const int index = InputIndex();
  // Checked again although AccessoryLoadEntry did so at posting, because the bins may have run out
  // while the entry waited in the queue.
  if (index >= kPublisherInput) {
    InsertNext(from, {Text(publisherLoad)});
    return;
  }
  const Entry carry = FrameEntry(BuildBinToPosition(InputBinOf(index), place));
  if (place == kPrinter) {
    // The tray must be out before the carry lowers a disc onto it and goes in only afterwards, so
    // the order of the three matters.
    InsertNext(from, {Publisher(robot::kPrinterTrayOut), carry, Publisher(robot::kPrinterTrayIn)});
    return;
  }
  UnitStatus status;
  // Runs at once, during the expansion, so the printer tray is in before the queued entries are
  // fetched.
  MovePrinterTray('I', status);
  if (place == kTopRecorder)
    InsertNext(from, {Text("_OPENTD"), Publisher(robot::kUnhookPicker), carry});
  else
    InsertNext(from, {Text("_OPENBD"), Text("_CLOSTD"), Publisher(robot::kUnhookPicker), carry});
}

// With input index 0, "_MIN_TD" becomes "_OPENTD", the unhook frame and a carry from bin '3' to
// the top recorder; "_OPENTD" is then fetched, moves the tray and queues nothing. A text that
// matches no branch adds no entries and so does nothing.
void Expand(const std::string& text, QueueId from) {
  if (text == "_MIN_TD") {
    ExpandLoad(from, kTopRecorder, "INTOREC");
  } else if (text == "_MIN_BD") {
    ExpandLoad(from, kBottomRecorder, "INTOBRC");
  } else if (text == "_MIN_PT") {
    ExpandLoad(from, kPrinter, "INTOPTR");
  } else if (text == "_OPENTD" || text == "_OPENBD") {
    OpenRecorder(RowOf(text == "_OPENTD"));
  } else if (text == "_CLOSTD") {
    CloseTop();
  } else if (text == "_TD_OUT") {
    // The bin is the one recorded when the disc was loaded. The current input index would not do,
    // as it may have moved on to another bin since.
    InsertNext(from, {Text("_OPENTD"),
                      FrameEntry(BuildPositionToBin(kTopRecorder, Sendable(RowOutputBin(RowOf(true)))))});
  } else if (text == "_BD_OUT") {
    InsertNext(from, {Text("_OPENBD"), Text("_CLOSTD"),
                      FrameEntry(BuildPositionToBin(kBottomRecorder, Sendable(RowOutputBin(RowOf(false)))))});
  } else if (text == "_PR_OUT") {
    char bin;
    {
      std::lock_guard guard(M().lock);
      bin = M().accessory.printerOutputBin;
    }
    // The carry comes first, so the tray goes in only after the disc has been lifted off it.
    InsertNext(from, {FrameEntry(BuildPositionToBin(kPrinter, Sendable(bin))), Publisher(robot::kPrinterTrayIn)});
  }
}

int RowOfPlace(char place) {
  if (place == kTopRecorder) return RowOf(true);
  if (place == kBottomRecorder) return RowOf(false);
  return -1;
}

// The carry was done: the bins of the disc it moved.
void AfterCarry(char fromPlace, char toPlace) {
  Module& m = M();
  if (toPlace == kTopRecorder || toPlace == kBottomRecorder) {
    if (kPlus) {
      std::lock_guard guard(m.lock);
      m.nextRoundQueued = false;
      Log("NextRoundQueued Flag set to FALSE");
    }
    const int row = RowOfPlace(toPlace);
    // Called outside the locked block above. The tray goes in with its disc first, then the row's
    // bins are taken from the input index still in force for this load.
    OpenCloseTray(true, row, kTrayClosedDisc);
    RecordAccessoryBins(row);
  } else if (toPlace == kPrinter) {
    std::lock_guard guard(m.lock);
    m.accessory.printerOutputBin = OutputBinOf(m.accessory.inputIndex);
  } else if (fromPlace == kTopRecorder || fromPlace == kBottomRecorder) {
    // The disc has left for a bin, so the recorder's tray closes as empty.
    OpenCloseTray(true, RowOfPlace(fromPlace), kTrayClosedEmpty);
  }
}

int Message(int plus, int single) { return kPlus ? plus : single; }

// The carry's destination picks the message; a destination that is neither printer nor recorder,
// such as a bin, takes the last one.
int DropMessage(char toPlace) {
  if (toPlace == kPrinter) return Message(201, 204);
  if (toPlace == kTopRecorder) return Message(209, 205);
  if (toPlace == kBottomRecorder) return Message(211, 206);
  return Message(199, 202);
}

bool DialogOpen() {
  std::lock_guard guard(M().lock);
  return M().accessory.dialogOpen;
}

// An error's log line is written while its dialog is not up yet.
void LogError(const char* text) {
  if (!DialogOpen()) Log("%s", text);
}

Queue& QueueOf(QueueId id) { return id == QueueId::Global ? M().global : M().prn; }

// The input bin ran empty: the next of the accessory's bins, or the publisher's own.
bool InputBinEmpty(const AccessoryStatus& status, bool& goOn, QueueId from) {
  Module& m = M();
  int position, index;
  {
    std::lock_guard guard(m.lock);
    position = QueueOf(from).read;
    index = m.accessory.inputIndex;
  }
  // KillError takes its status by reference, so it gets a copy and the caller's status stays as
  // polled.
  AccessoryStatus current = status;
  // This early in the queue the input index and the entries stay as they are: the error is cleared
  // and goOn remains true.
  if (position <= 1) {
    KillError(current);
    return true;
  }
  // Only a carry out of the bin in use counts as that bin running empty: with index 0 the status
  // must name '3'. Otherwise the error is shown and no bin is switched.
  if (index >= kPublisherInput || status.From() != static_cast<std::uint8_t>(InputBinOf(index))) {
    ShowAccessoryError(Message(212, 188), true);
    return false;
  }
  const char place = static_cast<char>(status.To());
  if (index == kPublisherInput - 1) {
    Log("LAST INPUT EMPTY: Going to Tondo Input Bin");
    // The publisher's own load for the same place takes over from the carry that found no disc.
    InsertNextText(from, place == kTopRecorder ? "INTOREC" : place == kBottomRecorder ? "INTOBRC" : "INTOPTR");
    std::lock_guard guard(m.lock);
    if (kPlus) m.accessory.printerOutputBin = OutputBinOf(index + 1);
    m.accessory.inputIndex = kPublisherInput;
  } else {
    Log("INPUT EMPTY: Going to Next TOP Input Bin");
    std::lock_guard guard(m.lock);
    m.accessory.inputIndex = ++index;
    Queue& queue = QueueOf(from);
    // The entry just fetched lies one before read. Stepping back and overwriting it repeats the
    // load from the next bin: with read 5 and index 0, entry 4 becomes a carry from bin '2' and is
    // fetched next.
    if (queue.read > 0) --queue.read;
    const Frame carry = BuildBinToPosition(InputBinOf(index), place);
    auto& entry = queue.entries[static_cast<std::size_t>(queue.read)];
    // Cleared first, so that no bytes of the old entry remain behind the shorter frame.
    entry.fill(0);
    std::memcpy(entry.data(), carry.data(), carry.size());
  }
  // The failed carry has been replaced, so the worker must not compare it with the status.
  goOn = false;
  KillError(current);
  return true;
}

}  // namespace

std::string AccessoryLoadEntry(const std::string& load) {
  if (!AccessoryInUse() || InputIndex() >= kPublisherInput) return load;
  if (load == "INTOREC") return "_MIN_TD";
  if (load == "INTOBRC") return "_MIN_BD";
  if (load == "INTOPTR") return "_MIN_PT";
  return load;
}

std::string AccessoryOutputEntry(const std::string& output) {
  return output == "PRTOOUT" && AccessoryInUse() ? "_PR_OUT" : output;
}

std::string AccessoryUnloadEntry(bool top) {
  if (!AccessoryInUse()) return {};
  return top ? "_TD_OUT" : "_BD_OUT";
}

bool PreCommandProcessAutoLoader(Command& command, QueueId from) {
  Log("-->PreCommandProcessAutoLoader()");
  if (!IsTextEntry(command.data())) return true;
  // Tray steps run here and now, while the frames and further texts are only queued; there is
  // nothing left to send for this entry.
  Expand(EntryText(command.data()), from);
  return false;
}

void SendAccessoryFrame(const Command& command) {
  Frame frame;
  std::memcpy(frame.data(), command.data(), frame.size());
  // Remembering the frame is what gives PostCommandProcessAutoLoader its opcode, from and to.
  QBNTopWrite(frame, true);
  Log(">>Sent QBN CMD:  %.2x, %.2x, %.2x,", command[2], command[3], command[4]);
}

int PostCommandProcessAutoLoader(const AccessoryStatus& status) {
  Log("-->PostCommandProcessAutoLoader()");
  std::uint8_t opcode, from, to;
  {
    // Read under one lock, so the three values belong to the same frame.
    std::lock_guard guard(M().lock);
    opcode = M().accessory.sentOpcode;
    from = M().accessory.sentFrom;
    to = M().accessory.sentTo;
  }
  int result = 1;
  // The opcode is compared first, then the position for a move or both ends for a carry; other
  // opcodes need no more than the opcode. A mismatch returns 1 and leaves bins and trays as they
  // were.
  if (status.LastCommand() != opcode) {
    Log("!##! Status (Last performed Cmd, Current Pos)= (%.2x, %.2x) (Last Sent Cmd, Last Pos)= (%.2x, %.2x)",
        status.LastCommand(), status.Position(), opcode, to);
  } else if (opcode == kOpMoveTo && status.Position() != to) {
    Log("!##! MoveTo Mismatch: Last Performed Cmd=%.2x, CurrentPos=%.2x)  Last Sent Cmd=%.2x, ToPos=%.2x) ",
        status.LastCommand(), status.Position(), opcode, to);
  } else if ((opcode == kOpPlaceToBin || opcode == kOpBinToPlace) && (status.From() != from || status.To() != to)) {
    Log("!##! Status Last Performed Cmd=%.2x, From=%.2x, To=%.2x)  Last Sent Cmd=%.2x, From=%.2x, To=%.2x) ",
        status.LastCommand(), status.From(), status.To(), opcode, from, to);
  } else {
    // Only a carry moves a disc; a move of the arm alone changes no bins.
    if (opcode == kOpPlaceToBin || opcode == kOpBinToPlace) AfterCarry(static_cast<char>(from), static_cast<char>(to));
    result = 0;
  }
  Log("PostCommandProcessAutoLoader Returning");
  return result;
}

bool CheckAccessoryStatus(const AccessoryStatus& status, bool& goOn, QueueId from) {
  Module& m = M();
  goOn = true;
  const char state = status.State();
  if (state == kPaused) {
    ShowAccessoryError(Message(197, 200), true);
    return false;
  }
  // A state that is neither paused nor idle is no error: the caller is told not to go on, and no
  // dialog is shown.
  if (state != kIdle) return false;
  int message = 0;
  switch (status.Error()) {
    case 0: {
      std::lock_guard guard(m.lock);
      // Asks the dialog to close only if its message was shown with closeWhenClear; the dialog
      // then closes itself through CloseAsked.
      if (m.accessory.dialogOpen && m.accessory.closeWhenClear) m.accessory.closeNow = true;
      return true;
    }
    case kErrorDropped:
      LogError(kPlus ? "ERROR QBN-TOP: DROPPED DISC" : "ERROR: DROPPED DISC");
      message = DropMessage(static_cast<char>(status.To()));
      break;
    case kErrorNotPicked: {
      LogError(kPlus ? "ERROR QBN-TOP: NOT_PICKED" : "QBN-TOP ERROR: NOT_PICKED");
      std::unique_lock guard(m.lock);
      const bool stream = m.streamJob;
      guard.unlock();
      if (stream) {
        // A stream load, or an unload or reject posted without warnings, ends the job quietly.
        Log("Error: Not picked - no warning - Abort");
        // From here on ShowAccessoryError returns early, so later errors of this job open no
        // dialog either.
        m.jobAborted = true;
        return false;
      }
      message = Message(212, 188);
      break;
    }
    case kErrorMovement: case kErrorMovement8: case kErrorMovement32:
      LogError("ERROR: MOVEMENT ERROR");
      message = Message(198, 201);
      break;
    case kErrorMultiple:
      LogError(kPlus ? "ERROR QBN-TOP: MULTIPLE DISCS PICKED" : "ERROR: MULTIPLE DISCS PICKED");
      message = Message(200, 203);
      break;
    case kErrorBinEmpty: case kErrorBinEmpty18:
      // Passes goOn along, since this is the one case that can set it to false.
      return InputBinEmpty(status, goOn, from);
    default:
      return false;
  }
  ShowAccessoryError(message, true);
  return false;
}

void RecordAccessoryBins(int row) {
  if (!ValidRow(row) || !AccessoryInUse()) return;
  std::lock_guard guard(M().lock);
  AccessoryState& a = M().accessory;
  // The output bin lies one above the input bin: index 0 takes from '3' and puts into '4', index 1
  // takes from '2' and puts into '3', which has been emptied by then.
  a.rowOutputBin[static_cast<std::size_t>(row)] = OutputBinOf(a.inputIndex);
  a.rowInputBin[static_cast<std::size_t>(row)] = InputBinOf(a.inputIndex);
}

void PrinterTakesRowDisc(int row) {
  if (!ValidRow(row) || !AccessoryInUse()) return;
  std::lock_guard guard(M().lock);
  // The output bin follows the disc from its row to the printer, so "_PR_OUT" later uses the bin
  // fixed at the load.
  M().accessory.printerOutputBin = M().accessory.rowOutputBin[static_cast<std::size_t>(row)];
}

}  // namespace velto::robo
