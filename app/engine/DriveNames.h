#pragma once
// The texts that name a drive everywhere in the program: in the drive list,
// job windows, prompts, the log and the settings. Numbers are written without
// leading zeros; the drive letter is shown only when its code is above 32.
// DriveDisplayName (app/shell/DriveTable.h) is the address with the letter,
// " - " and the name; the settings remember the last recorder and reader in
// that form.

#include <cstdint>
#include <string>

#include "app/shell/DriveTable.h"

namespace velto {

// "Host:1 ID:0".
std::string DriveAddressText(const DriveInfo& drive);
// "Host:1 ID:0 (E:)"; without a letter as DriveAddressText.
std::string DriveAddressLetterText(const DriveInfo& drive);
// "(E:) - Optivex DVR-2216A"; without a letter the name alone.
std::string DriveLetterName(const DriveInfo& drive);
// The link technology's name, then the CD-Text and battery notes, joined by
// ", " ("BURN-Proof, CD-tekst lezen/schrijven, Batterij"); empty for none.
std::string DriveCapabilitiesText(const DriveInfo& drive);
// The name of a recorder's protection against buffer underruns
// ("BURN-Proof", ...); "" for none or an unknown code.
std::string LinkTechName(std::int32_t linkTech);

}  // namespace velto
