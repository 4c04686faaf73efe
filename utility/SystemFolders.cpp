// Folders the system names: the temporary folder and the program-files folder.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Outputs.h"
#include "QzSub.h"
#include "platform/win/Registry.h"

int32_t GetWinTempPath(char* path) {
  const char* configured = std::getenv("TMPDIR");
  std::string folder = configured && *configured ? configured : "/tmp";
  if (folder.back() != '/') folder += '/';
  // Too long for the buffer: give the size it would need and leave it as it is.
  if (folder.size() + 1 > QZSUB_TEMP_PATH_SIZE) return velto::qzsub::Saturated(folder.size() + 1);
  velto::qzsub::WriteText(path, QZSUB_TEMP_PATH_SIZE, folder);
  return static_cast<std::int32_t>(folder.size());
}

namespace {

constexpr const char* kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kProgramFilesValue = "ProgramFilesDir";
constexpr std::uint32_t kProgramFilesBytes = 128;

// The registered folder, or nothing when the value is missing, too long or
// not a text. The key is opened with create semantics, as the system did.
std::string RegisteredProgramFiles() {
  using namespace velto::win;
  HKEY key = 0;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kWindowsKey, &key) != ERROR_SUCCESS) return {};
  char value[kProgramFilesBytes] = {};
  std::uint32_t type = REG_NONE;
  std::uint32_t size = sizeof value;
  const long result = RegQueryValueEx(key, kProgramFilesValue, &type, value, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return {};
  return std::string(value, strnlen(value, std::min<std::uint32_t>(size, sizeof value)));
}

}  // namespace

int32_t GetProgamFilesFolder(char* folder) {
  velto::qzsub::WriteText(folder, QZSUB_PROGRAM_FILES_SIZE, RegisteredProgramFiles() + "/");
  return 0;
}
