#include "PacketWritingLock.h"

#include <string>
#include <utility>

#include "EditionConfig.h"
#include "MessageBox.h"
#include "TextTemplates.h"
#include "UtilityLibrary.h"

namespace velto {
namespace {

void TellBusy() { ShowMessage(kPacketWritingBusyMessage, MbOk | MbIconInformation); }

}  // namespace

PacketWritingLock::PacketWritingLock(PacketWritingSoftware& software,
                                     DriveLettersFunction driveLetters,
                                     std::string applicationTitle)
    : software_(software),
      driveLetters_(std::move(driveLetters)),
      applicationTitle_(std::move(applicationTitle)) {}

bool PacketWritingLock::SuspendPacketWriting() {
  if (count_ > 0) {
    ++count_;
    return true;
  }
  const int answer = software_.EnableezPW(kPacketWritingQuery);
  if (answer == kPacketWritingMissing) {
    // Without the program the drives are guarded one by one by the lock
    // component; without that either there is nothing to suspend, and so
    // nothing to count or resume.
    switch (LockAllDrives()) {
      case DriveLockResult::Busy:
        return false;
      case DriveLockResult::ComponentMissing:
        return true;
      case DriveLockResult::Locked:
        break;
    }
  } else if (answer == kPacketWritingBusy) {
    TellBusy();
    return false;
  } else {
    software_.EnableezPW(kPacketWritingOff);
  }
  ++count_;
  return true;
}

// Every drive is asked first, so that no drive is locked when one of them
// is busy.
PacketWritingLock::DriveLockResult PacketWritingLock::LockAllDrives() {
  const std::vector<int> letters = driveLetters_ ? driveLetters_() : std::vector<int>{};
  for (int letter : letters) {
    const int answer = software_.EnableZPW(kDriveQuery, letter, std::string());
    if (answer == kPacketWritingMissing) return DriveLockResult::ComponentMissing;
    if (answer == kDriveQueryBusy) {
      TellBusy();
      return DriveLockResult::Busy;
    }
  }
  for (int letter : letters) software_.EnableZPW(kDriveLock, letter, applicationTitle_);
  lockedDrives_ = letters;
  return DriveLockResult::Locked;
}

void PacketWritingLock::ResumePacketWriting() {
  if (count_ == 0) return;
  if (--count_ > 0) return;
  software_.EnableezPW(kPacketWritingOn);
  // The drives locked at the start are unlocked whatever the program
  // answers now: it may have started meanwhile, and a drive left locked
  // would stay unusable to the packet-writing software.
  for (int letter : std::exchange(lockedDrives_, {}))
    software_.EnableZPW(kDriveUnlock, letter, applicationTitle_);
}

bool PacketWritingLock::HoldsDiscInDrive(int driveLetter) {
  if (driveLetter <= ' ') return false;
  if (software_.EnableezPW(driveLetter) != kPacketWritingBusy) return false;
  const std::string drive{static_cast<char>(driveLetter), ':'};
  ShowMessage(FormatText(kPacketWritingHoldsTrayMessage, drive), MbOk | MbIconInformation);
  return true;
}

void OpenTray(const TrayDrive& drive, PacketWritingLock& packetWriting, TrayEngine& engine) {
  if (packetWriting.HoldsDiscInDrive(drive.letter)) return;
  engine.UnitReady(drive.unitId);
  engine.ReleaseUnit(drive.unitId);
  engine.EjectTray(drive.unitId);
}

// ---- the program's own lock ---------------------------------------------

namespace {

class UtilityLibrarySoftware : public PacketWritingSoftware {
public:
  int EnableezPW(int code) override { return UtilityLibrary::Instance().EnableezPW(code); }
  int EnableZPW(int operation, int driveLetter, const std::string& text) override {
    std::string inOut = text;
    return UtilityLibrary::Instance().EnableZPW(operation, driveLetter, &inOut);
  }
};

DriveLettersFunction& ProgramDriveLetters() {
  static DriveLettersFunction letters;
  return letters;
}

}  // namespace

std::unique_ptr<PacketWritingSoftware> UtilityLibraryPacketWriting() {
  return std::make_unique<UtilityLibrarySoftware>();
}

void SetPacketWritingDrives(DriveLettersFunction driveLetters) {
  ProgramDriveLetters() = std::move(driveLetters);
}

std::vector<int> PacketWritingDriveLetters() {
  const DriveLettersFunction& letters = ProgramDriveLetters();
  return letters ? letters() : std::vector<int>{};
}

PacketWritingLock& ProgramPacketWriting() {
  static const std::unique_ptr<PacketWritingSoftware> software = UtilityLibraryPacketWriting();
  static PacketWritingLock lock(*software, PacketWritingDriveLetters, Edition().Title());
  return lock;
}

bool SuspendPacketWriting() { return ProgramPacketWriting().SuspendPacketWriting(); }
void ResumePacketWriting() { ProgramPacketWriting().ResumePacketWriting(); }

}  // namespace velto
