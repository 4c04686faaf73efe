/*
 * Works out the data folder from the environment on each call, so a changed variable takes effect
 * at once, and builds paths inside it. A variable set to nothing counts as unset.
 */
#include "DataFolder.h"

#include <cstdlib>
#include <filesystem>

namespace velto {
namespace {

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string();
}

}  // namespace

std::string DataFolder() {
  std::string folder = FromEnvironment("VELTODVD_HOME");
  if (folder.empty()) {
    std::string base = FromEnvironment("XDG_DATA_HOME");
    if (base.empty()) {
      std::string home = FromEnvironment("HOME");
      base = (home.empty() ? std::string("/tmp") : home) + "/.local/share";
    }
    folder = base + "/VeltoDVD";
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // A folder that cannot be created is not reported here; its path is returned all the same.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder;
}

std::string DataPath(const std::string& name) { return DataFolder() + "/" + name; }

}  // namespace velto
