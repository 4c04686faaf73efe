#pragma once
// Registry key and value names, INI sections and INI keys are compared
// without regard to case, as Windows compares them. Folding covers ASCII and
// the Latin, Greek and Cyrillic letters that European product and folder
// names use; other characters compare as they are.

#include <string>
#include <string_view>

namespace velto::win {

// The text with every letter in its lower-case form (UTF-8 in, UTF-8 out;
// bytes that are not UTF-8 are kept as they are).
std::string FoldCase(std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace velto::win
