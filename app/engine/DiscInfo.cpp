/*
 * Reads what a disc in a drive or a disc image contains and turns it into the Dutch text shown for
 * it. GetDiscInfo takes the raw values from the engine, lets ReadTracks add up the tracks on the
 * same handle, stores the capacity of a blank in the settings and has DescribeDisc join the text
 * parts. A step that fails returns a DiscInfo holding a result code and a short message instead.
 * The helpers for format names, media codes, makers, serials and sense bytes need no open disc,
 * while ReadDvdMediaId sends its own command to the unit.
 */
#include "DiscInfo.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "JobHooks.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/NumberFormat.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextFields.h"
#include "app/shell/TextTemplates.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// Track kinds as QzTrackInfo returns them. The first three select the KB per sector in TrackKB;
// the last makes ReadTracks leave out a final track.
constexpr std::int32_t kTrackKindAudio = 0;
constexpr std::int32_t kTrackKindMode1 = 1;
constexpr std::int32_t kTrackKindMode2 = 2;
constexpr std::int32_t kTrackKindEmpty = 69;

// Results this code sets itself, in the same field as the engine's codes. kNoFile is also compared
// with the engine's answer in ReadImage, so it must stay equal to what the engine returns for a
// missing file.
constexpr std::int32_t kUnreadableDisc = -10;
constexpr std::int32_t kDriveBusy = -2;
constexpr std::int32_t kNoFile = -15;

// Blank capacities are kept per family: CD, DDCD, DVD, BD.
int BlankFamilyOf(std::int32_t discType) {
  // The result is used as an index into LastBlankCapacities, so renumbering a family would mix up
  // the stored capacities. -1 means that no capacity is kept for the type.
  switch (discType) {
    case 5:
      return 0;
    case 88:
    case 89:
      return 1;
    case 77:
    case 79:
    case 8:
    case 9:
    case 10:
      return 2;
    case 93:
    case 94:
      return 3;
    default:
      return -1;
  }
}

bool IsDvdRecordable(std::int32_t discType) { return BlankFamilyOf(discType) == 2; }

std::string SectorCountText(std::int32_t sectors) {
  return " " + FormatNumber(sectors, "(#000000)");
}

// The count is passed separately because DescribeDisc uses trackCount for an image and
// countedTracks for a disc in a drive.
std::string TrackWord(const DiscInfo& info, std::int32_t tracks) {
  return FormatText(CountsZones(info.format) ? "%1 zone(s)" : "%1 track(s)", tracks);
}

// The used part: tracks, a break, the playing time of audio, the size.
std::string UsedPart(const DiscInfo& info, std::int32_t tracks, bool lineBreaks, bool showSectors) {
  std::string text = TrackWord(info, tracks) + (lineBreaks ? "\n" : ", ");
  if (IsAudioFormat(info.format)) text += FormatSectorsAsMinSec(info.usedSectors) + " - ";
  // The size is the sum ReadTracks made per track, not usedSectors times a fixed size, because the
  // KB per sector differs between track kinds.
  text += FormatKB(info.totalKB);
  if (showSectors) text += SectorCountText(info.usedSectors);
  return text + " Gebruikt";
}

// Playing time is left out for the recordable DVD family. The size counts 2 KB per sector, so 1000
// free sectors give 2000 KB. The maker follows when the disc has a media code; MediaMakerName
// returns an empty text for code 0.
std::string BlankPart(const DiscInfo& info, bool lineBreaks, bool showSectors) {
  std::string text;
  if (!IsDvdRecordable(info.discType)) text += FormatSectorsAsMinSec(info.freeSectors) + " - ";
  text += FormatKB(2 * static_cast<std::int64_t>(info.freeSectors));
  if (showSectors) text += SectorCountText(info.freeSectors);
  text += " Vrij";
  const std::string maker = MediaMakerName(info.mediaCode);
  if (!maker.empty()) text += (lineBreaks ? "\r\n" : ", ") + maker;
  return text;
}

// Both 0 and -1 count as no free space and give an empty text, so the description then ends after
// the used part. The part brings its own leading comma for that reason.
std::string FreePart(const DiscInfo& info, bool showSectors) {
  if (info.freeSectors == 0 || info.freeSectors == -1) return {};
  std::string text = ", ";
  text += IsAudioFormat(info.format) ? FormatSectorsAsMinSec(info.freeSectors)
                                     : FormatKB(2 * static_cast<std::int64_t>(info.freeSectors));
  if (showSectors) text += SectorCountText(info.freeSectors);
  return text + " Vrij";
}

