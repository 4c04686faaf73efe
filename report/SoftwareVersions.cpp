/*
 * Builds the version lines of the report for the main application, its modules, the job server and
 * the backup plug-in. Folders come from the registry, with a fallback for the main application,
 * and each file's version comes from a reader function passed in by the caller. The two Collect
 * functions append their lines in a fixed order and write a placeholder where a folder or version
 * is missing, so the number of program lines stays the same. UtilityLibraryVersionReader makes a
 * reader that fits both.
 */
#include "SoftwareVersions.h"

#include <dlfcn.h>
#include <unistd.h>
#include <vector>

#include "SourceFiles.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"

namespace velto::report {
namespace {

using win::HKEY_LOCAL_MACHINE;

// Used for the software lines; the backup lines use the question marks below.
constexpr const char* kNotInstalled = "Not Installed";
constexpr const char* kUnknownVersion = "?.?.?.?";
constexpr std::size_t kVersionChars = 19;
constexpr std::size_t kPluginVersionChars = 49;
constexpr std::size_t kProductPathBytes = 250;
constexpr std::size_t kPluginPathBytes = 260;
constexpr const char* kSureThingLibrary = "/opt/SureThing Shared/stcd3control.so";

// Each format must hold exactly one %s, which AppendLines fills with the version. A double line
// break in a table's last entry sets the group off with an empty line.
struct VersionLine {
  const char* format;
  const char* file;
};

// The main application and its robotics modules, in the folder of the
// main application.
constexpr VersionLine kMainLines[] = {
    {"Qzrobo (Velto) Version: %s\n", "libQzRobo.so"},
    {"QzroboMCPLUS (Velto) Version: %s\n", "libQzRoboMCPLUS.so"},
    {"QzroboMC (Velto) Version: %s\n", "libQzRoboMC.so"},
    {"QzroboGRANDEPLUS (Velto) Version: %s\n", "libQzRoboGRANDEPLUS.so"},
    {"QzroboTOP (Velto) Version: %s\n", "libQzRoboTOP.so"},
    {"Robo (Velto) Version: %s\n\n", "libRobo.so"},
};

// The job server's files, in its folder; its own copy of the robotics
// interface library is the one it runs.
constexpr VersionLine kServerLines[] = {
    {"CTBurn Version: %s\n", "CTBurn"},
    {"CTBurn JobProcessor Version: %s\n", "libJobProcessor.so"},
    {"CTBurn Qzrobo Version: %s\n", "libQzRobo.so"},
    {"QzroboMCPLUS (CTBurn) Version: %s\n", "libQzRoboMCPLUS.so"},
    {"QzroboMC (CTBurn) Version: %s\n", "libQzRoboMC.so"},
    {"QzroboTOP (CTBurn) Version: %s\n", "libQzRoboTOP.so"},
    {"Robo (CTBurn) Version: %s\n", "libRobo.so"},
    {"CTBurn QZSDK Version: %s\n\n", "libqzsdkpls.so"},
};

// The recording engine and its companion files lie beside the main
// application on this system.
constexpr VersionLine kEngineLines[] = {
    {"QzEngine Version: %s\n", "libQz.so"},
    {"QzDrv.dll Version: %s\n", "libqzdrv.so"},
    {"QzMas.dll Version: %s\n", "libqzmas.so"},
    {"QzWave.dll Version: %s\n", "libqzwave.so"},
    {"QzHelp20.dll Version: %s\n\n", "qzhelp20.ko"},
};

// The leading slash is needed because the plug-in folder is read through RegistryText, which adds
// none, unlike ProductValue.
constexpr const char* kPluginFiles[] = {"/CTRobot.dll", "/CTRobotMC.dll", "/CTRobotStr.dll"};

// An empty folder stays empty. Turning it into "/" would point at the root of the file system.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::optional<std::string> RegistryText(const std::string& key, const std::string& name,
                                        std::size_t maxBytes) {
  win::HKEY handle = 0;
  if (win::RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, &handle) != win::ERROR_SUCCESS)
    return std::nullopt;
  // The extra zero byte is kept out of the size given to the query, so even a value that fills all
  // maxBytes ends with a NUL.
  std::vector<char> buffer(maxBytes + 1, '\0');
  std::uint32_t size = static_cast<std::uint32_t>(maxBytes);
  std::uint32_t type = 0;
  const long result = win::RegQueryValueEx(handle, name, &type, buffer.data(), &size);
  // Closed before the result is judged, so the failing path releases the key as well.
  win::RegCloseKey(handle);
  if (result != win::ERROR_SUCCESS || type != win::REG_SZ) return std::nullopt;
  return std::string(buffer.data());
}

