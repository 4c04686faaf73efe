/*
 * Keeps the table of recorders: it parses the engine's list, reads serials, marks which rows are
 * the publisher's own, writes them out as map text and moves their trays. ParseRecorderList comes
 * first because it replaces the table, then ReadSerials, because identification compares serials,
 * and WriteMapText last, because it lists marked rows. The table lives in the module state under
 * its lock. The lock is released before engine calls and operator messages, so a row number is
 * checked again when the lock is retaken.
 */
#include "Units.h"

#include <cstdio>
#include <cstring>

#include "DebugLog.h"
#include "DriveDialog.h"
#include "EngineCalls.h"
#include "Messages.h"
#include "Module.h"
#include "Serials.h"
#include "Settings.h"
#include "Waits.h"

namespace velto::robo {
namespace {

constexpr std::size_t kFieldLimit = 32;
constexpr int kTrayTries = 51;

std::string Cut(std::string text) {
  if (text.size() > kFieldLimit) text.resize(kFieldLimit);
  return text;
}

bool ParseLine(const std::string& line, UnitEntry& entry) {
  char letter = 0;
  int consumed = 0;
  // %n is not counted in the result, so five conversions is a full match. For "3,5,1,0,E,ACME X"
  // consumed becomes 10, where the product text starts. Without the comma after the letter %n is
  // never reached, consumed stays 0 and the line is refused.
  if (std::sscanf(line.c_str(), "%d,%d,%d,%d,%c,%n", &entry.unitId, &entry.unitClass, &entry.host,
                  &entry.target, &letter, &consumed) < 5 || consumed == 0)
    return false;
  entry.letter = letter;
  entry.vendorProduct = Cut(line.substr(static_cast<std::size_t>(consumed)));
  // A line with nothing after that last comma is refused as well.
  return !entry.vendorProduct.empty();
}

std::string ReadDriveSerial(const UnitEntry& row) {
  static const std::uint8_t kCommand[10] = {0x46, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00};
  // Zeroed because the outcome of the command is not examined: if nothing was filled in,
  // SerialFromConfiguration finds no match and returns an empty serial.
  std::uint8_t data[100] = {};
  const EngineCalls& engine = Engine();
  HostMode mode;
  std::int32_t handle;
  {
    std::lock_guard guard(M().lock);
    mode = M().mode;
    handle = M().engineHandle;
  }
  // An SDK host borrows a handle for this one command and gives it back; otherwise the module's
  // own engine handle is used. The SDK addresses the drive by letter, the engine by unit id.
  if (mode == HostMode::Sdk) {
    if (!engine.sdkGetHandle || !engine.sdkCommand) return {};
    const std::int32_t sdk = engine.sdkGetHandle();
    if (sdk < 0) {
      Log("ERROR:  Could not get a VeltoSDK handle");
      return {};
    }
    const VeltoSdkUnit unit{static_cast<std::uint8_t>(row.letter), -1};
    std::int32_t status = 0, sense = 0, moved = 0;
    engine.sdkCommand(sdk, &unit, 10, kCommand, 100, data, 1, 100, &status, &sense, &moved);
    if (engine.sdkReleaseHandle) engine.sdkReleaseHandle(sdk);
  } else {
    if (!engine.sendCommand) return {};
    engine.sendCommand(handle, row.unitId, 10, kCommand, 100, data, 1, 2);
  }
  return SerialFromConfiguration(data);
}

// The caller must hold the module lock, since this writes to the table and the row fields. The top
// recorder also becomes the current unit; the bottom one is remembered by row alone.
void MarkPublisher(int row, const char* base, bool top) {
  Module& m = M();
  UnitEntry& unit = m.units[static_cast<std::size_t>(row)];
  unit.publisher = true;
  unit.name = Cut(PublisherName(base, unit.letter));
  if (top) {
    m.currentRow = row;
    m.currentUnit = unit.unitId;
  } else {
    m.bottomRow = row;
  }
}

void MatchDriveSerials(bool bridge, const std::string& first, const std::string& second, bool& top,
                       bool& bottom) {
  Module& m = M();
  std::lock_guard guard(m.lock);
  for (std::size_t i = 0; i < m.units.size(); ++i) {
    const std::string& serial = bridge ? m.units[i].bridgeSerial : m.units[i].serial;
    // An empty serial says nothing about which recorder this is.
    if (serial.empty()) continue;
    // The first matching row wins, and a row taken as top is not tested as bottom. If both wanted
    // serials are equal, the first row with that serial becomes top and the next one bottom.
    if (!top && serial == first) {
      MarkPublisher(static_cast<int>(i), "Publisher Drive Top", true);
      top = true;
      Log("Top drive found");
    } else if (!bottom && serial == second) {
      MarkPublisher(static_cast<int>(i), "Publisher Drive Bottom", false);
      bottom = true;
      Log("Bottom drive found");
    }
  }
}

int CountCandidates() {
  std::lock_guard guard(M().lock);
  int count = 0;
  for (const UnitEntry& unit : M().units)
    if (IsCandidateHost(unit.host)) ++count;
  return count;
}

bool NoCandidate() {
  // No row gets marked, yet the result is true, as after a successful match.
  Log("Error: No external drives were found");
  ShowRoboMessage(180);
  return true;
}

bool IdentifyTwoRecorders(int candidates) {
  bool top = false, bottom = false;
  // With two or more candidates both recorders must be matched, or the operator chooses. With a
  // single one, message 188 is shown and either match is enough.
  if (candidates >= 2) {
    FindTopAndBottomDrives(top, bottom);
    if (!(top && bottom)) return ShowDriveSelectionDialog();
    return true;
  }
  ShowRoboMessage(188);
  FindTopAndBottomDrives(top, bottom);
  if (!top && !bottom) return ShowDriveSelectionDialog();
  return true;
}

bool IdentifyOneRecorder(int candidates) {
  Module& m = M();
  // A lone candidate needs no serial to be recognised.
  if (candidates == 1) {
    std::lock_guard guard(m.lock);
    for (std::size_t i = 0; i < m.units.size(); ++i)
      if (IsCandidateHost(m.units[i].host)) MarkPublisher(static_cast<int>(i), "Publisher Drive", true);
    return true;
  }
  const std::string wanted = IniString("Drive1Serial");
  bool found = false;
  // An empty setting must not be compared, as it would match rows whose serial could not be read.
  if (!wanted.empty()) {
    std::lock_guard guard(m.lock);
    for (std::size_t i = 0; i < m.units.size(); ++i) {
      if (m.units[i].serial != wanted) continue;
      MarkPublisher(static_cast<int>(i), "Publisher Drive", true);
      found = true;
    }
  }
  return found || ShowDriveSelectionDialog();
}

}  // namespace

std::string PublisherName(const char* base, char letter) {
  std::string name = base;
  // Characters below '!', such as NUL or a space, mean there is no letter to show. The cast keeps
  // codes above 127 from turning negative. " (E:)" takes 5 characters and the NUL, which fits the
  // 8.
  if (static_cast<unsigned char>(letter) >= '!') {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, " (%c:)", letter);
    name += suffix;
  }
  return name;
}

