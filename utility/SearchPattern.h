#pragma once
// Search patterns of the directory routines: a folder taken as it stands and
// a last part that may hold "*" (any run of characters) and "?" (any one
// character). A pattern with wildcards matches letters in either case, as
// the file searches of the system's Windows days did, and a final ".*" also
// matches a name without a dot, so "*.*" finds every entry. A last part
// without wildcards names exactly one entry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::qzsub {

struct SearchPattern {
  std::string folder;  // "." for a pattern without a folder
  std::string name;    // the last part
  bool HasWildcards() const;
  bool Matches(std::string_view entry) const;
  // The path of one of the folder's entries.
  std::string EntryPath(std::string_view entry) const;
};

// Splits a pattern at its last "/". Nothing to search (nullopt) when the
// pattern is empty or ends with "/", as "/" does.
std::optional<SearchPattern> ParseSearchPattern(std::string_view pattern);

// The names of all the folder's entries, "." and ".." included; nullopt
// when the folder cannot be read.
std::optional<std::vector<std::string>> FolderEntries(const std::string& folder);

// Whether any entry of the pattern's folder matches it.
bool AnyEntryMatches(const SearchPattern& pattern);

}  // namespace velto::qzsub
