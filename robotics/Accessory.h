#pragma once
// The auto-loader accessory "QBN-TOP": finding it, writing its command
// frames and reading its status through its USB pipes, and its checks when
// the module starts and when a job starts. Every wait here is nominal and
// ends at once when End sets the stop flag, and on the worker also when the
// job is aborted. Its limits are counted in looks (robo::WaitLimit): the
// 30 s of a read count against the 300 s of the status wait that holds it.

#include <array>
#include <cstdint>
#include <string>

#include "Frames.h"
#include "common/AccessoryProtocol.h"

namespace velto::robo {

struct AccessoryStatus {
  std::array<std::uint8_t, accessory::kStatusSize> bytes{};

  std::uint8_t LastCommand() const { return bytes[accessory::kLastCommandAt]; }
  std::uint8_t PublisherType() const { return bytes[accessory::kPublisherTypeAt]; }
  std::uint8_t Position() const { return bytes[accessory::kPositionAt]; }
  std::uint8_t From() const { return bytes[accessory::kFromAt]; }
  std::uint8_t To() const { return bytes[accessory::kToAt]; }
  std::uint8_t Error() const { return bytes[accessory::kErrorAt]; }
  char State() const { return static_cast<char>(bytes[accessory::kStateAt]); }
  bool PickerEmpty() const { return bytes[accessory::kPickerAt] == accessory::kPickerEmpty; }
  bool IdleWithoutError() const { return State() == accessory::kIdle && Error() == 0; }
};

// Present (found at detection) and in use (present and the setting UseQBNTop).
bool AccessoryPresent();
bool AccessoryInUse();
// The input bin of an index ("321"[index]) and its output bin ("4321"[index]).
char InputBinOf(int index);
char OutputBinOf(int index);

// Finds the accessory, keeps its device path and tells it the publisher
// type ('1' for a 90-byte-status unit, '2' for the others; five tries).
void DetectAccessory(bool ninetyByteUnit);

// One frame to the command pipe, up to three tries; false after three failures.
bool QBNTopWriteData(const std::string& devicePath, const std::uint8_t* bytes, std::size_t count);
// One valid status, tried every 10 ms for at most 30 s; false when none came.
bool ReadAccessoryStatus(AccessoryStatus& status);
// A stable status: two non-busy ones in a row, 200 ms apart, within 300 s.
bool QBNTopReadStatus(AccessoryStatus& status);
// Waits for a stable status, writes the frame (lead 0x1B, sum afresh) and,
// asked to, remembers it as the last accessory frame sent.
bool QBNTopWrite(const Frame& frame, bool remember);
// Writes the frame until the status shows it performed, within 60 s.
bool QBNTopWriteAndVerify(const Frame& frame);
// Whether the status shows the frame performed (its opcode, and its place
// or its from and to).
bool Performed(const AccessoryStatus& status, std::uint8_t opcode, std::uint8_t p1, std::uint8_t p2);

Frame BuildBinToPosition(char bin, char position);
Frame BuildPositionToBin(char position, char bin);
Frame BuildMoveTo(char position);

// Clears the accessory's error: 0x09 while it is idle with one, within 10 s.
void KillError(AccessoryStatus& status);

// The checks of Init: UseQBNTop written when missing, and the calibration
// on the first start with the accessory.
void AccessoryInitChecks();
// The checks of a job start: the first-use notice and the initial-bin question (144).
void AccessoryJobStartChecks();
// A job ended or was aborted.
void NoteAccessoryJobEnd();

// Whether the publisher's firmware text is older than the accessory wants
// (its first, third and fourth characters as a number); false when those
// are not digits.
bool FirmwareBelow(const std::string& firmware, int threshold);

}  // namespace velto::robo