std::optional<std::string> ProductValue(const std::string& product, const char* name) {
  auto value = RegistryText("Software\\Calvora\\" + product, name, kProductPathBytes);
  // An empty value counts as missing, which lets callers use their fallback instead of an empty
  // folder.
  if (!value || value->empty()) return std::nullopt;
  return WithSlash(*value);
}

std::string VersionOr(const FileVersionReader& version, const std::string& path,
                      const char* missing, std::size_t maxChars) {
  const auto text = version(path);
  return text ? CutText(*text, maxChars) : std::string(missing);
}

void AppendLines(std::string& lines, const VersionLine* table, std::size_t count,
                 const std::optional<std::string>& folder, const FileVersionReader& version) {
  // Without a folder no file is read, but each line is still written as "Not Installed".
  for (std::size_t i = 0; i < count; ++i) {
    const std::string text =
        folder ? VersionOr(version, *folder + table[i].file, kNotInstalled, kVersionChars)
               : kNotInstalled;
    lines += Format(table[i].format, text.c_str());
  }
}

enum class ServerEdition { None, Sdk, Network };

// The server folder is handed back through the parameter and may be set even when the result is
// None, for example when only the data path is missing. The caller must then drop it.
ServerEdition JobServerEdition(std::optional<std::string>& serverFolder) {
  serverFolder = GetProductAppPath("CTBurn");
  const auto dataFolder = GetProductDataPath("CTBurn");
  if (!serverFolder || !dataFolder) return ServerEdition::None;
  // The file name can be appended directly because ProductValue ends the folder with a slash. The
  // last argument is the default, so a setup file without SERVER_VERSION counts as the network
  // edition.
  const std::string edition = CutText(
      win::ReadProfileString(*dataFolder + "CTSETUP.INI", "CTBurn_Settings", "SERVER_VERSION",
                             "NW_VERSION"),
      50);
  if (edition == "SDK_VERSION") return ServerEdition::Sdk;
  if (edition == "NW_VERSION") return ServerEdition::Network;
  // An edition text other than the two known ones is treated as no server at all.
  return ServerEdition::None;
}

}  // namespace

std::optional<std::string> GetProductAppPath(const std::string& product) {
  return ProductValue(product, "AppPath");
}

std::optional<std::string> GetProductDataPath(const std::string& product) {
  return ProductValue(product, "DataPath");
}

std::optional<std::string> MainApplicationFolder(const ProductFolders& folders) {
  // A registered folder is taken without looking for the program in it. Only the fallback folder
  // must really contain the file.
  if (auto registered = GetProductAppPath("VeltoDVD")) return registered;
  const std::string beside = WithSlash(folders.programFolder);
  if (!beside.empty() && ::access((beside + "VeltoDVD").c_str(), F_OK) == 0) return beside;
  return std::nullopt;
}

std::string MainApplicationDataFolder(const ProductFolders& folders) {
  // Unlike MainApplicationFolder, this always gives a text, and the fallback is not checked for
  // existence.
  return GetProductDataPath("VeltoDVD").value_or(WithSlash(folders.dataFolder));
}

