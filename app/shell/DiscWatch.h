#pragma once
// What a drive prompt watches: every tick it asks the engine about the drive
// and tells whether the wanted disc is there. An unsuitable disc is ejected
// so the operator can put the right one in, and a drive that keeps saying
// its tray holds nothing usable (unit state 70) for over a minute gets its
// tray opened, to draw the operator's attention.

#include <cstdint>
#include <optional>
#include <vector>

namespace velto {

// The engine as the watch sees it, through the prompting caller's own handle.
class DiscWatchDrives {
public:
  virtual ~DiscWatchDrives() = default;
  // The unit state of the drive (QzUnitReady of its unit).
  virtual int UnitState(int drive) = 0;
  // The format code of the disc in the drive (GetDiscInfo); none when the
  // disc information cannot be read.
  virtual std::optional<int> DiscFormatCode(int drive) = 0;
  // The identifier (serial number) of the disc in the drive (the sixth
  // output of QzDiscInfo); none when the call fails.
  virtual std::optional<std::int32_t> DiscIdentifier(int drive) = 0;
  // Opens the drive's tray, ejecting its disc.
  virtual void OpenTray(int drive) = 0;
  // The drives of the drive table that no job uses (UseState 0).
  virtual std::vector<int> FreeDrives() = 0;
};

// Unit states that matter to the watch.
constexpr int kUnitStateReady = 17;
constexpr int kUnitStateNoUsableDisc = 70;
// A state the engine gives once after a change; asking again gives the real one.
constexpr int kUnitStateAskAgain = 82;

// Disc format codes.
constexpr int kDiscFormatBlank = 187;

// Watch modes.
constexpr int kWatchBlank = 1;        // a blank disc
constexpr int kWatchWritten = 2;      // a disc that is not blank
constexpr int kWatchRecordable = 3;   // a blank or appendable disc
constexpr int kWatchWantedDiscs = 9;  // a disc of WantedDiscIds in any free drive

// Whether a disc of the format code is what the mode waits for.
bool DiscSuitsWatchMode(int mode, int formatCode);

class DiscWatch {
public:
  static constexpr int kTickMs = 3000;
  static constexpr int kTrayWaitLimitMs = 60000;

  // drive: index into the drive table (not used by mode 9). wantedDiscIds:
  // the identifiers mode 9 waits for, 0 for a free entry.
  DiscWatch(DiscWatchDrives& drives, int drive, int mode,
            std::vector<std::int32_t> wantedDiscIds = {});

  // One look at the drive (or, in mode 9, at every free drive); true when
  // the wanted disc is there.
  bool Tick();

  // How long the drive has reported state 70 without its tray being opened.
  int TrayWaitMs() const { return trayWaitMs_; }

private:
  bool TickOneDrive();
  bool TickWantedDiscs();
  int StateOf(int drive);
  bool IsWanted(std::int32_t identifier) const;

  DiscWatchDrives& drives_;
  int drive_;
  int mode_;
  std::vector<std::int32_t> wantedDiscIds_;
  int trayWaitMs_ = 0;
};

}  // namespace velto
