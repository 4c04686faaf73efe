/*
 * Builds in memory the image of a Video CD's first track: a zero-filled run of sectors into which
 * the file system is written piece by piece. BuildVcdTemplate first gives every sector a form 2
 * subheader; the writers then replace it in the sectors they fill with descriptors, path tables,
 * folders and information files. They share the one image and find their sectors by the header's
 * constants, so records and contents agree on where things lie. The track records keep extent and
 * size 0, as places to be patched later.
 */
#include "VcdTemplate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace velto::qzsub::vcd {
namespace {

// The part of a sector's data that the file system counts as one block. A sector has 2336 - 8 =
// 2328 bytes after its subheader; the writers leave the last 280 at zero.
constexpr std::size_t kBlockBytes = 2048;
// Submodes of the sector subheader.
constexpr std::uint8_t kData = 0x08;
constexpr std::uint8_t kForm2 = 0x20;
constexpr std::uint8_t kEndOfRecord = 0x01;
constexpr std::uint8_t kEndOfFile = 0x80;
// CD-XA attributes of folders and of the information files (mode 2 form 1,
// readable and executable by all).
constexpr std::uint16_t kFolderAttributes = 0x8D55;
constexpr std::uint16_t kForm1FileAttributes = 0x0D55;
constexpr std::uint8_t kFolderFlag = 0x02;
// The sum of the entries WritePathTable lays down: 10 bytes for the root, 14 for MPEGAV and 12 for
// VCD. A change of the folders there must change this number too.
constexpr std::size_t kPathTableBytes = 36;

using Image = std::vector<std::uint8_t>;

void Le16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}
void Be16(std::uint8_t* at, std::uint32_t value) {
  at[0] = static_cast<std::uint8_t>(value >> 8);
  at[1] = static_cast<std::uint8_t>(value);
}
void Le32(std::uint8_t* at, std::uint32_t value) {
  Le16(at, value);
  Le16(at + 2, value >> 16);
}
void Be32(std::uint8_t* at, std::uint32_t value) {
  Be16(at, value >> 16);
  Be16(at + 2, value);
}
// ISO 9660's both-byte-order fields: little-endian, then big-endian.
void Both16(std::uint8_t* at, std::uint32_t value) {
  Le16(at, value);
  Be16(at + 2, value);
}
void Both32(std::uint8_t* at, std::uint32_t value) {
  Le32(at, value);
  Be32(at + 4, value);
}

void Text(std::uint8_t* at, const std::string& text, std::size_t width) {
  std::memset(at, ' ', width);
  std::memcpy(at, text.data(), std::min(text.size(), width));
}

void Subheader(Image& image, int sector, std::uint8_t submode) {
  std::uint8_t* at = image.data() + static_cast<std::size_t>(sector) * kSectorBytes;
  const std::uint8_t header[4] = {0, 0, submode, 0};
  std::memcpy(at, header, 4);
  std::memcpy(at + 4, header, 4);
}

std::uint8_t* Data(Image& image, int sector) { return image.data() + SectorData(sector); }

struct Entry {
  std::string name;  // "\0" for ".", "\1" for ".."
  int extent = 0;
  std::uint32_t size = 0;
  bool folder = false;
  std::uint16_t attributes = 0;
  std::uint8_t fileNumber = 0;
};

// A directory record with its CD-XA part; the name is padded to an even end.
std::vector<std::uint8_t> Record(const Entry& entry) {
  // The name starts at offset 33, so an even length needs a pad byte for the XA part to begin at
  // an even offset. AVSEQ01.DAT;1 has 13 characters, which gives base 46 and a record of 60 bytes;
  // a one-byte dot name gives 34 and 48. The header's kTrackRecordBytes and kDotRecordBytes depend
  // on these sums.
  const std::size_t base = 33 + entry.name.size() + (entry.name.size() % 2 == 0 ? 1 : 0);
  std::vector<std::uint8_t> record(base + 14, 0);
  record[0] = static_cast<std::uint8_t>(record.size());
  Both32(&record[2], static_cast<std::uint32_t>(entry.extent));
  Both32(&record[10], entry.size);
  const std::uint8_t date[7] = {100, 1, 1, 0, 0, 0, 0};  // 2000-01-01, GMT
  std::memcpy(&record[18], date, sizeof date);
  record[25] = entry.folder ? kFolderFlag : 0;
  Both16(&record[28], 1);
  record[32] = static_cast<std::uint8_t>(entry.name.size());
  std::memcpy(&record[33], entry.name.data(), entry.name.size());
  // With base 46 the XA fields land at 50, 52 and 54, the header's kRecordAttributes,
  // kRecordXaMark and kRecordFileNumber.
  Be16(&record[base + 4], entry.attributes);
  record[base + 6] = 'X';
  record[base + 7] = 'A';
  record[base + 8] = entry.fileNumber;
  return record;
}

