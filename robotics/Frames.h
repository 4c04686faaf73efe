#pragma once
// Command frames and the names of the robot's opcodes.

#include <array>
#include <cstdint>
#include <string>

namespace velto::robo {

using Frame = std::array<std::uint8_t, 8>;

constexpr std::uint8_t kLeadUnit = 0x1B;
constexpr std::uint8_t kLeadAccessory = 0xFF;

// The frame's sum always counts 0x1B, whatever its lead byte.
std::uint8_t FrameSum(const std::uint8_t* frame);
Frame MakeFrame(std::uint8_t opcode, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                std::uint8_t p3 = 0, std::uint8_t p4 = 0, std::uint8_t lead = kLeadUnit);
// The frame as it goes on the wire (an accessory lead becomes 0x1B).
Frame WireFrame(const std::uint8_t* stored);

// Opcodes used by name.
enum : std::uint8_t {
  kOpCarriageHome = 0x01,
  kOpInkLowAck = 0x02,
  kOpReset = 0x05,
  kOpClearError = 0x09,
  kOpAccessoryOn = 0x0C,
  kOpDisablePower = 0x0E,
  kOpEndExtended = 0x10,
  kOpCartridgeCheck = 0x11,
  kOpStartExtended = 0x12,
  kOpLeftBinToRecorder = 0x80,
  kOpLeftBinToPrinter = 0x81,
  kOpLeftBinToRightBin = 0x82,
  kOpRightBinToRecorder = 0x83,
  kOpRightBinToPrinter = 0x84,
  kOpRightBinToLeftBin = 0x85,
  kOpRecorderToPrinter = 0x86,
  kOpRecorderToRightBin = 0x87,
  kOpRecorderToLeftBin = 0x88,
  kOpPrinterToRightBin = 0x8A,
  kOpPrinterToLeftBin = 0x8B,
  kOpPrinterToReject = 0x8C,
  kOpToLeftBin = 0x8D,
  kOpToPrinter = 0x8E,
  kOpToRecorder = 0x8F,
  kOpToRightBin = 0x90,
  kOpToReject = 0x91,
  kOpPickDrop = 0x92,
  kOpPrinterTrayOut = 0x93,
  kOpPrinterTrayIn = 0x94,
  kOpChangeCartridge = 0x95,
  kOpPrinterToRecorder = 0x98,
  kOpCheckDiscsLeft = 0x99,
  kOpQuickPick = 0x9A,
  kOpLeftBinToBottom = 0x9D,
  kOpRightBinToBottom = 0x9E,
  kOpBottomToPrinter = 0x9F,
  kOpBottomToRightBin = 0xA0,
  kOpBottomToLeftBin = 0xA1,
  kOpBottomToReject = 0xA2,
  kOpToBottom = 0xA3,
  kOpLeftBinToRecSpecial = 0xA4,
  kOpRightBinToRecSpecial = 0xA5,
  kOpLeftBinToBottomSpecial = 0xA6,
  kOpRightBinToBottomSpecial = 0xA7,
};

// The carriage-home sequence: one RAW job of 16 bytes.
extern const std::array<std::uint8_t, 16> kCarriageHome;

// The log name of an opcode: "NULL" for 0, "UNKNOWN (n)" outside this family's table.
std::string CommandName(std::uint8_t opcode);

// The places a move takes a disc from and to (0 when it names none).
struct MovePlaces {
  int from = 0;
  int to = 0;
};
MovePlaces PlacesOfMove(std::uint8_t opcode);

}  // namespace velto::robo
