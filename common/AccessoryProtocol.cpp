/*
 * Builds command frames for the accessory and seals or checks its status block, with StatusSum
 * shared by both sides.
 */
#include "AccessoryProtocol.h"

namespace velto::accessory {

robot::CommandFrame MakeFrame(std::uint8_t opcode, std::uint8_t p1, std::uint8_t p2) {
  return robot::MakeFrame(opcode, p1, p2, 0, 0, robot::kAccessoryLead);
}

std::uint8_t StatusSum(std::string_view block) {
  unsigned sum = 0;
  for (std::size_t i = 1; i < kSumAt && i < block.size(); ++i) sum += static_cast<std::uint8_t>(block[i]);
  return static_cast<std::uint8_t>(sum);
}

bool IsValidStatus(std::string_view block) {
  // The size is tested first, so the fixed offsets exist when read.
  return block.size() == kStatusSize && block[kMarkAt] == kStatusMark &&
         static_cast<std::uint8_t>(block[kSumAt]) == StatusSum(block);
}

void SealStatus(std::string& block) {
  block.resize(kStatusSize, '\0');
  // The mark goes in before the sum, which covers it: an otherwise zero block gets 78, the code of
  // 'N'.
  block[kMarkAt] = kStatusMark;
  block[kSumAt] = static_cast<char>(StatusSum(block));
}

}  // namespace velto::accessory
