/*
 * Resolves opcode names for this family's table; a non-move opcode yields empty MovePlaces, not an
 * error.
 */
#include "Frames.h"

#include "Family.h"

namespace velto::robo {

std::string CommandName(std::uint8_t opcode) { return robot::CommandName(opcode, kPlus); }

robot::MovePlaces PlacesOfMove(std::uint8_t opcode) { return robot::PlacesOfMove(opcode).value_or(robot::MovePlaces{}); }

}  // namespace velto::robo
