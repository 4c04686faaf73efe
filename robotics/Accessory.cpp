/*
 * Drives the disc accessory beside the robot: finds it, sends it command frames and reads back its
 * status blocks. Frames go out on PIPE00 through QBNTopWriteData and statuses come in on PIPE01
 * through ReadAccessoryStatus, with QBNTopReadStatus on top to wait until the unit has settled.
 * QBNTopWrite sends a frame once, while QBNTopWriteAndVerify repeats it until the status shows
 * that it was carried out. Presence, device path and the last sent command live in the shared
 * Module under its lock, so DetectAccessory has to run before the rest is of use. The waits end
 * early on the stop flag, and on the worker also when the job is aborted.
 */
#include "Accessory.h"

#include <cctype>
#include <cstring>

#include "AccessoryDialogs.h"
#include "AccessoryPort.h"
#include "DebugLog.h"
#include "Messages.h"
#include "Module.h"
#include "Settings.h"
#include "Waits.h"

namespace velto::robo {
namespace {

using namespace velto::accessory;

constexpr std::size_t kDevicePathLimit = 260;
constexpr int kDetectTries = 5;
constexpr int kWriteTries = 3;
constexpr double kReadLimitMs = 30000;
// A read that brought no valid block is tried again this soon.
constexpr double kReadPollMs = 10;
constexpr double kStableLimitMs = 300000;
constexpr double kStablePollMs = 200;
constexpr double kVerifyLimitMs = 60000;
constexpr double kAfterWriteMs = 1000;
constexpr double kKillLimitMs = 10000;
constexpr double kKillPollMs = 200;
// A job start asks for the initial bin only when the last job ended longer ago.
constexpr double kJobGapMs = 5000;

// Hands out a copy, so the slow port calls that use the path run without holding the lock.
std::string DevicePath() {
  std::lock_guard guard(M().lock);
  return M().accessory.devicePath;
}

// The worker's accessory waits end on a job abort too; the calibration
// dialogs (no job) only on the stop flag.
bool WaitEnds() { return M().stop || (!OnUiThread() && M().jobAborted); }

}  // namespace

bool AccessoryPresent() {
  std::lock_guard guard(M().lock);
  return M().accessoryPresent;
}

bool AccessoryInUse() {
  std::lock_guard guard(M().lock);
  return M().accessoryPresent && M().settings.useQbnTop;
}

// Index 0 is bin '3' and index 2 is bin '1'; an index out of range gives 0, which is no bin.
// OutputBinOf counts down from '4' in the same way.
char InputBinOf(int index) { return index >= 0 && index < 3 ? "321"[index] : 0; }
char OutputBinOf(int index) { return index >= 0 && index < 4 ? "4321"[index] : 0; }

void DetectAccessory(bool ninetyByteUnit) {
  Module& m = M();
  {
    std::lock_guard guard(m.lock);
    // Cleared before the search, so a unit that was unplugged since the last detection no longer
    // counts as present.
    m.accessoryPresent = false;
  }
  const std::vector<std::string> devices = Port().DeviceInterfaces();
  if (devices.empty()) return;
  {
    std::lock_guard guard(m.lock);
    m.accessoryPresent = true;
    m.accessory.devicePath = devices.front().substr(0, kDevicePathLimit);
  }
  const std::uint8_t type = ninetyByteUnit ? '1' : '2';
  for (int tries = 0; tries < kDetectTries && !m.stop; ++tries) {
    // Passing false keeps this setup command out of the remembered last command. The type is sent
    // until the status reports it back, at most five times; the unit counts as present even if it
    // never does.
    QBNTopWrite(accessory::MakeFrame(kOpPublisherType, type), false);
    AccessoryStatus status;
    if (ReadAccessoryStatus(status) && status.PublisherType() == type) break;
  }
}

bool QBNTopWriteData(const std::string& devicePath, const std::uint8_t* bytes, std::size_t count) {
  const std::string pipe = devicePath + "\\" + "PIPE00";
  for (int tries = 0; tries < kWriteTries; ++tries) {
    std::size_t written = 0;
    // A write that took only part of the bytes counts as failed, and the whole block is sent again
    // from its start.
    if (Port().Write(pipe, bytes, count, &written) && written == count) return true;
  }
  Log("QBNTopWriteData FAILED");
  return false;
}

bool ReadAccessoryStatus(AccessoryStatus& status) {
  const std::string pipe = DevicePath() + "\\" + "PIPE01";
  const WaitLimit limit(kReadLimitMs);
  for (;;) {
    // Cleared before each try, so that bytes of an earlier, rejected block cannot mix with a
    // shorter new one.
    status.bytes.fill(0);
    std::size_t count = 0;
    if (Port().Read(pipe, status.bytes.data(), status.bytes.size(), &count) && count == kStatusSize &&
        IsValidStatus(std::string_view(reinterpret_cast<const char*>(status.bytes.data()), count)))
      return true;
    // Tested only after a read, so even a call made while stopping tries the port once.
    if (WaitEnds() || limit.Reached()) return false;
    Pause(kReadPollMs);
  }
}

bool QBNTopReadStatus(AccessoryStatus& status) {
  const WaitLimit limit(kStableLimitMs);
  bool failureLogged = false;
  // Counts good statuses in a row that are not busy; two are needed. A busy status or a failed
  // read starts the count again: idle, busy, idle, idle returns on the fourth.
  int stable = 0;
  for (;;) {
    if (!ReadAccessoryStatus(status)) {
      // Logged once per call, since a unit that stays silent would otherwise fill the log.
      if (!failureLogged) Log("QBNTopReadStatus() FAILED");
      failureLogged = true;
      stable = 0;
    } else if (status.State() == kBusy) {
      stable = 0;
    } else if (++stable == 2) {
      Log("QBNTopRead: LastCmd=%x From=%x To=%x CurrentPos=%c", status.LastCommand(), status.From(), status.To(),
          status.Position());
      return true;
    }
    if (WaitEnds()) return false;
    if (limit.Reached()) {
      Log("QBNTopReadStatus() Timed out");
      return false;
    }
    Pause(kStablePollMs);
  }
}

bool QBNTopWrite(const Frame& frame, bool remember) {
  AccessoryStatus status;
  // The unit must be settled before it gets a new command, so the frame is not sent when this wait
  // fails.
  if (!QBNTopReadStatus(status)) {
    Log("### QBNTopWrite - failed");
    Pause(kAfterWriteMs);
    return false;
  }
  const Frame wire = WireFrame(frame.data());
  const bool written = QBNTopWriteData(DevicePath(), wire.data(), wire.size());
  if (written && remember) {
    std::lock_guard guard(M().lock);
    // Taken from the caller's frame and not from the wire form: places 2, 3 and 4 are the opcode
    // and its two parameters.
    M().accessory.sentOpcode = frame[2];
    M().accessory.sentFrom = frame[3];
    M().accessory.sentTo = frame[4];
  }
  Log("---->QBNTopWrite sent cmd  %x %x %x %x %x %x %x %x", wire[0], wire[1], wire[2], wire[3], wire[4], wire[5],
      wire[6], wire[7]);
  Pause(kAfterWriteMs);
  return true;
}

// How much is compared depends on the command: a move is judged by the position reached, a
// transfer by both its ends, and other commands by the opcode alone. BuildMoveTo leaves p1 at 0,
// so p1 is not looked at for a move.
bool Performed(const AccessoryStatus& status, std::uint8_t opcode, std::uint8_t p1, std::uint8_t p2) {
  if (status.LastCommand() != opcode) return false;
  if (opcode == kOpMoveTo) return status.Position() == p2;
  if (opcode == kOpPlaceToBin || opcode == kOpBinToPlace) return status.From() == p1 && status.To() == p2;
  return true;
}

bool QBNTopWriteAndVerify(const Frame& frame) {
  Log("QBNTopWriteAndVerify called");
  const std::uint8_t opcode = frame[2], p1 = frame[3], p2 = frame[4];
  const Frame wire = WireFrame(frame.data());
  const WaitLimit limit(kVerifyLimitMs);
  // The limit is tested only between rounds, so a round begun in time may run past it by the
  // length of its own status waits.
  while (!limit.Reached() && !WaitEnds()) {
    AccessoryStatus status;
    // A status wait given up on (not ended) still lets the frame go out, as
    // the accessory may answer again; one that End or the abort ended stops.
    if (!QBNTopReadStatus(status) && WaitEnds()) break;
    QBNTopWriteData(DevicePath(), wire.data(), wire.size());
    if (!Pause(kAfterWriteMs) || (!QBNTopReadStatus(status) && WaitEnds())) break;
    if (Performed(status, opcode, p1, p2)) return true;
    if (status.LastCommand() != opcode)
      Log("!##! Mismatch CMD !##!  (Last performed Cmd, Current Pos)= (%.2x, %.2x)  Last Sent Cmd= %.2x",
          status.LastCommand(), status.Position(), opcode);
    else if (opcode == kOpMoveTo)
      Log("!##! MoveTo Mismatch: Last Performed Cmd=%.2x, CurrentPos=%.2x)  Last Sent Cmd=%.2x, ToPos=%.2x) ",
          status.LastCommand(), status.Position(), opcode, p2);
    else
      Log("!##! MoveFromTo incorrect:  Last Performed Cmd=%.2x, From=%.2x, To=%.2x)  Last Sent Cmd=%.2x, "
          "From=%.2x, To=%.2x) ",
          status.LastCommand(), status.From(), status.To(), opcode, p1, p2);
  }
  Log("QBNTopWriteVerify - failed");
  return false;
}

Frame BuildBinToPosition(char bin, char position) {
  return accessory::MakeFrame(kOpBinToPlace, static_cast<std::uint8_t>(bin), static_cast<std::uint8_t>(position));
}

// The source comes first and the destination second in both transfer frames; Performed compares
// them with From and To in that order.
Frame BuildPositionToBin(char position, char bin) {
  return accessory::MakeFrame(kOpPlaceToBin, static_cast<std::uint8_t>(position), static_cast<std::uint8_t>(bin));
}

Frame BuildMoveTo(char position) { return accessory::MakeFrame(kOpMoveTo, 0, static_cast<std::uint8_t>(position)); }

// The caller must pass a status it has already read, because the first round decides on it before
// reading anew. The loop can also end by its time limit or a stop, so look at status afterwards to
// learn whether the error is gone.
void KillError(AccessoryStatus& status) {
  Log("->KillError()");
  const WaitLimit limit(kKillLimitMs);
  const Frame clear = WireFrame(accessory::MakeFrame(kOpClearError).data());
  for (;;) {
    // The clear command goes out only while the unit is idle and reports an error; otherwise the
    // loop just polls.
    if (status.State() == kIdle && status.Error() != 0) QBNTopWriteData(DevicePath(), clear.data(), clear.size());
    if (!Pause(kKillPollMs) || WaitEnds()) break;
    if (ReadAccessoryStatus(status) && status.IdleWithoutError()) break;
    if (limit.Reached()) break;
  }
  Log("<-KillError() exiting");
}

void AccessoryInitChecks() {
  if (!AccessoryPresent()) return;
  Log("QBN-TOP found. Check for cal.");
  // Written only when the key is missing, so a user's own choice is kept.
  if (!IniHas("UseQBNTop")) WriteIni("UseQBNTop", "1");
  if (IniInt("QBNCalibrated", 0) == 0) {
    // Noted before the wizard opens, so it is offered once even if the user leaves it halfway.
    WriteIni("QBNCalibrated", "1");
    ShowAccessoryCalibrationWizard();
  }
}

void AccessoryJobStartChecks() {
  Module& m = M();
  if (!AccessoryPresent() || !IniInt("UseQBNTop", 1)) return;
  if (IniInt("QBNWarnedFirstUse", 0) == 0) {
    WriteIni("QBNWarnedFirstUse", "1");
    ShowBox("Important Notice",
            "Before starting the job, make sure the blank discs are loaded properly.\nThe far left bin of the "
            "QBN-TOP must be empty.\nAlso, make sure the left bin of the Media Courier is empty.\nLoad the other "
            "bins with blank discs.");
  }
  bool ask;
  {
    std::lock_guard guard(m.lock);
    // The question is worth asking only when no job runs, the input has moved on from the first
    // bin and the last job ended over five seconds ago. It is decided under the lock but asked
    // after its release, so other threads are not held up while the user thinks.
    ask = m.jobsRunning == 0 && m.accessory.inputIndex != 0 && Elapsed(m.accessory.lastJobEndMs, kJobGapMs);
  }
  if (ask && ShowRoboMessage(144, Buttons::YesNo) == Reply::Yes) {
    std::lock_guard guard(m.lock);
    m.accessory.inputIndex = 0;
  }
}

void NoteAccessoryJobEnd() {
  if (!AccessoryInUse()) return;
  std::lock_guard guard(M().lock);
  // AccessoryJobStartChecks measures its gap from this time.
  M().accessory.lastJobEndMs = NowMs();
}

bool FirmwareBelow(const std::string& firmware, int threshold) {
  if (firmware.size() < 4) return false;
  // Reads the form "d.dd" without its second character: "2.05" becomes 205, which is below 210.
  // Text that is too short or has no digits in these places is reported as not below.
  const char digits[] = {firmware[0], firmware[2], firmware[3], 0};
  for (int i = 0; i < 3; ++i)
    if (!std::isdigit(static_cast<unsigned char>(digits[i]))) return false;
  return std::atoi(digits) < threshold;
}

}  // namespace velto::robo
