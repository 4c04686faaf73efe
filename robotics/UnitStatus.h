#pragma once
// The robot's status as the module keeps it. The driver answers with a
// framed block of 77, 90 or 100 bytes (common/RobotProtocol.h); the
// two-recorder family keeps the 73-byte RoboStatus made from it, the
// one-recorder family the 90-byte block itself (a 77-byte block widened to
// that layout). Both are read through the same fields here, so the rest of
// the module does not care which family it is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/RobotProtocol.h"

namespace velto::robo {

using robot::kRoboStatusSize;
constexpr std::size_t kWideBlockSize = robot::kStatusSizeDuo;

struct UnitStatus {
  std::size_t blockSize = 0;  // 77, 90 or 100
  int kind = 0;               // RoboStatus kind: 1, 4, 5 or 7
  std::uint8_t cartridgeCode = 0;
  std::uint8_t inkLow = 0;
  std::array<std::uint32_t, 6> counters{};
  std::uint8_t engineFirmware = 0;
  std::uint8_t firmwareSub = 0;
  std::string firmware;
  char configuration = 0;
  std::uint8_t lastOpcode = 0;
  std::uint8_t error = 0;
  char state = 'B';
  char tray = 0;
  char picker = 0;
  bool duo = false;    // 'B' at byte 2 of a 90-byte block
  bool rMark = false;  // 'R' at its place
  robot::RoboStatus robo{};                          // two-recorder family
  std::array<std::uint8_t, kWideBlockSize> wide{};  // one-recorder family

  bool Idle() const { return state == 'I'; }
  bool IdleWithoutError() const { return state == 'I' && error == 0; }
};

// Checks a block of the driver's answer for this family (at most `largest`
// bytes): size, markers, status character and sum.
enum class BlockCheck { Good, WrongSize, BadFrame, BadSum };
BlockCheck CheckStatusBlock(const std::uint8_t* block, std::size_t size, std::size_t largest);

// Decodes a checked block.
UnitStatus DecodeStatusBlock(const std::uint8_t* block, std::size_t size);

}  // namespace velto::robo
