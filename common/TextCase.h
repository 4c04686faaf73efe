#pragma once
// The one rule for texts compared without regard to letter case: job paths,
// recent-list names, command-line options, registry and INI names. Each
// character is case-folded by Unicode's simple folding; a byte that is not
// UTF-8 is kept as it is and equals only itself, so two file names that
// differ in such bytes never compare equal.

#include <string>
#include <string_view>

namespace velto {

// The text with every character case-folded (UTF-8 in, UTF-8 out).
std::string FoldCase(std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace velto
