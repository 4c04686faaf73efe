/*
 * Reads the engine's table of drive models and turns it into texts for a list, a status bar, the
 * clipboard and a search. ReadSupportedUnits collects the raw entries and SupportedDriveColumnsOf
 * makes one row of texts from each. The copies, the byte display and the search work on those rows
 * alone, so they read values back out of the column texts. The column order therefore ties the
 * headers, the row builder and the Column indices together.
 */
#include "SupportedDrives.h"

#include <cstdio>
#include <cstdlib>

#include "app/shell/TextFields.h"
#include "common/TextCase.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// The last index asked for, itself included. It bounds the loop should the engine go on answering
// 1.
constexpr int kLastIndex = 10000;
constexpr std::int32_t kNotAModel = 255;
constexpr std::int32_t kAtapiBus = 25;
constexpr std::size_t kBrandBytes = 8;
constexpr std::size_t kModelBytes = 16;
// Shown for a brand that is a single space. SupportedDriveBytes compares with this same text to
// get the space back.
constexpr char kNoBrand[] = "[no brand]";
constexpr char kLineEnd[] = "\r\n";

// Positions within a row; they must follow the order in SupportedDriveColumnsOf and
// SupportedDriveHeaders.
enum Column { kBrand = 0, kModel = 1, kClass = 3, kBus = 11 };

struct NamedBit {
  std::int32_t bit;
  const char* name;
};

constexpr NamedBit kMediaTypes[] = {
    {0x1, "CD-ROM"},   {0x2, "CD-R"},    {0x4, "CD-RW"},     {0x10, "DDCD-ROM"},
    {0x20, "DDCD-R"},  {0x40, "DDCD-RW"}, {0x100, "DVD-ROM"}, {0x200, "DVD-R"},
    {0x400, "DVD-RW"}, {0x800, "DVD+R"},  {0x1000, "DVD+RW"}, {0x10000, "DVD-RAM"},
};

// In the order the window names them, which is not the order of the bits.
constexpr NamedBit kFeatures[] = {
    {0x4, "CD Text"},       {0x8, "Battery"},     {0x1, "BURN-Proof"}, {0x2, "JustLink"},
    {0x20, "SuperLink"},    {0x40, "ExactLink"},  {0x80, "Safeburn"},  {0x100, "SeamlessLink"},
    {0x200, "PowerBurn"},   {0x400, "SafeLink"},  {0x10, "AWS"},
};

// Names appear in table order, not bit order, and bits the table does not list are passed over.
// With kMediaTypes and "/", flags 0x3 give "CD-ROM/CD-R"; no known bit gives an empty text.
template <std::size_t N>
std::string JoinNames(std::int32_t flags, const NamedBit (&names)[N], const char* separator) {
  std::string text;
  for (const NamedBit& named : names) {
    if (!(flags & named.bit)) continue;
    if (!text.empty()) text += separator;
    text += named.name;
  }
  return text;
}

std::string Speed(std::int32_t speed) { return speed == 0 ? "" : std::to_string(speed) + "x"; }

// The list's non-zero speeds, fastest entry (the last) first.
std::string SpeedList(const std::array<std::int32_t, 9>& speeds) {
  std::string text;
  // Walks backwards and skips unused zero slots: 4, 8, 16 followed by zeros becomes "16x 8x 4x".
  for (auto speed = speeds.rbegin(); speed != speeds.rend(); ++speed)
    if (*speed != 0) text += std::to_string(*speed) + "x ";
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  return text;
}

// The number comes first, so bits without a name still show. 17 (0x11) gives "17   (BURN-Proof,
// AWS)", and 0 gives just "0".
std::string Flags(std::int32_t features) {
  const std::string names = JoinNames(features, kFeatures, ", ");
  return std::to_string(features) + (names.empty() ? "" : "   (" + names + ")");
}

std::string HexBytes(std::string text, std::size_t width) {
  text.resize(width, ' ');
  std::string bytes;
  // Unsigned, so that a byte above 7F prints as two digits: a signed E9 would be widened to
  // FFFFFFE9 and cut off by the small buffer.
  for (unsigned char c : text) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X ", c);
    bytes += pair;
  }
  return bytes;
}

