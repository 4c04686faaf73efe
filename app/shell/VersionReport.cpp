/*
 * Builds a text listing of the program's files and the system libraries it runs on, each with its
 * version and size, and shows it in a message box. ShowComponentVersions finds the folders of the
 * running process, and ComponentVersionReport then makes one line per file through
 * FileVersionLine. The version reader is passed in as a function, while the file length is read
 * straight from the disk. Nothing is kept between calls.
 */
#include "VersionReport.h"

#include <dlfcn.h>

#include <QtGlobal>

#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "MessageBox.h"
#include "MessageButtons.h"
#include "NumberFormat.h"
#include "PathText.h"
#include "TextFields.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

// The libraries that lie beside the program: the recording engine, the
// robotics interface and its modules, the utility library.
constexpr std::array<const char*, 6> kProgramLibraries = {"libqzsdkpls.so",     "libRobo.so",
                                                          "libQzRoboMCPLUS.so", "libQzRobo.so",
                                                          "libQz.so",           "libQzSub.so"};
// The system libraries the program runs on; the C++ run-time library among them.
constexpr std::array<const char*, 5> kSystemLibraries = {
    "libc.so.6", "libstdc++.so.6", "libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6"};

std::string VersionText(const FileVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.build) + "." + std::to_string(version.revision);
}

// The version numbers after ".so." in a shared library's file name.
std::optional<FileVersion> VersionOfLibraryName(const std::string& name) {
  auto so = name.find(".so.");
  if (so == std::string::npos) return std::nullopt;
  std::string rest = name.substr(so + 4);
  std::array<std::int32_t, 4> parts{};
  // Parts the name lacks stay 0, and anything after the fourth is ignored.
  for (std::size_t i = 0; i < parts.size() && !rest.empty(); ++i) {
    auto dot = rest.find('.');
    std::string part = rest.substr(0, dot);
    // One part that is not a plain number rejects the whole name, so no half-read version is
    // returned.
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    parts[i] = static_cast<std::int32_t>(LeadingNumber(part));
    rest = dot == std::string::npos ? std::string() : rest.substr(dot + 1);
  }
  return FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

std::string FolderOfLoadedObject(const void* address) {
  // dladdr finds the loaded object whose memory holds the address; it returns 0 when there is
  // none, and the folder is then empty.
  Dl_info info{};
  if (::dladdr(address, &info) == 0 || !info.dli_fname) return std::string();
  return AddBackslash(fs::path(info.dli_fname).parent_path().string());
}

}  // namespace

std::string FileVersionLine(const std::string& folder, const std::string& name,
                            const ReadVersionFunction& readVersion) {
  std::string path = AddBackslash(folder) + name;
  std::optional<FileVersion> version = readVersion(path);
  std::error_code error;
  // The error_code form does not throw, so a missing file ends in the "not found" line. That line
  // also stands for an existing file without a readable version.
  auto length = fs::file_size(path, error);
  if (!version || error) return name + " - " + "Bestand niet gevonden";
  return name + "   " + VersionText(*version) + "   (" +
         FormatNumber(static_cast<double>(length), "#,###,##0 Bytes") + ")";
}

std::string ComponentVersionReport(const ComponentFolders& folders,
                                   const ReadVersionFunction& readVersion) {
  std::vector<std::string> lines;
  lines.push_back(FileVersionLine(folders.programFolder, folders.programName, readVersion));
  for (const char* name : kProgramLibraries)
    lines.push_back(FileVersionLine(folders.programFolder, name, readVersion));
  lines.emplace_back();
  for (const char* name : kSystemLibraries)
    lines.push_back(FileVersionLine(folders.systemFolder, name, readVersion));
  std::string report;
  // The separator goes before each line but the first, so the report has no CR LF at its end; the
  // empty entry becomes the blank line between the groups.
  for (std::size_t i = 0; i < lines.size(); ++i) report += (i ? "\r\n" : "") + lines[i];
  return report;
}

ComponentFolders RunningComponentFolders() {
  ComponentFolders folders;
  std::error_code error;
  // On Linux this link names the running executable, whatever the current directory is. If it
  // cannot be read, folder and name stay empty.
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    folders.programFolder = AddBackslash(program.parent_path().string());
    folders.programName = program.filename().string();
  }
  // The address of a Qt Core function leads to the folder that library was loaded from; the report
  // looks for libc and the others there too.
  folders.systemFolder = FolderOfLoadedObject(reinterpret_cast<const void*>(&qVersion));
  return folders;
}

std::optional<FileVersion> ReadComponentVersion(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  if (auto stamped = UtilityLibrary::Instance().ReadFileInfo(path)) return stamped;
  // The library is usually reached by a short link name, so the link is resolved first to get the
  // real file's name. A failure gives an empty path and thus no version.
  return VersionOfLibraryName(fs::canonical(path, error).filename().string());
}

void ShowComponentVersions() {
  ShowMessage(ComponentVersionReport(RunningComponentFolders(), ReadComponentVersion),
              MbIconInformation);
}

}  // namespace velto
