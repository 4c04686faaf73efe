/*
 * Takes a label print from the worker's queue to the printer and notices when it is over.
 * RunPrintStep picks the label, gets the disc into the printer and starts a print thread, on which
 * PrintLabelFile chooses the route by the label's name. The worker meanwhile calls
 * CheckEndOfPrinting, which judges by the printer tray and not by the thread's success. Both sides
 * meet in the module's printing flags, and JoinPrintThread must empty the thread slot before
 * another print can start.
 */
#include "Printing.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "Commands.h"
#include "DebugLog.h"
#include "InkEstimates.h"
#include "LabelPrograms.h"
#include "Messages.h"
#include "Module.h"
#include "PrintingDialog.h"
#include "Recovery.h"
#include "RejectLabels.h"
#include "Settings.h"
#include "Units.h"
#include "Waits.h"

namespace velto::robo {
namespace {

// These two names travel in place of a file path, from TakeLabel to PrintLabelFile, which compares
// them before it looks at extensions.
constexpr const char* kRejectColor = "RejectColor";
constexpr const char* kRejectBlack = "RejectBlack";
constexpr std::size_t kCopyBlock = 4096;
// The operator hears of a print that has not ended after 5 minutes of the
// worker's checks, one each cycle of 500 ms.
constexpr double kPrintTimeoutMs = 300000;
constexpr double kWorkerCycleMs = 500;
// With 500 ms between looks, the 61st comes after 60 pauses, which makes the 30 seconds named in
// the log.
constexpr int kLastPrintTries = 61;
constexpr double kLastPrintPollMs = 500;

// Accepts both kinds of slash, so a dot in a folder name is not mistaken for the start of an
// extension.
std::string LastComponent(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Loops until the tray reads 'D', the one state that lets a print go ahead. Quiet mode gives up at
// once and sends the tray out without aborting the job; a refused retry sets jobAborted. After
// Retry the unit gets up to 20 seconds to become idle, and a stop or abort during that time ends
// the attempt.
bool PrepareForPrinting(const UnitStatus& given) {
  UnitStatus status = given;
  for (;;) {
    if (status.tray == 'O' || status.tray == 'X') MovePrinterTray('I', status);
    if (status.tray == 'D') return true;
    Log("ERROR: Printing requested but disc not present in printer!");
    if (M().quiet) {
      Log("Quiet mode failure --> just sending printer tray out");
      MovePrinterTray('O', status);
      return false;
    }
    const int message = kPlus && M().accessoryPresent ? 216 : 147;
    if (ShowRoboMessage(message, Buttons::RetryCancel) != Reply::Retry) {
      Log("User aborting job");
      M().jobAborted = true;
      return false;
    }
    WaitIdle(status, 20000);
    if (M().stop || M().jobAborted) return false;
  }
}

// Before a PRN file is spooled: the estimate of the discs its ink allows.
// False when the file is not printed (no ink data of a known format).
bool CheckPrnInk(const std::string& printer, const UnitStatus& status, const std::string& path,
                 RawDocument& document) {
  const PrnEstimate estimate = EstimateDiscsFromPrn(printer, status, path);
  if (estimate.code == kBadPrintFile) {
    ShowRoboMessage(161);
    document.End();
    Log("ERROR: BAD PRN FILE!");
    UnitStatus now = status;
    MovePrinterTray('O', now);
    return false;
  }
  // Wrong cartridges are reported, yet the file is still printed; only a bad print file ends the
  // document here. A negative estimate is not posted to the dialog.
  if (estimate.code == kWrongCartridges) {
    Log("ERROR: WRONG CARTRIDGE!");
    ShowRoboMessage(160);
  } else if (estimate.discs && *estimate.discs >= 0) {
    PostPrintingValue(kDiscsBeforeLow, *estimate.discs);
  }
  return true;
}

// Copies a file into a RAW document; with a status, its ink estimate first.
bool CopyFileToDocument(const std::string& printer, const std::string& path, const std::string& name,
                        const UnitStatus* estimateFor = nullptr) {
  // A file under 50 bytes is refused before a document is opened, so nothing reaches the spooler
  // for it.
  std::ifstream file(path, std::ios::binary);
  struct stat info{};
  if (!file || ::stat(path.c_str(), &info) != 0 || info.st_size < 50) {
    Log("ERROR: INVALID_HANDLE_VALUE or not enough data");
    return false;
  }
  Log("File=%s   Size=%lu", path.c_str(), static_cast<unsigned long>(info.st_size));
  auto document = Channel().StartDocument(printer, name);
  if (!document) return false;
  // The estimate runs with the document already open. When it refuses the file, CheckPrnInk has
  // ended the document itself, so this return must not end it again.
  if (estimateFor && !CheckPrnInk(printer, *estimateFor, path, *document)) return false;
  std::vector<char> block(kCopyBlock);
  // The last read usually comes up short and sets the stream's fail state, but gcount still tells
  // how much arrived. A file of 10000 bytes goes out as 4096, 4096 and 1808.
  while (file) {
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = file.gcount();
    if (got <= 0) break;
    if (!document->Write(block.data(), static_cast<std::size_t>(got))) {
      Log("ERROR: Failed WritePrinter!");
      document->End();
      return false;
    }
  }
  // Reaching the end of the file sets only the eof and fail bits, so bad() singles out a real read
  // error.
  if (file.bad()) {
    Log("ERROR: Failed ReadFile!");
    document->End();
    return false;
  }
  if (!document->End()) {
    Log("Failed to end Document or Page");
    return false;
  }
  return true;
}

bool HundredByteUnit(const UnitStatus& status) {
  return status.kind == robot::kStatusKindPlus || status.kind == robot::kStatusKindPlusR;
}

// After an STD print the driver tells, within 30 s, what the print used.
void AwaitLastPrintEstimate(const std::string& printer, const UnitStatus& status) {
  for (int attempt = 0; attempt < kLastPrintTries; ++attempt) {
    // kUnusedInkDiscs counts as no answer yet, like an empty estimate, and the loop goes on. A
    // Pause that returns false ends the wait early.
    const auto estimate = EstimateDiscsFromLastPrint(printer, status);
    if (estimate && *estimate != kUnusedInkDiscs) {
      PostPrintingValue(kDiscsBeforeLow, *estimate);
      Log("Setting Discs Before Low to %lu", static_cast<unsigned long>(*estimate));
      return;
    }
    if (!Pause(kLastPrintPollMs)) return;
  }
  Log("Giving up trying to get last print values after 30 seconds.");
}

bool SendStdFile(const std::string& printer, const std::string& path, const UnitStatus& status,
                 int discNumber) {
  Log("Sending .STD file through SureThing...");
  std::string port, driver;
  // Port and driver are not used further on; a printer for which they cannot be obtained ends the
  // step before the label program is started.
  if (!GetPrinterPortAndDriver(printer, port, driver)) return false;
  Log("Printing .STD file through SureThing...");
  // The print reports what SureThing answered.
  const bool printed = PrintStdFile(path, printer, discNumber);
  Log("Finished printing .STD file through SureThing...");
  // Waits whether or not the print succeeded, and can hold the print thread for half a minute. It
  // does not change the result.
  if (kPlus) AwaitLastPrintEstimate(printer, status);
  return printed;
}

// Path and status come by value because the thread outlives the call that started it.
// printThreadFinished is set last and on failure too: it says that the work is over, not that it
// went well.
void SendPrintThread(std::string path, UnitStatus status, int discNumber) {
  Log("(__PRINTING STARTED__)");
  if (PrintLabelFile(path, status, discNumber)) Log("<--SendPrintThread returning SUCCESSFULLY");
  M().printThreadRunning = false;
  M().printThreadFinished = true;
}

void StartPrintThread(const std::string& path, const UnitStatus& status, int discNumber) {
  Module& m = M();
  // Must come before the lock, which JoinPrintThread takes itself. It also empties the slot, since
  // assigning to a std::thread that is still joinable terminates the program.
  JoinPrintThread(-1);
  std::lock_guard guard(m.lock);
  // The flags are reset before the thread exists; done afterwards, a quick print could have its
  // finished mark wiped out. Zeroing the check count restarts the timeout for this print.
  m.printThreadRunning = true;
  m.printThreadFinished = false;
  m.printStartMs = NowMs();
  m.printEndChecks = 0;
  m.printThread = std::thread(SendPrintThread, path, status, discNumber);
}

// For a reject the upper four bits of one status byte select the colour: 0x53 gives 5 and prints
// in colour, 0x43 gives 4 and prints in black. discNumber is then left as the caller set it.
std::string TakeLabel(bool reject, const UnitStatus& status, int& discNumber) {
  Module& m = M();
  std::lock_guard guard(m.lock);
  if (reject) {
    const bool colour = (status.robo[63] >> 4) == 5;
    Log(colour ? "Printing Reject Color" : "Printing Reject Black");
    return colour ? kRejectColor : kRejectBlack;
  }
  // Each queued print keeps its own label file and disc number.
  std::string label = m.labelFile;
  discNumber = m.printCounter;
  if (!m.pendingLabels.empty()) {
    label = m.pendingLabels.front();
    m.pendingLabels.erase(m.pendingLabels.begin());
    // Label and number queues advance together, so a number is removed even outside Sdk mode,
    // where the print counter is used instead. Skipping the removal would pair later labels with
    // the wrong numbers.
    if (!m.pendingDiscNumbers.empty()) {
      if (m.mode == HostMode::Sdk) discNumber = m.pendingDiscNumbers.front();
      m.pendingDiscNumbers.erase(m.pendingDiscNumbers.begin());
    }
  }
  return label;
}

}  // namespace

// The kind is given without its dot and compared regardless of case: "a.std" matches "STD", while
// "a.std2" fails on length.
bool HasExtension(const std::string& path, const char* kind) {
  const std::string kindText = kind;
  if (path.empty() || path.size() < kindText.size()) return false;
  const std::string name = LastComponent(path);
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string extension = name.substr(dot + 1);
  if (extension.size() >= 50 || extension.size() != kindText.size()) return false;
  return std::equal(extension.begin(), extension.end(), kindText.begin(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b)); });
}

