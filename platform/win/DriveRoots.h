#pragma once
// Drive letters' roots: where the files of the disc in the unit with a drive
// letter can be read (the "E:\" of the system the program came from). The
// units are the bench's; it keeps each letter's folder filled with the files
// of the data disc in that unit's tray (see platform/bench/MountFolders.h),
// so the folder is empty while the unit holds no readable data disc.

#include <string>

namespace velto {

// "<bench>/mount/<LETTER>/", the bench being $VELTODVD_BENCH or "bench" in
// the data folder; "" for a character that is no letter.
std::string DriveRootFolder(char letter);

}  // namespace velto
