#pragma once
// The Video CD template "Vcd.dta": the first track of a Video CD, a mode 2
// data track of 2336-byte sectors that holds an ISO 9660 file system with
// the folders MPEGAV (one file per MPEG track) and VCD (the disc's
// information and its entry points), made ready for 32 tracks. The program's
// build makes it with BuildVcdTemplate; PrepareVcdFiles patches a copy with
// the addresses, sizes and dates of each job's tracks, at the places below.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velto::qzsub::vcd {

constexpr std::size_t kSectorBytes = 2336;
constexpr std::size_t kSubheaderBytes = 8;
constexpr int kTemplateSectors = 225;
constexpr int kMaxTracks = 32;

// Where a sector's data begins in the image.
constexpr std::size_t SectorData(int sector) {
  return static_cast<std::size_t>(sector) * kSectorBytes + kSubheaderBytes;
}

// Sectors of the file system.
constexpr int kPrimaryDescriptor = 16;
constexpr int kDescriptorTerminator = 17;
constexpr int kPathTableL = 18;
constexpr int kPathTableM = 19;
constexpr int kRootFolder = 20;
constexpr int kMpegFolder = 21;
constexpr int kVcdFolder = 22;
constexpr int kInfoFile = 150;
constexpr int kEntriesFile = 151;

// Fields a job's tracks change.
constexpr std::size_t kSystemId = SectorData(kPrimaryDescriptor) + 8;        // 37392
constexpr std::size_t kVolumeId = SectorData(kPrimaryDescriptor) + 40;       // 37424
constexpr std::size_t kVolumeSpace = SectorData(kPrimaryDescriptor) + 80;    // 37464
constexpr std::size_t kCreationDate = SectorData(kPrimaryDescriptor) + 813;  // 38197
constexpr std::size_t kDateBytes = 17;
constexpr int kDescriptorDates = 4;  // creation, modification, expiration, effective
// The MPEGAV folder's "." and ".." records, then one 60-byte record per track.
constexpr std::size_t kDotRecordBytes = 48;
constexpr std::size_t kTrackRecordBytes = 60;
constexpr std::size_t kFirstTrackRecord = SectorData(kMpegFolder) + 2 * kDotRecordBytes;  // 49160
constexpr std::size_t kEntryCount = SectorData(kEntriesFile) + 10;                        // 352754
constexpr std::size_t kFirstEntry = SectorData(kEntriesFile) + 12;                        // 352756
constexpr std::size_t kEntryBytes = 4;
// A template must hold every field: it reaches to the end of the last entry point.
constexpr std::size_t kLeastTemplateBytes = kFirstEntry + kMaxTracks * kEntryBytes;  // 352884

// Within a track's directory record.
constexpr std::size_t kRecordExtent = 2;
constexpr std::size_t kRecordSize = 10;
constexpr std::size_t kRecordDate = 18;
constexpr std::size_t kRecordAttributes = 50;
constexpr std::size_t kRecordXaMark = 52;
constexpr std::size_t kRecordFileNumber = 54;
// An MPEG track file: mode 2 form 2, interleaved, readable by all.
constexpr std::uint8_t kMpegFileAttributes[2] = {0x31, 0x11};

// The template image, kTemplateSectors sectors.
std::vector<std::uint8_t> BuildVcdTemplate();

}  // namespace velto::qzsub::vcd
