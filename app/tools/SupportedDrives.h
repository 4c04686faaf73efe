#pragma once
// The recording engine's table of supported drive models as the supported
// drives window shows it: one row of fifteen column texts per model, the
// raw bytes of a brand and model, the search over brands and models and
// the long and short copies for the clipboard.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velto {

namespace qz {
class QzEngineClient;
}

constexpr int kSupportedDriveColumns = 15;
using SupportedDriveRow = std::array<std::string, kSupportedDriveColumns>;

// The column headers, in list order.
const std::array<const char*, kSupportedDriveColumns>& SupportedDriveHeaders();

// One entry of the engine's table, as QzSupportedUnit gives it.
struct SupportedUnitEntry {
  std::int32_t typeFlags = 0;
  std::int32_t unitClass = 0;
  std::string vendor;
  std::string model;
  std::int32_t cdMaxRead = 0;
  std::array<std::int32_t, 9> cdr{};
  std::array<std::int32_t, 9> cdrw{};
  std::int32_t dvdMaxRead = 0;
  std::array<std::int32_t, 9> dvdr{};
  std::array<std::int32_t, 9> dvdrw{};
  std::int32_t nto = 0;
  std::int32_t bus = 0;
  std::int32_t read = 0;
  std::int32_t bugs = 0;
  std::int32_t features = 0;
};

// Entries 0, 1, 2 ... until the engine answers other than 1 (at most
// 10,001); entries whose type flags are 255 are not supported models and
// are left out.
std::vector<SupportedUnitEntry> ReadSupportedUnits(qz::QzEngineClient& engine);

SupportedDriveRow SupportedDriveColumnsOf(const SupportedUnitEntry& entry);

// "Brand (Hex): 41 42 ...       Model (Hex): ..." for the status bar: the
// brand padded or cut to 8 characters, the model to 16.
std::string SupportedDriveBytes(const SupportedDriveRow& row);

// The rows as the clipboard gets them: every column joined by "," (long),
// or brand, model and class with "(A)" for an ATAPI drive and "(S)" for
// any other (short); each row ended by CR LF.
std::string SupportedDrivesLongCopy(const std::vector<SupportedDriveRow>& rows);
std::string SupportedDrivesShortCopy(const std::vector<SupportedDriveRow>& rows);

// The search over the brand and model columns, in upper case, from the
// start row to the last and then from the first round to the start. The
// start is the selected row itself when the user has just clicked it,
// otherwise the row after it (the first after the last). Rows count from 0;
// selected -1 when none is. The row found, -1 when none matches.
int FindSupportedDrive(const std::vector<SupportedDriveRow>& rows, int selected,
                       bool fromSelection, std::string text);

}  // namespace velto
