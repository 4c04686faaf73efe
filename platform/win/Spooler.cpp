/*
 * Serves one printer interface from two sources, the bench's robots and this machine's CUPS
 * queues. OpenPrinter looks the name up once and fixes the kind of printer in the handle; later
 * calls check the handle against a locked, process-wide set before they follow the pointer. A
 * document gathers in the handle's memory through StartDocPrinter, StartPagePrinter and
 * WritePrinter, and leaves in one piece in EndDocPrinter. There the robot flag decides between the
 * bench and a raw CUPS job.
 */
#include "Spooler.h"

#include <cups/cups.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include "PrinterBlocks.h"
#include "Profile.h"
#include "RawSpooler.h"
#include "common/RobotProtocol.h"
#include "platform/bench/RobotPrinter.h"

// State behind one handle. A page is open only while a document is: StartPagePrinter requires the
// document, and EndDocPrinter clears both flags.
struct velto::win::SpoolerPrinter {
  std::string name;
  PrinterAccess access = PrinterAccess::kUse;
  bool robot = false;
  bool documentOpen = false;
  bool pageOpen = false;
  std::string document;
  std::string documentName;
};

namespace velto::win {
namespace {

// A successful call does not reset this, so it means something only right after a failure on the
// same thread.
thread_local std::uint32_t lastError = kSpoolOk;

// Answers false so that a caller can record the error and fail in one expression, as in "done ||
// Fail(error)".
bool Fail(std::uint32_t error) {
  lastError = error;
  return false;
}

// The handles this process has open: a closed or forged one is refused.
struct Handles {
  std::mutex mutex;
  std::set<SpoolerPrinter*> open;
};

Handles& OpenHandles() {
  static Handles handles;
  return handles;
}

// Only the pointer's value is looked up, so a null or deleted handle is refused without being
// read.
bool Valid(PrinterHandle handle) {
  Handles& handles = OpenHandles();
  std::lock_guard lock(handles.mutex);
  return handles.open.count(handle) != 0;
}

// The robot's driver notes in its printer's INI what ink the last print
// used (when that INI is installed): print data carrying ink data is a print.
void NoteLastPrint(const std::string& printer, const std::string& document) {
  const auto ink = robot::ReadPrintInk(document);
  const std::string ini = bench::PrinterDriverDirectory() + "/3/" + printer + ".ini";
  std::error_code error;
  // Documents without ink data, such as commands, leave the INI alone, and a missing INI is not
  // created. The error_code overload keeps a file system error from throwing.
  if (!ink || !std::filesystem::is_regular_file(ini, error)) return;
  // The order must match the indexes of ink->use: 0 is yellow, 1 magenta, 2 cyan and 3 black.
  const char* keys[4] = {"LastPrintYellow", "LastPrintMagenta", "LastPrintCyan", "LastPrintBlack"};
  for (int i = 0; i < 4; ++i)
    WritePrivateProfileString("settings", keys[i], std::to_string(ink->use[i]).c_str(), ini);
}

PrinterInfo2 RobotInfo(const bench::RobotPrinter& robot) {
  DeviceMode mode;
  mode.deviceName = robot.name;
  mode.driverExtra = robot.driverSettings;
  return {robot.name, robot.port, robot.driver, EncodeDeviceMode(mode)};
}

std::vector<PrinterInfo2> CupsPrinters() {
  std::vector<PrinterInfo2> printers;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& dest = dests[i];
    // An instance is a saved set of options for a queue that is listed anyway, so taking it would
    // give the same name twice.
    if (dest.instance) continue;
    const char* model = cupsGetOption("printer-make-and-model", dest.num_options, dest.options);
    const char* uri = cupsGetOption("device-uri", dest.num_options, dest.options);
    // cupsGetOption gives null for an option that is not set, and a std::string must not be built
    // from null.
    printers.push_back({dest.name, uri ? uri : "", model ? model : "", ""});
  }
  // The entries above hold their own copies of the strings, so the CUPS memory can go now.
  cupsFreeDests(count, dests);
  return printers;
}

// Robots are searched first, so a robot hides a CUPS queue of the same name, and CUPS is not asked
// at all when a robot matches. *robot is written in every case and must not be null; info may be.
bool FindPrinter(const std::string& name, PrinterInfo2* info, bool* robot) {
  for (const bench::RobotPrinter& printer : bench::RobotPrinters()) {
    if (printer.name != name) continue;
    if (info) *info = RobotInfo(printer);
    *robot = true;
    return true;
  }
  *robot = false;
  for (const PrinterInfo2& printer : CupsPrinters()) {
    if (printer.printerName != name) continue;
    if (info) *info = printer;
    return true;
  }
  return false;
}

std::uint32_t ErrorOf(bench::RobotReply reply) {
  switch (reply) {
    case bench::RobotReply::kDone: return kSpoolOk;
    case bench::RobotReply::kSwitchedOff: return kSpoolNotReady;
    case bench::RobotReply::kNoSuchRobot: return kSpoolInvalidPrinterName;
  }
  // Reached only by a reply outside the listed values. Leaving out a default label lets the
  // compiler warn when a new reply has no case.
  return kSpoolInvalidPrinterName;
}

// Expects the document's bytes in the handle. A failed write cancels the job, so a partial
// document is not finished as a print.
bool PrintOnQueue(const SpoolerPrinter& printer) {
  std::unique_ptr<RawPrintJob> job = StartRawPrintJob(printer.name, printer.documentName);
  if (!job) return Fail(kSpoolInvalidPrinterName);
  if (!job->Write(printer.document.data(), printer.document.size())) {
    job->Cancel();
    return Fail(kSpoolNotReady);
  }
  return job->Finish() || Fail(kSpoolNotReady);
}

}  // namespace

