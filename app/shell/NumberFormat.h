#pragma once
// Numbers written by a pattern, with the Dutch separators of this build:
// "." between thousands and "," before decimals. In a pattern "#" is a digit
// shown only when needed, "0" a digit always shown, "," asks for grouping by
// thousands and "." for decimals; every other character is copied as it
// stands. So "#,##0.00MB" writes 1234.5 as 1.234,50MB.

#include <string>
#include <string_view>

namespace velto {

std::string FormatNumber(double value, std::string_view pattern);

}  // namespace velto