Entry Folder(const std::string& name, int extent) {
  return {name, extent, static_cast<std::uint32_t>(kBlockBytes), true, kFolderAttributes, 0};
}

// Packs the records from the start of the sector without checking the room left, so together they
// must fit one block. The fullest folder, MPEGAV, takes 2 * 48 + 32 * 60 = 2016 of 2048 bytes; one
// more track would pass the end.
void WriteFolder(Image& image, int sector, const std::vector<Entry>& entries) {
  Subheader(image, sector, kData | kEndOfRecord | kEndOfFile);
  std::uint8_t* at = Data(image, sector);
  for (const Entry& entry : entries) {
    const std::vector<std::uint8_t> record = Record(entry);
    std::memcpy(at, record.data(), record.size());
    at += record.size();
  }
}

// Two digits keep each name at 13 characters and so each track record at 60 bytes; a three-digit
// track would break that stride.
std::string TrackFileName(int track) {
  char name[16];
  std::snprintf(name, sizeof name, "AVSEQ%02d.DAT;1", track);
  return name;
}

// This copy of the root's record has no XA part. Its 34th byte, the root's one-byte name, stays
// zero from the image. It fills offsets 156 to 189 of the descriptor, right before the volume set
// at 190.
void WriteRootDirectoryRecord(std::uint8_t* at) {
  at[0] = 34;
  Both32(at + 2, kRootFolder);
  Both32(at + 10, kBlockBytes);
  const std::uint8_t date[7] = {100, 1, 1, 0, 0, 0, 0};
  std::memcpy(at + 18, date, sizeof date);
  at[25] = kFolderFlag;
  Both16(at + 28, 1);
  at[32] = 1;
}

void WritePrimaryDescriptor(Image& image) {
  Subheader(image, kPrimaryDescriptor, kData);
  std::uint8_t* d = Data(image, kPrimaryDescriptor);
  d[0] = 1;
  std::memcpy(d + 1, "CD001", 5);
  d[6] = 1;
  Text(d + 8, "CD-RTOS CD-BRIDGE", 32);
  Text(d + 40, "VideoCD", 32);
  Both32(d + 80, kTemplateSectors);
  Both16(d + 120, 1);  // volume set size
  Both16(d + 124, 1);  // volume sequence number
  Both16(d + 128, kBlockBytes);
  Both32(d + 132, kPathTableBytes);
  Le32(d + 140, kPathTableL);
  Be32(d + 148, kPathTableM);
  WriteRootDirectoryRecord(d + 156);
  Text(d + 190, "", 128);     // volume set
  Text(d + 318, "", 128);     // publisher
  Text(d + 446, "", 128);     // data preparer
  Text(d + 574, "", 128);     // application
  Text(d + 702, "", 37 * 3);  // copyright, abstract and bibliographic files
  // Sixteen '0' digits and a zero offset byte are ISO 9660's way to say that a date is not given.
  // Four dates of 17 bytes run from 813 to 880, right up to the version byte at 881.
  for (int date = 0; date < kDescriptorDates; ++date) {
    std::memset(d + 813 + date * kDateBytes, '0', 16);
    d[813 + date * kDateBytes + 16] = 0;
  }
  d[881] = 1;  // file structure version
  std::memcpy(d + 1024, "CD-XA001", 8);
}

void WriteTerminator(Image& image) {
  Subheader(image, kDescriptorTerminator, kData | kEndOfRecord | kEndOfFile);
  std::uint8_t* d = Data(image, kDescriptorTerminator);
  d[0] = 255;
  std::memcpy(d + 1, "CD001", 5);
  d[6] = 1;
}

