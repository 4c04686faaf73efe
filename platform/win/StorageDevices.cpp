/*
 * Derives the identities of the bench's optical units from their stored state. Each query reads
 * that state anew and visits the units in order. Serials and paths are computed from a unit's id
 * and vendor, so MountedDriveLetter can recognise a path from PresentCdromDevices by building it
 * again.
 */
#include "StorageDevices.h"

#include <QString>
#include <cstdio>
#include <filesystem>

#include "platform/bench/Bench.h"

namespace velto::win {
namespace {

bool Optical(const bench::Unit& unit) { return unit.kind != "tape" && unit.deviceClass == 5; }

// Pads the id to eight digits: 42 gives "VB00000042".
std::string BridgeSerial(const bench::Unit& unit) {
  char serial[16];
  std::snprintf(serial, sizeof serial, "VB%08d", unit.id);
  return serial;
}

std::string InterfacePath(const bench::Unit& unit) {
  return "\\\\?\\usbstor#cdrom&ven_" + QString::fromStdString(unit.vendor).toLower().toStdString() + "#" +
         BridgeSerial(unit) + "#{53f56308-b6bf-11d0-94f2-00a0c91efb8b}";
}

// Looks at the units of the bench, when there is one.
template <typename Look>
void ReadUnits(Look look) {
  bench::Bench bench;
  // Without a state file nothing is visited, so the queries answer false or an empty list.
  if (!std::filesystem::exists(bench.StatePath())) return;
  bench.Read([&](const bench::BenchState& state) {
    for (const bench::Unit& unit : state.units)
      if (Optical(unit)) look(unit);
  });
}

}  // namespace

bool QueryStorageSerial(char letter, std::string& serial) {
  bool found = false;
  ReadUnits([&](const bench::Unit& unit) {
    // The visit cannot be stopped early, so found makes the first match win.
    if (found || unit.letter != letter || unit.serialNumber.empty()) return;
    serial = unit.serialNumber;
    found = true;
  });
  return found;
}

std::vector<CdromDevice> PresentCdromDevices() {
  std::vector<CdromDevice> devices;
  ReadUnits([&](const bench::Unit& unit) {
    devices.push_back({"USB\\VID_0D49&PID_0300\\" + BridgeSerial(unit), InterfacePath(unit)});
  });
  return devices;
}

bool MountedDriveLetter(const std::string& interfacePath, char& letter) {
  bool found = false;
  const QString wanted = QString::fromStdString(interfacePath);
  ReadUnits([&](const bench::Unit& unit) {
    // Only letters from A to Y are considered; a unit at Z or without a letter is passed over.
    if (found || unit.letter < 'A' || unit.letter > 'Y') return;
    if (QString::fromStdString(InterfacePath(unit)).compare(wanted, Qt::CaseInsensitive) != 0) return;
    letter = unit.letter;
    found = true;
  });
  return found;
}

}  // namespace velto::win