// Whole-number ratios for sectors of 2352, 2048 and 2336 bytes: 2352 / 1024 is 147 / 64, and 2336
// / 1024 is 73 / 32. Multiplying before dividing keeps the fraction until the end: 100 audio
// sectors give 14700 / 64 = 229 KB, rounded down. Unknown kinds add nothing.
std::int64_t TrackKB(std::int32_t kind, std::int64_t length) {
  switch (kind) {
    case kTrackKindAudio:
      return length * 147 / 64;
    case kTrackKindMode1:
      return length * 2;
    case kTrackKindMode2:
      return length * 73 / 32;
    default:
      return 0;
  }
}

// Counts the tracks the engine remembered on the handle: the empty track
// that ends an open disc is no track of its own.
bool ReadTracks(qz::QzEngineClient& engine, std::int32_t handle, DiscInfo& info) {
  // Needs the disc or image information to have been read on this handle first, since that call
  // fills trackCount. Sums are added to totalKB, so info must come in fresh.
  info.countedTracks = info.trackCount;
  if (info.trackCount > 0) {
    std::int32_t kind = 0;
    // Tracks are numbered from 0, so the last one is trackCount - 1. If this query fails the count
    // stays as it is, and the loop below meets the same track again and reports the failure.
    if (engine.QzTrackInfo(handle, info.trackCount - 1, nullptr, &kind, nullptr, nullptr,
                           nullptr) == QZ_OK &&
        kind == kTrackKindEmpty)
      --info.countedTracks;
  }
  for (std::int32_t track = 0; track < info.countedTracks; ++track) {
    std::int32_t first = 0, kind = 0, length = 0;
    if (engine.QzTrackInfo(handle, track, &first, &kind, nullptr, nullptr, &length) != QZ_OK)
      return false;
    // Each track is rounded down by itself: two audio tracks of 100 sectors add 229 + 229 = 458
    // KB, where one of 200 sectors gives 459.
    info.totalKB += TrackKB(kind, length);
    // Overwritten on each pass, so after the loop it holds the first sector of the last counted
    // track.
    info.lastTrackValue = first;
  }
  return true;
}

// Starts from a new DiscInfo, so values read before the failure do not reach the caller.
DiscInfo Failed(std::int32_t result, std::string text) {
  DiscInfo info;
  info.result = result;
  info.text = std::move(text);
  return info;
}

DiscInfo ReadImage(qz::QzEngineClient& engine, std::int32_t handle, const std::string& path) {
  // No path chosen yet gives the same result code as a missing file, but a blank text instead of
  // the message.
  if (path.empty()) return Failed(kNoFile, " ");
  DiscInfo info;
  const std::int32_t result =
      engine.QzImageDiscInfo(handle, path.c_str(), &info.format, &info.discType, &info.trackCount,
                             &info.usedSectors, &info.freeSectors, &info.serial, &info.value7);
  if (result != QZ_OK) {
    return Failed(result,
                  result == kNoFile ? " (Bestand niet gevonden)" : " (Ongeldig Disc-Capsule)");
  }
  info.result = QZ_OK;
  return info;
}

DiscInfo ReadDrive(qz::QzEngineClient& engine, std::int32_t handle, int drive) {
  if (!IsDrive(drive)) return Failed(QZ_ERR_NO_UNIT, " Niet gereed");
  const DriveInfo& entry = Drives()[drive];
  // A drive in any other state is not touched: the engine is not called for it, and the caller
  // gets the busy text at once.
  if (entry.UseState != kDriveFree && entry.UseState != kDriveExplorerOpen)
    return Failed(kDriveBusy, " (Bezet)");
  // The answer is not used, as the first one after a disc change may just report that change.
  // Whether the disc can be read is decided by QzDiscInfo below.
  engine.QzUnitReady(handle, entry.UnitId);
  DiscInfo info;
  const std::int32_t result = engine.QzDiscInfo(
      handle, entry.UnitId, 0, &info.format, &info.discType, &info.trackCount, &info.usedSectors,
      &info.freeSectors, &info.serial, &info.value7, &info.mediaCode);
  if (result != QZ_OK) {
    const bool invalid = result == QZ_ERR_UNREADABLE_DISC || result == QZ_ERR_WRONG_MEDIA;
    return Failed(result, invalid ? " Ongeldige schijf" : " Niet gereed");
  }
  info.result = QZ_OK;
  return info;
}

