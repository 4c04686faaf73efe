#pragma once
// Menu and button captions reused inside texts ("Kies %1"): the caption
// without its access-key marks and trailing punctuation.

#include <string>
#include <string_view>

namespace velto {

// The caption without its first "&", then without a trailing "..." (when
// longer than 3 characters), then without a trailing ":", then without a
// trailing access key in parentheses such as "(T)" (when longer than 3
// characters): "&Opslaan als..." gives "Opslaan als", "Taak (&T)" gives "Taak ".
std::string PlainCaption(std::string_view caption);

}  // namespace velto
