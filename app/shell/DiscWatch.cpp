/*
 * Polls the drives, one look per Tick, until the wanted disc is found. The mode chooses the path:
 * three modes read one drive's state and then its format, while mode 9 goes through the free
 * drives and compares disc identifiers. Only the one-drive path opens trays and carries a count,
 * the tray wait, from one tick to the next.
 */
#include "DiscWatch.h"

#include <algorithm>

namespace velto {

bool DiscSuitsWatchMode(int mode, int formatCode) {
  switch (mode) {
    case kWatchBlank:
      return formatCode == kDiscFormatBlank;
    case kWatchWritten:
      return formatCode != kDiscFormatBlank;
    case kWatchRecordable:
      // Blank, or appendable in one of the families the engine can add to.
      for (int code : {kDiscFormatBlank, 213, 216, 217, 162, 248})
        if (formatCode == code) return true;
      return false;
    default:
      return false;
  }
}

DiscWatch::DiscWatch(DiscWatchDrives& drives, int drive, int mode,
                     std::vector<std::int32_t> wantedDiscIds)
    : drives_(drives), drive_(drive), mode_(mode), wantedDiscIds_(std::move(wantedDiscIds)) {}

bool DiscWatch::Tick() {
  switch (mode_) {
    case kWatchWantedDiscs:
      return TickWantedDiscs();
    case kWatchBlank:
    case kWatchWritten:
    case kWatchRecordable:
      return TickOneDrive();
    default:
      return false;  // nothing to wait for; the drive is left alone
  }
}

int DiscWatch::StateOf(int drive) {
  const int state = drives_.UnitState(drive);
  // Asks again just once; a second 82 is returned as it is and counts as not ready for this tick.
  return state == kUnitStateAskAgain ? drives_.UnitState(drive) : state;
}

bool DiscWatch::TickOneDrive() {
  const int state = StateOf(drive_);
  if (state == kUnitStateNoUsableDisc) {
    trayWaitMs_ += kTickMs;
    // The limit itself is still allowed: the 20th tick in a row reaches 60000 and does nothing,
    // the 21st reaches 63000, opens the tray and starts the count anew.
    if (trayWaitMs_ > kTrayWaitLimitMs) {
      drives_.OpenTray(drive_);
      trayWaitMs_ = 0;
    }
    return false;
  }
  trayWaitMs_ = 0;
  if (state != kUnitStateReady) return false;
  const std::optional<int> format = drives_.DiscFormatCode(drive_);
  if (format && DiscSuitsWatchMode(mode_, *format)) return true;
  drives_.OpenTray(drive_);  // a disc of the wrong kind goes out; the watch goes on
  return false;
}

bool DiscWatch::TickWantedDiscs() {
  for (int drive : drives_.FreeDrives()) {
    if (StateOf(drive) != kUnitStateReady) continue;
    const std::optional<std::int32_t> identifier = drives_.DiscIdentifier(drive);
    if (identifier && IsWanted(*identifier)) return true;
  }
  return false;
}

bool DiscWatch::IsWanted(std::int32_t identifier) const {
  // Free entries in the list are 0, so without the first test a disc with identifier 0 would match
  // one of them.
  return identifier != 0 && std::find(wantedDiscIds_.begin(), wantedDiscIds_.end(), identifier) !=
                                wantedDiscIds_.end();
}

}  // namespace velto
