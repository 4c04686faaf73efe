#pragma once
// The bytes spoken with the four-bin auto-loader accessory: its command
// frames (the robot's 8-byte CommandFrame, see RobotProtocol.h), its places
// and its 80-byte status block. The robotics modules and the bench's
// accessory both build and check them here. Pure routines, any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "RobotProtocol.h"

namespace velto::accessory {

// Opcodes.
constexpr std::uint8_t kOpPublisherType = 0x04;  // p1 '1' (90-byte-status unit) or '2'
constexpr std::uint8_t kOpFactoryReset = 0x05;   // second step of the factory reset
constexpr std::uint8_t kOpClearError = 0x09;
constexpr std::uint8_t kOpLastDisc = 0x0A;       // last-disc calibration
constexpr std::uint8_t kOpFactoryDefaults = 0x0B;
constexpr std::uint8_t kOpMoveTo = 0x81;         // p2 place
constexpr std::uint8_t kOpStore = 0x82;          // p2 place: the arm's place becomes its calibration
constexpr std::uint8_t kOpPickDrop = 0x89;
constexpr std::uint8_t kOpPlaceToBin = 0x90;     // p1 place, p2 bin
constexpr std::uint8_t kOpBinToPlace = 0x91;     // p1 bin, p2 place

// Places: the bins '1' to '4' ('4' the far left one), the publisher's
// printer, its top (or only) recorder and its bottom recorder.
constexpr char kPrinter = 'A';
constexpr char kTopRecorder = 'B';
constexpr char kBottomRecorder = 'C';
constexpr bool IsBin(int place) { return place >= '1' && place <= '4'; }
constexpr bool IsPlace(int place) { return IsBin(place) || (place >= 'A' && place <= 'C'); }

// The status block.
constexpr std::size_t kStatusSize = 80;
constexpr std::size_t kMarkAt = 1;         // 'N'
constexpr std::size_t kLastCommandAt = 27;
constexpr std::size_t kPublisherTypeAt = 28;
constexpr std::size_t kPositionAt = 29;
constexpr std::size_t kFromAt = 30;
constexpr std::size_t kToAt = 31;
constexpr std::size_t kErrorAt = 32;
constexpr std::size_t kStateAt = 33;       // 'B' busy, 'I' idle, 'P' paused
constexpr std::size_t kPickerAt = 34;      // 'X' when the picker holds no disc
constexpr std::size_t kSumAt = 78;         // bytes 1 to 77, mod 256
constexpr char kStatusMark = 'N';
constexpr char kBusy = 'B';
constexpr char kIdle = 'I';
constexpr char kPaused = 'P';
constexpr char kPickerEmpty = 'X';
constexpr char kPickerHolds = 'O';

// Error values.
constexpr int kErrorDropped = 1;
constexpr int kErrorNotPicked = 2;
constexpr int kErrorMovement = 4;
constexpr int kErrorMovement8 = 8;
constexpr int kErrorBinEmpty = 16;
constexpr int kErrorBinEmpty18 = 18;
constexpr int kErrorMovement32 = 32;
constexpr int kErrorMultiple = 64;

// A frame as the modules keep it in their queues (lead 0xFF).
robot::CommandFrame MakeFrame(std::uint8_t opcode, std::uint8_t p1 = 0, std::uint8_t p2 = 0);

std::uint8_t StatusSum(std::string_view block);
// Exactly 80 bytes, 'N' at byte 1 and the sum at byte 78.
bool IsValidStatus(std::string_view block);
// Writes the mark and the sum of an 80-byte block.
void SealStatus(std::string& block);

}  // namespace velto::accessory
