/*
 * Words the free space of a path's file system, and finds that system's mount point by climbing
 * the folders and comparing device numbers. The measuring function is passed in, so the text can
 * be built without the utility library.
 */
#include "FreeSpace.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "SizeFormat.h"
#include "TextTemplates.h"
#include "UtilityLibrary.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

bool DeviceOf(const fs::path& path, dev_t& device) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  device = info.st_dev;
  return true;
}

// The path itself when it exists, else its nearest existing parent.
fs::path NearestExisting(fs::path path) {
  // With an error code, exists does not throw; a folder it cannot examine counts as absent and the
  // climb goes on, at the latest to the root.
  std::error_code error;
  while (!fs::exists(path, error) && path.has_relative_path()) path = path.parent_path();
  return path;
}

}  // namespace

std::string VolumeName(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : fs::path(path), error);
  if (error) return "/";
  fs::path folder = NearestExisting(absolute.lexically_normal());
  dev_t device{};
  if (!DeviceOf(folder, device)) return "/";
  // The mount point is the highest folder that still lies on the same device.
  while (folder.has_relative_path()) {
    // With /home on a device of its own, /home/a/b climbs to /home and stops there, because "/"
    // has another device number.
    fs::path parent = folder.parent_path();
    dev_t parentDevice{};
    if (!DeviceOf(parent, parentDevice) || parentDevice != device) break;
    folder = parent;
  }
  std::string name = folder.string();
  if (name.size() > 1 && name.back() == '/') name.pop_back();
  return name;
}

std::string FreeSpaceText(const std::string& path, const VolumeFreeKBFunction& volumeFreeKB) {
  std::int32_t kilobytes = volumeFreeKB(path);
  // Both special answers must be caught before formatting, or they would be shown as sizes.
  if (kilobytes == kUnmeasurableNetworkVolumeKB) return "Vrije ruimte op extern station onbekend";
  if (kilobytes == kInvalidPathKB) return "Ongeldige map- of bestandsnaam";
  return FormatText3("%1 vrij op %2", FormatKB(kilobytes), VolumeName(path), "");
}

std::string FreeSpaceText(const std::string& path) {
  return FreeSpaceText(path, [](const std::string& measured) {
    return UtilityLibrary::Instance().VolumeFreeKB(measured);
  });
}

}  // namespace velto
