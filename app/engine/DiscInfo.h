#pragma once
// What a disc in a drive, or a whole-disc image file, holds, and the text
// that describes it to the user: format, tracks, used and free space, the
// blank's maker. The copy window shows it for its reader, the image window
// for its image file, and the job engine judges the discs of a round by it.
// The engine answers through its client; the texts are composed by plain
// functions that need no engine.

#include <cstdint>
#include <string>

#include "EngineErrorText.h"

namespace velto {

namespace qz {
class QzEngineClient;
}

constexpr std::int32_t kFormatBlank = 187;

// What a watch over a drive's disc (the disc explorer's, the wizard's
// recorder and source watch) knows of it.
constexpr int kDiscNotReady = 0;
constexpr int kDiscBecomingReady = 1;
constexpr int kDiscAnalysed = 2;
constexpr int kDiscNotLookedAt = 3;  // to be analysed at the next look
constexpr int kDiscBusy = 4;         // a job records on the drive
constexpr int kDiscErasing = 5;
constexpr int kDiscInvalid = 9;
// The drive argument that names an image file instead of a drive.
constexpr int kImageFileDrive = -1;

struct DiscInfo {
  std::int32_t result = 0;  // 1 read; negative: the engine's code
  std::int32_t format = 0;
  std::int32_t discType = 0;
  std::int32_t lastTrackValue = 0;  // the first track value of the last counted track
  std::int32_t trackCount = 0;      // as the engine reports it
  std::int32_t countedTracks = 0;   // without the empty track of an open disc
  std::int32_t usedSectors = 0;
  std::int32_t freeSectors = 0;
  std::int32_t serial = 0;
  std::int32_t value7 = 0;
  std::int32_t mediaCode = 0;
  std::int64_t totalKB = 0;
  std::string text;  // the description, or the reason there is none
};

// GetDiscInfo: the disc in the drive (an index of the drive table) or, for
// kImageFileDrive, the whole-disc image at imagePath. With lineBreaks the
// description breaks its lines where it otherwise has ", ".
DiscInfo GetDiscInfo(qz::QzEngineClient& engine, std::int32_t handle, int drive,
                     const std::string& imagePath, bool lineBreaks);

// --- The parts of the description ---

// "Afgesloten audio-CD", "Lege schijf", ... ("Andere schijf" for an unknown code).
std::string DiscFormatDescription(std::int32_t format);
// "CD ", "DVD ", "DDCD ", "BD-R " or "" by disc type.
std::string DiscClassPrefix(std::int32_t discType);
// "M1".."M6" for 177..182, else the code in upper-case hexadecimal.
std::string DiscFormatCodeText(std::int32_t format);
bool IsAudioFormat(std::int32_t format);
bool CountsZones(std::int32_t format);
bool IsRewritableDiscType(std::int32_t discType);
// The maker of a blank by its ATIP code, and the code as "(OSJ MMSSFF)";
// "" for code 0.
std::string MediaMakerName(std::int32_t mediaCode);
// The description of what info holds, read from an image file or a drive.
std::string DescribeDisc(const DiscInfo& info, bool imageFile, bool lineBreaks, bool showSectors);

// --- Media codes, serial numbers and sense bytes ---

// The ATIP code of a blank (minute, second and frame in its three low
// bytes) as six digits MMSSFF ("972450").
std::string MediaCodeText(std::int32_t mediaCode);
// True when the options list the accepted codes (AcceptedOsjCodes, one per
// line) and the blank's code is not among them. A blank without a code (0)
// is never refused, nor is any blank while the list is empty.
bool IsMediaCodeRejected(std::int32_t mediaCode);
// The manufacturer id of the DVD in the unit (READ DVD STRUCTURE, format
// 0x0E) through the program's engine handle: 12 characters, "" when the
// drive did not answer. One attempt; the caller retries.
std::string ReadDvdMediaId(std::int32_t unit);
// The disc's serial number as XXXX-XXXX: its upper and lower 16 bits in
// upper-case hexadecimal.
std::string FormatDiscSerial(std::int32_t serial);
// The sector number a drive reports in sense bytes 9 to 11 (big-endian), in
// decimal: the sector of a verify error.
std::string FormatThreeByteNumber(const ErrorBytes& sense);

}  // namespace velto
