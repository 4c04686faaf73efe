#include "PrinterChannel.h"

namespace velto::report {
namespace {

// Until the spooler reaches the machine's printers, the report finds none.
class NoSpooler : public PrinterChannel {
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

}  // namespace

PrinterChannel& SystemPrinters() {
  static NoSpooler spooler;
  return spooler;
}

}  // namespace velto::report
