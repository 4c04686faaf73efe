#pragma once
// The module's routines over the robot's printer: frames out, status in,
// and the small printer look-ups. Every routine takes the printer's name,
// opens and closes its own way to it, and may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Frames.h"
#include "RobotChannel.h"
#include "UnitStatus.h"

namespace velto::robo {

// Writes the bytes as one RAW document (up to 6 attempts, 100 ms apart); true
// when all were written. With remember the frame's opcode becomes the last
// opcode sent.
bool SendUnitCommand(const std::string& printer, const std::uint8_t* bytes, std::size_t length,
                     bool remember);
bool SendFrame(const std::string& printer, const Frame& frame, bool remember = false);
bool SendOpcode(const std::string& printer, std::uint8_t opcode, bool remember = false);
// The 16-byte carriage-home job to the robot's printer.
bool SendCarriageHome();

// Reads the status block (up to 3 attempts, 20 ms apart); true with status
// filled. On failure the status reads busy ('B').
bool QueryUnitStatus(const std::string& printer, UnitStatus& status, bool quiet);

// Reads the extended unit block into a 271-byte buffer (two-recorder family).
bool QueryExtendedUnitInfo(const std::string& printer, std::uint8_t* block);

// Keeps the places of the last move.
void TrackDiscMove(std::uint8_t opcode);

bool ListLocalPrinters(std::vector<LocalPrinter>& printers);
bool GetPrinterPortAndDriver(const std::string& printer, std::string& port, std::string& driver);
// The cartridge setting of a "Media Courier..." printer's driver (offset 140
// of the driver-private part of its device mode).
bool GetDriverCartridgeSetting(const std::string& printer, std::uint32_t& value);

// The printer of the robot (module state).
std::string RobotPrinter();

}  // namespace velto::robo