ListResult ParseRecorderList(const char* text) {
  Module& m = M();
  // Collected locally and moved into the module at the end, so a bad or empty list leaves the old
  // table and rows as they were.
  std::vector<UnitEntry> units;
  const std::string all = text ? text : "";
  std::size_t at = 0;
  // Lines beyond kMaxUnits are ignored without being parsed. A final linefeed ends the loop, as at
  // then equals the size.
  while (units.size() < kMaxUnits && at < all.size()) {
    const std::size_t end = all.find('\n', at);
    std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (end == std::string::npos) Log("Unit %i, Couldn't find linefeed", static_cast<int>(units.size()));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    UnitEntry entry;
    // One bad line rejects the whole list; a blank line between others counts as bad.
    if (!ParseLine(line, entry)) return ListResult::BadLine;
    units.push_back(entry);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (units.empty()) return ListResult::Empty;
  for (UnitEntry& unit : units)
    if (IsCandidateHost(unit.host)) unit.trayState = kCandidateTrayState;
  std::lock_guard guard(m.lock);
  m.units = std::move(units);
  // These are indexes into the old table and mean nothing in the new one, so identification has to
  // run again.
  m.currentRow = -1;
  m.currentUnit = 0;
  m.bottomRow = -1;
  return ListResult::Good;
}

// Data must hold 100 bytes. The serial starts at byte 12 and runs to a NUL, a space or the end of
// the buffer: "AB12  " gives "AB12". A space at byte 12 counts as no serial.
std::string SerialFromConfiguration(const std::uint8_t* data) {
  if (data[8] != 0x01 || data[9] != 0x08 || data[12] == ' ') return {};
  std::string serial;
  for (int i = 12; i < 100 && data[i] != 0; ++i) {
    if (data[i] == ' ' && !serial.empty()) break;
    serial += static_cast<char>(data[i]);
  }
  return serial;
}

void ReadSerials() {
  std::vector<UnitEntry> units;
  {
    std::lock_guard guard(M().lock);
    // Works on a copy, because asking the drives must not hold up others waiting for the lock.
    units = M().units;
  }
  for (UnitEntry& unit : units) {
    std::string serial = ReadDriveSerial(unit);
    // The storage descriptor is asked just when the drive itself gave no serial.
    if (serial.empty() && !ReadStorageSerial(unit.letter, serial)) serial.clear();
    unit.serial = Cut(serial);
    std::string bridge;
    if (kPlus && ReadBridgeSerial(unit.letter, bridge)) unit.bridgeSerial = Cut(bridge);
  }
  std::lock_guard guard(M().lock);
  // Results go back by row number; the second bound covers a table that became shorter in the
  // meantime.
  for (std::size_t i = 0; i < units.size() && i < M().units.size(); ++i) {
    M().units[i].serial = units[i].serial;
    M().units[i].bridgeSerial = units[i].bridgeSerial;
  }
}

void FindTopAndBottomDrives(bool& top, bool& bottom) {
  Log("FindTopAndBottomDrives");
  top = bottom = false;
  const std::string first = IniString("Drive1Serial");
  const std::string second = IniString("Drive2Serial");
  // A pass needs both of its serials in the INI; with one missing it is skipped.
  if (!first.empty() && !second.empty()) {
    Log("Attempting to match to Drive INI serial #'s");
    MatchDriveSerials(false, first, second, top, bottom);
  }
  const std::string bridgeFirst = IniString("Drive1BridgeSerial");
  const std::string bridgeSecond = IniString("Drive2BridgeSerial");
  // The bridge serials are tried when the first pass found neither recorder. A single match there
  // is enough to keep this pass from running.
  if (!top && !bottom && !bridgeFirst.empty() && !bridgeSecond.empty()) {
    Log("Attempting to match to serial INI serial #'s");
    MatchDriveSerials(true, bridgeFirst, bridgeSecond, top, bottom);
  }
  Log("FindTopAndBottomDrives returning");
}

bool IdentifyRecorders() {
  const int candidates = CountCandidates();
  bool twoRecorders;
  int recorders;
  {
    std::lock_guard guard(M().lock);
    twoRecorders = kPlus && M().twoRecorderModel;
    recorders = M().recorderCount;
  }
  if (candidates == 0) return NoCandidate();
  // The two-recorder path comes before the row count check below, so it runs even when the list is
  // shorter than expected.
  if (twoRecorders) return IdentifyTwoRecorders(candidates);
  {
    std::lock_guard guard(M().lock);
    // With fewer rows than the model has recorders, nothing is marked and the result is true.
    if (static_cast<int>(M().units.size()) < recorders) return true;
  }
  return IdentifyOneRecorder(candidates);
}

int WriteMapText(char* buffer, std::size_t size) {
  Module& m = M();
  std::string text;
  int lines = 0;
  int pioneers = 0;
  bool dvd;
  {
    std::lock_guard guard(m.lock);
    dvd = m.dvdCount > 0;
    for (const UnitEntry& unit : m.units) {
      if (!unit.publisher) continue;
      // Large enough for any row, as names are cut to 32 characters. Unit 2 named "Publisher Drive
      // (E:)" makes 29 characters with CR and LF, so the caller's buffer needs 30 for that line.
      char line[128];
      std::snprintf(line, sizeof line, "%d,1,%s,17\r\n", unit.unitId, unit.name.c_str());
      // Only whole lines, and always room for the ending NUL.
      if (text.size() + std::strlen(line) + 1 > size) break;
      text += line;
      ++lines;
      Log("u=%d dwUnit=%d %s", lines - 1, unit.unitId, unit.name.c_str());
      // rfind from position 0 tests whether the text starts with this prefix.
      if (unit.vendorProduct.rfind("Pioneer DVD-RW ", 0) == 0) ++pioneers;
    }
  }
  // With size 0 no line was accepted above, and not even the NUL may be written.
  if (size > 0) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  }
  // The buffer is already filled at this point; -1 replaces the line count when exactly one listed
  // recorder has that prefix and dvdCount is not above 0.
  if (pioneers == 1 && !dvd) {
    Log("%s", PlainMessageText(176).c_str());
    ShowRoboMessage(176);
    return -1;
  }
  return lines;
}

