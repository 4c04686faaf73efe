#pragma once
// The three CD-drive settings that Windows 9x kept per drive: the system
// here is of the NT family, so DriveSetting9598 refuses at once; the walk
// itself stays available to read and write a 9x-shaped registry store.

#include <cstdint>

namespace velto::qzsub {

// Finds the SCSI drive whose assigned letter starts with letter[0] (among
// the devices of HKEY_DYN_DATA "Config Manager\Enum", via HKEY_LOCAL_MACHINE
// "Enum\<hardware key>") and writes the low byte of each value, or reads
// them (defaults 1, 0 and 0; a value that cannot be read keeps its default).
// Null outputs are skipped. 1 drive found, 0 not.
std::int32_t DriveSetting9x(const char* letter, bool write, std::int32_t* disconnect,
                            std::int32_t* syncDataTransfer, std::int32_t* autoInsertNotification);

}  // namespace velto::qzsub
