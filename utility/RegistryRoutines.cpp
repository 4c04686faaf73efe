// File types, binary values and the CD drives' settings in the registry store.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DriveSettings9x.h"
#include "Outputs.h"
#include "QzSub.h"
#include "platform/win/FileAssociation.h"
#include "platform/win/Registry.h"

namespace {

using namespace velto::win;

constexpr std::int32_t kFailed = -1;
constexpr std::int32_t kOnNt = -1;

// An opened key that closes itself.
class Key {
public:
  Key() = default;
  ~Key() { Close(); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  long Create(HKEY parent, const std::string& path) {
    Close();
    return RegCreateKeyEx(parent, path, &key_);
  }
  long Open(HKEY parent, const std::string& path) {
    Close();
    return RegOpenKeyEx(parent, path, &key_);
  }
  long Close() {
    if (!key_) return ERROR_SUCCESS;
    const long status = RegCloseKey(key_);
    // Cleared even when the close failed, so the destructor never closes the same handle a second
    // time.
    key_ = 0;
    return status;
  }
  HKEY Handle() const { return key_; }

private:
  HKEY key_ = 0;
};

std::string Text(const char* text) { return std::string(velto::qzsub::TextArgument(text)); }

long SetDefaultText(const std::string& path, const std::string& value) {
  Key key;
  if (const long status = key.Create(HKEY_CLASSES_ROOT, path)) return status;
  if (const long status = RegSetValueEx(key.Handle(), "", REG_SZ, value.data(),
                                        static_cast<std::uint32_t>(value.size())))
    return status;
  // Closed explicitly so that a failing close reaches the caller; the destructor would discard its
  // status.
  return key.Close();
}

// The 1-byte value into the low byte of *value; false when it cannot be read.
bool ReadLowByte(HKEY key, const char* name, std::int32_t* value) {
  // One byte of room is offered and exactly one byte must come back, so an empty value fails as
  // well as a longer one. On failure *value stays as it was. The upper three bytes are always
  // kept: 0x1234 with a stored 0x01 becomes 0x1201.
  std::uint8_t byte = 0;
  std::uint32_t size = 1;
  if (!value || RegQueryValueEx(key, name, nullptr, &byte, &size) != ERROR_SUCCESS || size != 1)
    return false;
  *value = static_cast<std::int32_t>((static_cast<std::uint32_t>(*value) & ~0xFFu) | byte);
  return true;
}

void WriteLowByte(HKEY key, const char* name, const std::int32_t* value) {
  if (!value) return;
  // The upper bytes are dropped, so 256 is stored as 0 and -1 as 0xFF.
  const auto byte = static_cast<std::uint8_t>(*value & 0xFF);
  RegSetValueEx(key, name, REG_BINARY, &byte, 1);
}

// The text value (at most limit bytes), or empty.
std::string ReadText(HKEY key, const char* name, std::uint32_t limit) {
  // The text ends at the first NUL within the size read, so a value stored with its terminator,
  // such as "E" in two bytes, gives a one-character string.
  std::vector<char> buffer(limit + 1, '\0');
  std::uint32_t size = limit;
  if (RegQueryValueEx(key, name, nullptr, buffer.data(), &size) != ERROR_SUCCESS) return {};
  return std::string(buffer.data(), strnlen(buffer.data(), size));
}

// On success the caller's drive key is left open on the matching hardware entry, and the settings
// are then read or written through it. The letter is compared exactly, case included, with the
// first character of the assignment.
bool IsDriveOf(const std::string& hardwareKey, char letter, Key& drive) {
  if (hardwareKey.rfind("SCSI", 0) != 0) return false;
  if (drive.Open(HKEY_LOCAL_MACHINE, "Enum\\" + hardwareKey) != ERROR_SUCCESS) return false;
  const std::string assigned = ReadText(drive.Handle(), "CurrentDriveLetterAssignment", 8);
  return !assigned.empty() && assigned.front() == letter;
}

}  // namespace

namespace velto::qzsub {

std::int32_t DriveSetting9x(const char* letter, bool write, std::int32_t* disconnect,
                            std::int32_t* syncDataTransfer, std::int32_t* autoInsertNotification) {
  if (!letter || !*letter) return 0;
  Key devices;
  if (devices.Open(HKEY_DYN_DATA, "Config Manager\\Enum") != ERROR_SUCCESS) return 0;
  std::string device;
  // Walks the device entries until the enumeration returns anything but success. Entries that
  // cannot be opened are skipped, and the first drive with the letter ends the search.
  for (std::uint32_t index = 0; RegEnumKeyEx(devices.Handle(), index, device) == ERROR_SUCCESS;
       ++index) {
    Key entry;
    if (entry.Open(devices.Handle(), device) != ERROR_SUCCESS) continue;
    Key drive;
    if (!IsDriveOf(ReadText(entry.Handle(), "HardwareKey", 1024), *letter, drive)) continue;
    if (write) {
      WriteLowByte(drive.Handle(), "Disconnect", disconnect);
      WriteLowByte(drive.Handle(), "SyncDataXfer", syncDataTransfer);
      WriteLowByte(drive.Handle(), "AutoInsertNotification", autoInsertNotification);
    } else {
      // The defaults go in before the reads, so a setting that is missing or not one byte long
      // keeps its default. They also clear the upper bytes that ReadLowByte would otherwise
      // preserve.
      WriteNumber(disconnect, 1);
      WriteNumber(syncDataTransfer, 0);
      WriteNumber(autoInsertNotification, 0);
      ReadLowByte(drive.Handle(), "Disconnect", disconnect);
      ReadLowByte(drive.Handle(), "SyncDataXfer", syncDataTransfer);
      ReadLowByte(drive.Handle(), "AutoInsertNotification", autoInsertNotification);
    }
    // Tells that the drive was found; the outcome of the single reads and writes is not reported.
    return 1;
  }
  return 0;
}

}  // namespace velto::qzsub

int32_t ExtensionReg(const char* extension, const char* progId, const char* description,
                     const char* command, const char* icon) {
  // Both names form key paths: an empty progId would leave the command's path starting with a
  // backslash.
  if (!extension || !*extension || !progId || !*progId) return ERROR_INVALID_PARAMETER;
  const std::string id = progId;
  // The extension points to the progId, and the progId's keys hold the description, command and
  // icon. The first failure ends the loop, and values written before it stay.
  for (const auto& [path, value] :
       {std::pair{Text(extension), id}, std::pair{id, Text(description)},
        std::pair{id + "\\Shell\\Open\\Command", Text(command)},
        std::pair{id + "\\DefaultIcon", Text(icon)}})
    if (const long status = SetDefaultText(path, value)) return static_cast<std::int32_t>(status);
  const DesktopFileType type{Text(extension), id, Text(description), Text(command)};
  switch (RegisterDesktopFileType(type)) {
    case DesktopRegistration::Done:
      return ERROR_SUCCESS;
    case DesktopRegistration::BadNames:
      return ERROR_INVALID_PARAMETER;
    case DesktopRegistration::CannotWrite:
      break;
  }
  return ERROR_CANTWRITE;
}

// Returns 1 when the block was copied, 0 when its size differs from expectedLength and -1 on
// failure. The value goes through a scratch buffer, so the caller's buffer is touched only once
// the size is known to match.
int32_t ReadRegBlock(const char* key, const char* name, void* buffer, int32_t expectedLength) {
  Key opened;
  if (opened.Create(HKEY_CURRENT_USER, Text(key)) != ERROR_SUCCESS) return kFailed;
  std::vector<std::uint8_t> value(QZSUB_REG_BLOCK_LIMIT);
  std::uint32_t size = QZSUB_REG_BLOCK_LIMIT;
  if (RegQueryValueEx(opened.Handle(), Text(name), nullptr, value.data(), &size) != ERROR_SUCCESS)
    return kFailed;
  // The sign is tested before the cast, which would turn -1 into 4294967295. A stored block of
  // zero bytes matches an expected length of 0 and needs no buffer.
  if (expectedLength < 0 || size != static_cast<std::uint32_t>(expectedLength)) return 0;
  if (size > 0 && !buffer) return kFailed;
  if (size > 0) std::memcpy(buffer, value.data(), size);
  return 1;
}

int32_t WriteRegBlock(const char* key, const char* name, const void* data, int32_t length) {
  // Null data is accepted with length 0, which stores an empty value.
  if (length < 0 || (!data && length > 0)) return kFailed;
  Key opened;
  if (opened.Create(HKEY_CURRENT_USER, Text(key)) != ERROR_SUCCESS) return kFailed;
  if (RegSetValueEx(opened.Handle(), Text(name), REG_BINARY, data,
                    static_cast<std::uint32_t>(length)) != ERROR_SUCCESS)
    return kFailed;
  return 1;
}

int32_t DriveSetting9598(const char* letter, int32_t write, int32_t* disconnect,
                         int32_t* syncDataTransfer, int32_t* autoInsertNotification) {
  // The answer is the same for every argument, and the three output variables are left untouched.
  return kOnNt;
}

int32_t DriveSettingNT(int32_t write, int32_t* autorun) {
  Key cdrom;
  if (cdrom.Open(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\Cdrom") !=
      ERROR_SUCCESS) {
    // Without the service key a read still hands back 1 as the setting, while the result 0 tells
    // that the key could not be opened.
    if (!write) velto::qzsub::WriteNumber(autorun, 1);
    return 0;
  }
  if (write) {
    WriteLowByte(cdrom.Handle(), "Autorun", autorun);
    return 1;
  }
  // A value shorter than four bytes gives its bytes alone, never mixed with
  // what the caller's variable held before.
  std::array<std::uint8_t, 4> bytes{};
  // Holds the room on the way in and the stored length on the way out. The bytes are joined lowest
  // first, so 01 00 00 00 and a lone 01 both give 1. If the query fails, *autorun keeps its value
  // and the result is still 1.
  std::uint32_t size = bytes.size();
  if (autorun &&
      RegQueryValueEx(cdrom.Handle(), "Autorun", nullptr, bytes.data(), &size) == ERROR_SUCCESS)
    *autorun = static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                         static_cast<std::uint32_t>(bytes[3]) << 24);
  return 1;
}
