/*
 * Checks what was typed in the options dialog and builds the texts the dialog shows and stores,
 * without touching a window. CheckOptions is the centre: it turns the typed texts into numbers,
 * puts the temporary folder and the media codes in their completed form, and returns at the first
 * rule broken with the page and field to show. The functions keep no state between calls; the
 * caption and count lists are constant tables built on first use.
 */
#include "OptionsRules.h"

#include <cctype>
#include <cmath>

#include "NumberFormat.h"
#include "TextFields.h"
#include "TextTemplates.h"

namespace velto {
namespace {

constexpr char kCrLf[] = "\r\n";

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first, since the subtraction in the compare would wrap round for a text
  // shorter than the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Lines typed in the window end in LF; the stored form ends them in CR LF.
std::string WithCrLf(const std::string& text) {
  std::string result;
  for (const char c : text) {
    // Every CR is dropped and one is put before each LF, so texts with LF or CR LF come out alike
    // and a second pass changes nothing.
    if (c == '\r') continue;
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

bool IsAcceptedCode(const std::string& line) {
  if (line.size() != 6 || line.compare(0, 2, "97") != 0) return false;
  for (const char c : line)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

// The list counts from 0 and the page numbers from 1, so page n has its caption at n - 1:
// kPageRestriction, 9, is at index 8.
const std::vector<std::string>& OptionsPageCaptions() {
  static const std::vector<std::string> captions = {"Algemeen",    "Beeld",       "Gegevensschijf",
                                                    "Audioschijf", "Tijdelijk",   "Blanco grootte",
                                                    "Taak/Ronde",  "Geavanceerd", "Beperking"};
  return captions;
}

std::string CompletedTempFolder(const std::string& folder) {
  if (folder.size() == 2 && folder[1] == ':') return folder + "/";
  return folder;
}

std::int32_t TypedNumber(const std::string& text) {
  const double value = std::round(LeadingNumber(text));
  // The limits are applied while the value is still a double, because converting one outside the
  // range of int32 is undefined. Halves round away from zero: 2.5 gives 3.
  if (value > 2147483647.0) return 2147483647;
  if (value < -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(value);
}

std::optional<OptionsRefusal> CheckOptions(const OptionsEntry& entry,
                                           bool (*isWritable)(const std::string&)) {
  if (!isWritable(CompletedTempFolder(entry.tempFolder)))
    return OptionsRefusal{kPageTemporary, kTempFolderInvalid, OptionsField::TempFolder};
  const double seconds = LeadingNumber(entry.closeSecondsText);
  // The unrounded value is compared, so 5 and 60 pass but 4.6 is refused although TypedNumber
  // would make it 5.
  if (seconds < kLeastCloseSeconds || seconds > kMostCloseSeconds)
    return OptionsRefusal{kPageJobRound, kCloseSecondsInvalid, OptionsField::CloseSeconds};
  // Garbage in the overburn box would reach the capacity check of every job.
  const double overburn = LeadingNumber(entry.overburnText);
  // Each size box is checked only in the mode that uses it, so a bad value left in the other box
  // does not block OK.
  if (entry.blankSizeMode == 1 && (overburn < 0 || overburn > kMostTypedSectors))
    return OptionsRefusal{kPageBlankSize,
                          FormatText(kOverburnInvalid, std::to_string(kMostTypedSectors)),
                          OptionsField::OverburnSize};
  if (entry.blankSizeMode == 2 && LeadingNumber(entry.blankSizeText) < kLeastBlankSectors)
    return OptionsRefusal{kPageBlankSize,
                          FormatText(kBlankSizeTooSmall, std::to_string(kLeastBlankSectors)),
                          OptionsField::BlankSize};
  // The codes are checked in their normalized form, but entry keeps the text as typed.
  if (!AcceptedCodesValid(NormalizedAcceptedCodes(entry.acceptedCodesText)))
    return OptionsRefusal{kPageRestriction, kAcceptedCodesInvalid, OptionsField::AcceptedCodes};
  return std::nullopt;
}

std::string NormalizedAcceptedCodes(const std::string& text) {
  // "971234" followed by three line ends shrinks by one CR LF per pass until a single one is left.
  // A text of line ends alone also stops at one, which the next step clears.
  std::string codes = TrimBlanks(WithCrLf(text));
  while (EndsWith(codes, std::string(kCrLf) + kCrLf)) codes.resize(codes.size() - 2);
  if (codes == kCrLf) codes.clear();
  if (!codes.empty() && !EndsWith(codes, kCrLf)) codes += kCrLf;
  return codes;
}

// For "971234" with its CR LF the end is found at 6 and the next start is 8, the size, so the loop
// ends. The empty text passes, while an empty line between two codes fails for its length.
bool AcceptedCodesValid(const std::string& normalized) {
  std::size_t start = 0;
  while (start < normalized.size()) {
    const std::size_t end = normalized.find(kCrLf, start);
    if (end == std::string::npos) return false;
    if (!IsAcceptedCode(normalized.substr(start, end - start))) return false;
    start = end + 2;
  }
  return true;
}

const std::vector<int>& CacheBufferCounts() {
  static const std::vector<int> counts = {32, 64, 128, 256, 512, 1024, 2048};
  return counts;
}

std::string CacheEntryText(int buffers) {
  // The leading doubles keep the whole product in floating point: 32 buffers give 1228800 /
  // 1048576, about 1.17, shown as 1.2.
  const double megabytes = 2400.0 * 16.0 * buffers / 1048576.0;
  return std::to_string(buffers) + "   (" + FormatNumber(megabytes, "0.0MB") + ")";
}

std::string LinkTechnologyCaption(const std::vector<std::int32_t>& linkTechs) {
  static const std::pair<std::int32_t, const char*> kTechnologies[] = {
      {0x2000, "BURN-Proof"}, {0x4000, "JustLink"},   {0x8000, "SuperLink"},
      {0x10000, "ExactLink"}, {0x20000, "Safeburn"},  {0x40000, "SeamlessLink"},
      {0x80000, "PowerBurn"}, {0x100000, "SafeLink"}, {0x200000, "BUR Protection"}};
  std::int32_t present = 0;
  // Merging the words first names a technology once however many drives have it: 0x2000 and 0xA000
  // give "BURN-Proof/SuperLink".
  for (const std::int32_t tech : linkTechs) present |= tech;
  std::string caption;
  for (const auto& [bit, name] : kTechnologies) {
    if (!(present & bit)) continue;
    if (!caption.empty()) caption += "/";
    caption += name;
  }
  return caption;
}

std::string DefaultTempFolderText(const std::string& systemTempFolder) {
  std::string folder = systemTempFolder.substr(0, 256);
  // Without a NUL, find gives npos and the whole text is kept.
  folder = folder.substr(0, folder.find('\0'));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace velto
