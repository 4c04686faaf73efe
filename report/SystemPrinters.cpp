#include "PrinterChannel.h"

namespace velto::report {

// Until the spooler reaches the machine's printers, the report finds none.
PrinterChannel& SystemPrinters() {
  static NoPrinters spooler;
  return spooler;
}

}  // namespace velto::report
