#pragma once
// The rules of the job wizard and its Mixdeck page that need no window: the
// commands each page offers, Mixdeck's guidance by the recorder's disc, the
// wizard's speed list for a disc, the tracks a recording takes, its engine
// kinds and write flags, and its time estimate.

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/DiscInfo.h"

namespace velto {

// WizardPage.
enum WizardPageIndex { kPageStart = 0, kPageCopy, kPageData, kPageAudio, kPageMixdeck };

// WizardActivity: the wizard's own engine work.
enum WizardActivityCode {
  kActivityNone = 0,
  kActivityPreparing = -1,
  kActivityTracks = 1,
  kActivityLive = 2,
  kActivityClosing = 5,
};

// What UpdateWizardCommands shows and enables on a page.
struct WizardCommands {
  bool goVisible = false;
  bool goEnabled = false;
  bool stopVisible = false;
  bool mixdeckButtonsVisible = false;  // btbGoFile, btbGoTrack, btbGoLive, btbFinalize
  bool settingsUsable = false;         // btnBack, the speed, the action, chkViaHD
};
WizardCommands CommandsForPage(int page);

// The start page's help text.
std::string StartPageHelp(const std::string& shortTitle);
// A page's help text when its function starts (page 1 to 3).
std::string FunctionHelp(int page);
// The function names of the start page's buttons (1 to 4) and their
// descriptions.
std::string FunctionName(int function);
std::string FunctionDescription(int function);

// Mixdeck's guidance by the recorder's disc.
struct MixdeckGuidance {
  std::string text;
  bool addEnabled = false;  // the file, track and live buttons
  bool finalizeEnabled = false;
  bool windowColour = false;  // the list's background: the window colour, else button face
};
MixdeckGuidance GuidanceFor(int recorderDiscState, std::int32_t format, std::int32_t discType);

// The speeds the wizard offers for an analysed disc, from the highest down;
// empty when the recorder's full list is to be used.
struct WizardSpeedLists {
  std::vector<std::int32_t> cd, cdrw, dvdr, dvdrw;  // the recorder's lists (ascending)
};
std::vector<std::int32_t> WizardSpeedsForDisc(std::int32_t discType, std::int32_t maxRewritable,
                                              const WizardSpeedLists& lists);

// A page 3 job may start only on a CD-R or CD-RW.
bool AudioDiscAccepted(std::int32_t discType);

// The 99-track rule of a recording: how many of `count` sources are taken
// when the disc holds `discTracks`; `ask` when the user must be asked first,
// and `takeAfterYes` what a Yes takes (0: nothing is recorded).
struct TrackLimit {
  bool ask = false;
  int takeAfterYes = 0;
};
TrackLimit TrackLimitFor(int count, int discTracks);

// The engine's track kind of an identified source (IdentifyAudioFile's kind);
// 0 for a kind that cannot be recorded.
std::int32_t MixdeckEngineKind(std::int32_t identifiedKind);
// The locator of an audio CD's track: the reader's unit, the first sector
// and the sector after the last, each followed by a comma.
std::string TrackLocator(std::int32_t unit, std::int32_t start, std::int32_t length);

// Write flags of Mixdeck's recordings: track at once with the session left
// open, and buffer-underrun protection when the option is on and the
// recorder has a link technology.
std::int32_t MixdeckWriteFlags(std::int32_t burnProofMode, std::int32_t linkTech);

// Seconds a recording is estimated to take, rounded to a multiple of 15.
std::int32_t MixdeckEstimateSeconds(std::int64_t neededSectors, std::int32_t writeSpeed,
                                    int tracks);

// Sectors each track needs besides its length.
constexpr std::int32_t kTrackOverheadSectors = 152;

}  // namespace velto
