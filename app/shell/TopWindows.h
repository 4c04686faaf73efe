#pragma once
// Finding one of the program's visible top-level windows by its title.

#include <string_view>

class QWidget;

namespace velto {

// 1 when a visible top-level window without a parent has a title (its first
// 127 characters; untitled windows are skipped) that matches the wildcard
// pattern in the given case mode (see WildcardMatch.h), else 0. The first
// matching window is given in *match when asked for.
int CountTopWindowsByTitle(std::string_view pattern, int caseMode, QWidget** match = nullptr);

}  // namespace velto
