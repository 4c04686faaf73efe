#include "Frames.h"

#include <cstdio>

#include "Family.h"

namespace velto::robo {

const std::array<std::uint8_t, 16> kCarriageHome = {0x1B, 0x04, 0x01, 0x00, 0x08, 0x00, 0x00, 0x28,
                                                    0x1B, 0x33, 0x00, 0x00, 0x00, 0x00, 0x00, 0x33};

std::uint8_t FrameSum(const std::uint8_t* frame) {
  unsigned sum = kLeadUnit;
  for (int i = 1; i < 7; ++i) sum += frame[i];
  return static_cast<std::uint8_t>(sum);
}

Frame MakeFrame(std::uint8_t opcode, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3,
                std::uint8_t p4, std::uint8_t lead) {
  Frame frame = {lead, 0x04, opcode, p1, p2, p3, p4, 0};
  frame[7] = FrameSum(frame.data());
  return frame;
}

Frame WireFrame(const std::uint8_t* stored) {
  Frame frame;
  for (int i = 0; i < 8; ++i) frame[i] = stored[i];
  frame[0] = kLeadUnit;
  return frame;
}

namespace {

struct MoveName {
  const char* name;
  int from;
  int to;
};

// Opcodes 0x80 to 0xA7 in order; 0x89 has no name.
constexpr MoveName kMoves[] = {
    {"MOVE_LEFT_BIN_TO_RECORDER", 3, 1},  {"MOVE_LEFT_BIN_TO_PRINTER", 3, 2},
    {"MOVE_LEFT_BIN_TO_RIGHT_BIN", 3, 4}, {"MOVE_RIGHT_BIN_TO_RECORDER", 4, 1},
    {"MOVE_RIGHT_BIN_TO_PRINTER", 4, 2},  {"MOVE_RIGHT_BIN_TO_LEFT_BIN", 4, 3},
    {"MOVE_RECORDER_TO_PRINTER", 1, 2},   {"MOVE_RECORDER_TO_RIGHT_BIN", 1, 4},
    {"MOVE_RECORDER_TO_LEFT_BIN", 1, 3},  {nullptr, 0, 0},
    {"MOVE_PRINTER_TO_RIGHT_BIN", 2, 4},  {"MOVE_PRINTER_TO_LEFT_BIN", 2, 3},
    {"MOVE_PRINTER_TO_REJECT", 2, 5},     {"MOVE_TO_LEFT_BIN", 0, 0},
    {"MOVE_TO_PRINTER", 0, 0},            {"MOVE_TO_RECORDER", 0, 0},
    {"MOVE_TO_RIGHT_BIN", 0, 0},          {"MOVE_TO_REJECT", 0, 0},
    {"PICK_DROP_DISC", 0, 0},             {"MOVE_PRINTER_TRAY_OUT", 0, 0},
    {"MOVE_PRINTER_TRAY_IN", 0, 0},       {"CHANGE_CARTRIDGE", 0, 0},
    {"UNHOOK_PICKER", 0, 0},              {"HOOK_PICKER", 0, 0},
    {"MOVE_PRINTER_TO_RECORDER", 2, 1},   {"CHECK_DISCS_LEFT", 0, 0},
    {"QUICK_PICK", 0, 0},                 {"DO_HOVER", 0, 0},
    {"TO_SHIP", 0, 0},                    {"LEFTBIN_TO_BOTTOMRECORDER", 0, 0},
    {"RIGHTBIN_TO_BOTTOMRECORDER", 0, 0}, {"BOTTOMRECORDER_TO_PRINTER", 0, 0},
    {"BOTTOMRECORDER_TO_RIGHTBIN", 0, 0}, {"BOTTOMRECORDER_TO_LEFTBIN", 0, 0},
    {"BOTTOMRECORDER_TO_REJECT", 0, 0},   {"TO_BOTTOMRECORDER", 0, 0},
    {"LEFT_BIN_TO_REC_SPECIAL", 0, 0},    {"RIGHT_BIN_TO_REC_SPECIAL", 0, 0},
    {"LEFT_BIN_TO_REC_B_SPECIAL", 0, 0},  {"RIGHT_BIN_TO_REC_B_SPECIAL", 0, 0},
};
static_assert(sizeof(kMoves) / sizeof(kMoves[0]) == 0xA7 - 0x80 + 1);

const MoveName* FindMove(std::uint8_t opcode) {
  if (opcode < 0x80 || opcode > kLastNamedOpcode) return nullptr;
  const MoveName& move = kMoves[opcode - 0x80];
  return move.name ? &move : nullptr;
}

}  // namespace

std::string CommandName(std::uint8_t opcode) {
  if (opcode == 0) return "NULL";
  if (const MoveName* move = FindMove(opcode)) return move->name;
  char text[32];
  std::snprintf(text, sizeof text, "UNKNOWN (%i)", static_cast<int>(opcode));
  return text;
}

MovePlaces PlacesOfMove(std::uint8_t opcode) {
  const MoveName* move = FindMove(opcode);
  if (!move) return {};
  return {move->from, move->to};
}

}  // namespace velto::robo
