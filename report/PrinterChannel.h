#pragma once
// How the report reaches printers: the local printers with their ports and
// drivers, the printer-data value through which a robot's driver answers its
// status, RAW documents that carry the robot's command frames, and the
// driver's settings in the printer's device mode. The report talks to a
// robot through nothing else. Tests put a fake in its place.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velto::report {

struct LocalPrinter {
  std::string name;
  std::string port;
  std::string driver;
};

class PrinterChannel {
public:
  virtual ~PrinterChannel() = default;
  // The local printers; nothing when the list cannot be read.
  virtual std::optional<std::vector<LocalPrinter>> LocalPrinters() = 0;
  // One status read: opens the printer with full access, writes the value
  // "CALVORA" as one byte 0x00 to prime the driver and, only when that
  // succeeds, reads the value back into a buffer of bufferSize bytes.
  // The bytes read (as many as the value holds); nothing on any failure,
  // also when the value is larger than the buffer.
  virtual std::optional<std::string> ReadStatusValue(const std::string& printer,
                                                     std::size_t bufferSize) = 0;
  // One RAW document of the bytes; true when every byte was written.
  virtual bool SendRawDocument(const std::string& printer, const std::string& documentName,
                               const std::string& bytes) = 0;
  // The printer's device mode block (public part, then the driver's part).
  virtual std::optional<std::string> DeviceMode(const std::string& printer) = 0;
  // The folder of the printer drivers' files ("2/" and "3/" below it).
  virtual std::string DriverFolder() = 0;
  // Waits between tries, nominal milliseconds.
  virtual void Pause(int milliseconds) = 0;
};

// A channel without printers.
class NoPrinters : public PrinterChannel {
public:
  std::optional<std::vector<LocalPrinter>> LocalPrinters() override { return std::nullopt; }
  std::optional<std::string> ReadStatusValue(const std::string&, std::size_t) override {
    return std::nullopt;
  }
  bool SendRawDocument(const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  std::optional<std::string> DeviceMode(const std::string&) override { return std::nullopt; }
  std::string DriverFolder() override { return {}; }
  void Pause(int) override {}
};

// The system's spooler.
PrinterChannel& SystemPrinters();

}  // namespace velto::report
