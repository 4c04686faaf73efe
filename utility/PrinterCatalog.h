#pragma once
// The printers the library can set up: the system's (Qt Print Support over
// CUPS). Tests put a catalog of their own in its place.

#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace velto::qzsub {

class PrinterCatalog {
public:
  virtual ~PrinterCatalog() = default;
  virtual std::vector<std::string> PrinterNames() const = 0;
  // Empty when there is no default printer.
  virtual std::string DefaultPrinterName() const = 0;
  // A printer ready to draw on with its own defaults; null when there is no
  // printer of that name.
  virtual std::unique_ptr<QPrinter> OpenPrinter(const std::string& name) const = 0;
};

const PrinterCatalog& Printers();

// Puts a catalog in place of the system's; null restores the system's.
void SetPrinterCatalogForTesting(const PrinterCatalog* catalog);

}  // namespace velto::qzsub
