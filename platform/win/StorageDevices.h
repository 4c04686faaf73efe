#pragma once
// The machine's optical storage devices as the robotics modules identify a
// recorder: the serial number in a unit's storage device descriptor (asked
// by its drive letter), the present CD-ROM devices with their device
// instance ids and interface paths (same order), and the drive letter the
// mounted-devices store gives an interface. The devices are the bench's
// optical units; each sits behind a USB bridge whose serial ends its
// instance id. Any thread.

#include <string>
#include <vector>

namespace velto::win {

// The CD-ROM device class and its interface class.
constexpr const char* kCdromDeviceClass = "{4D36E965-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kCdromInterfaceClass = "{53F56308-B6BF-11D0-94F2-00A0C91EFB8B}";

// The serial of the storage descriptor of the unit with that drive letter;
// false when there is no such unit or its descriptor has no serial.
bool QueryStorageSerial(char letter, std::string& serial);

struct CdromDevice {
  std::string instanceId;     // "USB\VID_...&PID_...\<bridge serial>"
  std::string interfacePath;  // "\\?\usbstor#cdrom&...#{53f56308-...}"
};
std::vector<CdromDevice> PresentCdromDevices();

// The letter whose "\DosDevices\X:" value names the interface (compared
// without regard to case); false when none does.
bool MountedDriveLetter(const std::string& interfacePath, char& letter);

}  // namespace velto::win
