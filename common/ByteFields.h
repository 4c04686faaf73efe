#pragma once
// Reading and writing numbers at byte offsets of the robots' byte layouts:
// a byte past the end reads as 0.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto::robot {

inline std::uint8_t Byte(std::string_view bytes, std::size_t at) {
  return at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0;
}

// An unsigned big-endian number of `width` bytes.
inline std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | Byte(bytes, at + i);
  return value;
}

inline void PutBigEndian(std::string& bytes, std::size_t at, int width, std::uint32_t value) {
  for (int i = width - 1; i >= 0; --i) {
    bytes[at + i] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
}

}  // namespace velto::robot
