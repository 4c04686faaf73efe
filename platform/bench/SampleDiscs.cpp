/*
 * Makes the bench's discs: blanks, generated data and audio samples, and copies of ISO images.
 * Discs with data come about in two steps. A Prepare function checks the request and writes the
 * track files into a temporary folder without touching the bench state; RegisterDisc then gives
 * the disc its id and serial, renames the folder into place and puts the disc on the shelf. Blanks
 * skip the first step, having no track files. Sample contents are computed from track and sector
 * numbers alone, apart from the file system sectors, so a reader can work out the expected bytes
 * of a sector again.
 */
#include "SampleDiscs.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "Bench.h"
#include "CdText.h"
#include "DiscLayout.h"

namespace velto::bench {
namespace {

constexpr int kIsoFirstFileSector = 21;

// Writes the value twice, as ISO 9660 wants: little-endian in bytes 0-3, then big-endian in bytes
// 4-7. 2048 becomes 00 08 00 00 00 00 08 00.
void PutBoth32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    at[7 - i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

// The 16-bit form of the same pairing, four bytes in all: 2048 becomes 00 08 08 00.
void PutBoth16(std::uint8_t* at, std::uint16_t value) {
  at[0] = at[3] = static_cast<std::uint8_t>(value);
  at[1] = at[2] = static_cast<std::uint8_t>(value >> 8);
}

// Fills a fixed-width field: short text is padded with spaces, long text is cut at the width, and
// no terminating zero is written.
void PutText(std::uint8_t* at, std::size_t width, const std::string& text) {
  std::memset(at, ' ', width);
  std::memcpy(at, text.data(), std::min(width, text.size()));
}

// A directory record of `nameLength` name bytes; returns its length.
int PutDirectoryRecord(std::uint8_t* at, std::uint32_t extent, std::uint32_t size, bool folder,
                       const char* name, int nameLength) {
  // Records have an even length, so an even name length gets a pad byte: a 1-byte name gives 34,
  // the 12-byte file name 33 + 12 + 1 = 46. The pad byte itself is not written here and relies on
  // the sector having been zeroed.
  const int length = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
  at[0] = static_cast<std::uint8_t>(length);
  PutBoth32(at + 2, extent);
  PutBoth32(at + 10, size);
  const std::uint8_t date[7] = {124, 1, 1, 12, 0, 0, 0};  // 2024-01-01 12:00
  std::memcpy(at + 18, date, 7);
  at[25] = folder ? 2 : 0;
  PutBoth16(at + 28, 1);
  at[32] = static_cast<std::uint8_t>(nameLength);
  std::memcpy(at + 33, name, static_cast<std::size_t>(nameLength));
  return length;
}

// Expects a zeroed sector, since the gaps between fields are left alone. The locations written
// here (path tables at 18 and 19, root directory at 20) must agree with the sector numbers
// SampleDataSector answers for.
void PutPrimaryDescriptor(std::uint8_t* s, int total, const std::string& volumeId) {
  s[0] = 1;
  std::memcpy(s + 1, "CD001", 5);
  s[6] = 1;
  PutText(s + 8, 32, "VELTODVD");
  PutText(s + 40, 32, volumeId);
  PutBoth32(s + 80, static_cast<std::uint32_t>(total));
  PutBoth16(s + 120, 1);
  PutBoth16(s + 124, 1);
  PutBoth16(s + 128, 2048);
  // Path table size in bytes: 8 fixed, 1 for the root's name and 1 of padding.
  PutBoth32(s + 132, 10);
  s[140] = 18;  // type L path table, little-endian
  s[151] = 19;  // type M path table, big-endian
  // The root's name is a single zero byte, which is why the name length is passed along and not
  // measured.
  PutDirectoryRecord(s + 156, 20, 2048, true, "\0", 1);
  PutText(s + 190, 128, "");
  PutText(s + 318, 128, "VELTODVD BENCH");
  PutText(s + 446, 128, "");
  PutText(s + 574, 128, "VELTODVD BENCH SAMPLE");
  PutText(s + 702, 111, "");
  // Sixteen digits fill bytes 813-828; the 17th byte of the field, the offset from GMT, stays
  // zero. The two dates of all '0' digits below mean "not specified".
  std::memcpy(s + 813, "2024010112000000", 16);
  std::memcpy(s + 830, "2024010112000000", 16);
  std::memcpy(s + 847, "0000000000000000", 16);
  std::memcpy(s + 864, "0000000000000000", 16);
  s[881] = 1;
}

// One entry, the root, which is its own parent (number 1). Only the low byte of each number is
// set, so the byte order decides its place: extent 20 goes to byte 2 or 5, parent 1 to byte 6 or
// 7.
void PutPathTable(std::uint8_t* s, bool bigEndian) {
  s[0] = 1;
  if (bigEndian) {
    s[5] = 20;
    s[7] = 1;
  } else {
    s[2] = 20;
    s[6] = 1;
  }
}

// Lists the folder itself, its parent (for a root, the same sector 20) and one file that takes up
// the rest of the track. With 9000 sectors the file is (9000 - 21) * 2048 = 18388992 bytes. The
// total must not be below 21, or the unsigned size wraps.
void PutRootDirectory(std::uint8_t* s, int total) {
  int at = PutDirectoryRecord(s, 20, 2048, true, "\0", 1);
  at += PutDirectoryRecord(s + at, 20, 2048, true, "\1", 1);
  const auto fileSize = static_cast<std::uint32_t>(total - kIsoFirstFileSector) * 2048u;
  PutDirectoryRecord(s + at, kIsoFirstFileSector, fileSize, false, "SAMPLE.DAT;1", 12);
}

// A linear congruential generator, started from a scrambled seed so that neighbouring sectors
// don't look alike. Bits 16-23 are used because the lowest bits of such a generator repeat after a
// few steps. Unsigned wrap-around is intended.
void PutPattern(std::uint8_t* out, std::size_t size, std::uint32_t seed) {
  std::uint32_t value = seed * 2654435761u + 12345u;
  for (std::size_t i = 0; i < size; ++i) {
    value = value * 1103515245u + 12345u;
    out[i] = static_cast<std::uint8_t>(value >> 16);
  }
}

// Calls fill once per sector in ascending order and writes in blocks of 64 sectors: 9000 sectors
// make 140 full blocks and one of 40. The first short write ends the loop.
bool WriteTrackFile(const std::string& path, int sectors, int sectorSize,
                    const std::function<void(int, std::uint8_t*)>& fill) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(sectorSize) * 64);
  bool ok = true;
  for (int first = 0; first < sectors && ok; first += 64) {
    const int count = std::min(64, sectors - first);
    for (int i = 0; i < count; ++i) fill(first + i, block.data() + i * sectorSize);
    const std::size_t bytes = static_cast<std::size_t>(count) * sectorSize;
    ok = std::fwrite(block.data(), 1, bytes, file) == bytes;
  }
  // fclose stands first so that the file is closed after a failed write too; its result counts
  // because buffered data may only fail to reach the disk at that point.
  return std::fclose(file) == 0 && ok;
}

struct SampleKind {
  const char* name;
  int media;
  bool audio;
  DiscState state;
  // Zero for the audio kind, whose track lengths come from the spec or from the defaults in
  // PrepareSample.
  int sectors;
};

constexpr SampleKind kKinds[] = {
    {"data-cd", kPressedCd, false, DiscState::kClosed, 9000},
    {"data-dvd", kPressedDvd, false, DiscState::kClosed, 20000},
    {"audio-cd", kPressedCd, true, DiscState::kClosed, 0},
    {"appendable-cd", kCdR, false, DiscState::kAppendable, 9000},
    {"appendable-dvd", kDvdPlusR, false, DiscState::kAppendable, 20000},
};

const SampleKind* FindKind(const std::string& name) {
  for (const SampleKind& kind : kKinds) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

// Packs minute, second and frame into one byte each. Unknown media, pressed discs and anything but
// a CD get 0.
int DefaultMediaCode(int media) {
  const MediaInfo* info = FindMedia(media);
  if (!info || !info->recordable || info->family != MediaFamily::kCd) return 0;
  return 97 * 65536 + 24 * 256 + 1;  // 97:24:01
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

std::string NewDiscId(BenchState& state) {
  char id[16];
  std::snprintf(id, sizeof id, "D%04d", state.nextDiscNumber++);
  return id;
}

// Multiplying by an odd number and the XOR are both one-to-one on 32 bits, so successive numbers
// give scattered serials without early repeats. Zero is never returned; 1 takes its place.
std::uint32_t NewDiscSerial(BenchState& state) {
  const auto number = state.nextSerial++;
  const std::uint32_t serial = number * 2654435761u ^ 0x5EA1D15Cu;
  return serial == 0 ? 1 : serial;
}

// A capacity of 0 or less means the media's own, or 359849 when the media is unknown. For the
// media code only a negative value asks for the default; 0 is kept as given.
std::string AddBlank(BenchState& state, int media, int capacity, int mediaCode) {
  const MediaInfo* info = FindMedia(media);
  Disc disc;
  disc.id = NewDiscId(state);
  disc.mediaType = media;
  disc.capacity = capacity > 0 ? capacity : (info ? info->capacity : 359849);
  disc.mediaCode = mediaCode >= 0 ? mediaCode : DefaultMediaCode(media);
  if (info && info->family == MediaFamily::kDvd) disc.dvdMediaId = "VELTOMR16A01";
  if (info && info->rewritable) disc.speedLimit = info->family == MediaFamily::kCd ? 10 : 6;
  disc.state = DiscState::kBlank;
  disc.title = "blank " + MediaName(media);
  // Copied before the move below, which leaves disc.id unspecified.
  const std::string id = disc.id;
  state.discs[id] = std::move(disc);
  ShelfOf(state).push_back(id);
  return id;
}

const std::vector<std::string>& SampleKinds() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const SampleKind& kind : kKinds) list.push_back(kind.name);
    return list;
  }();
  return names;
}

