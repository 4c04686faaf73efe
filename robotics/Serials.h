#pragma once
// A recorder's serial numbers by its drive letter, where the engine's GET
// CONFIGURATION gave none: the serial of its storage device descriptor, and
// the serial of its USB or FireWire bridge (the last component of its
// device instance id).

#include <string>

namespace velto::robo {

// True with the serial of the storage descriptor of the unit at that letter.
bool ReadStorageSerial(char letter, std::string& serial);
// True with the bridge serial of the CD-ROM device that has that letter.
bool ReadBridgeSerial(char letter, std::string& serial);
// The text after the last backslash of a path (the whole path without one);
// false for an empty path.
bool LastPathComponent(std::string& component, const std::string& path);

}  // namespace velto::robo
