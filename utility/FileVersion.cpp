// Finds a file's version stamp (VersionResource.h) by reading it in blocks
// of a fixed size, so that a file of any size is searched with a small
// buffer. A marker that is not followed by a well-formed stamp (the search
// text in a program, chance bytes in data) is passed over.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Outputs.h"
#include "PosixFile.h"
#include "QzSub.h"
#include "common/VersionResource.h"

namespace {

using Version = std::array<std::int32_t, 4>;

constexpr std::string_view kMarker = QZ_VERSION_MARKER;
constexpr std::size_t kDigitsPerPart = 5;
// Four numbers, the three dots between them and the NUL that ends the stamp.
constexpr std::size_t kStampBytes = 4 * kDigitsPerPart + 3 + 1;
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr std::int32_t kLargestPart = 0xFFFF;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads one number at text[pos]; moves pos past it.
std::optional<std::int32_t> ParsePart(std::string_view text, std::size_t& pos) {
  std::int32_t value = 0;
  std::size_t digits = 0;
  for (; pos < text.size() && IsDigit(text[pos]) && digits < kDigitsPerPart; ++pos, ++digits)
    value = value * 10 + (text[pos] - '0');
  if (digits == 0 || value > kLargestPart) return std::nullopt;
  return value;
}

// The stamp that follows a marker: "major.minor.build.revision" and a NUL.
std::optional<Version> ParseStamp(std::string_view text) {
  Version version{};
  std::size_t pos = 0;
  for (std::size_t part = 0; part < version.size(); ++part) {
    const auto value = ParsePart(text, pos);
    const char expected = part + 1 < version.size() ? '.' : '\0';
    if (!value || pos >= text.size() || text[pos] != expected) return std::nullopt;
    version[part] = *value;
    ++pos;
  }
  return version;
}

std::optional<Version> FindStamp(int fd) {
  std::vector<char> block(kBlockBytes);
  std::string window;  // what is still to be searched, the end of the previous block first
  for (bool atEnd = false; !atEnd;) {
    const ssize_t got = velto::qzsub::ReadFully(fd, block.data(), block.size());
    if (got < 0) return std::nullopt;
    atEnd = static_cast<std::size_t>(got) < block.size();
    window.append(block.data(), static_cast<std::size_t>(got));
    // A marker cut off by the block's end is searched again with the next block.
    std::size_t keepFrom = window.size() - std::min(window.size(), kMarker.size() - 1);
    for (std::size_t pos = window.find(kMarker); pos != std::string::npos;
         pos = window.find(kMarker, pos + 1)) {
      const std::size_t stamp = pos + kMarker.size();
      if (!atEnd && window.size() - stamp < kStampBytes) {
        keepFrom = pos;
        break;
      }
      if (auto version = ParseStamp(std::string_view(window).substr(stamp, kStampBytes)))
        return version;
    }
    window.erase(0, keepFrom);
  }
  return std::nullopt;
}

}  // namespace

int32_t ReadFileInfo(const char* path, int32_t* major, int32_t* minor, int32_t* build,
                     int32_t* revision) {
  std::optional<Version> version;
  if (path) {
    const velto::qzsub::PosixFile file = velto::qzsub::PosixFile::OpenForReading(path);
    if (file.IsOpen()) version = FindStamp(file.Descriptor());
  }
  const Version parts = version.value_or(Version{});
  velto::qzsub::WriteNumber(major, parts[0]);
  velto::qzsub::WriteNumber(minor, parts[1]);
  velto::qzsub::WriteNumber(build, parts[2]);
  velto::qzsub::WriteNumber(revision, parts[3]);
  return version ? 1 : 0;
}