bool FileExists(const std::string& path) {
  struct stat info{};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// STD and DISCUS files pass by name alone, without being opened. Others need at least 32 readable
// bytes, and their opening bytes are weighed against the connected unit's kind, read under the
// lock.
bool IsPrintFileForUnit(const std::string& path) {
  if (path.empty()) return false;
  if (HasExtension(path, "STD") || HasExtension(path, "DISCUS")) return true;
  std::ifstream file(path, std::ios::binary);
  std::uint8_t header[32] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  int kind;
  {
    std::lock_guard guard(M().lock);
    kind = M().statusKind;
  }
  const bool ninety = kind == 4;
  const bool hundred = kind == 5 || kind == 7;
  // The first form suits only kind 4 and the second any kind except 4. The last is found at offset
  // 8 and needs the PLUS family with kind 5 or 7.
  if (header[0] == 0x1B && header[1] == 0x07) return ninety;
  if (header[0] == 0x1B && ((header[1] == 0x05 && header[2] == 0x1E) || (header[1] == 0x06 && header[2] == 0x0E)))
    return !ninety;
  return kPlus && hundred && header[8] == 0x1B && header[9] == 0x08;
}

bool PrintLabelFile(const std::string& path, const UnitStatus& status, int discNumber) {
  bool done = false;
  const std::string printer = RobotPrinter();
  // Done before any route is taken, so the search for last-print values in SendStdFile starts only
  // after the clearing.
  if (kPlus && HundredByteUnit(status)) {
    Log("Setting GetAlignInLangmon to false");
    ClearLastPrintValues(printer);
  }
  if (path == kRejectColor) {
    Log("(__PRINTING COLOR REJECT__)");
    done = SendRejectPrint(true);
  } else if (path == kRejectBlack) {
    Log("(__PRINTING BLACK REJECT__)");
    done = SendRejectPrint(false);
  } else if (HasExtension(path, "STD")) {
    done = SendStdFile(printer, path, status, discNumber);
  } else if (HasExtension(path, "DISCUS")) {
    Log("Sending .DISCUS file through Discus...");
    done = PrintDiscusFile(path, printer);
  } else {
    Log("Sending .PRN file directly...");
    done = CopyFileToDocument(printer, path, kPlus ? "MedCour Print" : path, &status);
  }
  return done;
}


bool SendRejectPrint(bool colour) {
  Log("SendRejectPrint() called");
  const std::string printer = RobotPrinter();
  int kind;
  HostMode mode;
  {
    std::lock_guard guard(M().lock);
    kind = M().statusKind;
    mode = M().mode;
  }
  // These kinds prefer a ready-made reject file in the data folder. If it is missing, the label is
  // built in memory like that of the other kinds.
  if (kPlus && (kind == 5 || kind == 7)) {
    const std::string file = LocateDataPath(mode) + (colour ? "RejectPLUSClr.prn" : "RejectPLUSBlk.prn");
    if (FileExists(file)) return SendPrnFile(printer, file);
  }
  const std::string job = RejectLabel(kind, colour);
  auto document = Channel().StartDocument(printer, kPlus ? "MedCour Print" : "RejectDisc");
  if (!document) return false;
  const bool written = document->Write(job.data(), job.size());
  if (!written) Log("ERROR: Failed WritePrinter!");
  document->End();
  return written;
}

// Passes no status, so the file is spooled without an ink estimate.
bool SendPrnFile(const std::string& printer, const std::string& path) {
  Log("Sending .PRN file directly...");
  return CopyFileToDocument(printer, path, "MedCour Print");
}

// The label leaves its queue before the tray is checked, so a print that cannot be prepared still
// uses up its entry. The printing flag stays set until CheckEndOfPrinting sees the disc gone.
void RunPrintStep(bool reject, const UnitStatus& status) {
  Module& m = M();
  m.printing = true;
  int discNumber = 0;
  const std::string label = TakeLabel(reject, status, discNumber);
  if (PrepareForPrinting(status)) {
    if (!m.quiet) {
      OpenPrintingDialog();
      ShowInkRemaining(status);
    }
    StartPrintThread(label, status, discNumber);
  } else {
    Log("FAILED to PrepareForPrinting() - not sending the print");
  }
  int top, bottom;
  {
    std::lock_guard guard(m.lock);
    // Only ordinary prints of the PLUS family are counted down, and never below zero.
    if (!reject && kPlus && m.printsPending > 0) --m.printsPending;
    m.route = true;
    top = m.currentRow;
    bottom = kPlus ? m.bottomRow : -1;
  }
  // Copies the tray state under the lock and lets go before moving the tray. A row of -1, used for
  // a missing bottom recorder, falls out at the range test.
  auto closeIfOpen = [&](int row) {
    std::uint8_t state = kTrayUnknown;
    {
      std::lock_guard guard(m.lock);
      if (row >= 0 && row < static_cast<int>(m.units.size())) state = m.units[static_cast<std::size_t>(row)].trayState;
    }
    if (state == kTrayOpenEmpty) OpenCloseTray(true, row, kTrayClosedEmpty);
  };
  if (kPlus || m.mode != HostMode::PrintOnly) closeIfOpen(top);
  if (kPlus) closeIfOpen(bottom);
  Pause(2000);
}

// Meant to be called once per worker cycle, because it measures time by counting its own calls. At
// the limit the count restarts and printing stays set, so the operator is told again after another
// full period.
bool CheckEndOfPrinting(const UnitStatus& status) {
  Module& m = M();
  bool late;
  {
    std::lock_guard guard(m.lock);
    late = ++m.printEndChecks >= Looks(kPrintTimeoutMs, kWorkerCycleMs);
    if (late) m.printEndChecks = 0;
  }
  if (late) {
    Log("CheckEndOfPrinting() timed out...");
    ShowRoboMessage(186);
    return false;
  }
  // A tray taken in empty after the print thread ended also means the disc has gone.
  const bool out = status.tray == 'O' || status.tray == 'X';
  const bool inEmpty = status.tray == 'I' && m.printThreadFinished;
  if (!out && !inEmpty) return false;
  {
    std::lock_guard guard(m.lock);
    m.printing = false;
    // TakeLabel uses this counter as the disc number when no queued number applies, so it advances
    // once for each completed print.
    ++m.printCounter;
  }
  ClosePrintingDialog();
  Log(status.tray == 'X' ? "===COMPLETED PRINTING (tray status unknown)===" : "===COMPLETED PRINTING===");
  return true;
}

// The thread is moved out under the lock and awaited without it, because a reject print takes the
// same lock and would otherwise be stuck. A second caller finds the slot empty and returns.
void JoinPrintThread(std::int64_t deadlineMs) {
  Module& m = M();
  std::thread thread;
  {
    std::lock_guard guard(m.lock);
    if (!m.printThread.joinable()) return;
    thread = std::move(m.printThread);
  }
  if (deadlineMs >= 0) AwaitUntil([&] { return m.printThreadFinished.load(); }, deadlineMs);
  // Once the finished flag is set the thread has nothing left but to return, so this join is
  // brief.
  if (m.printThreadFinished) thread.join();
  else thread.detach();
}

}  // namespace velto::robo
