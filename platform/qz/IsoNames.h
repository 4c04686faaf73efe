#pragma once
// The ISO 9660 name rules of levels 1 and 2 (QzCheckIsoName).

#include <cstdint>
#include <string>

namespace velto::qz {

// Whether the engine can record a name (UTF-8, one component) in a file
// system of ISO level 1 or 2; it maps the name to the file system, lower
// case to upper case. Level 1: at most 8 characters, a dot and at most 3
// more, of letters, digits and "_". Level 1024: at most 31 characters with
// the dot, of the characters DOS takes (letters, digits, "_",
// "!#$%&'()-@^`{}~" and the Latin-1 letters and signs of its OEM code page).
// One dot at most. 1 valid, -1010 too long (or empty), -1011 a character the
// file system cannot hold (or no valid UTF-8), -6 another level.
std::int32_t CheckIsoName(const std::string& name, std::int32_t level);

// A level 1 name that stands on the disc as it is, in upper case: what a
// DVD player looks for in VIDEO_TS.
bool IsUpperCaseLevel1Name(const std::string& name);

}  // namespace velto::qz
