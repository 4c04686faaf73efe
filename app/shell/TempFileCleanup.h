#pragma once
// Removing the temporary files that earlier runs left behind ("~Qz*.tmp" of
// data jobs, "~Qz*.DCP" images of copies via the hard disk) from the
// temporary folder when the program starts. A crashed run leaves them; a
// run that is still going (another process of the program, see
// RunningInstances.h) is using its own and keeps them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// True for "~Qz*.tmp" and "~Qz*.DCP", in any letter case.
bool IsProgramTempFileName(std::string_view name);

// Deletes the program's temporary files in the folder (not in its subfolders).
// When another process of the program runs, keepSince is its start: files
// written since then (less two seconds, for the resolution of file times)
// may be that process's and stay. Files that cannot be deleted stay too.
// Returns the number deleted.
int DeleteLeftoverTempFiles(const std::string& folder,
                            std::optional<std::filesystem::file_time_type> keepSince);

}  // namespace velto
