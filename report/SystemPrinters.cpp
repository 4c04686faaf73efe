// The report's printer channel on the spooler stand-in: the bench's robots
// as printers with their drivers, then the machine's CUPS queues.

#include "PrinterChannel.h"
#include "common/Clock.h"
#include "platform/win/Spooler.h"

namespace velto::report {
namespace {

// Holds no state of its own: methods that need a printer handle open one and close it again before
// they return, so no handle outlives a call.
class SpoolerPrinters : public PrinterChannel {
public:
  std::optional<std::vector<LocalPrinter>> LocalPrinters() override {
    std::vector<win::PrinterInfo2> printers;
    // A failed listing gives no value, while a machine without printers gives an empty list.
    if (!win::EnumLocalPrinters(printers)) return std::nullopt;
    std::vector<LocalPrinter> local;
    for (const win::PrinterInfo2& printer : printers)
      local.push_back({printer.printerName, printer.portName, printer.driverName});
    return local;
  }

  std::optional<std::string> ReadStatusValue(const std::string& printer,
                                             std::size_t bufferSize) override {
    win::PrinterHandle handle = nullptr;
    if (!win::OpenPrinter(printer, &handle, win::PrinterAccess::kFull)) return std::nullopt;
    std::optional<std::string> value;
    const char prime = 0x00;
    // The status value is written before it is read, with a single zero byte, which is why the
    // printer is opened with full access. If this write is refused, nothing is read and the result
    // stays empty.
    if (win::SetPrinterData(handle, win::kRobotStatusValue, win::kValueBinary, &prime, 1) ==
        win::kSpoolOk) {
      std::string buffer(bufferSize, '\0');
      std::uint32_t type = 0;
      std::uint32_t needed = 0;
      // needed is checked against the buffer before it is used as a length, so the value handed
      // back is the reported number of bytes and not the whole zero-filled buffer.
      if (win::GetPrinterData(handle, win::kRobotStatusValue, &type, buffer.data(),
                              static_cast<std::uint32_t>(buffer.size()), &needed) == win::kSpoolOk &&
          needed <= buffer.size())
        value = buffer.substr(0, needed);
    }
    win::ClosePrinter(handle);
    return value;
  }

  bool SendRawDocument(const std::string& printer, const std::string& documentName,
                       const std::string& bytes) override {
    return win::SendRawDocument(printer, documentName, bytes);
  }

  std::optional<std::string> DeviceMode(const std::string& printer) override {
    win::PrinterHandle handle = nullptr;
    if (!win::OpenPrinter(printer, &handle)) return std::nullopt;
    win::PrinterInfo2 info;
    const bool read = win::GetPrinter(handle, info);
    // The handle is closed before the result is judged, so a failed query does not leak it.
    win::ClosePrinter(handle);
    if (!read || info.deviceMode.empty()) return std::nullopt;
    return info.deviceMode;
  }

  std::string DriverFolder() override { return win::PrinterDriverDirectory(); }

  void Pause(int milliseconds) override { SleepNominalMs(milliseconds); }
};

}  // namespace

PrinterChannel& SystemPrinters() {
  // Built on the first call and kept until the program ends; callers share this one object and
  // must not delete it.
  static SpoolerPrinters spooler;
  return spooler;
}

}  // namespace velto::report
