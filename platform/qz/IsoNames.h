#pragma once
// The ISO 9660 name rules of levels 1 and 2 (QzCheckIsoName).

#include <cstdint>
#include <string>

namespace velto::qz {

// level 1: at most 8 characters, a dot and at most 3 more; level 1024: at
// most 31 characters with the dot. Only A-Z, 0-9, "_" and one dot. 1 valid,
// -1010 too long (or empty), -1011 a character not allowed, -6 another level.
std::int32_t CheckIsoName(const std::string& name, std::int32_t level);

}  // namespace velto::qz
