#pragma once
// Which versions of the system's programs, robotics modules, engine files,
// job server and backup plug-in are installed. Versions are read from the
// files' version stamps through the utility library's ReadFileInfo; a file
// without one is "Not Installed" ("?.?.?.?" for the backup lines).

#include <functional>
#include <optional>
#include <string>

namespace velto::report {

// A file's version text "a.b.c.d", or nothing when it has no stamp.
using FileVersionReader = std::function<std::optional<std::string>(const std::string& path)>;

// Where the products lie when the registry names no folder: the main
// application beside this program, its writable files in the data folder.
struct ProductFolders {
  std::string programFolder;  // ends with "/"
  std::string dataFolder;     // ends with "/"
};

struct SoftwareVersions {
  bool mainApplicationFound = false;
  bool sdkEdition = false;
  bool networkEdition = false;
  bool sureThingFound = false;
  std::string installPath;
  std::string lines;  // the software lines of the report, in their order
};

struct BackupPluginVersions {
  bool pluginFound = false;
  std::string lines;
};

// "AppPath" / "DataPath" of "Software\Calvora\<product>" (at most 250 bytes),
// with a "/" at the end.
std::optional<std::string> GetProductAppPath(const std::string& product);
std::optional<std::string> GetProductDataPath(const std::string& product);

// The main application's folder and data folder: the registry's, else the
// folders this installation uses.
std::optional<std::string> MainApplicationFolder(const ProductFolders& folders);
std::string MainApplicationDataFolder(const ProductFolders& folders);

SoftwareVersions CollectSoftwareVersions(const ProductFolders& folders,
                                         const FileVersionReader& version);
BackupPluginVersions CollectBackupPluginVersions(const FileVersionReader& version);

// The version through the utility library's ReadFileInfo, loaded from
// programFolder; nothing for every file when the library is missing.
FileVersionReader UtilityLibraryVersionReader(const std::string& programFolder);

}  // namespace velto::report
