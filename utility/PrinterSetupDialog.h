#pragma once
// The printer set-up dialog: the printer, its paper and the orientation.

#include <optional>
#include <string>

#include "platform/win/PrinterBlocks.h"

class QWidget;

namespace velto::qzsub {

struct PrinterChoice {
  std::string printer;
  velto::win::DeviceMode mode;
};

// Opens on the current printer (with its mode, when given); nothing when
// cancelled or when the chosen printer cannot be opened.
std::optional<PrinterChoice> RunPrinterSetupDialog(
    QWidget* owner, const std::string& current,
    const std::optional<velto::win::DeviceMode>& currentMode);

}  // namespace velto::qzsub
