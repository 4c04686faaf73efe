#pragma once
// What the disc explorer writes into its disc list and computes for its
// operations and tests, as plain functions: the words of each disc type, the
// texts of session and track items, the volume name of an ISO 9660 track,
// the sizes of extracted tracks, the file-name rules of the extraction and
// the speed in multiples of single CD speed.

#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// Track modes as the engine reports them.
constexpr int kModeAudio = 0;
constexpr int kModeData1 = 1;
constexpr int kModeData2 = 2;
constexpr int kModeOpenTrack = 69;

// How a disc type names its sessions and mode 1 tracks, and its picture.
struct DiscTypeWords {
  int icon = 0;              // 0 none, 1 to 4
  std::string sessionWord;   // "Sessie %1" or "Rand %1"
  std::string mode1Text;     // "Mode 1-gegevenstrack" or "Zone"
};
DiscTypeWords WordsOfDiscType(int discType);
// The writable DVD and BD types: DVD-R, DVD-RW, DVD-RAM, DVD+R, DVD+RW, BD-RE, BD-R.
bool IsWritableDvdOrBdType(int discType);

// The list keys: "DISC", the session "01S", the track "01T".
std::string SessionKey(int session);
std::string TrackKey(int track);
// The number in a session or track key (0 when it has none).
int NumberOfKey(std::string_view key);

// Three blanks and the session word with the number; ", Openen" when open.
std::string SessionItemText(const DiscTypeWords& words, int session, bool open);
// Six blanks, the number in two digits, " - ", the track text, and " - "
// with the extra text when there is one.
std::string TrackItemText(const DiscTypeWords& words, int track, int mode,
                          const std::string& extra);
// The length column of a track: a time for audio, a padded size for data.
std::string TrackLengthText(int mode, std::int32_t length, bool showSectors);

// The volume name and creation time of an ISO 9660 primary volume
// descriptor read from the sector 16 of a data track ("DATA  (2005-03-01
// 12:30)"); empty when the sector holds none. offset: 0 for mode 1, 8 for
// mode 2 sectors.
std::string IsoVolumeText(const std::uint8_t* sector, std::size_t size, int offset);

// Kilobytes an extracted track of the mode takes.
std::int64_t ExtractedKB(int mode, std::int64_t sectors);

// Extraction types of cmbExtractType.
constexpr int kExtractWave = 0;
// The extension the target gets when its name has none: ".wav", ".mp3" or ".iso".
std::string ExtractExtension(int mode, int extractType);
// Whether the file name part (after the last "/") has a ".".
bool NameHasExtension(std::string_view path);
// The file name kept in step with a changed extraction type.
std::string NameForExtractType(const std::string& name, int extractType);

// QzExtractTrack's flags for an audio track: 512 reads bad sectors as
// silence (read-error option 1); with the MP3 encoder an MP3 type adds
// 0x800000 and its bit rate (0x400000 96, 0x200000 128, 0x100000 192 kbit/s).
std::int32_t AudioExtractFlags(int readErrorMode, bool mp3Encoder, int extractType);

// Multiples of single CD speed: sectors × 200 / (ms × 15); a time of 0 ms
// counts as 1 ms.
double SpeedFactor(std::int64_t sectors, std::int64_t ms);
// "0.0x" with a point.
std::string SpeedText(double factor);

}  // namespace velto
