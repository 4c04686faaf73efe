#pragma once
// The component-version report (Help menu): one line per file the program is
// made of, with its version and length, so that support can see at once
// which build of each part a user runs.

#include <functional>
#include <optional>
#include <string>

#include "UtilityLibrary.h"

namespace velto {

// Reads a file's version; nothing when the file is missing or has none.
using ReadVersionFunction = std::function<std::optional<FileVersion>(const std::string& path)>;

// Where the report looks for its files.
struct ComponentFolders {
  std::string programFolder;  // the program and the libraries that lie beside it
  std::string programName;    // the program's file name
  std::string systemFolder;   // the system's shared libraries the program runs on
};

// "name   1.2.3.4   (3.145.728 Bytes)", or "name - Bestand niet gevonden"
// when the version of folder + name cannot be read.
std::string FileVersionLine(const std::string& folder, const std::string& name,
                            const ReadVersionFunction& readVersion);

// The whole report, lines separated by CR LF: the program and its
// libraries, an empty line, the system libraries.
std::string ComponentVersionReport(const ComponentFolders& folders,
                                   const ReadVersionFunction& readVersion);

// The folders of the running program.
ComponentFolders RunningComponentFolders();

// The version of a file: its version stamp, read by the utility library;
// for a system library without one, the version its file name carries
// (libQt6Core.so.6 installed as libQt6Core.so.6.4.2 is 6.4.2.0).
std::optional<FileVersion> ReadComponentVersion(const std::string& path);

// Shows the report of the running program in an information message.
void ShowComponentVersions();

}  // namespace velto