void SampleDataSector(int sector, int total, const std::string& volumeId, std::uint8_t* out) {
  // The helpers below set only the bytes that differ from zero, and sectors 0-15 are returned just
  // as cleared here.
  std::memset(out, 0, 2048);
  if (sector == 16) return PutPrimaryDescriptor(out, total, volumeId);
  if (sector == 17) {
    out[0] = 255;
    std::memcpy(out + 1, "CD001", 5);
    out[6] = 1;
    return;
  }
  if (sector == 18 || sector == 19) return PutPathTable(out, sector == 19);
  if (sector == 20) return PutRootDirectory(out, total);
  if (sector < kIsoFirstFileSector) return;
  PutPattern(out, 2048, static_cast<std::uint32_t>(sector));
  // Overwrites the start of the pattern with readable text, 21 characters and a zero for sectors
  // of up to 8 digits, so a misplaced sector shows its own number.
  std::snprintf(reinterpret_cast<char*>(out), 32, "VELTO SECTOR %08d", sector);
}

// Twelve characters, the length of an ISRC: track 3 gives NLVEL2600003. The remainder keeps the
// number within five digits.
std::string SampleIsrc(int track) {
  char code[16];
  std::snprintf(code, sizeof code, "NLVEL26%05d", track % 100000);
  return code;
}

