/*
 * Looks up a recorder's serials by drive letter, asking the storage device for one and searching
 * the present CD-ROM devices for the other.
 */
#include "Serials.h"

#include "platform/win/StorageDevices.h"

namespace velto::robo {

bool ReadStorageSerial(char letter, std::string& serial) { return win::QueryStorageSerial(letter, serial); }

bool ReadBridgeSerial(char letter, std::string& serial) {
  for (const win::CdromDevice& device : win::PresentCdromDevices()) {
    char mounted = 0;
    if (!win::MountedDriveLetter(device.interfacePath, mounted) || mounted != letter) continue;
    // The first device mounted at the letter decides; an empty instance id makes the result false.
    return LastPathComponent(serial, device.instanceId);
  }
  return false;
}

bool LastPathComponent(std::string& component, const std::string& path) {
  if (path.empty()) return false;
  const std::size_t slash = path.rfind('\\');
  // "A\B\123" gives "123"; a path ending in a backslash gives an empty component and still true.
  component = slash == std::string::npos ? path : path.substr(slash + 1);
  return true;
}

}  // namespace velto::robo