SoftwareVersions CollectSoftwareVersions(const ProductFolders& folders,
                                         const FileVersionReader& version) {
  SoftwareVersions software;
  const auto app = MainApplicationFolder(folders);
  software.mainApplicationFound = app.has_value();
  // Empty when the application was not found; the path line is written all the same.
  software.installPath = CutText(app.value_or(std::string{}), 250);
  const std::string mainVersion =
      app ? VersionOr(version, *app + "VeltoDVD", kNotInstalled, kVersionChars) : kNotInstalled;
  std::string& lines = software.lines;
  lines += Format("VeltoDVD Version: %s\n", mainVersion.c_str());
  lines += Format("VeltoDVD Install Path: %s\n", software.installPath.c_str());
  AppendLines(lines, kMainLines, std::size(kMainLines), app, version);

  // This library is looked up at one fixed path and not through the registry.
  const auto sureThing = version(kSureThingLibrary);
  software.sureThingFound = sureThing.has_value();
  // The pointer from c_str() belongs to a temporary that lives until the whole statement ends, so
  // Format can still read it. Keeping the pointer in a variable would leave it dangling.
  lines += Format("SureThing Version: %s\n\n",
                  sureThing ? CutText(*sureThing, kVersionChars).c_str() : kNotInstalled);

  std::optional<std::string> server;
  const ServerEdition edition = JobServerEdition(server);
  software.sdkEdition = edition == ServerEdition::Sdk;
  software.networkEdition = edition == ServerEdition::Network;
  if (software.sdkEdition) lines += "** CTBURN SDK Version Installed **\n";
  if (software.networkEdition) lines += "** CTBURN Network Software Version Installed **\n";
  // A folder may have been found although no edition was recognised. Clearing it makes all the
  // server lines read "Not Installed", in step with the two edition flags.
  if (edition == ServerEdition::None) server.reset();
  AppendLines(lines, kServerLines, std::size(kServerLines), server, version);
  AppendLines(lines, kEngineLines, std::size(kEngineLines), app, version);
  return software;
}

BackupPluginVersions CollectBackupPluginVersions(const FileVersionReader& version) {
  BackupPluginVersions backup;
  // This version is the registry text itself; no file is opened for it.
  const std::string retrospect =
      CutText(RegistryText("SOFTWARE\\Dantz\\Retrospect\\7.0", "Version", 50)
                  .value_or(kUnknownVersion),
              kPluginVersionChars);
  backup.lines += Format("Retrospect Version: %s\n", retrospect.c_str());

  const auto retrospectPath = RegistryText(
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Retrospect.exe", "Path", 260);
  const std::string rdu =
      retrospectPath ? VersionOr(version, *retrospectPath + "/rdu.rpx", kUnknownVersion,
                                 kPluginVersionChars)
                     : kUnknownVersion;
  backup.lines += Format("Retrospect RDU Version: %s\n", rdu.c_str());

  const auto plugin =
      RegistryText("SOFTWARE\\Calvora\\CTRobot\\Retrospect", "AppPath", kPluginPathBytes);
  // Tells only that the registry names a folder. The files in it may still be without a version.
  backup.pluginFound = plugin.has_value();
  // The lines share one label, so only their order tells which file each belongs to.
  for (const char* file : kPluginFiles) {
    const std::string text = plugin ? VersionOr(version, *plugin + file, kUnknownVersion,
                                                kPluginVersionChars)
                                    : kUnknownVersion;
    backup.lines += Format("CTRobot Version: %s\n", text.c_str());
  }
  return backup;
}

FileVersionReader UtilityLibraryVersionReader(const std::string& programFolder) {
  using ReadFileInfoRoutine = int32_t (*)(const char*, int32_t*, int32_t*, int32_t*, int32_t*);
  // RTLD_NOW resolves the library's symbols while loading, so an unusable library fails here and
  // not during a later call.
  void* library = ::dlopen((WithSlash(programFolder) + "libQzSub.so").c_str(), RTLD_NOW);
  // A bare name makes the loader search its usual places.
  if (!library) library = ::dlopen("libQzSub.so", RTLD_NOW);
  auto* routine =
      library ? reinterpret_cast<ReadFileInfoRoutine>(::dlsym(library, "ReadFileInfo")) : nullptr;
  // The library stays loaded for the rest of the run, as the program binds it.
  return [routine](const std::string& path) -> std::optional<std::string> {
    int32_t major = 0, minor = 0, build = 0, revision = 0;
    // A null routine, from a missing library or symbol, and a result of 0 both mean no version.
    // The returned reader can thus be called in any case.
    if (!routine || routine(path.c_str(), &major, &minor, &build, &revision) == 0)
      return std::nullopt;
    return Format("%d.%d.%d.%d", major, minor, build, revision);
  };
}

}  // namespace velto::report
