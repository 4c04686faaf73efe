#pragma once
// The printer-ready reject labels the module carries, one per unit kind and
// cartridge: print images (common/RobotPrintImage.h) of a struck-through
// ring, made when the modules are built (generator/MakeRejectLabels.cpp).

#include <string>

namespace velto::robo {

// kind: the RoboStatus kind of the unit (1, 4, 5 or 7).
std::string RejectLabel(int kind, bool colour);

}  // namespace velto::robo
