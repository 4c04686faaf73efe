/*
 * Estimates how many more discs the ink will print and how full a cartridge is. One estimate takes
 * the use per disc from a print file, the other from the LastPrint values in the printer's INI;
 * both divide what is left of each ink by that use and let the scarcest ink decide. Capacities
 * come from the print file, the driver's INI or fixed numbers, depending on the unit.
 */
#include "InkEstimates.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "Commands.h"
#include "Family.h"
#include "Ink.h"
#include "common/RobotPrintImage.h"
#include "platform/win/Profile.h"

namespace velto::robo {
namespace {

constexpr const char* kDriverSection = "settings";
constexpr const char* kDriverIni = "CT_MCPlus";
constexpr std::uint64_t kSpitsUnit = 1000000;
constexpr std::uint64_t kDialogColourCapacity = 400000000;
constexpr std::uint64_t kDialogBlackCapacity = 310000000;
// One index order serves the status counters, the print's use and the last-print values alike. The
// colour inks must stay together before black, because the loops run over ranges of these indices.
constexpr int kYellow = 0, kMagenta = 1, kCyan = 2, kBlack = 3;

bool IsFile(const std::string& path) {
  struct stat info{};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool HundredByteUnit(const UnitStatus& status) {
  return status.kind == robot::kStatusKindPlus || status.kind == robot::kStatusKindPlusR;
}

// The discs the rest of one ink prints at a use per disc, at most kMostDiscs.
std::int64_t Quotient(std::uint64_t capacity, std::uint64_t counter, std::uint64_t use) {
  // Tested before the subtraction, which is unsigned and would otherwise wrap to a huge number.
  // With capacity 400, counter 100 and use 70 the result is 300 / 70 = 4 whole discs.
  if (counter > capacity) return 0;
  if (use == 0) return kMostDiscs;
  return static_cast<std::int64_t>(std::min<std::uint64_t>((capacity - counter) / use, kMostDiscs));
}

// The least quotient over the inks a print uses, from kMostDiscs.
std::int64_t LeastQuotient(const std::array<std::uint32_t, 6>& counters, const robot::PrintInk& print,
                           const Capacities& capacities, int first, int last) {
  std::int64_t least = kMostDiscs;
  for (int i = first; i <= last; ++i) {
    // An ink the print does not use is left out, so running out of it does not pull the estimate
    // to 0.
    if (print.use[i] == 0) continue;
    const std::uint64_t capacity = i == kBlack ? capacities.black : capacities.colour;
    least = std::min(least, Quotient(capacity, counters[i], print.use[i]));
  }
  return least;
}

std::uint64_t Spits(const char* key, int fallback, const std::string& ini) {
  const std::int64_t value = win::GetPrivateProfileInt(kDriverSection, key, fallback, ini);
  // A zero or negative INI value gives capacity 0, which EstimateFromInk reads as the warning
  // being switched off when no cartridge the print needs has a capacity.
  return value > 0 ? static_cast<std::uint64_t>(value) * kSpitsUnit : 0;
}

Capacities DriverCapacities(const std::string& printer) {
  const std::string ini = GetDriverIniPath(printer, kDriverIni);
  return {Spits("ColorSpits", 638, ini), Spits("BlackSpits", 400, ini)};
}

std::uint64_t LastPrintValue(const std::string& ini, const char* key) {
  const std::string text = win::ReadProfileString(ini, kDriverSection, key, "0");
  // Text that does not start with a number gives 0, the same as a missing key, and counts as an
  // ink not used.
  return std::strtoull(text.c_str(), nullptr, 10);
}

// The header and the last 24 bytes of a file: all its ink data.
std::string InkBytesOf(const std::string& path) {
  // Opened at the end so that tellg gives the size. The image data between header and trailer is
  // not read, which keeps the cost the same for large files. A file shorter than the header gives
  // an empty string; one too short for both parts gives the header alone.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff size = file.tellg();
  std::string bytes(robot::kPrnHeaderSize, '\0');
  file.seekg(0);
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return {};
  if (size >= static_cast<std::streamoff>(robot::kPrnHeaderSize + robot::kPrnTrailerSize)) {
    std::string trailer(robot::kPrnTrailerSize, '\0');
    file.seekg(size - static_cast<std::streamoff>(trailer.size()));
    if (!file.read(trailer.data(), static_cast<std::streamsize>(trailer.size()))) return {};
    bytes += trailer;
  }
  return bytes;
}

}  // namespace

PrnEstimate EstimateFromInk(int unitCartridges, const std::array<std::uint32_t, 6>& counters,
                            const robot::PrintInk& print, const Capacities& capacities) {
  // The print names what it needs: 1 colour, 2 black, 3 both. A single-cartridge print is refused
  // only if the unit reports just the other cartridge, while a print for both needs code 3
  // exactly.
  switch (print.cartridge) {
    case 2:
      if (unitCartridges == 1) return {kWrongCartridges, std::nullopt};
      if (capacities.black == 0) return {2, kWarningDisabled};
      return {2, LeastQuotient(counters, print, capacities, kBlack, kBlack)};
    case 1:
      if (unitCartridges == 2) return {kWrongCartridges, std::nullopt};
      if (capacities.colour == 0) return {1, kWarningDisabled};
      // A colour ink past its capacity means 0 discs even if this print does not use it;
      // LeastQuotient would skip such an ink, so it is tested here first.
      for (int i = kYellow; i <= kCyan; ++i)
        if (counters[i] > capacities.colour) return {1, 0};
      return {1, LeastQuotient(counters, print, capacities, kYellow, kCyan)};
    case 3:
      if (unitCartridges != 3) return {kWrongCartridges, std::nullopt};
      if (capacities.colour == 0 && capacities.black == 0) return {3, kWarningDisabled};
      return {3, LeastQuotient(counters, print, capacities, kYellow, kBlack)};
    default:
      return {kUnknownCartridges, std::nullopt};
  }
}

PrnEstimate EstimateDiscsFromPrn(const std::string& printer, const UnitStatus& status,
                                 const std::string& path) {
  const std::string bytes = InkBytesOf(path);
  const auto format = robot::PrintImageFormat(bytes);
  const auto ink = robot::ReadPrintInk(bytes);
  // Each unit reads the ink data of its own format only.
  if (!format || !ink || *format != robot::PrintImageFormatForKind(status.kind)) return {};
  // The two-recorder units' files carry no capacities: the driver knows them.
  const Capacities capacities = *format == robot::PrnFormat::kTwoRecorder
                                    ? DriverCapacities(printer)
                                    : Capacities{ink->colourCapacity, ink->blackCapacity};
  return EstimateFromInk(status.cartridgeCode, status.counters, *ink, capacities);
}

std::optional<std::int64_t> EstimateDiscsFromLastPrint(const std::string& printer,
                                                        const UnitStatus& status) {
  const Capacities capacities = DriverCapacities(printer);
  const std::string ini = GetDriverIniPath(printer, printer);
  std::array<std::uint64_t, 4> last{};
  last[kYellow] = LastPrintValue(ini, "LastPrintYellow");
  last[kMagenta] = LastPrintValue(ini, "LastPrintMagenta");
  last[kCyan] = LastPrintValue(ini, "LastPrintCyan");
  last[kBlack] = LastPrintValue(ini, "LastPrintBlack");
  std::uint32_t setting = 0;
  // With all four values zero there is no last print to go by, and without the driver's setting it
  // is unknown which inks count; both give no estimate.
  if (last == std::array<std::uint64_t, 4>{} || !GetDriverCartridgeSetting(printer, setting))
    return std::nullopt;
  std::array<std::int64_t, 4> discs{};
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t capacity = i == kBlack ? capacities.black : capacities.colour;
    const std::uint64_t counter = status.counters[i];
    // The order of the cases avoids a division by zero first and an unsigned wrap second. A
    // capacity of 400 million, a counter of 100 million and 1.5 million per disc give 200 discs.
    discs[i] = last[i] == 0 ? kUnusedInkDiscs
               : capacity <= counter ? 0
                                     : static_cast<std::int64_t>((capacity - counter) / last[i]);
  }
  const bool colourUsed = last[kYellow] || last[kMagenta] || last[kCyan];
  // Setting 0 looks at black alone and 1 at the colours alone, each giving no estimate if the last
  // print used none of them; otherwise the smaller number of the two decides.
  if (setting == 0) return last[kBlack] ? std::optional(discs[kBlack]) : std::nullopt;
  const std::int64_t colour = std::min({discs[kYellow], discs[kMagenta], discs[kCyan]});
  if (setting == 1) return colourUsed ? std::optional(colour) : std::nullopt;
  return std::min(colour, discs[kBlack]);
}

std::optional<int> InkPercent(std::uint64_t capacity, std::uint64_t used) {
  if (capacity == 0) return std::nullopt;
  if (used > capacity) return 0;
  // round(100 × (c − u) / c), halves up, in whole numbers.
  return static_cast<int>((200 * (capacity - used) + capacity) / (2 * capacity));
}

std::optional<Capacities> DialogCapacities(const std::string& printer, const UnitStatus& status) {
  if (!kPlus || !HundredByteUnit(status)) return Capacities{kDialogColourCapacity, kDialogBlackCapacity};
  // A missing INI must be caught here, because DriverCapacities would quietly return its fallbacks
  // 638 and 400 million as if the driver had named them.
  if (!IsFile(GetDriverIniPath(printer, kDriverIni))) return std::nullopt;
  return DriverCapacities(printer);
}

void ClearLastPrintValues(const std::string& printer) {
  const std::string ini = GetDriverIniPath(printer, printer);
  // Leaves early so that no INI is created just to hold zeros. Afterwards
  // EstimateDiscsFromLastPrint finds no last print and gives no estimate.
  if (!IsFile(ini)) return;
  for (const char* key : {"GetAlignInLangmon", "LastPrintBlack", "LastPrintCyan", "LastPrintMagenta",
                          "LastPrintYellow"})
    win::WritePrivateProfileString(kDriverSection, key, "0", ini);
}

}  // namespace velto::robo
