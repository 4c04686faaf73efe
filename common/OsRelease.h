#pragma once
// The values of os-release, the file that names the Linux distribution.

#include <string>

namespace velto {

// A value as the file writes it, without its quotes and backslash escapes.
std::string OsReleaseValue(std::string value);

}  // namespace velto
