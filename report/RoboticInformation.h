#pragma once
// The robot units and the label printer among the local printers, found by
// their driver names and asked for their status through the printer
// channel; the other printers are listed by name and port.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "PrinterChannel.h"

namespace velto::report {

// What a unit's status block (and, for the PLUS model, its extended block)
// tells about it.
struct UnitReport {
  std::string firmware;  // at most 15 characters
  std::string model;     // at most 19
  std::uint32_t discsPrinted = 0;
  std::string unitType;
  std::uint32_t printEngineFirmware = 0;
  std::uint32_t picks = 0;
  // Logical ID 1 and 2, alignment needed 1 and 2, CMYK horizontal and
  // vertical, bidirectional black, near and far, skew.
  std::array<std::uint8_t, 10> alignment{};
  std::string serialNumber;
  std::string manufactureDate;
};

struct UnitIdentity {
  std::string serialNumber;
  std::string manufactureDate;
};

struct DriverSettings {
  std::int32_t form = 0;
  std::int32_t bidirectional = 0;
  std::int32_t outputLocation = 0;
  std::int32_t outerMargin = 0;
  std::int32_t innerDiameter = 0;
  std::int32_t resolution = 0;
  std::int32_t cartridge = 0;
};

inline constexpr const char* kLabelPrinterDriver = "Rirez Izuva Zazadiv";
inline constexpr std::size_t kExtendedBlockSize = 271;

// The checks a status block must pass: its size, its end bytes, its status
// character and its sum.
bool IsAcceptedStatusBlock(const std::string& block, std::size_t size,
                           std::size_t statusCharacterAt);
bool IsAcceptedExtendedBlock(const std::string& block);

class RoboticQueries {
public:
  explicit RoboticQueries(PrinterChannel& channel) : channel_(channel) {}

  // Section 4 of the report; skipped entirely for Arranger customers.
  void WriteRoboticInformation(bool arranger, std::string& report);
  // Section 5.
  void WriteOtherPrinters(std::string& report);
  bool IsUnitConnected();

  std::optional<UnitReport> QueryUnitReport(const std::string& printer, const std::string& driver);
  std::optional<std::string> QueryLabelPrinterStatus(const std::string& printer);
  std::optional<std::string> ReadExtendedUnitBlock(const std::string& printer);
  // 0 read, 1 no extended block, 2 identity sum wrong.
  int ReadUnitIdentity(const std::string& printer, UnitIdentity& identity);
  bool SendUnitFrame(const std::string& printer, const std::string& frame);
  std::optional<DriverSettings> ReadDriverSettings(const std::string& printer);
  // Render part and user-interface part.
  std::pair<std::string, std::string> GetDriverVersions(const std::string& driver);

  // The model of the last unit that answered; empty when none did.
  const std::string& ProductText() const { return product_; }

  void SetVersionReader(std::function<std::optional<std::string>(const std::string&)> reader) {
    version_ = std::move(reader);
  }

private:
  std::optional<std::string> QueryStatusBlock(const std::string& printer, std::size_t size,
                                              std::size_t statusCharacterAt);
  void WriteUnit(const LocalPrinter& printer, std::string& report);
  void WriteLabelPrinter(const LocalPrinter& printer, std::string& report);

  PrinterChannel& channel_;
  std::string product_;
  std::function<std::optional<std::string>(const std::string&)> version_;
};

std::string DriverSettingsLines(const std::optional<DriverSettings>& settings);

}  // namespace velto::report