bool EnumLocalPrinters(std::vector<PrinterInfo2>& printers) {
  printers.clear();
  for (const bench::RobotPrinter& robot : bench::RobotPrinters()) printers.push_back(RobotInfo(robot));
  for (PrinterInfo2& printer : CupsPrinters()) printers.push_back(std::move(printer));
  return !printers.empty() || Fail(kSpoolInvalidPrinterName);
}

// The access is only stored here; SetPrinterData checks it later. *handle stays null on every
// failure after the first check.
bool OpenPrinter(const std::string& name, PrinterHandle* handle, PrinterAccess access) {
  if (!handle) return Fail(kSpoolInvalidParameter);
  *handle = nullptr;
  bool robot = false;
  if (!FindPrinter(name, nullptr, &robot)) return Fail(kSpoolInvalidPrinterName);
  auto* printer = new SpoolerPrinter;
  printer->name = name;
  printer->access = access;
  printer->robot = robot;
  Handles& handles = OpenHandles();
  std::lock_guard lock(handles.mutex);
  handles.open.insert(printer);
  *handle = printer;
  return true;
}

bool ClosePrinter(PrinterHandle handle) {
  Handles& handles = OpenHandles();
  {
    std::lock_guard lock(handles.mutex);
    // The erase decides who owns the deletion: if two threads close the same handle, one removes
    // it and the other gets kSpoolInvalidHandle.
    if (handles.open.erase(handle) == 0) return Fail(kSpoolInvalidHandle);
  }
  delete handle;
  return true;
}

bool GetPrinter(PrinterHandle handle, PrinterInfo2& info) {
  if (!Valid(handle)) return Fail(kSpoolInvalidHandle);
  bool robot = false;
  // The name is looked up again, so a printer that has gone since it was opened gives
  // kSpoolInvalidPrinterName.
  return FindPrinter(handle->name, &info, &robot) || Fail(kSpoolInvalidPrinterName);
}

std::uint32_t SetPrinterData(PrinterHandle handle, const std::string& valueName, std::uint32_t,
                             const void*, std::uint32_t) {
  if (!Valid(handle)) return kSpoolInvalidHandle;
  // Access is checked before the value's name, so a kUse handle gets kSpoolAccessDenied even for
  // an unknown value.
  if (handle->access != PrinterAccess::kFull) return kSpoolAccessDenied;
  if (!handle->robot || valueName != kRobotStatusValue) return kSpoolFileNotFound;
  return ErrorOf(bench::PrimeRobot(handle->name));
}

