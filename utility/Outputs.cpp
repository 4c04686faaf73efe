/*
 * Fits texts and numbers into fixed-size places the caller owns, stopping at the limit rather than
 * running past it.
 */
#include "Outputs.h"

#include <cstring>
#include <limits>

#include "common/TextCodec.h"

namespace velto::qzsub {

void WriteText(char* buffer, std::size_t capacity, std::string_view text) {
  if (!buffer || capacity == 0) return;
  std::size_t length = 0;
  while (length < text.size()) {
    const std::size_t next = length + Utf8CharacterLength(text, length);
    // One byte stays free for the terminator: with a capacity of 4, "abcd" is cut to "abc".
    if (next > capacity - 1) break;
    length = next;
  }
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

std::string LinesWithin(const std::vector<std::string>& texts, std::size_t capacity,
                        std::int32_t& count) {
  std::string lines;
  count = 0;
  for (const std::string& text : texts) {
    // The 3 is CR, LF and the terminator, so "ab" needs a capacity of at least 5.
    if (lines.size() + text.size() + 3 > capacity) break;
    lines += text + "\r\n";
    ++count;
  }
  return lines;
}

std::int32_t Saturated(std::uint64_t value) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

}  // namespace velto::qzsub