// Row 0 describes the disc and row n track n, so the title and all tracks must be in place before
// the call.
static void AddAudioCodes(const SampleSpec& spec, Disc& disc) {
  disc.upc = spec.upc;
  std::vector<CdTextRow> rows{{disc.title, "Velto Ensemble", ""}};
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    if (spec.isrc) disc.tracks[i].isrc = SampleIsrc(number);
    rows.push_back({"Stuk " + std::to_string(number), "Velto Ensemble",
                    "Componist " + std::to_string(number)});
  }
  if (spec.cdText) BuildCdTextPacks(rows, disc.cdText);
}

// Writes 2352 bytes. The factor keeps the seeds of different tracks apart while sectors stay below
// 1000003: track 2, sector 5 gives 2000011.
void SampleAudioSector(int track, int sector, std::uint8_t* out) {
  PutPattern(out, 2352, static_cast<std::uint32_t>(track * 1000003 + sector));
}

// Removes the folder of a disc that was never registered; RegisterDisc empties the name once the
// folder has moved. The error_code overload keeps a failed removal from throwing out of the
// destructor.
PreparedDisc::~PreparedDisc() {
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

namespace {

// A new folder of its own for a disc's data, beside the discs' folders.
bool MakePreparedFolder(const Bench& bench, PreparedDisc& prepared, std::string* error) {
  const std::string parent = bench.Folder() + "/incoming";
  std::error_code ignored;
  std::filesystem::create_directories(parent, ignored);
  std::string pattern = parent + "/disc-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern holds the real, unique name afterwards.
  if (!::mkdtemp(pattern.data())) {
    SetError(error, "cannot make a folder in " + parent);
    return false;
  }
  // Readable as the discs' folders made the ordinary way are.
  ::chmod(pattern.c_str(), 0755);
  // Set only once the folder exists, so the destructor removes nothing that wasn't made here.
  prepared.folder = pattern;
  return true;
}

}  // namespace

// Expects a fresh PreparedDisc, as tracks are appended to it. After a failure partway the files
// written so far stay with prepared, and its destructor clears them away.
bool PrepareSample(const Bench& bench, const SampleSpec& spec, PreparedDisc& prepared,
                   std::string* error) {
  const SampleKind* kind = FindKind(spec.kind);
  if (!kind) {
    SetError(error, "unknown sample kind " + spec.kind);
    return false;
  }
  Disc& disc = prepared.disc;
  disc.mediaType = spec.media ? spec.media : kind->media;
  const MediaInfo* media = FindMedia(disc.mediaType);
  disc.capacity = media ? media->capacity : 359849;
  disc.mediaCode = DefaultMediaCode(disc.mediaType);
  disc.state = kind->state;
  disc.title = spec.title.empty() ? spec.kind : spec.title;
  const std::string volumeId = spec.volumeId.empty() ? "VELTO_SAMPLE" : spec.volumeId;

  std::vector<int> lengths = spec.trackLengths;
  // Data kinds get exactly one track and ignore trackLengths. The length must leave room for the
  // file after the file system: 22 sectors are accepted, 21 or fewer fall back to the kind's own
  // size.
  if (!kind->audio) lengths = {spec.sectors > kIsoFirstFileSector ? spec.sectors : kind->sectors};
  if (kind->audio && lengths.empty()) lengths = {6000, 7500, 9000};

  if (!MakePreparedFolder(bench, prepared, error)) return false;
  int start = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    Track track;
    track.kind = kind->audio ? kTrackAudio : kTrackMode1;
    track.sectorSize = kind->audio ? 2352 : 2048;
    track.pregap = 150;
    // The first track starts at 0 and each later one 150 sectors after the previous end: lengths
    // 6000, 7500 and 9000 start at 0, 6150 and 13800.
    track.start = i == 0 ? 0 : start + track.pregap;
    track.length = lengths[i];
    char name[32];
    std::snprintf(name, sizeof name, "t%02d.dat", static_cast<int>(i % 100) + 1);
    track.file = name;
    const int total = track.length;
    const int number = static_cast<int>(i) + 1;
    const bool ok = WriteTrackFile(prepared.folder + "/" + track.file, track.length,
                                   track.sectorSize, [&](int sector, std::uint8_t* out) {
                                     if (kind->audio)
                                       SampleAudioSector(number, sector, out);
                                     else
                                       SampleDataSector(sector, total, volumeId, out);
                                   });
    if (!ok) {
      SetError(error, "cannot write the data of a sample disc in " + prepared.folder);
      return false;
    }
    start = track.start + track.length;
    disc.tracks.push_back(track);
  }
  if (kind->audio) AddAudioCodes(spec, disc);
  return true;
}

