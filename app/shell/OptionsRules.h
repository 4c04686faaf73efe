#pragma once
// The rules of the options dialog that need no window: the checks OK makes
// before anything is stored (in their order, each with the page that holds
// its field), the form of the accepted media codes, the texts of the cache
// list and the caption naming the drives' link technologies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto {

// The pages of the options dialog, by number.
enum OptionsPageNumber {
  kPageGeneral = 1,
  kPageView = 2,
  kPageDataDisc = 3,
  kPageAudioDisc = 4,
  kPageTemporary = 5,
  kPageBlankSize = 6,
  kPageJobRound = 7,
  kPageAdvanced = 8,
  kPageRestriction = 9,
};

// The tab captions of pages 1 to 9.
const std::vector<std::string>& OptionsPageCaptions();

// The fields OK checks, where the focus goes when one is refused.
enum class OptionsField { TempFolder, CloseSeconds, OverburnSize, BlankSize, AcceptedCodes };

// What the user typed or chose in the checked fields.
struct OptionsEntry {
  std::string tempFolder;
  std::string closeSecondsText;
  int blankSizeMode = 0;  // 0 exact, 1 overburn, 2 fixed size
  std::string overburnText;
  std::string blankSizeText;
  std::string acceptedCodesText;  // lines separated by CR LF or LF
};

struct OptionsRefusal {
  int page = 0;
  std::string message;
  OptionsField field = OptionsField::TempFolder;
};

inline constexpr char kTempFolderInvalid[] =
    "De tijdelijke map is ongeldig. Voer een bestaande map of de hoofdmap van een station in als "
    "locatie voor tijdelijke bestanden.";
inline constexpr char kCloseSecondsInvalid[] =
    "De wachttijd voordat de lade automatisch wordt gesloten moet tussen 5 en 60 seconden "
    "bedragen.";
inline constexpr char kBlankSizeTooSmall[] =
    "De lege schijf mag niet minder dan %1 sectoren groot zijn.";
inline constexpr char kOverburnInvalid[] =
    "De overburn-waarde moet tussen 0 en %1 sectoren liggen.";
inline constexpr char kAcceptedCodesInvalid[] = "De OSJ-codes van de schijf zijn ongeldig.";

constexpr int kLeastBlankSectors = 5000;
// The sector boxes take seven characters.
constexpr std::int32_t kMostTypedSectors = 9'999'999;
constexpr int kLeastCloseSeconds = 5;
constexpr int kMostCloseSeconds = 60;

// The temporary folder as OK takes it: a bare drive name ("C:") becomes its root.
std::string CompletedTempFolder(const std::string& folder);

// The first check that fails, in the order OK makes them; none when all
// pass. isWritable tells whether a folder can take temporary files.
std::optional<OptionsRefusal> CheckOptions(const OptionsEntry& entry,
                                           bool (*isWritable)(const std::string&));

// The value of a number typed in a box, rounded to a whole number as the
// settings keep it.
std::int32_t TypedNumber(const std::string& text);

// The accepted codes as they are stored: blanks trimmed at both ends, empty
// lines at the end dropped, every line ended by CR LF; "" for none.
std::string NormalizedAcceptedCodes(const std::string& text);
// Every line of the stored form is six digits beginning with "97".
bool AcceptedCodesValid(const std::string& normalized);

// The cache list: its buffer counts, and an entry's text, the count, three
// blanks and its size in megabytes ("32   (1.2MB)") in the user's locale.
const std::vector<int>& CacheBufferCounts();
std::string CacheEntryText(int buffers);

// The link technologies that occur among the given capability words of the
// drives, joined by "/" in their fixed order; "" when none does.
std::string LinkTechnologyCaption(const std::vector<std::int32_t>& linkTechs);

// The folder the default button puts in: the system's temporary folder
// without its trailing separator, unless it is the root.
std::string DefaultTempFolderText(const std::string& systemTempFolder);

}  // namespace velto
