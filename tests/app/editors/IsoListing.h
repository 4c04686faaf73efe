#pragma once
// Reading an ISO image from outside the program, the way the tests do:
// xorriso reads each tree of it (Rock Ridge, Joliet, ISO 9660) whole, and
// libcdio's iso-info lists a tree with each item's date to the second
// (the Joliet names where there are any, the Rock Ridge names with
// "--no-joliet"; it cuts long Rock Ridge names short). The tools are
// installed by scripts/deps; a missing one fails the test.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace velto::testing {

// One item of an "iso-info -l" listing, by its path from the root (a
// folder's ending in "/").
struct ListedItem {
  bool folder = false;
  std::int64_t sector = 0;
  std::int64_t size = 0;
  std::string date;
  std::string path;
};

// The items of the listing, "." and ".." left out. A folder's block is
// known by the sector of its "." item, not by its heading, which iso-info
// cuts short for long names.
inline std::vector<ListedItem> ParseListing(const std::string& listing) {
  static const std::regex kItem(
      R"(^  ([d-])\S*.*\[LSN +(\d+)\] +(\d+) (\w{3} [ \d]\d \d{4} \d\d:\d\d:\d\d)  (.*)$)");
  std::vector<ListedItem> items;
  std::map<std::int64_t, std::string> folders;  // by sector, the root's ""
  std::istringstream lines(listing);
  std::string folder;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, kItem)) continue;
    const std::int64_t sector = std::stoll(match[2]);
    if (match[5] == ".") {
      folder = folders.emplace(sector, std::string()).first->second;
      continue;
    }
    if (match[5] == "..") continue;
    const bool isFolder = match[1] == "d";
    const std::string path = folder + std::string(match[5]) + (isFolder ? "/" : "");
    if (isFolder) folders[sector] = path;
    items.push_back({isFolder, sector, std::stoll(match[3]), match[4], path});
  }
  return items;
}

inline std::string BytesAt(const std::string& path, std::int64_t offset, std::int64_t count) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(count), '\0');
  file.seekg(offset);
  file.read(bytes.data(), static_cast<std::streamsize>(count));
  return file ? bytes : std::string("(unreadable)");
}

// The output of a tool the tests need (scripts/deps installs it); a missing
// tool fails the test.
inline std::string ToolOutput(const char* tool, const QStringList& arguments) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) {
    ADD_FAILURE() << tool << " is missing: run scripts/deps";
    return std::string();
  }
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TZ", "UTC");  // dates as the disc holds them
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << tool;
  EXPECT_EQ(process.exitCode(), 0) << tool << " " << arguments.join(' ').toStdString();
  return process.readAllStandardOutput().toStdString();
}

// One item of a tree of an image as xorriso reads it, by its path from the
// root (a folder's ending in "/"); a file with the sector its data begin at.
struct TreeItem {
  std::string path;
  std::int64_t sector = -1;
  std::int64_t size = 0;
};

// A tree of the image as xorriso reads it: read_fs "any" gives the Rock
// Ridge names, "norock" the Joliet names (where there are any), "ecma119"
// the ISO 9660 names as they stand on the disc (with their versions).
// Sorted by path.
inline std::vector<TreeItem> ReadTree(const std::string& image, const char* readFs) {
  const std::string output = ToolOutput("xorriso", {"-read_fs",
                                                    readFs,
                                                    "-ecma119_map",
                                                    "unmapped",
                                                    "-joliet_map",
                                                    "stripped",
                                                    "-indev",
                                                    QString::fromStdString(image),
                                                    "-find",
                                                    "/",
                                                    "-type",
                                                    "d",
                                                    "-exec",
                                                    "lsdl",
                                                    "--",
                                                    "-find",
                                                    "/",
                                                    "-type",
                                                    "f",
                                                    "-exec",
                                                    "report_lba",
                                                    "--"});
  static const std::regex kFolder(R"(^d\S+ +\d+ +\S+ +\S+ +\d+ .* '/(.*)'$)");
  static const std::regex kFile(R"(^File data lba: +\d+ *, *(\d+) *, *\d+ *, *(\d+) *, *'/(.*)'$)");
  const auto unquoted = [](std::string path) {
    for (std::size_t at; (at = path.find("'\"'\"'")) != std::string::npos;)
      path.replace(at, 5, "'");
    return path;
  };
  std::vector<TreeItem> items;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, kFolder) && match[1].length() > 0)
      items.push_back({unquoted(match[1]) + "/"});
    else if (std::regex_match(line, match, kFile))
      items.push_back({unquoted(match[3]), std::stoll(match[1]), std::stoll(match[2])});
  }
  std::sort(items.begin(), items.end(),
            [](const TreeItem& a, const TreeItem& b) { return a.path < b.path; });
  return items;
}

inline std::vector<std::string> PathsOf(const std::vector<TreeItem>& items) {
  std::vector<std::string> paths;
  for (const TreeItem& item : items) paths.push_back(item.path);
  return paths;
}

}  // namespace velto::testing
