#pragma once
// The drive-waiting prompt: the message box with the drive-waiting picture
// and a lone Cancel button, which watches the drive every 3 seconds and
// closes itself with OK as soon as the drive holds a disc of the wanted kind.
//
// Through the question seam the prompt is a question with the buttons "OK"
// (the wanted disc arrived) and "Annuleren" (the user gave up), "Annuleren"
// first in focus; a test answers with the outcome it wants.

#include <cstdint>
#include <string>
#include <vector>

#include "DiscWatch.h"

namespace velto {

// The flags of a drive prompt: the drive-waiting picture and Cancel alone.
constexpr std::uint32_t kDiscPromptFlags = 0x86;

// Shows the prompt and watches the drive through drives (the caller's own
// engine handle). mode: kWatchBlank, kWatchWritten, kWatchRecordable or
// kWatchWantedDiscs (then drive is not used and wantedDiscIds lists the
// discs waited for). Returns 1 when the wanted disc arrived, 2 when the user
// cancelled. While another box is up, a plain OK/Cancel box asks instead and
// nothing is watched.
int ShowDiscPrompt(DiscWatchDrives& drives, int drive, const std::string& prompt, int mode,
                   std::vector<std::int32_t> wantedDiscIds = {});

}  // namespace velto
