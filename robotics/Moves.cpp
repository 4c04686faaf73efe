/*
 * Turns a host's requests into robot moves: each request becomes a run of frames and text entries,
 * usually closed by a "DONE:" entry for the unit's row, and the queue worker is started when it is
 * not already busy. A host begins a job through JobBeginsOrEnds, posts loads, unloads, rejects and
 * prints, polls CheckMoveDisc or CheckPrinting for the outcome, and then ends the job. The
 * functions share the state in M(), mostly under its lock: the round's disc count, the first-round
 * and job flags, and each unit's move state. Clearing leftover discs at job begin runs the queue
 * directly and waits for its result.
 */
#include "Moves.h"

#include "Accessory.h"
#include "AccessoryQueue.h"
#include "Commands.h"
#include "DebugLog.h"
#include "ErrorDialog.h"
#include "Ink.h"
#include "Messages.h"
#include "Module.h"
#include "Printing.h"
#include "Queues.h"
#include "Recovery.h"
#include "Settings.h"
#include "Units.h"
#include "Waits.h"
#include "Worker.h"

namespace velto::robo {
namespace {

// Job begin waits this long for a running worker before it treats the
// robot as busy.
constexpr double kWorkerWaitMs = 30000;

bool Sdk() { return M().mode == HostMode::Sdk; }
bool PrintOnly() { return M().mode == HostMode::PrintOnly; }

// Gives the load as an opcode or as text: a nonzero result is the opcode and leaves the text
// alone, while 0 means the text holds the entry. Actions 103 and 104 name a bin and so bypass the
// accessory; other loads let AccessoryLoadEntry choose.
int LoadEntries(bool top, int action, std::string& text) {
  if (action == 103) return top ? robot::kMoveLeftBinToRecorder : robot::kLeftBinToBottomRecorder;
  if (action == 104) return top ? robot::kMoveRightBinToRecorder : robot::kRightBinToBottomRecorder;
  text = AccessoryLoadEntry(top ? "INTOREC" : "INTOBRC");
  return 0;
}

// The load queued before (two entries back) becomes its special variant.
void MakePreviousLoadSpecial() {
  Module& m = M();
  std::lock_guard guard(m.lock);
  Queue& q = m.route ? m.prn : m.global;
  // A load is followed by its "DONE:", so with 6 entries queued the load is at index 4 and its
  // "DONE:" at 5. This holds only while nothing has been appended since.
  const int index = q.count - 2;
  // An entry behind the read position has already been taken, so changing it would have no effect
  // on the robot; a queue with fewer than two entries has no load to change.
  if (index < q.read || index < 0) return;
  auto& entry = q.entries[static_cast<std::size_t>(index)];
  std::string replaced;
  if (EntryIs(entry.data(), "INTOREC")) replaced = "INTORSP";
  else if (EntryIs(entry.data(), "INTOBRC")) replaced = "INTOBRS";
  if (!replaced.empty()) {
    // The whole entry is zeroed first so that no bytes of the old entry remain behind the new
    // text.
    entry.fill(0);
    std::copy(replaced.begin(), replaced.end(), entry.begin());
  } else if (!IsTextEntry(entry.data())) {
    // Byte 2 of a frame is its opcode. A plain load of 0x80 is rebuilt as a complete 0xA4 frame,
    // for example; an opcode without a special variant leaves the entry as it was.
    const std::uint8_t op = entry[2];
    const std::uint8_t special = op == 0x80 ? 0xA4 : op == 0x83 ? 0xA5 : op == 0x9D ? 0xA6 : op == 0x9E ? 0xA7 : 0;
    if (!special) return;
    const Frame frame = MakeFrame(special);
    std::copy(frame.begin(), frame.end(), entry.begin());
  } else {
    return;
  }
  Log("Replacing Cmd at index=%d with Move Special", index);
}

// Queues a move to the drive and a quick pick once per drive, as long as its checked flag stands,
// and only in the first round of a running job. The flag is tested and set under one lock, so two
// callers cannot both queue the check.
void DriveCheck(bool top, int action) {
  Module& m = M();
  bool appendFirst, stream, route;
  {
    std::lock_guard guard(m.lock);
    bool& checked = top ? m.driveCheckedTop : m.driveCheckedBottom;
    if (checked || !m.jobRunning || !m.firstRound) return;
    checked = true;
    // With no disc in the round there is no earlier load to put the check in front of, so it is
    // appended ahead of the load about to be queued. Sdk mode and an accessory with useQbnTop
    // append as well.
    appendFirst = m.discsInRound == 0 || m.mode == HostMode::Sdk || (m.accessoryPresent && m.settings.useQbnTop);
    stream = action == 101;
    route = m.route;
  }
  const std::uint8_t check = top ? robot::kMoveToRecorder : robot::kToBottomRecorder;
  const char* which = top ? (route ? "TOP" : "Top") : (route ? "BOTTOM" : "Bottom");
  if (appendFirst || stream) {
    if (appendFirst) Log(route ? "Checking %s Drive at start of job" : "Checking %s Drive At Start of job", which);
    else Log(route ? "Checking %s Drive at start of STREAM job" : "Checking %s Drive At Start of stream job", which);
    AppendFrame(check);
    AppendFrame(robot::kQuickPick);
    return;
  }
  Log(route ? "Checking %s Drive at start of job" : "Checking %s Drive At Start of job", which);
  // Before the previous load and its "DONE:", but never where the worker has already read.
  const int at = QueueCount(route ? QueueId::Prn : QueueId::Global) - 2;
  // Both frames go in at the same index, so the one inserted last comes out first. With a load and
  // its "DONE:" as the only two entries, the index is 0 and the queue becomes check, quick pick,
  // load, "DONE:".
  InsertFrameAt(robot::kQuickPick, at);
  InsertFrameAt(check, at);
}

// Queues one load in a fixed order: the previous load is altered, the drive check goes in, then
// come the load itself and its "DONE:". The round's counters change last, because DriveCheck must
// still see the count without this disc.
void QueueLoad(bool top, int row, int action) {
  Module& m = M();
  if (Sdk() && !M().settings.recordPrint) Pause(1000);
  bool special;
  {
    std::lock_guard guard(m.lock);
    special = kPlus && m.twoRecorderModel && !m.settings.useQbnTop && m.mode != HostMode::Sdk && action != 101;
  }
  if (special) {
    bool toggle;
    {
      std::lock_guard guard(m.lock);
      // The toggle flips on each qualifying load, so loads pair up: the first only sets it, the
      // second finds it set and turns the first into the special variant, the third starts a new
      // pair. Unloads, rejects and accepted prints clear it, so a pair never spans them.
      toggle = m.specialLoadToggle;
      m.specialLoadToggle = !toggle;
    }
    // Must come before this load's own entries are appended, since the previous load is found by
    // counting two entries back from the end.
    if (toggle) MakePreviousLoadSpecial();
  }
  if (kPlus && m.twoRecorderModel) DriveCheck(top, action);
  else if (!kPlus && m.ninetyByteModel) {
    // This model has only the top check, and it is always appended in front of the load, never
    // inserted before an earlier one.
    bool check;
    {
      std::lock_guard guard(m.lock);
      check = !m.driveCheckedTop && m.jobRunning;
      m.driveCheckedTop = true;
    }
    if (check) {
      AppendFrame(robot::kMoveToRecorder);
      AppendFrame(robot::kQuickPick);
    }
  }
  std::string text;
  const int op = LoadEntries(top, action, text);
  if (op) AppendFrame(static_cast<std::uint8_t>(op));
  else AppendText(text);
  AppendText(DoneEntry(row));
  std::lock_guard guard(m.lock);
  m.loadedSinceParking = true;
  // Remembered for the unload: once a load has named its bin, QueueUnload takes the disc out by
  // pick and drop instead of using the accessory or the left bin move.
  if (action == 103 || action == 104) m.namedBin = true;
  // A load that arrives after the first round has ended belongs to the round that follows.
  if (kPlus && m.twoRecorderModel && !m.firstRound) {
    Log("Setting Next Round Queued...NextRoundQueued Flag set to TRUE");
    m.nextRoundQueued = true;
  }
  ++m.discsInRound;
}

// Takes the disc from the drive and lets it go at the reject place. The same opcode both picks and
// drops, so the order matters: the first one takes the disc at the drive, the second releases it
// after the move.
void QueuePickAndDrop(bool top) {
  AppendFrame(top ? robot::kMoveToRecorder : robot::kToBottomRecorder);
  AppendFrame(robot::kPickDropDisc);
  AppendFrame(M().rejectPlaceMove[2]);
  AppendFrame(robot::kPickDropDisc);
}

// An unload ends the round, so the toggle, the first-round flag and the disc count are reset
// before its entries are chosen. Kiosk mode or a named bin comes first, then the accessory if it
// supplies an entry, and the left bin move is the fallback.
void QueueUnload(bool top, int row) {
  Module& m = M();
  bool pickAndDrop;
  {
    std::lock_guard guard(m.lock);
    m.specialLoadToggle = false;
    m.recordingDone = true;
    m.firstRound = false;
    m.discsInRound = 0;
    pickAndDrop = m.settings.kioskMode || m.namedBin;
  }
  const std::string toAccessory = AccessoryUnloadEntry(top);
  if (pickAndDrop) QueuePickAndDrop(top);
  else if (!toAccessory.empty()) AppendText(toAccessory);
  else AppendFrame(top ? robot::kMoveRecorderToLeftBin : robot::kBottomRecorderToLeftBin);
  AppendText(DoneEntry(row));
}

// Sends a rejected disc out by one of four routes: through the printer with a reject label on a
// kPlus unit, the same on others, to the left bin while the accessory is in use, or by pick and
// drop. The disc no longer counts in the round, whichever route it takes.
void QueueReject(bool top, int row) {
  Module& m = M();
  bool label;
  {
    std::lock_guard guard(m.lock);
    m.specialLoadToggle = false;
    m.recordingDone = true;
    if (m.discsInRound > 0) {
      Log("REJECTED DISC decrementing g_nDiscInRound");
      --m.discsInRound;
    }
    if (row < static_cast<int>(m.units.size())) {
      UnitEntry& unit = m.units[static_cast<std::size_t>(row)];
      // A reject means that a disc is in the drive, so a tray noted as closed and empty is
      // corrected to closed with a disc.
      if (unit.trayState == kTrayClosedEmpty) unit.trayState = kTrayClosedDisc;
    }
    // PostMoveDisc leaves jobStart standing for rejects and clears it for other actions, so a disc
    // rejected before the job's first other move gets no label. Labels also need the prn queue to
    // be the current route or to be empty, so that they do not mix with waiting prints.
    label = m.settings.printReject && !m.jobStart && (m.route || m.prn.count == 0);
  }
  if (label && kPlus) {
    AppendFrame(top ? robot::kMoveRecorderToPrinter : robot::kBottomRecorderToPrinter);
    AppendText("PRINTRJ");
    if (m.settings.kioskMode) AppendText("PRTOOUT");
    else AppendFrame(m.rejectFrame[2]);
    AppendText(DoneEntry(row));
  } else if (label) {
    {
      std::lock_guard guard(m.lock);
      // The label and its disc number are pushed together, here and in PostMoveAndPrint, so that
      // the two lists stay paired by position. They are in place before the "PRINT:" entry is
      // queued.
      m.pendingLabels.push_back("RejectBlack");
      m.pendingDiscNumbers.push_back(0);
    }
    AppendFrame(robot::kMoveRecorderToPrinter);
    AppendText("PRINT:");
    AppendText("PRTOOUT");
    AppendText(DoneEntry(row));
  } else if (AccessoryInUse()) {
    // The accessory's bins hold the outputs: a reject goes to the publisher's left bin.
    AppendFrame(top ? robot::kMoveRecorderToLeftBin : robot::kBottomRecorderToLeftBin);
    AppendText(DoneEntry(row));
  } else {
    QueuePickAndDrop(top);
    AppendText(DoneEntry(row));
    AppendText("HAFTERR");
  }
}

void SetMoveState(int row, int state) {
  std::lock_guard guard(M().lock);
  // A row outside the unit list is ignored, which covers print-only mode, where row 0 is used
  // without looking up a unit.
  if (row >= 0 && row < static_cast<int>(M().units.size())) M().units[static_cast<std::size_t>(row)].moveState = state;
}

void StartWorkerLogged(const char* line) {
  if (M().busy) return;
  Log("%s", line);
  StartWorker();
}

}  // namespace

// Queues the moves for one action on a unit and starts the worker. Returns 0 for an unknown unit
// and 1 otherwise, also for an unsupported action. In print-only mode the unit is not looked up
// and row 0 stands for it.
int PostMoveDisc(std::int32_t unit, int action) {
  Module& m = M();
  int row = 0;
  if (!PrintOnly()) {
    row = RowOfUnit(unit);
    if (row < 0) return 0;
  }
  bool top;
  {
    std::lock_guard guard(m.lock);
    m.streamJob = false;
    if (action != 300 && action != 301) m.jobStart = false;
    // Only a kPlus unit has a bottom drive; elsewhere each row counts as the top one.
    top = !kPlus || row != m.bottomRow;
  }
  Log("** PostMoveDisc %lu  u=%d  dwUnit=%lu", static_cast<unsigned long>(action), row,
      static_cast<unsigned long>(unit));
  if (action == 101 || action == 201 || action == 301 || action == 1001) m.streamJob = true;
  if (action == 101 || action == 1001) m.jobAborted = false;
  switch (action) {
    case 100: case 101: case 103: case 104:
      QueueLoad(top, row, action);
      break;
    case 200: case 201:
      QueueUnload(top, row);
      break;
    case 300: case 301:
      QueueReject(top, row);
      break;
    // The lock is confined to the inner braces, so it is released before the entries are appended.
    case 400: {
      std::lock_guard guard(m.lock);
      m.recordingDone = true;
      m.discsInRound = 0;
      m.firstRound = false;
    }
      AppendFrame(top ? robot::kMoveRecorderToPrinter : robot::kBottomRecorderToPrinter);
      AppendText(DoneEntry(row));
      break;
    case 410:
      // Brings a disc from the printer back to the drive: picked up at the printer and dropped at
      // the recorder by the same opcode. On kPlus the arm goes to the left bin and the printer
      // tray is sent in between the two.
      AppendFrame(robot::kMoveToPrinter);
      AppendFrame(robot::kPickDropDisc);
      if (kPlus) {
        AppendFrame(robot::kMoveToLeftBin);
        AppendFrame(robot::kPrinterTrayIn);
      }
      AppendFrame(top ? robot::kMoveToRecorder : robot::kToBottomRecorder);
      AppendFrame(robot::kPickDropDisc);
      AppendText(DoneEntry(row));
      break;
    case 420:
      AppendFrame(m.accessoryPresent ? std::uint8_t{robot::kMovePrinterToLeftBin} : m.rejectFrame[2]);
      AppendText(DoneEntry(row));
      break;
    case 700:
      AppendText(AccessoryOutputEntry("PRTOOUT"));
      AppendText(DoneEntry(row));
      break;
    case 1000: case 1001:
      AppendText(AccessoryLoadEntry("INTOPTR"));
      AppendText(DoneEntry(row));
      break;
    default:
      // Nothing to move: the unit's moves are done at once, so its polls end.
      Log("PostMoveDisc %lu is not supported!", static_cast<unsigned long>(action));
      SetMoveState(row, kMovesDone);
      return 1;
  }
  SetMoveState(row, kMovesQueued);
  StartWorkerLogged("Post_move now calling SendQueueThread");
  return 1;
}

// Queues a print together with the moves around it, split between the global queue (loads and
// moves out of the recorder) and the prn queue (the print and what follows). Returns 0 for an
// unusable label file or unit, 2 while an earlier print still holds the route outside Sdk mode,
// and 1 once queued.
int PostMoveAndPrint(std::int32_t unit, int action, std::string& labelFile, int discNumber) {
  Module& m = M();
  if (!FileExists(labelFile) || !IsPrintFileForUnit(labelFile)) {
    ShowRoboMessage(183);
    return 0;
  }
  int row = RowOfUnit(unit);
  if (!kPlus && !PrintOnly() && row < 0) return 0;
  bool last;
  // A recorded disc offered for printing ends its recording, also when the
  // robot is still busy with the print before: that print's disc waits in
  // "PRTOOUT" for this recording, and the host asks again only after it.
  if (action != 1000 && !PrintOnly() && row >= 0) m.recordingDone = true;
  {
    std::lock_guard guard(m.lock);
    if (m.route && m.mode != HostMode::Sdk) return 2;
    // Clears the count when this print takes the round's last disc. With two discs in the round,
    // the first print finds none pending and a count of 2, which stays; the second finds one
    // pending and sets it to 0. A round of one disc is cleared at once.
    if (kPlus && (m.printsPending == 1 || (m.printsPending == 0 && m.discsInRound == 1))) m.discsInRound = 0;
    m.specialLoadToggle = false;
    m.firstRound = false;
    Log("PostMoveAndPrint - Continuing...Previous printing complete.");
    Log("## PostMoveAndPrint %lu  u=%d  dwUnit=%lu  dwSttng=%lu  dwDiscNum=%lu nDiscInRnd=%lu",
        static_cast<unsigned long>(action), row, static_cast<unsigned long>(unit), 0ul,
        static_cast<unsigned long>(discNumber), static_cast<unsigned long>(m.discsInRound));
    Log("File1=%s   File2=%s", labelFile.c_str(), "");
    // Disc numbers count from 1 as compared here: in a job of 5, disc 5 is the last and disc 4 is
    // not.
    last = discNumber >= m.discsInJob;
  }
  // Action 1000 feeds the printer from the accessory instead of a recorder, so it may go on
  // without a known unit; its "DONE:" then marks row 0.
  if (action != 1000 && !PrintOnly() && row < 0) return 0;
  // The print's "DONE:" marks the row of the unit that posted it.
  const int doneRow = row < 0 ? 0 : row;
  SetMoveState(doneRow, kMovesQueued);
  bool top, pending, recordPrint, twoRecorders, kiosk;
  int inRound;
  {
    std::lock_guard guard(m.lock);
    top = !kPlus || row != m.bottomRow;
    // Read before this print is added to printsPending at the end, so it tells only of earlier
    // prints.
    pending = m.printsPending > 0;
    recordPrint = m.settings.recordPrint;
    twoRecorders = m.twoRecorderModel;
    kiosk = m.settings.kioskMode;
    inRound = m.discsInRound;
    m.pendingLabels.push_back(labelFile);
    m.pendingDiscNumbers.push_back(discNumber);
    m.labelFile = labelFile;
    if (m.mode == HostMode::Sdk) m.sdkDiscNumber = discNumber;
  }
  const std::string done = DoneEntry(doneRow);
  const std::uint8_t toPrinter = top ? robot::kMoveRecorderToPrinter : robot::kBottomRecorderToPrinter;
  if (!kPlus) {
    if (action == 1000) AppendGlobalText(AccessoryLoadEntry("INTOPTR"));
    if (action == 2000) AppendGlobalFrame(toPrinter);
    // When recording goes on during printing, the "DONE:" of action 2000 follows the move out of
    // the recorder, so the unit is reported done without waiting for the print.
    if (recordPrint && !(last && m.mode != HostMode::Sdk)) {
      if (action == 3000) AppendGlobalText("PAUS50");
      if (action == 2000) {
        AppendGlobalText(done);
        AppendGlobalText("PAUS40");
      }
    }
    AppendPrnText("PRINT:");
    if (action == 5000) {
      // Action 5000 queues no output entry, so the disc is not sent out by this call. The route
      // set here makes further calls outside Sdk mode return 2 while it stands.
      std::lock_guard guard(m.lock);
      m.route = true;
    } else {
      AppendPrnText(AccessoryOutputEntry("PRTOOUT"));
    }
    if (action != 3000 && (last || !recordPrint || action == 1000)) AppendPrnText(done);
  } else if (action == 1000) {
    AppendGlobalText(AccessoryLoadEntry("INTOPTR"));
    AppendPrnText("PRINT:");
    AppendPrnText(AccessoryOutputEntry("PRTOOUT"));
    AppendPrnText(done);
  } else if (action == 2000 && pending) {
    Log("g_bDiscToPrint = 1");
    // With an earlier print pending, the printer may be taken, so the disc is parked first. Disc 3
    // of 5 from the top drive with recordPrint queues "RTOACC" and "DONE:" globally, then
    // "ACCTOPT", "PRINT:" and the output on prn. Disc 5 skips the parking: its move to the printer
    // goes on prn, and "DONE:" comes after the output.
    if (recordPrint && !last) {
      AppendGlobalText(top ? "RTOACC" : "BRTOACC");
      AppendGlobalText(done);
      AppendPrnText("ACCTOPT");
    } else {
      AppendPrnFrame(toPrinter);
    }
    AppendPrnText("PRINT:");
    AppendPrnText(AccessoryOutputEntry("PRTOOUT"));
    if (last || !recordPrint) AppendPrnText(done);
  } else if (action == 2000) {
    AppendGlobalFrame(toPrinter);
    if (!last) AppendGlobalText(done);
    Log("Only disc in round add wait command (ONE DRIVE)");
    AppendPrnText("WAITRND");
    if (inRound > 1 && recordPrint && twoRecorders && !last && !kiosk) AppendPrnText("SWAPACC");
    AppendPrnText("PRINT:");
    AppendPrnText(AccessoryOutputEntry("PRTOOUT"));
    if (last || !recordPrint) AppendPrnText(done);
  } else if (action == 3000) {
    if (recordPrint) AppendGlobalText("PAUS50");
    AppendPrnText("PRINT:");
    if (AccessoryInUse()) AppendPrnText(AccessoryOutputEntry("PRTOOUT"));
  } else if (action == 5000) {
    AppendPrnText("PRINT:");
    // CheckPrinting answers 2 for as long as this flag stands.
    m.printing = true;
    if (last || !recordPrint) AppendPrnText(done);
  }
  {
    std::lock_guard guard(m.lock);
    if (kPlus) ++m.printsPending;
  }
  StartWorkerLogged("PostMoveAndPrint() now calling SendQueueThread");
  return 1;
}

namespace {

// Job begin's loop: one pass a second until the unit is idle without error
// or the operator cancels.
int WaitForReadyUnit() {
  Module& m = M();
  const std::string printer = RobotPrinter();
  // The timer counts passes of a second since it was started.
  int timer = 0;
  UnitStatus status;
  for (;; ++timer) {
    if (m.stop) return 2;
    const bool answered = QueryUnitStatus(printer, status, false);
    Reply reply = Reply::None;
    if (!answered) {
      if (timer < Looks(10000, 1000)) {
        Pause(1000);
        continue;
      }
      if (m.quiet) return 2;
      reply = ShowRoboMessage(130, Buttons::RetryCancel);
    } else if (status.state == 'C' && AccessoryPresent()) {
      // With the accessory on top the cover is opened to reach it: the unit is told, and asked again.
      SendOpcode(printer, robot::kOpAccessoryNotice);
      Pause(1000);
      continue;
    } else if (status.state == 'C' && !m.quiet) {
      reply = ShowRoboMessage(167, Buttons::RetryCancel);
    } else if (status.state == 'I' && status.error == 0) {
      LoadSettings();
      {
        // The job flags are set before the leftover discs are cleared; firstRound and jobRunning
        // are what let DriveCheck act on the loads that follow.
        std::lock_guard guard(m.lock);
        m.jobRunning = true;
        m.firstRound = true;
        m.jobStart = true;
      }
      if (!ClearDiscsBeforeJob()) return 2;
      Log("JobBegins returning 1");
      if (kPlus && m.mode != HostMode::Sdk && !PrepareForLoadPrinter(printer, true)) {
        Log("PrepareForLoadPrinter failed aborting job");
        return 2;
      }
      {
        std::lock_guard guard(m.lock);
        // Only a begin that passed every check is counted. JobEnds uses this count to tell whether
        // other jobs are still running.
        ++m.jobsRunning;
      }
      if (m.mode == HostMode::Sdk) return 1;
      return WideModel() ? 3 : 1;
    } else if (status.state == 'I') {
      if (m.quiet) return 2;
      if (status.error & 0x02) {
        Log("ERROR: CARTRIDGE CODE");
        reply = ShowRoboMessage(kPlus && m.accessoryPresent ? 215 : 148, Buttons::RetryCancel);
      } else {
        reply = ShowRoboMessage(135, Buttons::RetryCancel);
        if (reply != Reply::Retry) Log("PRE-EXISTING ROBOTIC ERROR");
      }
    } else {
      // Busy and unknown states wait here, and so does an open cover in quiet mode, which the
      // branch above leaves out.
      if (timer < Looks(30000, 1000)) {
        Pause(1000);
        continue;
      }
      if (m.quiet) return 2;
      reply = ShowRoboMessage(status.state == 'B' ? 127 : 136, Buttons::RetryCancel);
    }
    if (reply != Reply::Retry) return 2;
    // The loop's own increment brings this to 0, so a retry gets the full waiting time again.
    timer = -1;
    Pause(1000);
  }
}

// Lets an earlier abort and a running worker settle, tries to clear a standing robot error, and
// then hands over to WaitForReadyUnit for the result.
int JobBegins(int discs) {
  Module& m = M();
  Log("++++++++++++++++++ Job Begins +++++++++++++++++++\n\n");
  PauseUntil([&] { return !m.jobAborted; }, 100, 3100);
  AccessoryJobStartChecks();
  {
    std::lock_guard guard(m.lock);
    m.discsInJob = discs;
    m.jobStart = true;
  }
  // A worker that does not end is met like a busy robot.
  if (!PauseUntil([&] { return !m.busy && !m.errorDialogOpen; }, 250, kWorkerWaitMs)) {
    // Retry grants one more wait of the same length; if the worker is still running after that,
    // the begin fails without asking again.
    if (m.stop || m.quiet || ShowRoboMessage(127, Buttons::RetryCancel) != Reply::Retry) return 2;
    if (!PauseUntil([&] { return !m.busy && !m.errorDialogOpen; }, 250, kWorkerWaitMs)) return 2;
  }
  UnitStatus status;
  if (QueryUnitStatus(RobotPrinter(), status, false) && status.error) {
    Log("Robot in error condition - reset to try to clear");
    ResetRobotics();
    // The reset unit gets 15 seconds before WaitForReadyUnit starts to query it.
    Pause(15000);
  }
  return WaitForReadyUnit();
}

void JobEnds() {
  Module& m = M();
  bool last;
  {
    std::lock_guard guard(m.lock);
    m.jobRunning = false;
    if (m.jobsRunning > 0) --m.jobsRunning;
    last = m.jobsRunning == 0;
  }
  // The trays are shared by the running jobs, so they are closed only when the last one has ended.
  if (last) CloseRecorderTraysEmpty();
  NoteAccessoryJobEnd();
}

void RecordingFinished() {
  Module& m = M();
  std::lock_guard guard(m.lock);
  if (m.busy) {
    m.killMainQueue = true;
    // Notes how far the global queue reached at this moment. With 7 entries in it, indexes 0 to 6
    // were there already, and anything queued later lies from 7 on.
    m.killMainQueueBefore = m.global.count;
  }
  const std::uint8_t last = m.lastOpcodeSent;
  const bool load = last == 0x80 || last == 0x83 || last == 0x98 || (kPlus && (last == 0x9D || last == 0x9E));
  if (load) m.recordingDone = true;
}

}  // namespace

// The host's single entry for job events, chosen by type. Only type 1 has a result of its own,
// from JobBegins; the others return 1, also for an unknown type.
int JobBeginsOrEnds(int discs, int type) {
  Module& m = M();
  Log("JobBeginsOrEnds %lu   dwHowMany=%lu", static_cast<unsigned long>(type), static_cast<unsigned long>(discs));
  switch (type) {
    case 1:
      return JobBegins(discs);
    case 2:
      JobEnds();
      break;
    case 3:
      {
        std::lock_guard guard(m.lock);
        if (m.jobsRunning > 0) --m.jobsRunning;
        // In Sdk mode an abort with an idle worker leaves the flag alone. Once set, it makes
        // CheckMoveDisc and CheckPrinting answer 4 until it is cleared, which a stream load (101
        // or 1001) does.
        if (m.mode != HostMode::Sdk || m.busy) m.jobAborted = true;
      }
      NoteAccessoryJobEnd();
      break;
    case 4:
      RecordingFinished();
      break;
    case 5:
      ResetRobotics();
      break;
    case 6:
      Log("Disabling power button..");
      SendOpcode(RobotPrinter(), robot::kOpDisablePowerButton);
      Log("DisablePowerButton returning");
      m.powerButtonDisabled = true;
      break;
    default:
      break;
  }
  Log("JobBeginsOrEnds returning OK");
  return 1;
}

namespace {

bool ReadStatusWithin(UnitStatus& status, double limitMs) {
  const std::string printer = RobotPrinter();
  return PauseUntil([&] { return QueryUnitStatus(printer, status, false); }, 250, limitMs);
}

bool RunRejectFrame() {
  AppendFrame(M().rejectFrame[2]);
  return RunQueue();
}

}  // namespace

// Gets rid of discs left in the picker or the printer before a job, running the queue directly so
// that each step's outcome is known. False means that the unit did not answer or a removal failed,
// and the job begin then gives up.
bool ClearDiscsBeforeJob() {
  Log("ClearDiscsBeforeJob called");
  UnitStatus status;
  if (!ReadStatusWithin(status, 5000)) {
    Log("ClearDiscsBeforeJob returning FALSE - not responding");
    return false;
  }
  // The picker is emptied before the printer, because it has to be free to take the printer's
  // disc.
  if (status.picker == 'O') {
    Log("Disc in Picker detected - getting rid of it.");
    AppendFrame(M().rejectPlaceMove[2]);
    AppendFrame(robot::kPickDropDisc);
    if (!RunQueue()) {
      Log("Failed to send the queue - returning FALSE");
      return false;
    }
  }
  if (status.tray == 'D') {
    Log("Disc left in printer - getting rid of it.");
    if (!RunRejectFrame()) {
      Log("Failed to send the queue - returning FALSE");
      return false;
    }
  }
  if (status.tray != 'O' && status.tray != 'X') {
    Log("ClearDiscsBeforeJob returning TRUE");
    return true;
  }
  Log("Printer tray is out - send IN to check for disc");
  // With the tray out, the status cannot show 'D' for a disc, so the tray is sent in and the
  // status read afresh.
  AppendFrame(robot::kPrinterTrayIn);
  RunQueue();
  if (!ReadStatusWithin(status, 5000)) {
    Log("ClearDiscsBeforeJob returning FALSE - not responding after tray move");
    return false;
  }
  if (status.tray == 'D') {
    Log("Disc left in printer - removing now");
    if (!RunRejectFrame()) {
      Log("Failed to send the queue - return FALSE");
      return false;
    }
    Log("Disc cleared from printer - return TRUE");
  } else {
    Log("No Disc found in printer - return TRUE");
  }
  return true;
}

// The poll that goes with PostMoveDisc and PostMoveAndPrint: 0 for an unknown unit, 1 when its
// moves are done, 2 to keep waiting and 4 for an abort. An abort outranks finished moves.
int CheckMoveDisc(std::int32_t unit) {
  Module& m = M();
  int row = 0;
  if (m.mode != HostMode::PrintOnly) {
    row = RowOfUnit(unit);
    if (row < 0) return 0;
  }
  std::lock_guard guard(m.lock);
  if (m.jobAborted) {
    Log("CheckMoveDisc:  g_fJobAborted=TRUE.  Aborting.");
    return 4;
  }
  const int state = row < static_cast<int>(m.units.size()) ? m.units[static_cast<std::size_t>(row)].moveState : 0;
  // Tested before the busy flag, so a unit whose moves are done gets its answer while the worker
  // is still serving another.
  if (state == kMovesDone) return 1;
  // The queued state alone is enough for 2, which covers the time between posting the moves and
  // the worker becoming busy.
  if (m.errorDialogOpen || m.busy || state == kMovesQueued) return 2;
  Log("CheckMoveDisc() Nothing more to do. Aborting.");
  return 4;
}

// Reports on the print flag for the Sdk and print-only modes; in Normal mode it answers 0, unless
// an abort has already given 4.
int CheckPrinting() {
  Module& m = M();
  if (m.jobAborted) {
    Log("CheckMoveDisc:  g_fJobAborted=TRUE.  Aborting.");
    return 4;
  }
  if (m.mode == HostMode::Normal) {
    Log("ERROR: QzRobo_CheckPrinting obsolete!!!!!");
    return 0;
  }
  if (m.printing) return 2;
  Log("QzRobo_CheckPrinting Returning Print Complete");
  return 1;
}

}  // namespace velto::robo
