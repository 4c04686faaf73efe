#pragma once
// The robot's status as the module keeps it. The driver answers with a
// framed block of 77, 90 or 100 bytes; the two-recorder family keeps the
// 73-byte RoboStatus record made from it, the one-recorder family the
// 90-byte block itself (a 77-byte block widened to that layout). Both are
// read through the same fields here, so the rest of the module does not
// care which family it is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velto::robo {

constexpr std::size_t kRoboStatusSize = 73;
constexpr std::size_t kWideBlockSize = 90;
constexpr std::size_t kExtendedBlockSize = 271;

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
  std::array<std::uint8_t, kRoboStatusSize> robo{};       // two-recorder family
  std::array<std::uint8_t, kWideBlockSize> wide{};        // one-recorder family

  bool Idle() const { return state == 'I'; }
  bool IdleWithoutError() const { return state == 'I' && error == 0; }
};

// The checksum of a status block of size n: bytes 1 to n-3, mod 256.
std::uint8_t StatusBlockSum(const std::uint8_t* block, std::size_t size);

// Checks a block of the driver's answer: size, markers, status character
// and sum. Nothing when it is not a block this family accepts.
enum class BlockCheck { Good, WrongSize, BadFrame, BadSum };
BlockCheck CheckStatusBlock(const std::uint8_t* block, std::size_t size, std::size_t largest);

// Decodes a checked block.
UnitStatus DecodeStatusBlock(const std::uint8_t* block, std::size_t size);

// A 77-byte block in the 90-byte layout.
std::array<std::uint8_t, kWideBlockSize> WidenBlock(const std::uint8_t* block77);

// The extended unit block: the frame and its sum (bytes 1 to min(L-1, 268),
// so the sum never covers its own byte).
bool ExtendedBlockValid(const std::uint8_t* block, std::size_t size);

struct ManufacturingData {
  std::string date;
  std::string serial;
  std::string third;
};
// The fields of a valid extended block when its inner region checks.
std::optional<ManufacturingData> ReadManufacturingData(const std::uint8_t* block);

}  // namespace velto::robo
