#pragma once
// The shell's verbs on files and folders, carried out by the desktop.
//
// "properties": the desktop's file manager shows the item's properties
// sheet through the standard D-Bus interface org.freedesktop.FileManager1
// (ShowItemProperties) on the session bus. The request is sent without
// waiting for the sheet, as the shell returned at once.

#include <string>

namespace velto::win {

// True when the path exists and the request reached a file manager that
// offers the interface (running, or started by the bus on demand).
bool ShowItemProperties(const std::string& path);

}  // namespace velto::win
