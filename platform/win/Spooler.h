#pragma once
// The print spooler as the robotics modules and the support report use it:
// the local printers at information level 2, printer handles, printer-data
// values and RAW documents. The local printers are the publishing robots of
// the bench (see platform/bench/RobotPrinter.h), each a printer named after
// the robot on its port with the robot's driver; then the CUPS queues of
// this machine, which take RAW documents (RawSpooler.h) and have no data
// values. Any process sees the same printers and the same robots.
//
// Every routine may be called from any thread. A handle belongs to the
// caller until ClosePrinter; each call on it reaches the bench afresh, so
// nothing goes stale between calls.
//
// Results follow the system's spooler: routines answering bool set the
// calling thread's last error (LastSpoolerError) on failure; the data-value
// routines answer an error code themselves (kSpoolOk on success).

#include <cstdint>
#include <string>
#include <vector>

namespace velto::win {

// Error codes.
constexpr std::uint32_t kSpoolOk = 0;
constexpr std::uint32_t kSpoolFileNotFound = 2;      // no such value
constexpr std::uint32_t kSpoolInvalidHandle = 6;     // closed or never opened
constexpr std::uint32_t kSpoolNotReady = 21;         // the device does not answer (switched off)
constexpr std::uint32_t kSpoolInvalidParameter = 87;
constexpr std::uint32_t kSpoolMoreData = 234;        // buffer too small; `needed` tells the size
constexpr std::uint32_t kSpoolInvalidPrinterName = 1801;
constexpr std::uint32_t kSpoolAccessDenied = 5;      // a value set through a handle without full access

// Access asked when opening.
enum class PrinterAccess {
  kUse,   // default access: documents
  kFull,  // full printer access: data values too
};

// Value types.
constexpr std::uint32_t kValueBinary = 3;

// The printer-data value through which a robot's driver answers its status.
constexpr const char* kRobotStatusValue = "CALVORA";
// The document name and data type the robot's commands are sent with.
constexpr const char* kRobotCommandDocument = "Media Courier Command";
constexpr const char* kRawDataType = "RAW";

// Level-2 information of a printer.
struct PrinterInfo2 {
  std::string printerName;
  std::string portName;
  std::string driverName;
  // The device mode block as PrinterBlocks.h encodes it (public part, then
  // the driver's private part); empty for printers without one.
  std::string deviceMode;
  bool operator==(const PrinterInfo2&) const = default;
};

using PrinterHandle = struct SpoolerPrinter*;

// The local printers, robots first. False (and an empty list) when there
// are none.
bool EnumLocalPrinters(std::vector<PrinterInfo2>& printers);

// Opens a printer by its exact name. False with kSpoolInvalidPrinterName
// when there is none.
bool OpenPrinter(const std::string& name, PrinterHandle* handle,
                 PrinterAccess access = PrinterAccess::kUse);
// Closes the handle; a document still open is abandoned.
bool ClosePrinter(PrinterHandle handle);
// The level-2 information of an open printer.
bool GetPrinter(PrinterHandle handle, PrinterInfo2& info);

// Sets a data value (full access only). For a robot, setting "CALVORA"
// (any bytes) asks its driver for a fresh answer; kSpoolNotReady when the
// robot is switched off.
std::uint32_t SetPrinterData(PrinterHandle handle, const std::string& valueName,
                             std::uint32_t type, const void* data, std::uint32_t size);
// Reads a data value into the buffer. `needed` receives the value's size;
// a buffer smaller than that gives kSpoolMoreData and no bytes. A robot's
// "CALVORA" is its unit status block (its model's size), a single byte while
// its printer prints, or the 271-byte extended unit block while the extended
// read is on; kSpoolNotReady when the robot is switched off or gives no status.
std::uint32_t GetPrinterData(PrinterHandle handle, const std::string& valueName,
                             std::uint32_t* type, void* buffer, std::uint32_t size,
                             std::uint32_t* needed);

// RAW documents: StartDocPrinter gives the job number (0 on failure; only
// the data type "RAW" is taken), the bytes written between StartPagePrinter
// and EndPagePrinter are the document, and EndDocPrinter hands it whole to
// the printer. A robot takes it as commands or print data; a CUPS queue
// prints it. EndDocPrinter fails when the printer refused the document (a
// robot switched off).
std::uint32_t StartDocPrinter(PrinterHandle handle, const std::string& documentName,
                              const std::string& dataType = kRawDataType);
bool StartPagePrinter(PrinterHandle handle);
bool WritePrinter(PrinterHandle handle, const void* data, std::uint32_t size,
                  std::uint32_t* written);
bool EndPagePrinter(PrinterHandle handle);
bool EndDocPrinter(PrinterHandle handle);

// The calling thread's error of the last failed call.
std::uint32_t LastSpoolerError();

// The spooler's driver directory for the current environment (the Windows
// folder's system32/spool/drivers/w32x86, the Windows folder being the data
// folder); a driver's files and INIs lie in its "3" (or "2") folder.
std::string PrinterDriverDirectory();

// One whole RAW document of `bytes` to a printer, as the robot's frames are
// sent: open, document, page, write, close. True when every byte arrived.
bool SendRawDocument(const std::string& printer, const std::string& documentName,
                     const std::string& bytes);

}  // namespace velto::win