// The latest blank of a family replaces the earlier value. Discs that are not blank, and types
// without a family, leave the settings alone.
void RememberBlankCapacity(const DiscInfo& info) {
  if (info.format != kFormatBlank) return;
  const int family = BlankFamilyOf(info.discType);
  if (family >= 0)
    Settings().LastBlankCapacities[static_cast<std::size_t>(family)] = info.freeSectors;
}

struct MakerRow {
  const char* name;
  std::vector<std::pair<int, int>> keys;  // inclusive ranges of M * 10000 + S * 100 + F
};

// MakerOf searches from the top and the first matching range wins, so a new range must not overlap
// an earlier one. Neighbouring keys can belong to different makers: 972700 and 972701 stand in
// different rows.
const std::vector<MakerRow>& MakerRows() {
  static const std::vector<MakerRow> rows = {
      {"Guann Yinn Co.Ltd.", {{972450, 972459}, {974550, 974559}}},
      {"Opti.Me.S. S.p.A.", {{972800, 972809}, {974930, 974939}}},
      {"Nacar Media srl", {{972320, 972329}}},
      {"OPTROM.INC.", {{972350, 972359}}},
      {"AUDIO DISTRIBUTORS CO., LTD.", {{972330, 972339}}},
      {"Acer Media Technology, Inc.", {{972260, 972269}, {974520, 974529}}},
      {"TDK Corporation.", {{971500, 971509}}},
      {"Mitsubishi Chemical Corporation", {{971520, 971529}, {973420, 973429}, {975020, 975029}}},
      {"Woongjin Media corp.", {{972200, 972209}}},
      {"INFODISC Technology Co., Ltd.", {{972530, 972539}, {975120, 975129}}},
      {"UNITECH JAPAN INC.", {{972430, 972439}, {974510, 974519}}},
      {"AMS Technology Inc.", {{972550, 972559}}},
      {"Vanguard Disc Inc.", {{972910, 972919}, {975010, 975019}}},
      {"Grand Advance Technology Ltd.", {{973130, 973139}, {975110, 975119}}},
      {"Taeil Media Co.Ltd.", {{972900, 972909}}},
      {"King Pro Mediatek Inc.", {{972840, 972849}, {974920, 974929}}},
      {"DIGITAL STORAGE TECHNOLOGY CO.LTD", {{972701, 972709}, {974840, 974849}}},
      {"Matsushita Electric Ind. Co., Ltd.", {{972300, 972309}, {974960, 974969}}},
      {"CDA Datentraeger Albrechts GmbH", {{973010, 973019}, {975030, 975039}}},
      {"Prodisc Technology Inc.", {{974760, 974769}, {973210, 973219}}},
      {"OPTICAL DISC CORPRATION", {{972630, 972639}}},
      {"CIS Technology Inc.", {{972240, 972249}, {974540, 974549}}},
      {"Computer Support Italy s.r.l.", {{972420, 972429}, {974630, 974639}}},
      {"POSTECH Corporation", {{972610, 972619}, {974740, 974749}}},
      {"MIREL Corporation", {{972410, 972419}}},
      {"Doremi Media Co.Ltd.", {{972310, 972319}}},
      {"Xcitek Inc.", {{972560, 972569}, {974560, 974569}}},
      {"Lead Data Inc.", {{972650, 972659}, {974860, 974869}}},
      {"FUJI Photo Film Co., Ltd.", {{974640, 974649}, {972640, 972649}}},
      {"Hitachi Maxell, Ltd.", {{972520, 972529}, {974710, 974719}}},
      {"Kodak Japan Limited", {{972740, 972749}, {974810, 974819}}},
      {"Mitsui Chemicals, Inc.", {{972750, 972759}, {974850, 974859}}},
      {"Pioneer Video Corporation", {{972730, 972739}, {974830, 974839}}},
      {"Plasmon Data systems Ltd.", {{972710, 972719}, {974820, 974829}}},
      {"Princo Corporation", {{972720, 972729}, {974720, 974729}}},
      {"Ricoh Company Limited", {{972760, 972769}, {974800, 974809}, {972700, 972700}}},
      {"SKC Co., Ltd.", {{972620, 972629}}},
      {"Taiyo Yuden Company Limited", {{972400, 972409}, {974600, 974609}}},
      {"TDK Corporation", {{973200, 973209}, {974900, 974909}}},
      {"Auvistar Industry Co.Ltd.", {{972830, 972839}, {974650, 974659}}},
      {"GIGASTORAGE CORPORATION", {{972810, 972819}, {974910, 974919}}},
      {"FORNET INTERNATIONAL PTE LTD.", {{972600, 972609}, {974500, 974509}}},
      {"CMC Magnetics Corporation", {{972660, 972669}, {974660, 974669}}},
      {"Optical Disc Manufacturing Equipment", {{972140, 972149}}},
      {"Ritek Co.", {{973100, 973109}, {974750, 974759}}},
      {"Multi Media Masters and Machinary SA", {{972820, 972829}, {974620, 974629}}},
  };
  return rows;
}

