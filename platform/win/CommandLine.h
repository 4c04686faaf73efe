#pragma once
// Windows command lines as the registry holds them, taken apart into the
// words a program is started with.

#include <string>
#include <vector>

namespace velto::win {

// A command line's words: blanks separate, double quotes group (and are dropped).
std::vector<std::string> SplitCommandLine(const std::string& command);

}  // namespace velto::win
