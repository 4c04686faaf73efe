/*
 * Turns disc types, track modes and sector counts into the texts, keys, file names, flags and
 * figures that the disc explorer shows or hands to the engine. The functions keep no state and
 * touch neither window nor drive, so a result depends on the arguments alone. WordsOfDiscType
 * comes first for the list: its words feed the session and track item texts. The keys are written
 * by SessionKey and TrackKey and read back by NumberOfKey, so their form must stay the same on
 * both sides.
 */
#include "ExplorerTexts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/shell/SizeFormat.h"
#include "common/TextCase.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

// Pads to at least two digits: 7 gives "07", while 123 stays "123".
std::string TwoDigits(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", number);
  return text;
}

// Does no bounds check; the caller must know that from + count lies within the data.
std::string Bytes(const std::uint8_t* data, std::size_t from, std::size_t count) {
  return std::string(reinterpret_cast<const char*>(data) + from, count);
}

}  // namespace

DiscTypeWords WordsOfDiscType(int discType) {
  const DiscTypeWords session1{0, "Sessie %1", "Mode 1-gegevenstrack"};
  const DiscTypeWords border{0, "Rand %1", "Zone"};
  DiscTypeWords words;
  switch (discType) {
    case 4:
    case 90:
      words = session1, words.icon = 1;
      break;
    case 5:
    case 88:
      words = session1, words.icon = 2;
      break;
    case 6:
    case 89:
      words = session1, words.icon = 3;
      break;
    case 7:
    case 29:
    case 30:
      words = border, words.icon = 1;
      break;
    default:
      // A type listed nowhere here keeps icon 0 and empty words.
      if (IsWritableDvdOrBdType(discType)) words = border, words.icon = 4;
      break;
  }
  return words;
}

bool IsWritableDvdOrBdType(int discType) {
  for (const int type : {8, 9, 10, 77, 79, 93, 94})
    if (discType == type) return true;
  return false;
}

std::string SessionKey(int session) { return TwoDigits(session) + "S"; }
std::string TrackKey(int track) { return TwoDigits(track) + "T"; }

// Reads the leading digits and stops at the first other character: "12T" gives 12, and "DISC"
// gives 0.
int NumberOfKey(std::string_view key) {
  int number = 0;
  for (const char c : key) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string SessionItemText(const DiscTypeWords& words, int session, bool open) {
  std::string text = "   " + FormatText(words.sessionWord, session);
  if (open) text += ", Openen";
  return text;
}

std::string TrackItemText(const DiscTypeWords& words, int track, int mode,
                          const std::string& extra) {
  std::string kind = "Audiotrack";
  // Mode 1 takes its wording from the disc type, so such a track can read "Zone" instead of "Mode
  // 1-gegevenstrack".
  if (mode == kModeData1) kind = words.mode1Text;
  if (mode == kModeData2) kind = "Mode 2-gegevenstrack XA";
  std::string text = "      " + TwoDigits(track) + " - " + kind;
  if (!extra.empty()) text += " - " + extra;
  return text;
}

std::string TrackLengthText(int mode, std::int32_t length, bool showSectors) {
  return mode == kModeAudio ? FormatSectorsAsTime(length, showSectors)
                            : FormatSectorsAsSize(length, true, showSectors);
}

std::string IsoVolumeText(const std::uint8_t* sector, std::size_t size, int offset) {
  const std::size_t b = static_cast<std::size_t>(offset);
  // The last field read ends at b + 825, so this single size test covers every read below. With
  // offset 8 the buffer needs 833 bytes.
  if (size < b + 825 || Bytes(sector, b + 1, 5) != "CD001") return std::string();
  std::string name = Bytes(sector, b + 40, 32);
  // The field has a fixed width of 32 bytes, so the name is cut at a NUL and then stripped of the
  // blanks that pad it.
  name = name.substr(0, name.find('\0'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string text = name;
  if (!text.empty()) text += "  ";
  text += "(" + Bytes(sector, b + 813, 4) + "-" + Bytes(sector, b + 817, 2) + "-" +
          Bytes(sector, b + 819, 2) + " " + Bytes(sector, b + 821, 2) + ":" +
          Bytes(sector, b + 823, 2) + ")";
  return text;
}

// The fractions are sector sizes over 1024: 2352 / 1024 = 147 / 64, 2336 / 1024 = 73 / 32 and 2048
// / 1024 = 2. Multiplying first keeps the precision: 1000 audio sectors give 147000 / 64 = 2296,
// rounded down.
std::int64_t ExtractedKB(int mode, std::int64_t sectors) {
  if (mode == kModeAudio) return sectors * 147 / 64;
  if (mode == kModeData2) return sectors * 73 / 32;
  return sectors * 2;
}

std::string ExtractExtension(int mode, int extractType) {
  if (mode != kModeAudio) return ".iso";
  return extractType < 1 ? ".wav" : ".mp3";
}

bool NameHasExtension(std::string_view path) {
  // Folders are cut off first, so "/a.b/disc" has no extension although the path contains a point.
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return name.find('.') != std::string_view::npos;
}

std::string NameForExtractType(const std::string& name, int extractType) {
  if (name.empty()) return name;
  const bool wave = extractType == kExtractWave;
  if (!NameHasExtension(name)) return name + (wave ? ".wav" : ".mp3");
  // The length test keeps substr from starting before the name. "song.WAV" with an MP3 type
  // becomes "song.mp3"; endings other than these two are left alone.
  const std::string ending = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  if (EqualsIgnoringCase(ending, ".wav") && !wave) return name.substr(0, name.size() - 4) + ".mp3";
  if (EqualsIgnoringCase(ending, ".mp3") && wave) return name.substr(0, name.size() - 4) + ".wav";
  return name;
}

std::int32_t AudioExtractFlags(int readErrorMode, bool mp3Encoder, int extractType) {
  std::int32_t flags = readErrorMode == 1 ? 512 : 0;
  // Keeps the index into kRates between 0 and 2. Type 2 with read-error option 1 gives 512 +
  // 0x800000 + 0x200000 = 0xA00200.
  if (!mp3Encoder || extractType < 1 || extractType > 3) return flags;
  static constexpr std::int32_t kRates[] = {0x400000, 0x200000, 0x100000};
  return flags + 0x800000 + kRates[extractType - 1];
}

double SpeedFactor(std::int64_t sectors, std::int64_t ms) {
  // Single speed is 75 sectors a second: 75 * 200 / (1000 * 15) = 1.0.
  return static_cast<double>(sectors) * 200.0 / (static_cast<double>(std::max<std::int64_t>(ms, 1)) * 15.0);
}

std::string SpeedText(double factor) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1fx", factor);
  return text;
}

}  // namespace velto
