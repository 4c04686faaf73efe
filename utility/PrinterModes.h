#pragma once
// A printer's settings as a device-mode block and back: paper, orientation,
// copies, resolution, colour, duplex and collation.

#include <string>

#include "platform/win/PrinterBlocks.h"

class QPrinter;

namespace velto::qzsub {

velto::win::DeviceMode ModeOfPrinter(const QPrinter& printer, const std::string& name);

// Sets what the block sets (its field mask); the printer keeps the rest.
void ApplyMode(QPrinter& printer, const velto::win::DeviceMode& mode);

}  // namespace velto::qzsub
