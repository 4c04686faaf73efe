#pragma once
// The desktop's own form of a file-type registration, written beside the
// registry's: a shared-mime-info type that claims the extension and a
// desktop entry that opens such files with the program, both in the user's
// data folder ($XDG_DATA_HOME, else ~/.local/share):
//
//   mime/packages/veltodvd-<progid>.xml   type application/x-<progid>
//   applications/veltodvd-<progid>.desktop
//
// (<progid> in lower case). Files are only rewritten when their content
// changes, so registering at every start costs nothing. After a change the
// desktop's caches are refreshed with update-mime-database and
// update-desktop-database when they are installed; without them the
// registration still stands and is picked up when the caches are next built.
//
// The open command is read as a Windows command line (blank-separated,
// double quotes group) and each argument is quoted again by the desktop
// entry's rules; an argument "%1" becomes the file. Nothing the caller
// passes can add lines or keys to the written files.

#include <string>

namespace velto::win {

struct DesktopFileType {
  std::string extension;    // ".qzj"
  std::string progId;       // "Dravik.Velto20"
  std::string description;  // shown as the type's name
  std::string openCommand;  // "\"/opt/velto/VeltoDVD\" \"%1\""
};

// The user's data folder of the desktop, without a trailing "/".
std::string DesktopDataFolder();

enum class DesktopRegistration {
  Done,
  BadNames,     // the extension or program id cannot form the files' names
                // (letters, digits and "._+-" only), or the command holds
                // control characters or no program
  CannotWrite,  // a file cannot be written
};

// Writes (or keeps) the two files.
DesktopRegistration RegisterDesktopFileType(const DesktopFileType& type);

}  // namespace velto::win
