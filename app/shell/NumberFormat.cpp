/*
 * Writes a number by a pattern, using the separators of QLocale's default. FormatNumber splits the
 * pattern into its parts, turns the value into a whole number of its smallest decimal unit and
 * builds the text from that. ChooseProgramLocale may change the default, so numbers formatted
 * before it runs still use the earlier separators.
 */
#include "NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <cstdint>

namespace velto {
namespace {

struct Separators {
  std::string thousands;
  std::string decimals;
};

Separators LocaleSeparators() {
  const QLocale locale;
  return {locale.groupSeparator().toStdString(), locale.decimalPoint().toStdString()};
}

// The views point into the caller's pattern, so a parsed pattern must not outlive it.
struct NumberPattern {
  std::string_view prefix;
  std::string_view suffix;
  int minimumIntegerDigits = 0;
  int decimals = 0;
  bool grouped = false;
};

bool IsDigitPlaceholder(char c) { return c == '#' || c == '0'; }

NumberPattern ParsePattern(std::string_view pattern) {
  NumberPattern parsed;
  // The caller has checked that a digit place exists. For "#,##0.00MB" the digit part runs from 0
  // to 7, which leaves the suffix "MB", one integer digit and two decimals.
  auto first = pattern.find_first_of("#0");
  auto last = pattern.find_last_of("#0");
  parsed.prefix = pattern.substr(0, first);
  parsed.suffix = pattern.substr(last + 1);
  bool inDecimals = false;
  for (char c : pattern.substr(first, last - first + 1)) {
    if (c == '.') {
      inDecimals = true;
    } else if (c == ',' && !inDecimals) {
      parsed.grouped = true;
    } else if (IsDigitPlaceholder(c)) {
      if (inDecimals) {
        ++parsed.decimals;
      } else if (c == '0') {
        ++parsed.minimumIntegerDigits;
      }
    }
  }
  return parsed;
}

std::string GroupThousands(const std::string& digits, const std::string& separator) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes where a multiple of three digits is left: in 1234 before the 2.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

std::string PadLeft(std::string digits, int width, char fill) {
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), fill);
  return digits;
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
  // A pattern without a digit place shows no number.
  if (pattern.find_first_of("#0") == std::string_view::npos) return std::string(pattern);
  NumberPattern parsed = ParsePattern(pattern);
  const Separators separators = LocaleSeparators();
  std::uint64_t scale = 1;
  for (int i = 0; i < parsed.decimals; ++i) scale *= 10;
  // Half-way values round away from zero.
  auto units =
      static_cast<std::uint64_t>(std::round(std::fabs(value) * static_cast<double>(scale)));
  // The sign is judged after rounding, so -0.001 with two decimals shows no minus.
  bool negative = value < 0 && units > 0;
  // Splitting after rounding lets a carry reach the integer: 0.999 with two decimals becomes 100
  // units, thus 1 and 0.
  std::uint64_t whole = units / scale;
  std::uint64_t fraction = units % scale;

  // Zero starts as an empty text, so only "0" places in the pattern show it.
  std::string integer = whole == 0 ? std::string() : std::to_string(whole);
  integer = PadLeft(integer, parsed.minimumIntegerDigits, '0');
  if (parsed.grouped) integer = GroupThousands(integer, separators.thousands);

  std::string text = negative ? "-" : "";
  text += parsed.prefix;
  text += integer;
  if (parsed.decimals > 0) {
    text += separators.decimals;
    text += PadLeft(std::to_string(fraction), parsed.decimals, '0');
  }
  text += parsed.suffix;
  return text;
}

void ChooseProgramLocale() {
  if (QLocale::system().language() == QLocale::C)
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
}

}  // namespace velto
