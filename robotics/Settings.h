#pragma once
// The module's files: its INI ("<DataPath><printer>_CFG.ini", section
// "SETTINGS") and its debug log. DataPath is the registry value under
// HKLM "Software\Calvora\<application key>"; without it the files lie in the
// system's data folder.

#include <string>

#include "Module.h"

namespace velto::robo {

constexpr const char* kSection = "SETTINGS";

const char* ApplicationKey(HostMode mode);
// The folder the module's files are named in, ending with "/".
std::string LocateDataPath(HostMode mode);
// Builds the INI and log paths of the module state from the printer's name
// (state "OldINI": "QzRobo_B.ini").
void BuildPaths(const std::string& savedState);

std::string IniString(const char* key, const std::string& fallback = {});
int IniInt(const char* key, int fallback);
bool IniHas(const char* key);
bool WriteIni(const char* key, const std::string& value);

// Reads the job settings into the module state.
void LoadSettings();

}  // namespace velto::robo
