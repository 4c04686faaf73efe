#include "Ink.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "Commands.h"
#include "DebugLog.h"
#include "Module.h"
#include "Waits.h"
#include "platform/win/Profile.h"

namespace velto::robo {
namespace {

constexpr const char* kIniSection = "settings";
constexpr std::uint32_t kColourFinal = 828000000;
constexpr std::uint32_t kBlackFinal = 909000000;
// Getting the cartridge data is tried 5 s at a time; after six tries the
// job start gives up rather than wait for a unit that never answers.
constexpr int kCartridgeDataTries = 6;

bool Exists(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0;
}

int Percent(double part, double whole) { return static_cast<int>(std::floor(100.0 * part / whole + 0.5)); }

int IniInt(const std::string& path, const char* key, int fallback) {
  return static_cast<int>(win::GetPrivateProfileInt(kIniSection, key, fallback, path));
}

bool IniWrite(const std::string& path, const char* key, int value) {
  return win::WritePrivateProfileString(kIniSection, key, std::to_string(value).c_str(), path);
}

}  // namespace

CartridgeData CartridgeDataOf(const UnitStatus& s) {
  CartridgeData d;
  d.colourType = s.robo[63];
  d.blackType = s.robo[64];
  d.colourAlign = s.robo[65];
  d.blackAlign = s.robo[66];
  d.horizontal = s.robo[67];
  d.vertical = s.robo[68];
  d.slot2Bidi = s.robo[69];
  d.slot1Bidi = s.robo[70];
  d.slot1FarBidi = s.robo[71];
  d.slot2Skew = s.robo[72];
  d.colourUse = std::max({s.counters[0], s.counters[1], s.counters[2]});
  d.blackUse = s.counters[3];
  return d;
}

std::string GetDriverIniPath(const std::string& printer, const std::string& name) {
  const std::string directory = Channel().DriverDirectory();
  if (directory.empty()) return {};
  return directory + "/3/" + name + ".ini";
}

bool GetCartridgeData(const std::string& printer, CartridgeData& data, double limitMs) {
  UnitStatus status;
  return PauseUntil(
      [&] {
        if (!QueryUnitStatus(printer, status, true) || !status.Idle() || !status.engineFirmware) return false;
        data = CartridgeDataOf(status);
        return true;
      },
      100, limitMs);
}

bool GS_SaveOffGStoneData(const std::string& printer, const CartridgeData& d) {
  const std::string path = GetDriverIniPath(printer, printer);
  Log("In GS_SaveOffGStoneData");
  Log("Ini: %s", path.c_str());
  return IniWrite(path, "Horizontal", d.horizontal) && IniWrite(path, "Vertical", d.vertical) &&
         IniWrite(path, "Slot1Bidi", d.slot1Bidi) && IniWrite(path, "Slot1FarBidi", d.slot1FarBidi) &&
         IniWrite(path, "Slot2Bidi", d.slot2Bidi) && IniWrite(path, "Slot2Skew", d.slot2Skew) &&
         IniWrite(path, "Cart1Type", d.colourType) && IniWrite(path, "Cart2Type", d.blackType);
}

int CheckCartridges(const CartridgeData& d) {
  const int colour = d.colourType >> 4;
  const int black = d.blackType >> 4;
  if (colour == 1 && black == 1) return 1;
  if (colour == 1) return 6;
  if (black == 1) return 7;
  if (colour == 2 && black == 2) return 5;
  if (colour == 3 && black == 5) return 2;
  if (colour == 3) return 3;
  if (black == 5) return 4;
  if (black == 3 && d.blackType != 0x3F) return 8;
  return 0;
}

int CheckInkLevel(std::uint32_t u, std::uint32_t c, std::uint32_t f, int level) {
  if (u > f) return 5;
  if (c == 0) return level;
  if (u <= c) {
    const int p = Percent(static_cast<double>(c - u), c);
    if (p <= 10 && level <= 1) {
      Log("CheckInkLevel Passing warn level 1");
      return 2;
    }
    if (p <= 0 && level <= 2) {
      Log("CheckInkLevel Passing warn level 2");
      return 3;
    }
    return level;
  }
  const int q = Percent(static_cast<double>(u - c), u);
  if (q < 10 && level <= 2) {
    Log("CheckInkLevel Passing warn level Final");
    return 3;
  }
  if (q >= 10 && level <= 3) {
    Log("CheckInkLevel Passing warn level 3");
    return 4;
  }
  return level;
}

bool AlignmentValuesValid(const CartridgeData& d, bool colour, bool black) {
  auto mark = [](std::uint8_t value, std::uint8_t unaligned) { return value == unaligned ? 1 : 0; };
  if (!colour && !black) return false;
  if (black && !colour) return mark(d.slot2Skew, 8) + mark(d.slot2Bidi, 40) < 2;
  if (colour && !black) return mark(d.slot1Bidi, 40) + mark(d.slot1FarBidi, 40) < 2;
  return mark(d.vertical, 112) + mark(d.horizontal, 112) + mark(d.slot2Skew, 8) + mark(d.slot2Bidi, 40) +
             mark(d.slot1Bidi, 40) + mark(d.slot1FarBidi, 40) < 3;
}

bool PrepareForLoadPrinter(const std::string& printer, bool atJobStart) {
  int kind;
  {
    std::lock_guard guard(M().lock);
    kind = M().statusKind;
  }
  if (!kPlus || (kind != 5 && kind != 7)) return true;
  const std::string driverIni = GetDriverIniPath(printer, "CT_MCPlus");
  const std::string printerIni = GetDriverIniPath(printer, printer);
  if (driverIni.empty() || !Exists(driverIni) || !Exists(printerIni)) {
    Log(" ** PrepareForLoadPrinter: the driver's INI files were not found");
    return false;
  }
  const int colourLevel = IniInt(printerIni, "WarnLevelColor", 1);
  const int blackLevel = IniInt(printerIni, "WarnLevelBlack", 1);
  const std::uint32_t colourCapacity = static_cast<std::uint32_t>(IniInt(driverIni, "ColorSpits", 638)) * 1000000u;
  const std::uint32_t blackCapacity = static_cast<std::uint32_t>(IniInt(driverIni, "BlackSpits", 400)) * 1000000u;
  Log(" ** Prepareforstart: Getting GSTONE Data");
  CartridgeData data;
  int tries = 0;
  while (!GetCartridgeData(printer, data, 5000)) {
    Log(" ** Failed to get GSTONE Data. Tell user.");
    if (++tries >= kCartridgeDataTries || M().stop) return false;
  }
  Log(" ** Prepareforstart: GSTONE Received Successfully");
  Log(" ** Prepareforstart: Save off GSTONE Data");
  const bool saved = GS_SaveOffGStoneData(printer, data);
  Log(" ** Prepareforstart: Check Cartridges");
  if (!saved) {
    Log(" ** JOB FAILED: failed to get GSTONE Data");
    return false;
  }
  Log(" ** GSTONE Data successfully saved");
  // The questions that change cartridges and align them are not part of
  // this build: a unit that would need them refuses the job, saying why.
  if (const int result = CheckCartridges(data)) {
    Log(" ** Prepareforstart: cartridges need attention (%d); refusing the job", result);
    return false;
  }
  Log("** PrepareForLoadPrinter: Check Color Ink Level, Current %lu, Max %lu, Level %i",
      static_cast<unsigned long>(data.colourUse), static_cast<unsigned long>(colourCapacity), colourLevel);
  const int colour = CheckInkLevel(data.colourUse, colourCapacity, kColourFinal, colourLevel);
  Log("** PrepareForLoadPrinter: Check Black Ink Level, Current %lu, Max %lu, Level %i",
      static_cast<unsigned long>(data.blackUse), static_cast<unsigned long>(blackCapacity), blackLevel);
  const int black = CheckInkLevel(data.blackUse, blackCapacity, kBlackFinal, blackLevel);
  const bool colourWarns = colour > colourLevel || colour == 5;
  const bool blackWarns = black > blackLevel || black == 5;
  if (colourWarns || blackWarns) {
    Log("Warn on ink low condition...\n");
    Log(" ** Prepareforstart: ink needs attention; refusing the job");
    return false;
  }
  Log(" ** Cartridge Ink Levels OK\n");
  Log("** PrepareForLoadPrinter: Check for cartridge alignment");
  if (data.colourAlign == 1 || data.blackAlign == 1) {
    if (data.colourAlign == 1) Log("Prepareforstart: Color Cartridge needs alignment");
    if (data.blackAlign == 1) Log("Prepareforstart: Black Cartridge needs alignment");
    Log(" ** Prepareforstart: alignment needed; refusing the job");
    return false;
  }
  Log("Prepareforstart: Cartridge does not need alignment");
  return true;
}

}  // namespace velto::robo
