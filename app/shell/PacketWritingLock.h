#pragma once
// Installed packet-writing software can grab a drive in the middle of a
// recording. Before a job, the disc explorer, the eraser or the wizard use
// drives they suspend it, and resume it when they are done; suspensions nest,
// and the software is switched back on only when the last one ends. The
// software is reached two ways through the utility library: the
// packet-writing program itself (EnableezPW) and, when that program is not
// running, its per-drive lock component (EnableZPW).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velto {

// The packet-writing software as the utility library reaches it.
class PacketWritingSoftware {
public:
  virtual ~PacketWritingSoftware() = default;
  // Sends the code to the packet-writing program and gives its answer; -1
  // when the program is not running.
  virtual int EnableezPW(int code) = 0;
  // Locks, unlocks or queries one drive through the lock component; -1 when
  // the component is missing. text: the locking application's title (a
  // query's answer text is not needed and is left to the binding).
  virtual int EnableZPW(int operation, int driveLetter, const std::string& text) = 0;
};

// Codes the packet-writing program understands (a drive letter's character
// code asks about that drive).
constexpr int kPacketWritingOff = 0;
constexpr int kPacketWritingOn = 1;
constexpr int kPacketWritingQuery = 2;
// The program's answer while it holds a disc mounted or is formatting one.
constexpr int kPacketWritingBusy = 2;
// Operations of the lock component, and its query answer while busy.
constexpr int kDriveLock = 0;
constexpr int kDriveUnlock = 1;
constexpr int kDriveQuery = 2;
constexpr int kDriveQueryBusy = 0;
// Both routines answer this when their software is not there.
constexpr int kPacketWritingMissing = -1;

inline constexpr char kPacketWritingBusyMessage[] =
    "De Packet Writing-software die is geïnstalleerd op deze computer is momenteel bezig met het "
    "koppelen of formatteren van een schijf. Ontkoppel de schijf door deze uit te werpen of wacht "
    "tot het formatteren is voltooid.";
inline constexpr char kPacketWritingHoldsTrayMessage[] =
    "De Packet Writing-software die is geïnstalleerd op deze computer is momenteel bezig met het "
    "koppelen van de schijf in station %1%n%nGebruik de opdracht in de Packet Writing-software "
    "om de schijf uit te werpen.";

// The drive letters (character codes) of the drive table, in table order.
using DriveLettersFunction = std::function<std::vector<int>()>;

class PacketWritingLock {
public:
  PacketWritingLock(PacketWritingSoftware& software, DriveLettersFunction driveLetters,
                    std::string applicationTitle);

  // True when recording may go on; false when the software is busy (the user
  // has been told). Every true is to be undone by one ResumePacketWriting.
  bool SuspendPacketWriting();
  // Undoes one suspension; the last one switches the software back on.
  void ResumePacketWriting();
  // Number of suspensions in force.
  std::uint32_t SuspensionCount() const { return count_; }

  // True when the packet-writing program holds the disc of the drive; the
  // user is then told to eject it with that program's own command.
  bool HoldsDiscInDrive(int driveLetter);

private:
  enum class DriveLockResult { Locked, ComponentMissing, Busy };
  DriveLockResult LockAllDrives();

  PacketWritingSoftware& software_;
  DriveLettersFunction driveLetters_;
  std::string applicationTitle_;
  std::uint32_t count_ = 0;
  // The drives locked through the lock component, unlocked again at the end
  // even when the drive table has changed meanwhile.
  std::vector<int> lockedDrives_;
};

// What the tray command needs of the recording engine, through the
// program's own handle; the engine's results are not looked at.
class TrayEngine {
public:
  virtual ~TrayEngine() = default;
  virtual void UnitReady(int unitId) = 0;
  virtual void ReleaseUnit(int unitId) = 0;
  virtual void EjectTray(int unitId) = 0;
};

struct TrayDrive {
  int letter = 0;  // character code of the drive letter, 0 when it has none
  int unitId = 0;
};

// Ejects the drive's tray, unless the packet-writing program holds its disc
// (the user is then told how to eject it).
void OpenTray(const TrayDrive& drive, PacketWritingLock& packetWriting, TrayEngine& engine);

// The program's own lock, over the utility library, the drive table's
// letters as SetPacketWritingDrives gives them, and the application title.
PacketWritingLock& ProgramPacketWriting();
void SetPacketWritingDrives(DriveLettersFunction driveLetters);
// The letters the program's lock works on now; none until start-up set them.
std::vector<int> PacketWritingDriveLetters();
// The software as the program reaches it: through the utility library.
std::unique_ptr<PacketWritingSoftware> UtilityLibraryPacketWriting();

bool SuspendPacketWriting();
void ResumePacketWriting();

}  // namespace velto
