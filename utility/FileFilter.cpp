/*
 * Turns a filter text of descriptions and patterns separated by "|" into pairs, and derives from
 * them Qt's name filters and the extension for a saved name. ParseFilter comes first; the other
 * routines rely on each pair having at least one pattern. "Logs (*.log)|*.log;*.txt" becomes "Logs
 * (*.log *.txt)" with the default extension "log".
 */
#include "FileFilter.h"

#include "DialogSupport.h"

namespace velto::qzsub {
namespace {

constexpr std::size_t kLongestDefaultExtension = 3;

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    parts.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// A description's own "(*.log)" gives way to the patterns in Qt's form.
QString DescriptionWithoutPatterns(const std::string& description) {
  QString text = ToQString(description).trimmed();
  if (text.endsWith(')')) {
    // A description that is nothing but "(*.log)" has its bracket at 0 and is kept, so it does not
    // end up empty.
    const qsizetype open = text.lastIndexOf('(');
    if (open > 0) text = text.left(open).trimmed();
  }
  return text;
}

}  // namespace

std::vector<FilterPair> ParseFilter(std::string_view filter) {
  const std::vector<std::string> parts = Split(filter, '|');
  std::vector<FilterPair> pairs;
  // Stops before a last part without a partner, such as the empty one after the closing "|" of
  // "Log|*.log|".
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    FilterPair pair{parts[i], {}};
    for (const std::string& pattern : Split(parts[i + 1], ';'))
      if (!pattern.empty()) pair.patterns.push_back(pattern);
    // Dropping pairs without patterns is what lets DefaultExtension call front() on the first
    // pair's patterns.
    if (!pair.patterns.empty()) pairs.push_back(std::move(pair));
  }
  return pairs;
}

std::string DefaultExtension(const std::vector<FilterPair>& pairs) {
  if (pairs.empty()) return {};
  const std::string& pattern = pairs.front().patterns.front();
  if (pattern.rfind("*.", 0) != 0) return {};
  // At most three characters are taken: "*.html" gives "htm". "*.*" leaves "*", which the next
  // check refuses.
  const std::string extension = pattern.substr(2, kLongestDefaultExtension);
  if (extension.empty() || extension.find_first_of("*?.") != std::string::npos) return {};
  return extension;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  // Any dot in the name counts as an extension, also the first one of ".profile"; dots in folder
  // names do not.
  if (extension.empty() || path.find('.', nameStart) != std::string::npos ||
      nameStart == path.size())
    return path;
  return path + "." + extension;
}

QStringList NameFilters(const std::vector<FilterPair>& pairs) {
  QStringList filters;
  for (const FilterPair& pair : pairs) {
    QStringList patterns;
    // As a wildcard "*.*" would miss names without a dot, so it becomes "*".
    for (const std::string& pattern : pair.patterns)
      patterns << (pattern == "*.*" ? QStringLiteral("*") : ToQString(pattern));
    filters << DescriptionWithoutPatterns(pair.description) + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

}  // namespace velto::qzsub
