/*
 * Holds the decisions behind the wizard's pages as plain functions: which commands a page offers,
 * which texts it shows, which discs and speeds fit, and the numbers for a Mixdeck recording. Each
 * result depends on the arguments and the constants here alone; no function touches a drive, a
 * window or shared state, so they can be called in any order. Unknown pages, functions, kinds or
 * disc types give an empty text, an empty list or 0 rather than an error, and callers have to
 * allow for that.
 */
#include "WizardRules.h"

#include <algorithm>

#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

constexpr std::int32_t kFormatBlankDisc = 187;
constexpr std::int32_t kFormatOpenAudioCd = 165;
constexpr std::int32_t kDiscCdR = 5;
constexpr std::int32_t kDiscCdRw = 6;
constexpr int kMaxAudioTracks = 99;

// IdentifyAudioFile's kinds and the engine's kinds of the same sources.
struct KindPair {
  std::int32_t identified, engine;
};
constexpr KindPair kEngineKinds[] = {{21, 1}, {31, 2}, {41, 4}, {91, 512}};

// Mixdeck's recordings: track at once (16) with the session left open (64);
// buffer-underrun protection 0x2000.
constexpr std::int32_t kMixdeckFlags = 80;
constexpr std::int32_t kUnderrunProtection = 8192;

// The sort has to come first, since unique removes equal neighbours only: 8, 4, 8 becomes 8, 8, 4
// and then 8, 4.
std::vector<std::int32_t> Descending(std::vector<std::int32_t> speeds) {
  std::sort(speeds.begin(), speeds.end(), std::greater<>());
  speeds.erase(std::unique(speeds.begin(), speeds.end()), speeds.end());
  return speeds;
}

}  // namespace

// Most tests are ranges and so rely on the numeric order of the page constants; renumbering a page
// changes the commands it gets. Visible and enabled are separate answers: the start command can be
// enabled on a page where it is not visible.
WizardCommands CommandsForPage(int page) {
  WizardCommands commands;
  commands.goVisible = page >= kPageCopy && page <= kPageAudio;
  commands.goEnabled = page != kPageStart;
  commands.stopVisible = page >= kPageCopy && page <= kPageMixdeck;
  commands.mixdeckButtonsVisible = page == kPageMixdeck;
  commands.settingsUsable = page >= kPageCopy && page <= kPageMixdeck;
  return commands;
}

std::string StartPageHelp(const std::string& shortTitle) {
  return FormatText(
      "Selecteer één van de basisbewerkingen die u kunt uitvoeren met uw CD-recorder met behulp "
      "van het startprogramma. Klik op Ga naar volledige toepassing om de volledige versie van "
      "%1 te starten.",
      shortTitle);
}

// Mixdeck gets an empty text here, as its help depends on the loaded disc and comes from
// GuidanceFor.
std::string FunctionHelp(int page) {
  switch (page) {
    case kPageCopy:
      return "Selecteer de bron- en doelstations, plaats de juiste schijven en verifieer deze. "
             "Klik vervolgens op de (rode) opnameknop Start!";
    case kPageData:
      return "Voeg de mappen en bestanden die u wilt opnemen toe met behulp van de 2 "
             "bovenstaande knoppen of door de bestanden te slepen in de lijst. Klik vervolgens "
             "op de (rode) opnameknop Start!";
    case kPageAudio:
      return "Voeg de audiobestanden die u wilt opnemen toe met behulp van de 2 bovenstaande "
             "knoppen of door de bestanden te slepen in de lijst. Wanneer de compilatie gereed "
             "is, klikt u op de (rode) opnameknop Start!";
    default:
      return std::string();
  }
}

// The page constants double as function numbers, so a page can be passed directly.
std::string FunctionName(int function) {
  switch (function) {
    case kPageCopy:
      return "Schijf kopiëren";
    case kPageData:
      return "Gegevensschijf";
    case kPageAudio:
      return "Audioschijf";
    case kPageMixdeck:
      return "Mixdeck";
    default:
      return std::string();
  }
}

std::string FunctionDescription(int function) {
  switch (function) {
    case kPageCopy:
      return "Een schijf rechtstreeks naar een lege schijf kopiëren.";
    case kPageData:
      return "Mappen en bestanden op een gegevensschijf opnemen.";
    case kPageAudio:
      return "Een audio-CD maken van Wave-, MP3- en WMA-bestanden.";
    case kPageMixdeck:
      return "Audiotracks één voor één opnemen, ook live, en de schijf later afsluiten.";
    default:
      return std::string();
  }
}

