#pragma once
// Short (8.3) names of a folder's entries, for discs and programs that know
// only names of at most eight characters, a dot and three more.
//
// A name that already fits 8.3 (a base of 1 to 8 characters, at most one dot
// and an extension of at most 3, only letters, digits and the characters
// "$%'-_@~`!(){}^#&") is its own short name, in its own case. Any other name
// gets an alias in the Windows style: upper case, spaces and extra dots left
// out, other characters an 8.3 name cannot hold written as "_", the first
// characters of the base, "~" and a number, and the first three characters
// of the last extension: "Long file name.html" -> "LONGFI~1.HTM".
//
// Linux keeps no aliases, so they are worked out for the whole folder at
// once: the names that need one take numbers in the order of their bytes,
// each the smallest that no other entry's short name uses (letters compared
// in either case). An alias therefore stays the same as long as the folder's
// names do not change.

#include <map>
#include <string>
#include <vector>

namespace velto::qzsub {

bool FitsEightDotThree(const std::string& name);

// The short name of each of the folder's entries, by long name.
std::map<std::string, std::string> ShortNames(const std::vector<std::string>& folderEntries);

}  // namespace velto::qzsub
