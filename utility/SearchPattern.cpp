/*
 * Splits a path pattern into a folder and a last part, then tests the folder's entry names against
 * that part. ParseSearchPattern builds the SearchPattern, whose Matches compares exactly or hands
 * over to WildcardMatch. Both folder routines go through ForEachEntry, which lets its visitor end
 * the walk early. No state is kept between calls.
 */
#include "SearchPattern.h"

#include <dirent.h>

#include <memory>

#include "common/TextCodec.h"

namespace velto::qzsub {
namespace {

// Only A to Z are folded; longer UTF-8 sequences must agree byte for byte.
char FoldedCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The character of text at pos (a whole UTF-8 sequence).
std::string_view CharacterAt(std::string_view text, std::size_t pos) {
  return text.substr(pos, Utf8CharacterLength(text, pos));
}

bool SameCharacter(std::string_view a, std::string_view b) {
  if (a.size() != 1 || b.size() != 1) return a == b;
  return FoldedCase(a[0]) == FoldedCase(b[0]);
}

// Wildcard match, character by character; a "*" remembers where it stood so
// that a later mismatch can let it swallow one more character.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // With "a*bc" and "abbc", the star first takes nothing and "b" matches, but "c" meets the second
  // "b". The star then swallows one "b", and "bc" matches the rest.
  std::size_t p = 0, n = 0;
  std::size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    const std::string_view nameChar = CharacterAt(name, n);
    // Tested before the literal comparison, so a "*" in the pattern is a wildcard even where the
    // name holds a "*".
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || SameCharacter(CharacterAt(pattern, p), nameChar))) {
      p += pattern[p] == '?' ? 1 : CharacterAt(pattern, p).size();
      n += nameChar.size();
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      // Advances by a whole character, so matching never resumes inside a UTF-8 sequence.
      starN += CharacterAt(name, starN).size();
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// Calls visit with each entry's name until it returns false. False when the
// folder cannot be read.
template <class Visit>
bool ForEachEntry(const std::string& folder, Visit visit) {
  const std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(folder.c_str()));
  if (!directory) return false;
  // The name belongs to the directory stream and may be overwritten by the next readdir, so a
  // visitor that keeps it must copy it.
  while (const dirent* entry = ::readdir(directory.get()))
    if (!visit(entry->d_name)) break;
  return true;
}

}  // namespace

bool SearchPattern::HasWildcards() const { return name.find_first_of("*?") != std::string::npos; }

bool SearchPattern::Matches(std::string_view entry) const {
  if (!HasWildcards()) return entry == name;
  if (WildcardMatch(name, entry)) return true;
  // For "a*.*" and "Abc" the full match fails for want of a dot; without the ".*" the pattern is
  // "a*", which matches.
  const std::string_view pattern(name);
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         entry.find('.') == std::string_view::npos &&
         WildcardMatch(pattern.substr(0, pattern.size() - 2), entry);
}

std::string SearchPattern::EntryPath(std::string_view entry) const {
  return (folder == "/" ? folder : folder + "/") + std::string(entry);
}

std::optional<SearchPattern> ParseSearchPattern(std::string_view pattern) {
  if (pattern.empty() || pattern.back() == '/') return std::nullopt;
  const std::size_t slash = pattern.rfind('/');
  if (slash == std::string_view::npos) return SearchPattern{".", std::string(pattern)};
  // For "/x" the text before the slash is empty, so the root is named explicitly.
  const std::string_view folder = slash == 0 ? std::string_view("/") : pattern.substr(0, slash);
  return SearchPattern{std::string(folder), std::string(pattern.substr(slash + 1))};
}

std::optional<std::vector<std::string>> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (!ForEachEntry(folder, [&](const char* name) {
        names.emplace_back(name);
        return true;
      }))
    return std::nullopt;
  return names;
}

// Stops at the first match. An unreadable folder gives false, just like one without a match.
bool AnyEntryMatches(const SearchPattern& pattern) {
  bool found = false;
  ForEachEntry(pattern.folder, [&](const char* name) {
    found = pattern.Matches(name);
    return !found;
  });
  return found;
}

}  // namespace velto::qzsub
