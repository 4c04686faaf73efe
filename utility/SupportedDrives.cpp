// The drive models of the engine's supported-drive file. The file is a row
// of fixed-length records whose length is not stored: two marker records,
// each with the text "DRAVIK" where a record's vendor text stands, give it
// by their distance, and every record's vendor text lies at the same place
// in its record as the marker does in the first.

#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DialogSupport.h"
#include "Outputs.h"
#include "QzSub.h"
#include "common/AtomicFile.h"
#include "common/TextCodec.h"

namespace {

constexpr std::string_view kMarker("DRAVIK\0", 7);
constexpr std::size_t kVendorChars = 8;
constexpr std::size_t kModelOffset = 9;
constexpr std::size_t kValueBefore = 4;
constexpr std::size_t kMostLines = 1000;
constexpr int kLongestLine = 63;

// The NUL-terminated text at offset, at most limit bytes and never past the file.
std::string_view TextAt(std::string_view file, std::size_t offset, std::size_t limit) {
  const std::string_view rest = file.substr(std::min(offset, file.size()), limit);
  return rest.substr(0, rest.find('\0'));
}

std::int32_t LittleEndian32(std::string_view file, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(value);
}

// "vendor,model,value" cut so that, with its CR LF, it has at most 63 characters.
std::string Line(std::string_view vendor, std::string_view model, std::int32_t value) {
  std::string shownVendor = velto::TextFromFileBytes(vendor);
  if (shownVendor.front() == ' ') shownVendor = "[no brand]";
  const QString text = velto::qzsub::ToQString(shownVendor + "," + velto::TextFromFileBytes(model) +
                                               "," + std::to_string(value));
  return velto::qzsub::ToStdString(text.left(kLongestLine - 2)) + "\r\n";
}

std::vector<std::string> DriveLines(std::string_view file) {
  const std::size_t first = file.find(kMarker);
  if (first == std::string_view::npos) return {};
  const std::size_t second = file.find(kMarker, first + kMarker.size());
  if (second == std::string_view::npos) return {};
  const std::size_t length = second - first;
  std::vector<std::string> lines;
  for (std::size_t vendorAt = second + length;
       vendorAt + kModelOffset < file.size() && lines.size() < kMostLines; vendorAt += length) {
    const std::string_view vendor = TextAt(file, vendorAt, kVendorChars);
    const std::string_view model = TextAt(file, vendorAt + kModelOffset, length);
    if (vendor.empty() || model.empty()) break;
    if (vendor == kMarker.substr(0, kMarker.size() - 1)) continue;
    lines.push_back(Line(vendor, model, LittleEndian32(file, vendorAt - kValueBefore)));
  }
  return lines;
}

bool CaseInsensitiveLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
  });
}

}  // namespace

int32_t GetQzDrives(char* text, const char* path) {
  velto::qzsub::WriteText(text, QZSUB_DRIVE_LIST_SIZE, "");
  std::string file;
  if (!path || !velto::ReadWholeFile(path, file)) return 0;
  std::vector<std::string> lines = DriveLines(file);
  std::stable_sort(lines.begin(), lines.end(), CaseInsensitiveLess);
  std::string listing;
  std::int32_t written = 0;
  for (const std::string& line : lines) {
    if (listing.size() + line.size() + 1 > QZSUB_DRIVE_LIST_SIZE) break;
    listing += line;
    ++written;
  }
  velto::qzsub::WriteText(text, QZSUB_DRIVE_LIST_SIZE, listing);
  return written;
}