// The root, MPEGAV and VCD, each under the root (folder 1).
void WritePathTable(Image& image, int sector, bool bigEndian) {
  Subheader(image, sector, kData | kEndOfRecord | kEndOfFile);
  std::uint8_t* at = Data(image, sector);
  const struct {
    std::string name;
    int extent;
  } folders[] = {{std::string(1, '\0'), kRootFolder}, {"MPEGAV", kMpegFolder}, {"VCD", kVcdFolder}};
  for (const auto& folder : folders) {
    at[0] = static_cast<std::uint8_t>(folder.name.size());
    (bigEndian ? Be32 : Le32)(at + 2, static_cast<std::uint32_t>(folder.extent));
    (bigEndian ? Be16 : Le16)(at + 6, 1);
    std::memcpy(at + 8, folder.name.data(), folder.name.size());
    // Here an odd name gets the pad byte, the reverse of Record, because the name starts at the
    // even offset 8: VCD takes 8 + 3 + 1 = 12 bytes.
    at += 8 + folder.name.size() + folder.name.size() % 2;
  }
}

void WriteInfoFile(Image& image) {
  Subheader(image, kInfoFile, kData | kEndOfRecord | kEndOfFile);
  std::uint8_t* d = Data(image, kInfoFile);
  std::memcpy(d, "VIDEO_CD", 8);
  d[8] = 2;              // version
  d[9] = 0;              // system profile
  Text(d + 10, "", 16);  // album
  Be16(d + 26, 1);       // volumes in the album
  Be16(d + 28, 1);       // this volume
  // No playback control: the list of play sequences is empty.
  Be32(d + 44, 0);
  d[51] = 8;  // offset multiplier of the play sequence list
}

// The entry count at offset 10 and the entries from offset 12 stay zero from the image, so the
// template lists no entry points until they are patched in.
void WriteEntriesFile(Image& image) {
  Subheader(image, kEntriesFile, kData | kEndOfRecord | kEndOfFile);
  std::uint8_t* d = Data(image, kEntriesFile);
  std::memcpy(d, "ENTRYVCD", 8);
  d[8] = 2;
  d[9] = 0;
}

}  // namespace

std::vector<std::uint8_t> BuildVcdTemplate() {
  Image image(static_cast<std::size_t>(kTemplateSectors) * kSectorBytes, 0);
  for (int sector = 0; sector < kTemplateSectors; ++sector) Subheader(image, sector, kForm2);
  WritePrimaryDescriptor(image);
  WriteTerminator(image);
  WritePathTable(image, kPathTableL, false);
  WritePathTable(image, kPathTableM, true);
  WriteFolder(image, kRootFolder,
              {Folder(std::string(1, '\0'), kRootFolder), Folder(std::string(1, '\1'), kRootFolder),
               Folder("MPEGAV", kMpegFolder), Folder("VCD", kVcdFolder)});
  std::vector<Entry> tracks = {Folder(std::string(1, '\0'), kMpegFolder),
                               Folder(std::string(1, '\1'), kRootFolder)};
  // The two bytes join to 0x3111, and Be16 in Record splits them again in the same order.
  const std::uint16_t mpegAttributes =
      static_cast<std::uint16_t>(kMpegFileAttributes[0] << 8 | kMpegFileAttributes[1]);
  for (int track = 1; track <= kMaxTracks; ++track)
    tracks.push_back(
        {TrackFileName(track), 0, 0, false, mpegAttributes, static_cast<std::uint8_t>(track)});
  WriteFolder(image, kMpegFolder, tracks);
  WriteFolder(image, kVcdFolder,
              {Folder(std::string(1, '\0'), kVcdFolder),
               Folder(std::string(1, '\1'), kRootFolder),
               {"ENTRIES.VCD;1", kEntriesFile, kBlockBytes, false, kForm1FileAttributes, 0},
               {"INFO.VCD;1", kInfoFile, kBlockBytes, false, kForm1FileAttributes, 0}});
  WriteInfoFile(image);
  WriteEntriesFile(image);
  return image;
}

}  // namespace velto::qzsub::vcd
