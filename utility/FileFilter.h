#pragma once
// The filter text of the open and save dialogs: pairs of a description and
// its patterns, each followed by "|" ("Logbestand (*.log)|*.log|"), several
// patterns of one pair separated by ";".

#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace velto::qzsub {

struct FilterPair {
  std::string description;
  std::vector<std::string> patterns;
};

// The complete pairs of the text; a description without patterns is dropped.
std::vector<FilterPair> ParseFilter(std::string_view filter);

// The extension given to a name chosen without one: what follows "*." in
// the first pattern, at most three characters; empty when that is no plain
// extension ("*.*", "*").
std::string DefaultExtension(const std::vector<FilterPair>& pairs);

// The path with "." and the extension added when its file name has no
// extension of its own.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// The pairs as Qt's name filters: "Logbestand (*.log)"; "*.*" means every file.
QStringList NameFilters(const std::vector<FilterPair>& pairs);

}  // namespace velto::qzsub