bool PrepareIsoDisc(const Bench& bench, const std::string& isoPath, int media, bool appendable,
                    PreparedDisc& prepared, std::string* error) {
  std::error_code failure;
  const auto bytes = std::filesystem::file_size(isoPath, failure);
  if (failure || bytes == 0) {
    SetError(error, "cannot read the image " + isoPath);
    return false;
  }
  // Rounds up, so 2049 bytes take 2 sectors.
  const auto sectors = static_cast<int>((bytes + 2047) / 2048);
  // Media 0 means choose: the first of CD, DVD and BD-R that holds the image, pressed for a closed
  // CD or DVD and recordable for an appendable one.
  if (media == 0) {
    const bool cd = sectors <= FindMedia(kCdR)->capacity;
    const bool dvd = sectors <= FindMedia(kDvdPlusR)->capacity;
    media = appendable ? (cd    ? kCdR
                          : dvd ? kDvdPlusR
                                : kBdR)
                       : (cd    ? kPressedCd
                          : dvd ? kPressedDvd
                                : kBdR);
  }
  const MediaInfo* info = FindMedia(media);
  if (!info || sectors > info->capacity || (appendable && !info->recordable)) {
    SetError(error, std::string("the image does not fit ") +
                        (appendable ? "an appendable " : "a ") + MediaName(media));
    return false;
  }
  Disc& disc = prepared.disc;
  disc.mediaType = media;
  disc.capacity = info->capacity;
  disc.mediaCode = DefaultMediaCode(media);
  disc.state = appendable ? DiscState::kAppendable : DiscState::kClosed;
  disc.title = std::filesystem::path(isoPath).filename().string();
  Track track;
  track.length = sectors;
  track.file = "t01.dat";
  // Made only after the size checks, so a rejected image leaves nothing behind.
  if (!MakePreparedFolder(bench, prepared, error)) return false;
  // A short last sector reads as zeros.
  std::filesystem::copy_file(isoPath, prepared.folder + "/" + track.file,
                             std::filesystem::copy_options::overwrite_existing, failure);
  if (failure) {
    SetError(error, "cannot copy " + isoPath + " into " + prepared.folder);
    return false;
  }
  disc.tracks.push_back(track);
  return true;
}

