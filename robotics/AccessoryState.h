#pragma once
// What the module keeps of the auto-loader accessory, under Module::lock:
// where it is, which of its bins serves as input, the bins of the discs in
// the recorders and the printer, the last frame sent to it, its error
// dialog's flags and the time of the last job end.

#include <array>
#include <cstdint>
#include <string>

namespace velto::robo {

// The input bin index: 0 picks from bin '3', 1 from '2', 2 from '1'; at 3
// the accessory's bins are used up and the publisher's own input serves.
constexpr int kPublisherInput = 3;

struct AccessoryState {
  std::string devicePath;
  int inputIndex = 0;
  // Per unit row: the accessory bins of the disc it holds (output, input).
  std::array<char, 17> rowOutputBin{};
  std::array<char, 17> rowInputBin{};
  char printerOutputBin = 0;
  // The last accessory frame sent: opcode, from (or position), to.
  std::uint8_t sentOpcode = 0;
  std::uint8_t sentFrom = 0;
  std::uint8_t sentTo = 0;
  // The error dialog (resource 117).
  bool dialogOpen = false;
  int messageId = 0;
  bool closeWhenClear = false;
  bool closeNow = false;
  std::int64_t lastJobEndMs = -1000000000;
};

}  // namespace velto::robo
