/*
 * Works out where the module's INI and log lie, gives typed access to the INI, and resets the
 * module state for a new job. BuildPaths has to run first, because the INI helpers here take the
 * path it stored in the module state. LoadSettings then reads its values through those same
 * helpers.
 */
#include "Settings.h"

#include "common/DataFolder.h"
#include "platform/win/Profile.h"
#include "platform/win/Registry.h"

namespace velto::robo {
namespace {

// Returns a copy made under the lock, so a profile call keeps a whole path even if BuildPaths
// replaces it meanwhile.
std::string IniPath() {
  std::lock_guard guard(M().lock);
  return M().iniPath;
}

}  // namespace

const char* ApplicationKey(HostMode mode) {
  switch (mode) {
    case HostMode::Sdk: return "CTBurn";
    case HostMode::PrintOnly: return "Discmark";
    case HostMode::Normal: break;
  }
  return "VeltoDVD";
}

std::string LocateDataPath(HostMode mode) {
  std::string path = win::RegReadString(win::HKEY_LOCAL_MACHINE,
                                        std::string("Software\\Calvora\\") + ApplicationKey(mode),
                                        "DataPath");
  // The value names a folder and is used as a prefix; a Windows value ends in "\".
  if (path.size() > 260) path.resize(260);
  // The folder is joined to file names by plain appending, so "D:\Velto" has to leave here as
  // "D:/Velto/".
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) return DataFolder() + "/";
  if (path.back() != '/') path += '/';
  return path;
}

void BuildPaths(const std::string& savedState) {
  Module& m = M();
  std::lock_guard guard(m.lock);
  const std::string folder = LocateDataPath(m.mode);
  // For printer "P1" the INI is "P1_CFG.ini". With "OldINI" the INI name no longer depends on the
  // printer, but the log name still does.
  m.iniPath = folder + (savedState == "OldINI" ? std::string("QzRobo_B.ini") : m.printer + "_CFG.ini");
  m.logPath = folder + m.printer + "_DEBUG.dbg";
}

std::string IniString(const char* key, const std::string& fallback) {
  return win::ReadProfileString(IniPath(), kSection, key, fallback);
}

int IniInt(const char* key, int fallback) {
  return static_cast<int>(win::GetPrivateProfileInt(kSection, key, fallback, IniPath()));
}

bool IniHas(const char* key) {
  // The marker serves as the fallback, so getting it back means the read found no value of its
  // own.
  const std::string marker = "\x01" "absent" "\x01";
  return IniString(key, marker) != marker;
}

bool WriteIni(const char* key, const std::string& value) {
  return win::WritePrivateProfileString(kSection, key, value.c_str(), IniPath());
}

void LoadSettings() {
  ModuleSettings s;
  s.recordPrint = IniInt("Record-Print", 1);
  s.driveDelay = IniInt("DriveDelay", 2000);
  s.driveDelayBottom = IniInt("DriveDelayBottom", 500);
  s.kioskMode = IniInt("Kiosk-Mode", 0);
  s.printReject = IniInt("Print-Reject", 0);
  s.useQbnTop = IniInt("UseQBNTop", 1);
  Module& m = M();
  std::lock_guard guard(m.lock);
  // Kiosk mode is for the publisher's own bins; the accessory's bins take its place.
  if (m.accessoryPresent) s.kioskMode = 0;
  s.minimizePrint = IniInt("MinimizePrint", m.mode == HostMode::Sdk ? 1 : 0);
  m.settings = s;
  // From here on the job's counters, flags and pending lists start over, so nothing of the last
  // job leaks into the next.
  m.lastOpcodeSent = 0;
  m.printCounter = 1;
  m.discsInRound = 0;
  m.specialLoadToggle = false;
  m.namedBin = false;
  m.streamJob = false;
  m.driveCheckedTop = false;
  m.driveCheckedBottom = false;
  m.printsPending = 0;
  m.route = false;
  m.jobAborted = false;
  m.accumulator = false;
  m.inputBin = kPlaceRightBin;
  // In kiosk mode finished discs go to the reject place; with an accessory kioskMode is already 0
  // here, so the left bin is used.
  m.outputBin = s.kioskMode && !m.accessoryPresent ? kPlaceReject : kPlaceLeftBin;
  m.emptyBinCount = 0;
  m.binSwitched = false;
  m.stallCount = 0;
  m.mispickRetryAllowed = true;
  m.pendingLabels.clear();
  m.pendingDiscNumbers.clear();
}

}  // namespace velto::robo