int RowOfUnit(std::int32_t unitId) {
  std::lock_guard guard(M().lock);
  for (std::size_t i = 0; i < M().units.size(); ++i)
    if (M().units[i].unitId == unitId) return static_cast<int>(i);
  return -1;
}

// Moves a tray, retrying until the engine answers 1, and then records the given state. Does
// nothing in print-only mode or for a row outside the table, so -1 may be passed.
void OpenCloseTray(bool close, int row, std::uint8_t state) {
  Module& m = M();
  std::int32_t handle, unit;
  {
    std::lock_guard guard(m.lock);
    if (m.mode == HostMode::PrintOnly || row < 0 || row >= static_cast<int>(m.units.size())) return;
    handle = m.engineHandle;
    unit = m.units[static_cast<std::size_t>(row)].unitId;
  }
  const auto moveTray = Engine().moveTray;
  // Without the engine function each move yields 0, which the loops below treat as a failed try.
  auto move = [&](std::int32_t mode) { return moveTray ? moveTray(handle, unit, mode) : 0; };
  if (close) {
    Log("CLOSE TRAY %hu", static_cast<unsigned short>(row));
    int tries = 1;
    // At most 51 close calls with 50 pauses of 500 between them. Running out of tries shows
    // message 179; a Pause that returns false ends the loop without a message.
    for (std::int32_t result = move(kTrayClose); result != 1; result = move(kTrayClose), ++tries) {
      Log("Closing Qz_MoveTray error: %li", static_cast<long>(result));
      Log("Wait and try Qz_MoveTray again...");
      if (tries >= kTrayTries || !Pause(500)) {
        if (tries >= kTrayTries) ShowRoboMessage(179);
        break;
      }
    }
  } else {
    Log("OPEN TRAY %hu", static_cast<unsigned short>(row));
    int tries = 1;
    // Each open is preceded by a move with mode 0 whose result is ignored; the retry below repeats
    // the pair.
    move(0);
    for (std::int32_t result = move(kTrayOpen); result != 1; ++tries) {
      Log("Opening Qz_MoveTray error: %li -- try again..", static_cast<long>(result));
      if (tries >= kTrayTries || !Pause(500)) {
        if (tries >= kTrayTries) ShowRoboMessage(178);
        break;
      }
      move(0);
      result = move(kTrayOpen);
    }
  }
  {
    std::lock_guard guard(m.lock);
    // The row is tested again because the table may have been replaced while the tray moved. The
    // state is stored after a loop that gave up, too.
    if (row < static_cast<int>(m.units.size())) m.units[static_cast<std::size_t>(row)].trayState = state;
  }
  Log("OpenCloseTray() returning");
}

