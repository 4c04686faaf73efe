/*
 * Takes apart and completes paths written with "/", and looks up the stored spelling of their
 * names on disk. Only LongPathName reads the file system; the others work on the text alone, and
 * NameStart keeps dots in folder names from being taken for an extension.
 */
#include "PathText.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "NumberFormat.h"
#include "common/TextCase.h"

namespace velto {
namespace {

std::size_t NameStart(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// The name of `component` as stored in `folder`: itself when an entry of
// that exact name exists, else the one entry that differs from it only in
// case, else the component as given.
std::string StoredName(const std::filesystem::path& folder, const std::string& component) {
  std::error_code error;
  // The dot names are kept as they are, since they are steps in the path and not entries to look
  // up.
  if (component == "." || component == ".." || std::filesystem::exists(folder / component, error)) {
    return component;
  }
  std::vector<std::string> matches;
  // A folder that cannot be opened gives an empty listing through the error code, so the component
  // comes back as given.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (EqualsIgnoringCase(name, component)) matches.push_back(name);
  }
  // Two entries such as "Disc" and "DISC" both match "disc", and neither is preferred.
  return matches.size() == 1 ? matches.front() : component;
}

}  // namespace

std::string AddBackslash(std::string_view path) {
  std::string text(path);
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

std::string FileNameOfPath(std::string_view path) {
  return std::string(path.substr(NameStart(path)));
}

std::string FileExtension(std::string_view nameOrPath) {
  std::string_view name = nameOrPath.substr(NameStart(nameOrPath));
  auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string NumberedFileName(std::string_view nameOrPath, int n) {
  std::string text(nameOrPath);
  // The number goes before the first dot of the name, not the last: "a.b/disc.tar.gz" with 12
  // becomes "a.b/disc 12.tar.gz".
  auto dot = text.find('.', NameStart(text));
  text.insert(dot == std::string::npos ? text.size() : dot, " " + FormatNumber(n, "00"));
  return text;
}

std::string LongPathName(std::string_view path) {
  if (path.starts_with("//")) return std::string(path);
  bool absolute = path.starts_with("/");
  // A relative path is looked up from the current folder, but "." does not enter the result.
  std::filesystem::path folder = absolute ? std::filesystem::path("/") : std::filesystem::path(".");
  std::string result = absolute ? "/" : "";
  std::size_t start = absolute ? 1 : 0;
  // Equality is allowed so that a path ending in "/" takes one last pass with an empty component,
  // which leaves through the break.
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    std::string component(path.substr(start, end - start));
    std::string stored = component.empty() ? component : StoredName(folder, component);
    result += stored;
    // The next component is looked up under the corrected name, since the typed spelling may not
    // exist on a case-sensitive file system.
    folder /= stored;
    if (slash == std::string_view::npos) break;
    result += '/';
    start = slash + 1;
  }
  return result;
}

}  // namespace velto
