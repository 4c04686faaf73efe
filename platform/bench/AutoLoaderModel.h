#pragma once
// The four-bin auto-loader a robot may carry on top (plain data; its
// behaviour is in AutoLoader.h). Its arm stands over one of seven places:
// the bins '1' to '4' ('4' the far left one), 'A' the robot's printer, 'B'
// its top recorder, 'C' its bottom recorder. Each place has a calibration
// value, the arm position the accessory drives to for it.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velto::bench {

struct AutoLoaderFault {
  std::string kind;  // dropped, not-picked, movement, multiple, bin-empty, paused
  int times = 1;     // carries it still strikes; 0 = until removed
  bool operator==(const AutoLoaderFault&) const = default;
};

struct AutoLoader {
  std::array<std::vector<std::string>, 4> bins;  // bins '1' to '4', top disc first
  std::map<std::string, int> calibration;        // place -> arm position
  int publisherType = 0;                         // set by opcode 0x04 ('1' or '2')

  // Its live state.
  char armAt = '2';
  std::string picker;      // the disc the picker holds
  std::string dropped;     // a disc dropped on the way, until the operator places it
  int lastCommand = 0;     // the last command performed (its opcode)
  int lastFrom = 0;        // from and to places of the last carry
  int lastTo = 0;
  int error = 0;           // error value of its status
  bool paused = false;     // the operator pressed Pause
  std::array<std::uint8_t, 3> pending{};  // command under way (opcode, p1, p2)
  std::int64_t busyUntilMs = 0;
  std::array<std::uint8_t, 3> failed{};   // the carry an error stopped (Pause runs it again)
  std::array<std::uint8_t, 3> held{};     // a command that waits while paused

  std::vector<AutoLoaderFault> faults;

  bool operator==(const AutoLoader&) const = default;
};

}  // namespace velto::bench
