// The channel over the spooler stand-in of platform/win.

#include <atomic>

#include "RobotChannel.h"
#include "platform/win/RawSpooler.h"

namespace velto::robo {
namespace {

class SpoolerDocument : public RawDocument {
public:
  explicit SpoolerDocument(std::unique_ptr<win::RawPrintJob> job) : job_(std::move(job)) {}
  bool Write(const void* data, std::size_t length) override { return job_->Write(data, length); }
  bool End() override { return job_->Finish(); }

private:
  std::unique_ptr<win::RawPrintJob> job_;
};

class SpoolerChannel : public RobotChannel {
public:
  std::unique_ptr<RawDocument> StartDocument(const std::string& printer, const std::string& name) override {
    auto job = win::StartRawPrintJob(printer, name);
    if (!job) return nullptr;
    return std::make_unique<SpoolerDocument>(std::move(job));
  }
  bool SetPrinterData(const std::string&, const std::string&, const void*, std::size_t, unsigned long* error) override {
    if (error) *error = 2;
    return false;
  }
  bool GetPrinterData(const std::string&, const std::string&, void*, std::size_t, std::size_t* length,
                      unsigned long* error) override {
    if (length) *length = 0;
    if (error) *error = 2;
    return false;
  }
  bool OpenPrinter(const std::string&, unsigned long* error) override {
    if (error) *error = 1801;
    return false;
  }
  std::vector<LocalPrinter> LocalPrinters() override { return {}; }
  std::string DriverDirectory() override { return {}; }
};

std::atomic<RobotChannel*> gTesting{nullptr};

}  // namespace

RobotChannel& Channel() {
  if (RobotChannel* testing = gTesting.load()) return *testing;
  static SpoolerChannel spooler;
  return spooler;
}

void SetChannelForTesting(RobotChannel* channel) { gTesting.store(channel); }

}  // namespace velto::robo
