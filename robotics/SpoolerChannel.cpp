// The channel over the spooler stand-in of platform/win: the bench's robots
// are its local printers.

#include <atomic>

#include "RobotChannel.h"
#include "platform/win/Spooler.h"

namespace velto::robo {
namespace {

// Owns a printer handle on which a document and a page have been started. End gives the handle up;
// if End is never called, the destructor closes the printer without ending the page or the
// document itself.
class SpoolerDocument : public RawDocument {
public:
  explicit SpoolerDocument(win::PrinterHandle handle) : handle_(handle) {}
  ~SpoolerDocument() override {
    if (handle_) win::ClosePrinter(handle_);
  }
  bool Write(const void* data, std::size_t length) override {
    std::uint32_t written = 0;
    // A short write counts as a failure even when the spooler reports success.
    return win::WritePrinter(handle_, data, static_cast<std::uint32_t>(length), &written) && written == length;
  }
  bool End() override {
    // Both results are stored before they are combined, so a failed page end skips neither the
    // document end nor the close.
    const bool page = win::EndPagePrinter(handle_);
    const bool document = win::EndDocPrinter(handle_);
    win::ClosePrinter(handle_);
    // Cleared so that the destructor does not close the same handle again.
    handle_ = nullptr;
    return page && document;
  }

private:
  win::PrinterHandle handle_;
};

class SpoolerChannel : public RobotChannel {
public:
  std::unique_ptr<RawDocument> StartDocument(const std::string& printer, const std::string& name) override {
    win::PrinterHandle handle = nullptr;
    if (!win::OpenPrinter(printer, &handle)) return nullptr;
    if (!win::StartDocPrinter(handle, name)) {
      win::ClosePrinter(handle);
      return nullptr;
    }
    // Each failure undoes just what had succeeded before it: here the document is ended and the
    // printer closed.
    if (!win::StartPagePrinter(handle)) {
      win::EndDocPrinter(handle);
      win::ClosePrinter(handle);
      return nullptr;
    }
    // From here the document object owns the handle and has to close it.
    return std::make_unique<SpoolerDocument>(handle);
  }

  Step PrimeAndRead(const std::string& printer, const std::string& value, void* buffer, std::size_t size,
                    std::size_t* length, unsigned long* error) override {
    win::PrinterHandle handle = nullptr;
    if (!win::OpenPrinter(printer, &handle, win::PrinterAccess::kFull)) {
      *error = win::LastSpoolerError();
      return Step::Open;
    }
    const std::uint8_t prime = 0;
    // The same handle writes the priming byte and reads the answer, hence the full access asked
    // for above.
    std::uint32_t result = win::SetPrinterData(handle, value, win::kValueBinary, &prime, 1);
    // Preset to the step under way, so a failed set is reported as Set without a further branch.
    Step step = Step::Set;
    if (result == win::kSpoolOk) {
      std::uint32_t type = 0, needed = 0;
      // The needed size goes to the caller even when this read fails; after a failed open or set
      // *length is left untouched.
      result = win::GetPrinterData(handle, value, &type, buffer, static_cast<std::uint32_t>(size), &needed);
      *length = needed;
      step = result == win::kSpoolOk ? Step::Done : Step::Get;
    }
    win::ClosePrinter(handle);
    *error = result;
    return step;
  }

  std::vector<LocalPrinter> LocalPrinters() override {
    std::vector<win::PrinterInfo2> found;
    win::EnumLocalPrinters(found);
    std::vector<LocalPrinter> printers;
    for (const win::PrinterInfo2& info : found)
      printers.push_back({info.printerName, info.portName, info.driverName, info.deviceMode});
    return printers;
  }

  std::string DriverDirectory() override { return win::PrinterDriverDirectory(); }
};

// Not owned: whoever installs a channel must keep it alive while it is in use. Null brings the
// spooler's channel back.
std::atomic<RobotChannel*> gTesting{nullptr};

}  // namespace

RobotChannel& Channel() {
  if (RobotChannel* testing = gTesting.load()) return *testing;
  static SpoolerChannel spooler;
  return spooler;
}

void SetChannelForTesting(RobotChannel* channel) { gTesting.store(channel); }

}  // namespace velto::robo
