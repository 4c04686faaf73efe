#pragma once
// Where writable files live: $VELTODVD_HOME, else $XDG_DATA_HOME/VeltoDVD,
// else ~/.local/share/VeltoDVD. The folder is created on first use.

#include <string>

namespace velto {

// The data folder, without a trailing "/".
std::string DataFolder();

// A path inside the data folder.
std::string DataPath(const std::string& name);

}  // namespace velto
