#pragma once
// Command frames and opcode names as the modules use them: the shared
// protocol (common/RobotProtocol.h), with the names of this family's table.

#include <cstdint>
#include <string>

#include "common/RobotProtocol.h"

namespace velto::robo {

using Frame = robot::CommandFrame;
using robot::FrameSum;
using robot::MakeFrame;
using robot::kAccessoryLead;
using robot::kWireLead;

// The frame as it goes on the wire (an accessory lead becomes 0x1B).
inline Frame WireFrame(const std::uint8_t* stored) {
  Frame frame;
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = stored[i];
  return robot::WireFrame(frame);
}

// The carriage-home job: the command and its tail, 16 bytes.
inline std::string CarriageHome() { return robot::CarriageHomeSequence(); }

// The log name of an opcode in this family's table.
std::string CommandName(std::uint8_t opcode);

// The places a move takes a disc from and to (none for other opcodes).
robot::MovePlaces PlacesOfMove(std::uint8_t opcode);

}  // namespace velto::robo
