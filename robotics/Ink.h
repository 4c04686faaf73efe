#pragma once
// The two-recorder units' cartridges: the driver's INI files, the cartridge
// data the print engine reports, the cartridge check, the ink warn levels,
// the guided cartridge change, the alignment print and the check of its
// values, the check made before a disc goes into the printer, and the
// cartridge services the host may call (600 to 640).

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
  std::uint32_t colourUse = 0;  // the largest of the three colour counters
  std::uint32_t cyanUse = 0;
  std::uint32_t blackUse = 0;

  bool ColourPresent() const { return colourType >> 4 == 5; }
  bool BlackPresent() const { return blackType >> 4 == 3; }
  bool AlignmentNeeded() const { return colourAlign == 1 || blackAlign == 1; }
};

CartridgeData CartridgeDataOf(const UnitStatus& status);

// The driver's data folder of the printer; empty when the printer-driver
// directory cannot be found.
std::string GetDriverDataFolder(const std::string& printer);
// The driver INI (name "CT_MCPlus") or the per-printer INI (the printer's
// name); empty when the folder cannot be found.
std::string GetDriverIniPath(const std::string& printer, const std::string& name);
// The alignment page the driver installs.
std::string AlignmentPrintFile();

// Waits up to limitMs (nominal) for the cartridge data, with the window
// "Aligning the printer..." when asked.
bool GetCartridgeData(const std::string& printer, CartridgeData& data, double limitMs, bool window = false);
bool GS_SaveOffGStoneData(const std::string& printer, const CartridgeData& data);
// 0 cartridges as they should be, 1 to 8 what is wrong.
int CheckCartridges(const CartridgeData& data);
// The message that tells the operator a CheckCartridges result.
int CartridgeMessage(int result);
int CheckInkLevel(std::uint32_t use, std::uint32_t capacity, std::uint32_t finalLimit, int level);
bool AlignmentValuesValid(const CartridgeData& data, bool colour, bool black);
bool MarkCartridgesAligned(bool colour, bool black);
// Prints the alignment page and takes its values; true when aligned.
bool RunAlignment(const std::string& printer, bool report);
// After the alignment page was sent: waits for its values and takes them.
bool TakeAlignmentValues(const std::string& printer, bool report);
// Guides the operator through a cartridge change; data holds the cartridge
// data afterwards. False when cancelled or failed.
bool InstallCartridges(const std::string& printer, CartridgeData& data, bool firstTime);
// The check before printing: true to go on.
bool PrepareForLoadPrinter(const std::string& printer, bool atJobStart);

// Services 600 to 640.
int CheckPrinterCartStatus(const std::string& printer);
int UpdateWarnLevels(const std::string& printer);
int SendAlignmentPrint(const std::string& printer, bool run);
int CheckAlignmentValues(const std::string& printer);

// Do the installed cartridges suit the driver's cartridge setting?
bool IsProperCartridgeInstalled(const std::string& printer);

}  // namespace velto::robo