// Text is set for just two disc states, analysed and not ready; in any other state the guidance is
// returned as constructed. The format and disc type are looked at only once the disc is analysed.
MixdeckGuidance GuidanceFor(int recorderDiscState, std::int32_t format, std::int32_t discType) {
  MixdeckGuidance guidance;
  if (recorderDiscState == kDiscAnalysed) {
    const bool cd = discType == kDiscCdR || discType == kDiscCdRw;
    // A blank disc must also be a CD-R or CD-RW; a blank of another type falls through to the text
    // for an unsuitable disc.
    if (format == kFormatBlankDisc && cd) {
      guidance.text =
          "De schijf in de geselecteerde recorder is een lege CD. U kunt nu de Wave- of "
          "MP3-bestanden of de audiotracks die u wilt opnemen (één of meer tegelijk) slepen in "
          "de lijst of op de microfoon klikken voor het maken van een live opname.";
      guidance.addEnabled = guidance.windowColour = true;
    } else if (format == kFormatOpenAudioCd) {
      guidance.text =
          "De schijf in de geselecteerde recorder is een niet-afgesloten audio-CD. U kunt nu de "
          "Wave- of MP3-bestanden of de audiotracks die u wilt opnemen (één of meer tegelijk) "
          "slepen in de lijst of op de microfoon klikken voor het maken van een live opname. U "
          "kunt ook besluiten op de knop Schijf afsluiten te klikken als u over een afgesloten "
          "audioschijf wilt beschikken die overal kan worden afgespeeld.";
      // Closing the disc is offered in this case alone, because a blank disc has no tracks to
      // close.
      guidance.addEnabled = guidance.finalizeEnabled = guidance.windowColour = true;
    } else {
      guidance.text =
          "De schijf in de geselecteerde recorder is ongeldig voor Mixdeck. U moet een lege "
          "CD-R, een lege CD-RW of een niet-afgesloten audio-CD plaatsen om Mixdeck te kunnen "
          "gebruiken.";
    }
  } else if (recorderDiscState == kDiscNotReady) {
    guidance.text =
        "Er is geen schijf geladen in de geselecteerde recorder. U moet een lege CD-R, een lege "
        "CD-RW of een niet-afgesloten audio-CD plaatsen om Mixdeck te kunnen gebruiken.";
  }
  return guidance;
}

// Speeds come back fastest first and without duplicates. An unlisted disc type gives an empty
// list.
std::vector<std::int32_t> WizardSpeedsForDisc(std::int32_t discType, std::int32_t maxRewritable,
                                              const WizardSpeedLists& lists) {
  switch (discType) {
    case 5:
    case 88:
      return Descending(lists.cd);
    case 6:
    case 89: {
      const std::int32_t m = maxRewritable;
      // The order of these tests matters: 2 and 4 have fixed lists and must be caught before the
      // test for less than 5, which sends the remaining low values, such as 0, to the general
      // rewritable list. From 5 up the choice is the maximum and 4, so 10 gives 10, 4.
      if (m == 2) return {2};
      if (m == 4) return {4, 2};
      if (m < 5) return Descending(lists.cdrw);
      return Descending({4, m});
    }
    case 8:
    case 10:
    case 77:
      return Descending(lists.dvdr);
    case 9:
    case 79:
      return Descending(lists.dvdrw);
    case 94:
      return {2, 1};
    default:
      return {};
  }
}

// Narrower than the speed table: types 88 and 89 have speeds there but are not accepted here.
bool AudioDiscAccepted(std::int32_t discType) {
  return discType == kDiscCdR || discType == kDiscCdRw;
}

// With 95 tracks on the disc and 10 new ones, 105 exceeds 99, so the user is asked and 4 are taken
// after a yes. Reaching exactly 99 does not ask. The max keeps the number from going negative when
// the disc already holds more than 99.
TrackLimit TrackLimitFor(int count, int discTracks) {
  TrackLimit limit;
  limit.ask = count + discTracks > kMaxAudioTracks;
  limit.takeAfterYes = std::max(0, kMaxAudioTracks - discTracks);
  return limit;
}

// Looks the kind up in kEngineKinds: 31 gives 2, and a kind not in the table gives 0.
std::int32_t MixdeckEngineKind(std::int32_t identifiedKind) {
  for (const KindPair& pair : kEngineKinds)
    if (pair.identified == identifiedKind) return pair.engine;
  return 0;
}

// The third number is the end, not the length, and the trailing comma belongs to the format: 1,
// 1000, 500 gives "1,1000,1500,". The sum is made in 64 bits so that it cannot overflow.
std::string TrackLocator(std::int32_t unit, std::int32_t start, std::int32_t length) {
  return std::to_string(unit) + "," + std::to_string(start) + "," +
         std::to_string(static_cast<std::int64_t>(start) + length) + ",";
}

// Protection is added only if the mode is on and linkTech is non-zero as well, giving 80 + 8192 =
// 8272; otherwise the result is 80.
std::int32_t MixdeckWriteFlags(std::int32_t burnProofMode, std::int32_t linkTech) {
  return kMixdeckFlags + (burnProofMode != 0 && linkTech != 0 ? kUnderrunProtection : 0);
}

// Ten seconds, plus the recording time, plus five seconds a track, rounded to the nearest quarter
// minute. 45000 sectors at speed 4 with 2 tracks make 10 + 150 + 10 = 170, a rest of 5, so 165; a
// third track makes 175, a rest of 10, so 180.
std::int32_t MixdeckEstimateSeconds(std::int64_t neededSectors, std::int32_t writeSpeed,
                                    int tracks) {
  // A speed of 0 or less counts as 1, which avoids a division by zero.
  const std::int64_t speed = std::max(1, writeSpeed);
  const std::int64_t seconds = 10 + (neededSectors / 75) / speed + 5 * std::int64_t{tracks};
  const std::int64_t rest = seconds % 15;
  return static_cast<std::int32_t>(seconds - rest + (rest > 7 ? 15 : 0));
}

}  // namespace velto
