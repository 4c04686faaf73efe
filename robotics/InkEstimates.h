#pragma once
// How much ink is left and how many discs can still be printed before the
// ink runs low, as the Printing dialog shows them: the percentages of the
// cartridges, the estimate from a PRN file's ink data, and the estimate
// from the ink the driver says the last print used. Every computation runs
// in 64 bits; a capacity of 0 gives no figure rather than a division by 0.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "UnitStatus.h"
#include "common/RobotProtocol.h"

namespace velto::robo {

// What the Printing dialog shows in place of an estimate when a capacity is 0.
constexpr std::int64_t kWarningDisabled = -1;
// The estimate's ceiling.
constexpr std::int64_t kMostDiscs = 32000;
// An ink the last print did not use counts as this many discs.
constexpr std::int64_t kUnusedInkDiscs = 10000000;

// The estimate's cartridge codes: 255 a file without known ink data (not
// printed), 0 cartridges that do not suit the print (printed after message
// 160), 1-3 the print's cartridges; 4 a file whose cartridge code is none
// of those: printed without an estimate.
constexpr int kBadPrintFile = 255;
constexpr int kWrongCartridges = 0;
constexpr int kUnknownCartridges = 4;

struct Capacities {
  std::uint64_t colour = 0;
  std::uint64_t black = 0;
};

struct PrnEstimate {
  int code = kBadPrintFile;
  std::optional<std::int64_t> discs;  // kWarningDisabled when a capacity is 0
};

// The unit's cartridges (1 colour, 2 black, 3 both) and counters (yellow,
// magenta, cyan, black) against the ink a print uses.
PrnEstimate EstimateFromInk(int unitCartridges, const std::array<std::uint32_t, 6>& counters,
                            const robot::PrintInk& print, const Capacities& capacities);

// The estimate for a PRN file: its header and trailer; the capacities of a
// 100-byte-status unit from the driver's INI, the others' from the file.
PrnEstimate EstimateDiscsFromPrn(const std::string& printer, const UnitStatus& status,
                                 const std::string& path);

// After a print through a label program: from the last-print values the
// driver wrote; nothing while there is none yet.
std::optional<std::int64_t> EstimateDiscsFromLastPrint(const std::string& printer,
                                                        const UnitStatus& status);

// Percent of a cartridge left, rounded half up; nothing when the capacity is 0.
std::optional<int> InkPercent(std::uint64_t capacity, std::uint64_t used);

// The capacities the Printing dialog reckons with: a 100-byte-status unit's
// from the driver INI (nothing when it cannot be located), the others fixed.
std::optional<Capacities> DialogCapacities(const std::string& printer, const UnitStatus& status);

// Zeroes the driver's last-print values of a 100-byte-status unit, so that
// what is read after a print is this print's.
void ClearLastPrintValues(const std::string& printer);

}  // namespace velto::robo