void CloseTrayAsNeeded(int row) {
  std::uint8_t state;
  {
    std::lock_guard guard(M().lock);
    if (row < 0 || row >= static_cast<int>(M().units.size())) return;
    state = M().units[static_cast<std::size_t>(row)].trayState;
  }
  // Whether a disc lies in the tray carries over: open with disc becomes closed with disc, while
  // open empty and unknown become closed empty. Other states cause no movement.
  if (state == kTrayOpenDisc) OpenCloseTray(true, row, kTrayClosedDisc);
  else if (state == kTrayOpenEmpty || state == kTrayUnknown) OpenCloseTray(true, row, kTrayClosedEmpty);
}

void CloseRecorderTraysAsNeeded() {
  int top, bottom;
  {
    std::lock_guard guard(M().lock);
    top = M().currentRow;
    // Without a bottom recorder this is -1, which CloseTrayAsNeeded ignores.
    bottom = kPlus ? M().bottomRow : -1;
  }
  CloseTrayAsNeeded(top);
  CloseTrayAsNeeded(bottom);
}

void CloseRecorderTraysEmpty() {
  int top, bottom;
  {
    std::lock_guard guard(M().lock);
    top = M().currentRow;
    bottom = kPlus ? M().bottomRow : -1;
  }
  // Sends the close whatever state is recorded, unlike CloseRecorderTraysAsNeeded, and marks the
  // trays empty; use it when no disc is left in them.
  OpenCloseTray(true, top, kTrayClosedEmpty);
  if (bottom >= 0) OpenCloseTray(true, bottom, kTrayClosedEmpty);
}

int TrayCheck() {
  std::int32_t handle, unit;
  {
    std::lock_guard guard(M().lock);
    handle = M().engineHandle;
    unit = M().currentUnit;
  }
  const auto moveTray = Engine().moveTray;
  // A missing engine function counts like a drive that does not answer: both give 2, which the log
  // describes as forcing a rescan.
  if (moveTray && moveTray(handle, unit, kTrayCheck) == 1) return 1;
  Log("JobBeginsOrEnds Failure to commicate with drive forcing RESCAN");
  return 2;
}

}  // namespace velto::robo
