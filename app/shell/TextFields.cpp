#include "TextFields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "common/TextCodec.h"

namespace velto {
namespace {

// Removes the field before position `separator` and the `separatorLength`
// characters there from the text, and returns the field. Without a separator
// the whole text is the field.
std::string TakeField(std::string& text, std::size_t separator, std::size_t separatorLength) {
  if (separator == std::string::npos) return std::exchange(text, std::string());
  std::string field = text.substr(0, separator);
  text.erase(0, std::min(text.size(), separator + separatorLength));
  return field;
}

std::size_t FirstOf(const std::string& text, char preferred, char otherwise) {
  auto found = text.find(preferred);
  return found != std::string::npos ? found : text.find(otherwise);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text without the blanks that a numeric reading skips.
std::string WithoutBlanks(std::string_view text) {
  std::string compact;
  for (char c : text)
    if (!IsBlank(c)) compact += c;
  return compact;
}

// Length of the longest prefix of `text` that reads as a decimal number
// (sign, digits, one point, an exponent when digits follow it).
std::size_t NumberPrefixLength(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (i < text.size() && IsDigit(text[i])) ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, digits = true;
  }
  if (!digits) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && IsDigit(text[e])) {
      while (e < text.size() && IsDigit(text[e])) ++e;
      i = e;
    }
  }
  return i;
}

std::int32_t RoundToInt32(double value) {
  // Half-way values round to the even neighbour, as the numeric fields of
  // settings texts always have.
  double rounded = std::nearbyint(value);
  if (!(rounded >= std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (rounded > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

void TrimAtNull(std::string& text) {
  auto nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
}

std::string StripAtNull(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

std::string BytesToText(std::string_view bytes, std::size_t first, std::size_t count) {
  if (first >= bytes.size()) return std::string();
  return TextFromFileBytes(bytes.substr(first, count));
}

std::string FirstLine(std::string_view text) {
  return std::string(text.substr(0, text.find('\r')));
}

std::string PopLine(std::string& text) { return TakeField(text, text.find('\r'), 2); }

std::int32_t PopNumberField(std::string& text) {
  return RoundToInt32(LeadingNumber(TakeField(text, FirstOf(text, '|', ','), 1)));
}

std::string PopTextField(std::string& text) {
  auto separator = FirstOf(text, '|', ',');
  if (separator == std::string::npos) separator = text.find('\r');
  return TakeField(text, separator, 1);
}

std::string NthField(std::string_view text, int n) {
  std::string rest(text);
  std::string field;
  for (int i = 0; i < n; ++i) field = PopTextField(rest);
  return field;
}

double LeadingNumber(std::string_view text) {
  std::string compact = WithoutBlanks(text);
  std::size_t length = NumberPrefixLength(compact);
  if (length == 0) return 0;
  // from_chars reads "." as the decimal point whatever the process locale.
  std::size_t start = compact[0] == '+' ? 1 : 0;
  double value = 0;
  auto result = std::from_chars(compact.data() + start, compact.data() + length, value);
  return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}

}  // namespace velto
