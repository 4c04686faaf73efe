#pragma once
// The printer-ready reject labels the module carries, one per unit kind and
// cartridge: a header naming the format and the cartridge, a plain body,
// and the ink trailer the print engine counts.

#include <string>

namespace velto::robo {

// kind: the RoboStatus kind of the unit (1, 4, 5 or 7).
std::string RejectLabel(int kind, bool colour);

}  // namespace velto::robo