// The caller folds the search text beforehand; only the column is folded here. An empty search
// text is found in any column.
bool Contains(const std::string& column, const std::string& foldedText) {
  return FoldCase(column).find(foldedText) != std::string::npos;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

const std::array<const char*, kSupportedDriveColumns>& SupportedDriveHeaders() {
  static const std::array<const char*, kSupportedDriveColumns> headers = {
      "Brand",  "Model",  "Type", "Class", "CD Max Read", "CD-R", "CD-RW", "DVD Max Read",
      "DVD-R", "DVD-RW", "NTO",  "Bus",   "Read",        "Bugs", "Flags"};
  return headers;
}

std::vector<SupportedUnitEntry> ReadSupportedUnits(qz::QzEngineClient& engine) {
  std::vector<SupportedUnitEntry> entries;
  for (int index = 0; index <= kLastIndex; ++index) {
    // A fresh entry each time round, so values from the previous model cannot carry over into
    // fields the engine leaves alone.
    SupportedUnitEntry entry;
    char vendor[QZ_SUPPORTED_VENDOR_SIZE + 1] = {};
    char model[QZ_SUPPORTED_MODEL_SIZE + 1] = {};
    std::int32_t reserved = 0;
    const std::int32_t answer = engine.QzSupportedUnit(
        index, &entry.typeFlags, &entry.unitClass, vendor, model, &entry.cdMaxRead,
        entry.cdr.data(), entry.cdrw.data(), &entry.dvdMaxRead, entry.dvdr.data(),
        entry.dvdrw.data(), &entry.nto, &reserved, &entry.bus, &entry.read, &entry.bugs,
        &entry.features);
    if (answer != 1) break;
    // Skips just this entry and goes on with the next index, unlike any answer other than 1, which
    // ends the table.
    if (entry.typeFlags == kNotAModel) continue;
    entry.vendor = StripAtNull(std::string_view(vendor, QZ_SUPPORTED_VENDOR_SIZE));
    entry.model = StripAtNull(std::string_view(model, QZ_SUPPORTED_MODEL_SIZE));
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The order of these texts is the order of the headers. Zero speeds and zero bugs become blank
// cells, while class, NTO, bus, read and flags show their zero.
SupportedDriveRow SupportedDriveColumnsOf(const SupportedUnitEntry& entry) {
  return {entry.vendor == " " ? kNoBrand : entry.vendor,
          entry.model,
          JoinNames(entry.typeFlags, kMediaTypes, "/"),
          std::to_string(entry.unitClass),
          Speed(entry.cdMaxRead),
          SpeedList(entry.cdr),
          SpeedList(entry.cdrw),
          Speed(entry.dvdMaxRead),
          SpeedList(entry.dvdr),
          SpeedList(entry.dvdrw),
          std::to_string(entry.nto),
          std::to_string(entry.bus),
          Hex(entry.read),
          entry.bugs == 0 ? "" : std::to_string(entry.bugs),
          Flags(entry.features)};
}

std::string SupportedDriveBytes(const SupportedDriveRow& row) {
  // Puts back the space behind the "[no brand]" text, so the bytes shown are the engine's: eight
  // times 20 after padding.
  const std::string brand = row[kBrand] == kNoBrand ? " " : row[kBrand];
  const auto& headers = SupportedDriveHeaders();
  return std::string(headers[kBrand]) + " (Hex): " + HexBytes(brand, kBrandBytes) + "      " +
         headers[kModel] + " (Hex): " + HexBytes(row[kModel], kModelBytes);
}

std::string SupportedDrivesLongCopy(const std::vector<SupportedDriveRow>& rows) {
  std::string text;
  for (const SupportedDriveRow& row : rows) {
    for (int column = 0; column < kSupportedDriveColumns; ++column)
      text += (column ? "," : "") + row[column];
    text += kLineEnd;
  }
  return text;
}

std::string SupportedDrivesShortCopy(const std::vector<SupportedDriveRow>& rows) {
  std::string text;
  for (const SupportedDriveRow& row : rows) {
    // A row holds only texts, so the bus number is parsed back from its column: "25" gives "(A)".
    const bool atapi = std::atoi(row[kBus].c_str()) == kAtapiBus;
    text += row[kBrand] + "," + row[kModel] + "," + row[kClass] + "(" + (atapi ? "A" : "S") + ")" +
            kLineEnd;
  }
  return text;
}

int FindSupportedDrive(const std::vector<SupportedDriveRow>& rows, int selected,
                       bool fromSelection, std::string text) {
  const int count = static_cast<int>(rows.size());
  if (count == 0) return -1;
  // Only spaces at the ends are dropped. A blank search text becomes empty and so matches the
  // start row at once.
  const std::string folded = FoldCase(Trimmed(text));
  // Stays 0 when nothing is selected, and also when searching on from the last row, which wraps to
  // the top.
  int start = 0;
  if (fromSelection && selected >= 0)
    start = selected;
  else if (selected >= 0 && selected + 1 < count)
    start = selected + 1;
  // Visits each row once, wrapping at the end: with five rows and start 3 the order is 3, 4, 0, 1,
  // 2. When searching on, the selected row comes last, so a sole match is found again.
  for (int step = 0; step < count; ++step) {
    const int row = (start + step) % count;
    if (Contains(rows[row][kBrand], folded) || Contains(rows[row][kModel], folded)) return row;
  }
  return -1;
}

}  // namespace velto
