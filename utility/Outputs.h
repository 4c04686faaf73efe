#pragma once
// What every routine does with the caller's outputs: texts go into buffers
// of a fixed size that the caller owns, numbers into 32-bit places, and a
// null place is simply skipped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velto::qzsub {

// Writes text into a buffer of capacity bytes, terminator included. A text
// that does not fit is cut before the last whole UTF-8 character that fits.
void WriteText(char* buffer, std::size_t capacity, std::string_view text);

inline void WriteNumber(std::int32_t* place, std::int32_t value) {
  if (place) *place = value;
}

// Values that the interface keeps in 32 bits stop at INT32_MAX rather than
// wrap round into a small or negative number.
std::int32_t Saturated(std::uint64_t value);

// Each text followed by CR LF, as many whole lines, in order, as fit a
// buffer of capacity bytes with its terminator; count receives their number.
std::string LinesWithin(const std::vector<std::string>& texts, std::size_t capacity,
                        std::int32_t& count);

// The caller's text as a view; a null pointer reads as an empty text.
inline std::string_view TextArgument(const char* text) {
  return text ? std::string_view(text) : std::string_view();
}

}  // namespace velto::qzsub
