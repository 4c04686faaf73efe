#pragma once
// The disc-face printer chosen with the printer set-up dialog. The dialog
// answers with two blocks: the device names (driver, device and port), kept
// byte for byte in the settings' PrinterName, and the device mode (paper and
// quality), kept for the running program only. Printing later opens the
// printer silently from the same two blocks.

#include <functional>
#include <string>

class QWidget;

namespace velto {

// The utility library's printer dialog: shows the dialog in `mode` with the
// two blocks and, when the user chooses, replaces them. Results: 1 chosen,
// 0 cancelled, -1 no printer installed, -2 the dialog failed, others failures
// that need no message.
using PrinterSetupFunction =
    std::function<int(QWidget* owner, int mode, std::string& deviceNames, std::string& deviceMode)>;

constexpr int kPrinterSetupDialog = 1;

// The device-mode block of this run; empty until a printer has been chosen.
std::string& PrinterDeviceMode();

// Runs the printer set-up dialog and keeps the choice in `deviceNames` (the
// settings' PrinterName) and PrinterDeviceMode(). Cancel and failures keep
// the previous printer; when no printer driver can be opened the user is
// told so.
void RunPrinterSetup(QWidget* owner, std::string& deviceNames,
                     const PrinterSetupFunction& printerSetup);

}  // namespace velto