std::uint32_t GetPrinterData(PrinterHandle handle, const std::string& valueName,
                             std::uint32_t* type, void* buffer, std::uint32_t size,
                             std::uint32_t* needed) {
  if (!Valid(handle)) return kSpoolInvalidHandle;
  if (!handle->robot || valueName != kRobotStatusValue) return kSpoolFileNotFound;
  std::string value;
  // kSpoolOk is 0, so the branch is taken only on an error.
  if (const std::uint32_t error = ErrorOf(bench::ReadRobotValue(handle->name, value))) return error;
  // Size and type are reported before the buffer is checked, so a caller can ask with a null
  // buffer first. For a 271-byte value and a size of 100, *needed becomes 271 and the result is
  // kSpoolMoreData.
  if (needed) *needed = static_cast<std::uint32_t>(value.size());
  if (type) *type = kValueBinary;
  if (size < value.size() || (!buffer && !value.empty())) return kSpoolMoreData;
  std::memcpy(buffer, value.data(), value.size());
  return kSpoolOk;
}

std::uint32_t StartDocPrinter(PrinterHandle handle, const std::string& documentName,
                              const std::string& dataType) {
  // The comma records the error and then gives 0, the job number that means failure.
  if (!Valid(handle)) return Fail(kSpoolInvalidHandle), 0;
  if (dataType != kRawDataType || handle->documentOpen) return Fail(kSpoolInvalidParameter), 0;
  handle->documentOpen = true;
  handle->document.clear();
  handle->documentName = documentName;
  // Numbering starts at 1 because 0 means failure. The counter is shared by all handles of the
  // process, and being atomic it gives two threads different numbers.
  static std::atomic<std::uint32_t> nextJob{1};
  return nextJob++;
}

// A document may have several pages in turn; their bytes are simply joined, with no mark between
// them.
bool StartPagePrinter(PrinterHandle handle) {
  if (!Valid(handle)) return Fail(kSpoolInvalidHandle);
  if (!handle->documentOpen || handle->pageOpen) return Fail(kSpoolInvalidParameter);
  handle->pageOpen = true;
  return true;
}

bool WritePrinter(PrinterHandle handle, const void* data, std::uint32_t size,
                  std::uint32_t* written) {
  if (written) *written = 0;
  if (!Valid(handle)) return Fail(kSpoolInvalidHandle);
  // Null data is accepted only with a size of 0.
  if (!handle->pageOpen || (!data && size)) return Fail(kSpoolInvalidParameter);
  handle->document.append(static_cast<const char*>(data), size);
  if (written) *written = size;
  return true;
}

bool EndPagePrinter(PrinterHandle handle) {
  if (!Valid(handle)) return Fail(kSpoolInvalidHandle);
  if (!handle->pageOpen) return Fail(kSpoolInvalidParameter);
  handle->pageOpen = false;
  return true;
}

bool EndDocPrinter(PrinterHandle handle) {
  if (!Valid(handle)) return Fail(kSpoolInvalidHandle);
  if (!handle->documentOpen) return Fail(kSpoolInvalidParameter);
  handle->documentOpen = false;
  handle->pageOpen = false;
  // The handle is reset before anything is sent, so it can take a new document whether or not this
  // one succeeds.
  const std::string document = std::move(handle->document);
  handle->document.clear();
  // A document without bytes succeeds without reaching the printer.
  if (document.empty()) return true;
  if (!handle->robot) {
    // PrintOnQueue reads the bytes from the handle, so they go back for the length of that call.
    handle->document = document;
    const bool printed = PrintOnQueue(*handle);
    handle->document.clear();
    return printed;
  }
  const std::uint32_t error = ErrorOf(bench::SendToRobot(handle->name, document));
  // Ink is noted only for a document the robot accepted.
  if (error == kSpoolOk) NoteLastPrint(handle->name, document);
  return error == kSpoolOk || Fail(error);
}

std::uint32_t LastSpoolerError() { return lastError; }

std::string PrinterDriverDirectory() { return bench::PrinterDriverDirectory(); }

bool SendRawDocument(const std::string& printer, const std::string& documentName,
                     const std::string& bytes) {
  PrinterHandle handle = nullptr;
  if (!OpenPrinter(printer, &handle)) return false;
  bool sent = StartDocPrinter(handle, documentName) != 0;
  if (sent && StartPagePrinter(handle)) {
    std::uint32_t written = 0;
    sent = WritePrinter(handle, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written) &&
           written == bytes.size();
    EndPagePrinter(handle);
  } else {
    sent = false;
  }
  // EndDocPrinter stands on the left so that it runs even when an earlier step failed; the other
  // way round, && would skip it.
  sent = EndDocPrinter(handle) && sent;
  ClosePrinter(handle);
  return sent;
}

}  // namespace velto::win