// Returns a string literal from the table, which stays valid for the whole run, or null when no
// range holds the key.
const char* MakerOf(int key) {
  for (const MakerRow& row : MakerRows()) {
    for (const auto& [low, high] : row.keys) {
      if (key >= low && key <= high) return row.name;
    }
  }
  return nullptr;
}

}  // namespace

// A code that is not in the table gets a general description, so the result is never empty.
std::string DiscFormatDescription(std::int32_t format) {
  static const std::map<std::int32_t, const char*> descriptions = {
      {161, "Afgesloten audio-CD"},
      {162, "Audio"},
      {163, "Audio"},
      {164, "Audio-CD-Extra"},
      {165, "Audio Track ineens "},
      {177, "Mixed-Mode Schijf ineens"},
      {178, "Mixed-Mode Track ineens "},
      {179, "Kodak Portfolio Photo-CD"},
      {180, "Video-CD"},
      {181, "CD-i"},
      {182, "Mirel Joybox-CD"},
      {187, "Lege schijf"},
      {209, "Enkelsessieschijf gegevensmode 1"},
      {210, "Kodak Photo-CD"},
      {211, "Afgesloten Mode 1-gegevensschijf (multisessie)"},
      {212, "Afgesloten Mode 2-gegevensschijf (multisessie)"},
      {213, "Mode 2-gegevensschijf (Schijf ineens)"},
      {214, "Mirel TRKFS Packet Writing"},
      {215, "Packet Writing/UDF"},
      {216, "Geopende Mode 1-gegevensschijf (multisessie)"},
      {217, "Geopende Mode 2-gegevensschijf (multisessie)"},
      {241, "Afgesloten DVD"},
      {243, "Afgesloten multiborder-DVD"},
      {248, "Open multiborder-DVD"},
  };
  const auto found = descriptions.find(format);
  return found != descriptions.end() ? found->second : "Andere schijf";
}

// The trailing space lets DescribeDisc put the format code straight after it; an unknown type
// leaves the code standing alone.
std::string DiscClassPrefix(std::int32_t discType) {
  if (discType >= 4 && discType <= 6) return "CD ";
  if ((discType >= 7 && discType <= 10) || discType == 29 || discType == 30 || discType == 77 ||
      discType == 79)
    return "DVD ";
  if (discType >= 88 && discType <= 90) return "DDCD ";
  if (discType == 93 || discType == 94) return "BD-R ";
  return "";
}

// Codes 177 to 182 become M1 to M6; the others are shown in hexadecimal, so 161 gives A1 and 241
// gives F1.
std::string DiscFormatCodeText(std::int32_t format) {
  if (format >= 177 && format <= 182) return "M" + std::to_string(format - 176);
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(format));
  return text;
}

bool IsAudioFormat(std::int32_t format) { return format >= 161 && format <= 165; }

bool CountsZones(std::int32_t format) { return format == 241 || format == 243 || format == 248; }

bool IsRewritableDiscType(std::int32_t discType) {
  for (const std::int32_t rewritable : {6, 9, 79, 89, 93}) {
    if (discType == rewritable) return true;
  }
  return false;
}

// Each of the three low bytes is printed in decimal with at least two digits. IsMediaCodeRejected
// compares this exact text, so a change of layout would stop the accepted codes from matching.
std::string MediaCodeText(std::int32_t mediaCode) {
  char code[16];
  std::snprintf(code, sizeof code, "%02d%02d%02d", (mediaCode >> 16) & 0xFF,
                (mediaCode >> 8) & 0xFF, mediaCode & 0xFF);
  return code;
}

