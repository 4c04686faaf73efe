/*
 * Turns operator actions, print-engine messages and a printed alignment page into changes of a
 * Robot's cartridge fields, and packs those fields for the status block. The alignment page is
 * recognised by the same lead bytes that AlignmentPageDocument puts in front of it. Aligning has
 * two separate halves: the printed page sets the alignment values, while an aligned message lowers
 * the alignment-needed flag of one slot.
 */
#include "RobotCartridges.h"

#include <algorithm>

#include "RobotUnit.h"
#include "common/RobotProtocol.h"

namespace velto::bench {
namespace {

// The print engine's messages: the payload after the 8-byte lead.
constexpr std::uint8_t kCartridgeDataRequest[] = {0xA5, 0x00, 0x05, 0x50, 0xE0, 0x81, 0x00, 0xFF};
constexpr std::uint8_t kAlignedMessage[] = {0xA5, 0x00, 0x0B, 0x40, 0xE0, 0x81, 0x00,
                                            0x01, 0x00, 0x01, 0x01, 0x02, 0x01, 0x00};
// The payload byte of an aligned message that names the slot (1 colour, 2 black).
constexpr std::size_t kAlignedSlotAt = 10;
// The alignment page begins with an engine message of its own, which tells
// the engine to take its values from the page it prints.
constexpr std::uint8_t kAlignmentPageLead[] = {0xA5, 0x00, 0x0B, 0x40, 0xE0, 0x81, 0x00,
                                               0xFE, 'A',  'L',  'N',  'P',  'R',  0x00};

// Value indices of each slot's alignment (status order, see kUnalignedValues).
constexpr int kColourValues[] = {3, 4};
constexpr int kBlackValues[] = {2, 5};
// These belong to neither slot, so NewCartridge leaves them as they were and FinishAlignmentPage
// sets them when either cartridge is present.
constexpr int kSharedValues[] = {0, 1};

// Presence goes by the high nibble, so 0x3F and 0x35 both count as black (3), while 0x3F in the
// colour holder after a swap counts as no colour cartridge.
int Nibble(std::uint8_t holder) { return holder >> 4; }
bool ColourPresent(const Robot& robot) { return Nibble(robot.colourHolder) == 5; }
bool BlackPresent(const Robot& robot) { return Nibble(robot.blackHolder) == 3; }

// The char is cast before the comparison because a signed char holds 0xA5 as a negative number,
// which would not equal the byte.
bool Matches(std::string_view bytes, const std::uint8_t* expected, std::size_t size) {
  return bytes.size() == size && std::equal(bytes.begin(), bytes.end(), expected,
                                            [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

// The payload size travels in one byte of the lead, so a payload must stay below 256 bytes.
std::string EngineMessage(const std::uint8_t* payload, std::size_t size) {
  const robot::CommandFrame lead = robot::MakeFrame(robot::kOpCarriageHome, 0, static_cast<std::uint8_t>(size));
  std::string bytes(lead.begin(), lead.end());
  bytes.append(reinterpret_cast<const char*>(payload), size);
  return bytes;
}

template <std::size_t N>
void SetValues(Robot& robot, const int (&indices)[N], const std::array<std::uint8_t, 6>& from) {
  for (int i : indices) robot.alignment[static_cast<std::size_t>(i)] = from[static_cast<std::size_t>(i)];
}

// A new cartridge in a holder: it needs aligning, its counters start at 0,
// and the print engine reads the cartridges again before it reports them.
void NewCartridge(Robot& robot, bool colour) {
  if (colour) {
    robot.colourHolder = kHolderColour;
    robot.colourAlignNeeded = true;
    for (int i = 0; i < 3; ++i) robot.counters[static_cast<std::size_t>(i)] = 0;
    SetValues(robot, kColourValues, kUnalignedValues);
  } else {
    robot.blackHolder = kHolderBlack;
    robot.blackAlignNeeded = true;
    robot.counters[3] = 0;
    SetValues(robot, kBlackValues, kUnalignedValues);
  }
  robot.error &= ~kRobotErrorInkLow;
}

}  // namespace

// Holders 0x50 and 0x35 give 1 | 2 = 3; an invalid, missing or swapped cartridge adds nothing.
int InstalledCartridgeCode(const Robot& robot) {
  return (ColourPresent(robot) ? 1 : 0) | (BlackPresent(robot) ? 2 : 0);
}

std::array<std::uint8_t, 10> CartridgeStatusBytes(const Robot& robot) {
  std::array<std::uint8_t, 10> bytes{};
  bytes[0] = robot.colourHolder;
  bytes[1] = robot.blackHolder;
  bytes[2] = robot.colourAlignNeeded ? 1 : 0;
  bytes[3] = robot.blackAlignNeeded ? 1 : 0;
  std::copy(robot.alignment.begin(), robot.alignment.end(), bytes.begin() + 4);
  return bytes;
}

// Of the words taken, "new" alone resets counters, alignment values and the alignment flag; the
// others change just the holder type. A refusal sets the reason and leaves the robot as it was.
bool ChangeCartridge(Robot& robot, const std::string& holder, const std::string& what, std::string& reason) {
  const bool colour = holder == "colour";
  if (!colour && holder != "black") {
    reason = "the holders are colour and black";
    return false;
  }
  std::uint8_t& type = colour ? robot.colourHolder : robot.blackHolder;
  if (what == "new") NewCartridge(robot, colour);
  else if (what == "none") type = kHolderNone;
  else if (what == "invalid") type = kHolderInvalid;
  else if (what == "swap") type = colour ? kHolderBlack : kHolderColour;
  else if (what == "pigment" && !colour) type = kHolderPigmentBlack;
  else {
    reason = what == "pigment" ? "only a black cartridge comes in pigment"
                               : "a holder takes new, none, invalid, swap or pigment";
    return false;
  }
  return true;
}

bool SetInkUsed(Robot& robot, const std::string& holder, int percent, std::string& reason) {
  if (percent < 0 || percent > 200) {
    reason = "the ink used is a percentage from 0 to 200";
    return false;
  }
  const bool colour = holder == "colour";
  if (!colour && holder != "black") {
    reason = "the cartridges are colour and black";
    return false;
  }
  // The product needs 64 bits: 638000000 * 200 is 127600000000, too large for 32 bits, while the
  // quotient 1276000000 fits the counter again.
  const std::uint64_t capacity = colour ? kColourCapacity : kBlackCapacity;
  const auto used = static_cast<std::uint32_t>(capacity * static_cast<std::uint64_t>(percent) / 100);
  if (colour) {
    for (int i = 0; i < 3; ++i) robot.counters[static_cast<std::size_t>(i)] = used;
  } else {
    robot.counters[3] = used;
  }
  return true;
}

bool TakeEngineMessage(Robot& robot, std::string_view payload) {
  if (Matches(payload, kCartridgeDataRequest, sizeof kCartridgeDataRequest)) {
    robot.engineFirmware = 1;
    return true;
  }
  if (payload.size() != sizeof kAlignedMessage) return false;
  // The slot byte is read out and replaced by the template's own, so one comparison covers the
  // remaining bytes for both slots. A 2 there makes it the black cartridge's message; a 0 or 3 is
  // turned down by the test on slot.
  std::string template_(payload);
  const auto slot = static_cast<std::uint8_t>(template_[kAlignedSlotAt]);
  template_[kAlignedSlotAt] = static_cast<char>(kAlignedMessage[kAlignedSlotAt]);
  if (!Matches(template_, kAlignedMessage, sizeof kAlignedMessage) || (slot != 1 && slot != 2)) return false;
  (slot == 1 ? robot.colourAlignNeeded : robot.blackAlignNeeded) = false;
  return true;
}

std::string AlignmentPageDocument() {
  robot::PrintInk ink;
  ink.cartridge = 3;
  ink.use = {900000, 900000, 900000, 600000};
  return EngineMessage(kAlignmentPageLead, sizeof kAlignmentPageLead) +
         robot::MakePrintImage(robot::PrnFormat::kTwoRecorder, ink, 2048);
}

// The result is a view into the document, so it lives no longer than the document's bytes. A
// document that is just the lead, with no image behind it, is not taken for the page.
std::optional<std::string_view> AlignmentPageImage(std::string_view document) {
  const std::string lead = EngineMessage(kAlignmentPageLead, sizeof kAlignmentPageLead);
  if (document.size() <= lead.size() || document.substr(0, lead.size()) != lead) return std::nullopt;
  return document.substr(lead.size());
}

// With neither cartridge present nothing changes. The alignment-needed flags stay as they are
// here; TakeEngineMessage lowers them.
void FinishAlignmentPage(Robot& robot) {
  if (ColourPresent(robot)) SetValues(robot, kColourValues, kAlignedValues);
  if (BlackPresent(robot)) SetValues(robot, kBlackValues, kAlignedValues);
  if (ColourPresent(robot) || BlackPresent(robot)) SetValues(robot, kSharedValues, kAlignedValues);
}

}  // namespace velto::bench
