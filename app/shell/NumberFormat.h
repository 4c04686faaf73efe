#pragma once
// Numbers written by a pattern, with the user's separators between
// thousands and before decimals. In a pattern "#" is a digit shown only when
// needed, "0" a digit always shown, "," asks for grouping by thousands and
// "." for decimals; every other character is copied as it stands. So, for a
// Dutch user, "#,##0.00MB" writes 1234.5 as 1.234,50MB.
//
// The separators are those of the program's locale (QLocale's default),
// which also writes the log's dates and times: the user's locale, or Dutch,
// the language of the program's texts, when the user has chosen none (the
// "C" locale).

#include <string>
#include <string_view>

namespace velto {

std::string FormatNumber(double value, std::string_view pattern);

// Makes Dutch the program's locale when the user's locale is the "C"
// locale; any other locale of the user stays in force.
void ChooseProgramLocale();

}  // namespace velto
