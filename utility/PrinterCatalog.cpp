/*
 * Answers questions about printers from one catalog, which is Qt's view of the system unless a
 * test catalog has been set.
 */
#include "PrinterCatalog.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "DialogSupport.h"

namespace velto::qzsub {
namespace {

class SystemPrinters : public PrinterCatalog {
public:
  std::vector<std::string> PrinterNames() const override {
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
      names.push_back(ToStdString(name));
    return names;
  }

  std::string DefaultPrinterName() const override {
    return ToStdString(QPrinterInfo::defaultPrinterName());
  }

  std::unique_ptr<QPrinter> OpenPrinter(const std::string& name) const override {
    const QPrinterInfo info = QPrinterInfo::printerInfo(ToQString(name));
    // Refusing the empty name lets callers pass on a missing default printer and simply get null.
    if (name.empty() || info.isNull()) return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
};

// Not owned: the catalog must stay alive until another one or null takes its place.
const PrinterCatalog* gTestCatalog = nullptr;

}  // namespace

const PrinterCatalog& Printers() {
  static const SystemPrinters system;
  return gTestCatalog ? *gTestCatalog : system;
}

void SetPrinterCatalogForTesting(const PrinterCatalog* catalog) { gTestCatalog = catalog; }

}  // namespace velto::qzsub
