#include "PrinterSelection.h"

#include "MessageBox.h"
#include "MessageButtons.h"

namespace velto {

std::string& PrinterDeviceMode() {
  static std::string deviceMode;
  return deviceMode;
}

void RunPrinterSetup(QWidget* owner, std::string& deviceNames,
                     const PrinterSetupFunction& printerSetup) {
  // The dialog works on copies, so that a cancelled or failed dialog cannot
  // leave half a choice behind.
  std::string names = deviceNames;
  std::string mode = PrinterDeviceMode();
  int result = printerSetup(owner, kPrinterSetupDialog, names, mode);
  if (result == 1) {
    deviceNames = names;
    PrinterDeviceMode() = mode;
  } else if (result == -1 || result == -2) {
    ShowMessage(
        "Fout tijdens openen van stuurprogramma's voor printer. Zorg dat minimaal één printer "
        "correct is geïnstalleerd.",
        MbIconInformation);
  }
}

}  // namespace velto
