/*
 * Makes a uniquely named folder under the system's temporary directory, writes and reads files in
 * it by relative name, and deletes the whole tree when the object goes. ScopedDataFolder owns such
 * a folder and points an environment variable at it. Its destructor puts the earlier value back
 * before the folder is removed.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velto::testing {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velto-test-XXXXXX").string();
  // mkdtemp fills in the six X's in place, so pattern holds the real path afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Given an error code, remove_all reports failure there instead of throwing from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = File(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string TempFolder::Read(std::string_view name) const {
  std::ifstream in(File(name), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

ScopedDataFolder::ScopedDataFolder() {
  // The flag keeps a variable that was set but empty apart from one that was not set.
  if (const char* previous = std::getenv("VELTODVD_HOME")) {
    previous_ = previous;
    hadPrevious_ = true;
  }
  ::setenv("VELTODVD_HOME", folder_.Path().c_str(), 1);
}

ScopedDataFolder::~ScopedDataFolder() {
  if (hadPrevious_)
    ::setenv("VELTODVD_HOME", previous_.c_str(), 1);
  else
    ::unsetenv("VELTODVD_HOME");
}

}  // namespace velto::testing
