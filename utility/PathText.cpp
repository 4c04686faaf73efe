// Positions in path texts, counted in bytes from 1 so that the caller can cut
// the text at them; stepping over characters is UTF-8 aware, so a start never
// lands inside a character.

#include <cstdint>
#include <string_view>

#include "Outputs.h"
#include "QzSub.h"
#include "common/TextCodec.h"

namespace {

std::int32_t Position(std::size_t index) {
  return index == std::string_view::npos ? 0 : velto::qzsub::Saturated(index + 1);
}

}  // namespace

int32_t InStrBackS(int32_t start, const char* text) {
  const std::string_view value = velto::qzsub::TextArgument(text);
  std::size_t index = 0;
  for (std::int32_t skipped = 1; skipped < start && index < value.size(); ++skipped)
    index += velto::Utf8CharacterLength(value, index);
  if (index >= value.size()) return 0;
  return Position(value.find('/', index));
}

int32_t IsLastBackS(const char* text) {
  const std::string_view value = velto::qzsub::TextArgument(text);
  return !value.empty() && value.back() == '/' ? 1 : 0;
}

int32_t InStrDot(const char* text) { return Position(velto::qzsub::TextArgument(text).rfind('.')); }
