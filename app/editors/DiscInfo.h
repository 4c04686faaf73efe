#pragma once
// What a disc in a drive, or a whole-disc image file, holds, and the text
// that describes it to the user: format, tracks, used and free space, the
// blank's maker. The copy window shows it for its reader, the image window
// for its image file. The engine answers through its client; the texts are
// composed by plain functions that need no engine.

#include <cstdint>
#include <string>

namespace velto {

namespace qz {
class QzEngineClient;
}

constexpr std::int32_t kFormatBlank = 187;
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

}  // namespace velto