std::string MediaMakerName(std::int32_t mediaCode) {
  if (mediaCode == 0) return {};
  // The bytes are joined as decimal pairs to match the table: 0x611A41 holds 97, 26 and 65, giving
  // 972665, which lies in the range 972660 to 972669.
  const int key =
      ((mediaCode >> 16) & 0xFF) * 10000 + ((mediaCode >> 8) & 0xFF) * 100 + (mediaCode & 0xFF);
  const char* maker = MakerOf(key);
  return (maker ? std::string(maker) + " " : std::string()) + "(OSJ " + MediaCodeText(mediaCode) +
         ")";
}

// An empty list accepts every disc, and a disc without a media code is accepted as well. Otherwise
// the code must equal one line of the list exactly.
bool IsMediaCodeRejected(std::int32_t mediaCode) {
  std::string accepted = Settings().AcceptedOsjCodes;
  if (accepted.empty() || mediaCode == 0) return false;
  const std::string code = MediaCodeText(mediaCode);
  // PopLine shortens the local copy on each pass, which ends the loop; the setting itself stays
  // unchanged.
  while (!accepted.empty()) {
    if (PopLine(accepted) == code) return false;
  }
  return true;
}

// Takes the engine's unit number, not an index into Drives(). An empty text means there is no
// engine or the command failed.
std::string ReadDvdMediaId(std::int32_t unit) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return {};
  // READ DVD STRUCTURE, format 0x0E (the pre-pit data of a recordable DVD),
  // 64 bytes back.
  const std::uint8_t command[12] = {0xAD, 0, 0, 0, 0, 0, 0, 0x0E, 0, 0x40, 0, 0};
  // The size must agree with the length in bytes 8 and 9 of the command (0x0040 = 64).
  std::uint8_t data[64] = {};
  if (engine->QzSendCommand(Drives().ProgramHandle, unit, sizeof command, command, sizeof data,
                            data, 1, 10000) != QZ_OK)
    return {};
  // The twelve characters of the id come in two parts of six.
  const std::string bytes = std::string(reinterpret_cast<const char*>(data) + 21, 6) +
                            std::string(reinterpret_cast<const char*>(data) + 29, 6);
  return BytesToText(bytes, 0, bytes.size());
}

std::string FormatDiscSerial(std::int32_t serial) {
  // Unsigned, so that a negative serial is shifted without copies of its sign bit: -1 gives
  // FFFF-FFFF.
  const auto bits = static_cast<std::uint32_t>(serial);
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(bits >> 16),
                static_cast<unsigned>(bits & 0xFFFF));
  return text;
}

std::string FormatThreeByteNumber(const ErrorBytes& sense) {
  // Highest byte first: the bytes 1, 2, 3 at positions 9 to 11 give 65536 + 512 + 3 = 66051.
  const std::uint32_t number = (static_cast<std::uint32_t>(sense[9]) << 16) |
                               (static_cast<std::uint32_t>(sense[10]) << 8) | sense[11];
  return std::to_string(number);
}

std::string DescribeDisc(const DiscInfo& info, bool imageFile, bool lineBreaks, bool showSectors) {
  std::string text = DiscFormatDescription(info.format) + " (" + DiscClassPrefix(info.discType) +
                     DiscFormatCodeText(info.format) + "), ";
  // An image ends here, without the rewritable mark or free space, which are told of a disc in a
  // drive.
  if (imageFile) return text + UsedPart(info, info.trackCount, lineBreaks, showSectors);
  if (IsRewritableDiscType(info.discType)) text += "Wisbaar, ";
  if (info.format == kFormatBlank) return text + BlankPart(info, lineBreaks, showSectors);
  return text + UsedPart(info, info.countedTracks, lineBreaks, showSectors) +
         FreePart(info, showSectors);
}

DiscInfo GetDiscInfo(qz::QzEngineClient& engine, std::int32_t handle, int drive,
                     const std::string& imagePath, bool lineBreaks) {
  const bool imageFile = drive == kImageFileDrive;
  DiscInfo info =
      imageFile ? ReadImage(engine, handle, imagePath) : ReadDrive(engine, handle, drive);
  if (info.result != QZ_OK) return info;
  if (!ReadTracks(engine, handle, info)) return Failed(kUnreadableDisc, " (Onleesbare schijf)");
  // Must come before DescribeDisc, which would otherwise print a negative count from the engine as
  // playing time or sectors.
  info.usedSectors = std::max(info.usedSectors, 0);
  RememberBlankCapacity(info);
  info.text = DescribeDisc(info, imageFile, lineBreaks, Settings().ShowSectors != 0);
  return info;
}

}  // namespace velto
