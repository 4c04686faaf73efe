#pragma once
// The bench robot's two ink cartridges, as its print engine knows them: the
// colour holder (left) and the black holder (right) with the type of what
// sits in each, the alignment each new cartridge needs, the six alignment
// values, and the ink used of each cartridge. The print engine reports
// them in the status block once its firmware has read them (the
// engine-firmware flag); opening the cover lowers that flag and the
// cartridge-data request raises it again. The alignment page (the driver's
// "CT_AlnPR.PRN") sets the values when it is printed; the aligned messages
// clear the alignment-needed flags.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "BenchModel.h"

namespace velto::bench {

// Holder types (the high nibble tells the kind: 1 invalid, 2 none, 3 black, 5 colour).
constexpr std::uint8_t kHolderColour = 0x50;
constexpr std::uint8_t kHolderBlack = 0x3F;        // the one black cartridge the printer takes
constexpr std::uint8_t kHolderPigmentBlack = 0x35;  // a black it does not take
constexpr std::uint8_t kHolderNone = 0x20;
constexpr std::uint8_t kHolderInvalid = 0x10;

// The capacities the bench's driver INI gives (ink units).
constexpr std::uint32_t kColourCapacity = 638000000;
constexpr std::uint32_t kBlackCapacity = 400000000;

// The alignment values in status order: Horizontal, Vertical, Slot2Bidi,
// Slot1Bidi, Slot1FarBidi, Slot2Skew; as a new cartridge leaves them, and as
// the alignment page sets them.
constexpr std::array<std::uint8_t, 6> kUnalignedValues = {112, 112, 40, 40, 40, 8};
constexpr std::array<std::uint8_t, 6> kAlignedValues = {106, 118, 37, 43, 45, 11};

// The installed cartridges as the status block's cartridge code tells them:
// 1 colour, 2 black, 3 both, 0 none.
int InstalledCartridgeCode(const Robot& robot);
// The 10 cartridge bytes of the status block: holder types, alignment flags, values.
std::array<std::uint8_t, 10> CartridgeStatusBytes(const Robot& robot);

// What the operator does to a holder ("colour" or "black"): put in a new
// cartridge, take it out, put in an invalid one, put in the other colour's
// cartridge, or (black) a pigment cartridge. False with a reason when the
// words make no change.
bool ChangeCartridge(Robot& robot, const std::string& holder, const std::string& what, std::string& reason);
// Sets the ink used of a cartridge to a percentage of its capacity (above
// 100: used beyond it).
bool SetInkUsed(Robot& robot, const std::string& holder, int percent, std::string& reason);

// A print-engine message the robot received: the cartridge-data request or
// an aligned message. True when it was one of them.
bool TakeEngineMessage(Robot& robot, std::string_view payload);

// The alignment page as the driver installs it, and whether a print document is it.
std::string AlignmentPageDocument();
// The page's print image when the document is the alignment page.
std::optional<std::string_view> AlignmentPageImage(std::string_view document);
// The printed alignment page sets the values of the cartridges present.
void FinishAlignmentPage(Robot& robot);

}  // namespace velto::bench