// The disc enters the state only after its folder is in place. If the rename fails, the id and
// serial are used up, but the folder still belongs to prepared and goes with it.
std::string RegisterDisc(const Bench& bench, BenchState& state, PreparedDisc& prepared,
                         std::string* error) {
  Disc disc = prepared.disc;
  disc.id = NewDiscId(state);
  disc.serial = NewDiscSerial(state);
  const std::string target = bench.DiscFolder(disc.id);
  std::error_code failure;
  std::filesystem::create_directories(std::filesystem::path(target).parent_path(), failure);
  // A folder left by a disc of that id that is gone (a bench made anew) goes first.
  std::filesystem::remove_all(target, failure);
  // Each call resets failure, so the check below judges the rename alone. A rename cannot replace
  // a folder that has contents, nor cross file systems.
  std::filesystem::rename(prepared.folder, target, failure);
  if (failure) {
    SetError(error, "cannot move " + prepared.folder + " to " + target);
    return std::string();
  }
  prepared.folder.clear();
  const std::string id = disc.id;
  state.discs[id] = std::move(disc);
  ShelfOf(state).push_back(id);
  return id;
}

// prepared lives only for this call, so when either step fails its folder is removed on return. An
// empty id tells the caller of the failure.
std::string AddSample(const Bench& bench, BenchState& state, const SampleSpec& spec,
                      std::string* error) {
  PreparedDisc prepared;
  if (!PrepareSample(bench, spec, prepared, error)) return std::string();
  return RegisterDisc(bench, state, prepared, error);
}

std::string AddIsoDisc(const Bench& bench, BenchState& state, const std::string& isoPath, int media,
                       bool appendable, std::string* error) {
  PreparedDisc prepared;
  if (!PrepareIsoDisc(bench, isoPath, media, appendable, prepared, error)) return std::string();
  return RegisterDisc(bench, state, prepared, error);
}

}  // namespace velto::bench
