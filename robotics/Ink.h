#pragma once
// The two-recorder units' cartridges: the driver's INI files, the cartridge
// data the unit reports, the cartridge check, the ink warn levels and the
// check made before a disc goes into the printer.

#include <cstdint>
#include <string>

#include "UnitStatus.h"

namespace velto::robo {

struct CartridgeData {
  std::uint8_t colourType = 0;
  std::uint8_t colourAlign = 0;
  std::uint8_t blackType = 0;
  std::uint8_t blackAlign = 0;
  std::uint8_t horizontal = 0;
  std::uint8_t vertical = 0;
  std::uint8_t slot2Bidi = 0;
  std::uint8_t slot1Bidi = 0;
  std::uint8_t slot1FarBidi = 0;
  std::uint8_t slot2Skew = 0;
  std::uint32_t colourUse = 0;
  std::uint32_t blackUse = 0;
};

CartridgeData CartridgeDataOf(const UnitStatus& status);
// The driver INI (name "CT_MCPlus") or the per-printer INI (the printer's name).
std::string GetDriverIniPath(const std::string& printer, const std::string& name);
bool GetCartridgeData(const std::string& printer, CartridgeData& data, double limitMs);
bool GS_SaveOffGStoneData(const std::string& printer, const CartridgeData& data);
// 0 cartridges as they should be, 1 to 8 what is wrong.
int CheckCartridges(const CartridgeData& data);
int CheckInkLevel(std::uint32_t use, std::uint32_t capacity, std::uint32_t finalLimit, int level);
bool AlignmentValuesValid(const CartridgeData& data, bool colour, bool black);
// The check before printing: true to go on.
bool PrepareForLoadPrinter(const std::string& printer, bool atJobStart);

}  // namespace velto::robo
