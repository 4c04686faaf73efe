// The files a Video CD is recorded from: one track file of 2336-byte sectors
// per MPEG file, and the template track patched so that its file system,
// entry points and volume descriptor describe those tracks. Every MPEG file
// is copied once, in large blocks; the user interface is kept alive between
// blocks. The first failure ends the work, and the patched template is
// written only when every track file was.

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "MpegBytes.h"
#include "Outputs.h"
#include "PosixFile.h"
#include "PumpEvents.h"
#include "QzSub.h"
#include "VcdTemplate.h"
#include "common/Clock.h"

namespace {

using velto::qzsub::PosixFile;
namespace q = velto::qzsub;
namespace vcd = velto::qzsub::vcd;

constexpr std::int32_t kDone = 1;
constexpr std::int32_t kNoMemory = -99;
constexpr std::int32_t kTemplateUnread = -100;
constexpr std::int32_t kTemplateUnwritten = -300;
std::int32_t SourceUnread(int k) { return -(100 + k); }
std::int32_t SourceNotMpeg(int k) { return -(200 + k); }
std::int32_t TrackUnwritten(int k) { return -(300 + k); }

constexpr int kGapSectors = 150;
constexpr int kFramesPerSecond = 75;
// Sectors gathered before each write, and pieces of the source read at once.
constexpr std::size_t kSectorsPerWrite = 448;
constexpr auto kPumpEvery = std::chrono::milliseconds(50);

// Lines of a CR LF list; the text after the last line end is a line too.
std::vector<std::string> Lines(const char* text) {
  std::vector<std::string> lines;
  std::string_view rest = q::TextArgument(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    lines.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
  }
  return lines;
}

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

// A new file in place of any older one of the name.
PosixFile CreateReplacing(const std::string& path) {
  if (path.empty()) return PosixFile();
  return PosixFile(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

// Lets the caller's window messages run now and then while a track is copied.
class EventPump {
public:
  void Tick() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kPumpEvery) return;
    q::PumpEvents(0);
    last_ = std::chrono::steady_clock::now();
  }

private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The sectors of a track file, gathered in a block and written a block at a
// time. A block of source sectors is read straight into its place in the
// block (one scattered read), so that each byte is copied by the system only.
class TrackWriter {
public:
  explicit TrackWriter(int fd) : fd_(fd), block_(kSectorsPerWrite * vcd::kSectorBytes) {}

  // Room for `count` sectors (at most kSectorsPerWrite) at the end of the
  // block, written out first when the block cannot take them.
  std::uint8_t* Take(std::size_t count) {
    if (used_ + count > kSectorsPerWrite && !Flush()) failed_ = true;
    std::uint8_t* sectors = block_.data() + used_ * vcd::kSectorBytes;
    used_ += count;
    sectors_ += static_cast<std::int32_t>(count);
    return sectors;
  }
  void Empty(int count) {
    const std::uint8_t subheader[8] = {1, 0, 0x60, 0, 1, 0, 0x60, 0};
    for (int i = 0; i < count; ++i) {
      std::uint8_t* sector = Take(1);
      std::memset(sector, 0, vcd::kSectorBytes);
      std::memcpy(sector, subheader, sizeof subheader);
    }
  }
  bool Flush() {
    const bool written = WriteAll(fd_, block_.data(), used_ * vcd::kSectorBytes);
    used_ = 0;
    return written;
  }
  bool Finish() { return Flush() && !failed_; }
  std::int32_t Sectors() const { return sectors_; }

private:
  int fd_;
  std::vector<std::uint8_t> block_;
  std::size_t used_ = 0;
  std::int32_t sectors_ = 0;
  bool failed_ = false;
};

// Reads the pieces whole into their places; false when the file ends or fails first.
bool ReadScattered(int fd, std::vector<iovec>& pieces) {
  std::size_t first = 0;
  while (first < pieces.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
    const ssize_t got = ::readv(fd, pieces.data() + first, count);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    // Past what was read whole, the rest of a piece is asked for again.
    auto left = static_cast<std::size_t>(got);
    while (first < pieces.size() && left >= pieces[first].iov_len) left -= pieces[first++].iov_len;
    if (first < pieces.size()) {
      pieces[first].iov_base = static_cast<std::uint8_t*>(pieces[first].iov_base) + left;
      pieces[first].iov_len -= left;
    }
  }
  return true;
}

// Whole 2324-byte pieces of a program stream, each in a form 2 sector of
// file number k, channel 1: an audio packet right after the pack header
// marks the sector as audio, any other as video.
bool CopyPlainStream(int input, std::uint64_t size, int k, TrackWriter& writer, EventPump& pump) {
  std::vector<iovec> pieces;
  for (std::uint64_t left = size / q::kMpegPieceBytes; left > 0;) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, kSectorsPerWrite));
    std::uint8_t* sectors = writer.Take(count);
    pieces.clear();
    for (std::size_t i = 0; i < count; ++i)
      pieces.push_back({sectors + i * vcd::kSectorBytes + 8, q::kMpegPieceBytes});
    if (!ReadScattered(input, pieces)) return false;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t* sector = sectors + i * vcd::kSectorBytes;
      const std::uint8_t* piece = sector + 8;
      const bool audio = piece[12] == 0 && piece[13] == 0 && piece[14] == 1 && piece[15] == 0xC0;
      const std::uint8_t subheader[4] = {static_cast<std::uint8_t>(k), 1,
                                         static_cast<std::uint8_t>(audio ? 0x64 : 0x62),
                                         static_cast<std::uint8_t>(audio ? 0x7F : 0x0F)};
      std::memcpy(sector, subheader, 4);
      std::memcpy(sector + 4, subheader, 4);
      std::memset(sector + 8 + q::kMpegPieceBytes, 0, 4);
    }
    left -= count;
    pump.Tick();
  }
  return true;
}

// The raw sectors of a RIFF-CDXA file without their sync and header bytes,
// each copied unchanged, as the disc held it.
bool CopyRiffSectors(int input, std::uint64_t size, TrackWriter& writer, EventPump& pump) {
  if (::lseek(input, static_cast<off_t>(q::kRiffHeaderBytes), SEEK_SET) < 0) return false;
  const std::uint64_t data = size > q::kRiffHeaderBytes ? size - q::kRiffHeaderBytes : 0;
  std::uint8_t headers[kSectorsPerWrite][q::kRawSectorHeaderBytes];
  std::vector<iovec> pieces;
  for (std::uint64_t left = data / q::kRawSectorBytes; left > 0;) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(left, kSectorsPerWrite));
    std::uint8_t* sectors = writer.Take(count);
    pieces.clear();
    for (std::size_t i = 0; i < count; ++i) {
      pieces.push_back({headers[i], q::kRawSectorHeaderBytes});
      pieces.push_back({sectors + i * vcd::kSectorBytes, vcd::kSectorBytes});
    }
    if (!ReadScattered(input, pieces)) return false;
    left -= count;
    pump.Tick();
  }
  return true;
}

struct TrackFile {
  std::int32_t sectors = 0;
  std::time_t written = 0;  // the MPEG file's last change
};

// Track file k from source k; 1 or the failure's code.
std::int32_t MakeTrackFile(int k, const std::string& source, const std::string& target,
                           TrackFile& made) {
  const PosixFile input = PosixFile::OpenForReading(source);
  struct stat info {};
  if (!input.IsOpen() || ::fstat(input.Descriptor(), &info) != 0) return SourceUnread(k);
  // The descriptor was opened without blocking only to keep a pipe from hanging.
  ::fcntl(input.Descriptor(), F_SETFL, 0);
  ::posix_fadvise(input.Descriptor(), 0, 0, POSIX_FADV_SEQUENTIAL);
  made.written = info.st_mtime;
  std::uint8_t head[vcd::kSectorBytes];
  const ssize_t got = q::ReadFully(input.Descriptor(), head, sizeof head);
  if (got < 0) return SourceUnread(k);
  const q::SourceForm form = q::FormOf(head, static_cast<std::size_t>(got));
  if (form == q::SourceForm::kNone) return SourceNotMpeg(k);
  if (::lseek(input.Descriptor(), 0, SEEK_SET) != 0) return SourceUnread(k);

  PosixFile output = CreateReplacing(target);
  if (!output.IsOpen()) return TrackUnwritten(k);
  TrackWriter writer(output.Descriptor());
  EventPump pump;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  writer.Empty(q::kLeadInSectors);
  const bool copied = form == q::SourceForm::kRiffCdxa
                          ? CopyRiffSectors(input.Descriptor(), size, writer, pump)
                          : CopyPlainStream(input.Descriptor(), size, k, writer, pump);
  if (!copied) return SourceUnread(k);
  writer.Empty(q::kLeadOutSectors);
  if (!writer.Finish() || !output.Close()) return TrackUnwritten(k);
  made.sectors = writer.Sectors();
  return kDone;
}

// --- The template's fields ---

void Le32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void Be32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
}
void Both32(std::uint8_t* at, std::uint32_t value) {
  Le32(at, value);
  Be32(at + 4, value);
}
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) << 4 | value % 10); }

// The offset from GMT in force at that moment, in quarter hours.
std::uint8_t QuarterHours(const std::tm& local) {
  return static_cast<std::uint8_t>(static_cast<std::int8_t>(local.tm_gmtoff / (15 * 60)));
}

std::tm LocalTime(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return local;
}

void PatchTrackRecord(std::uint8_t* record, int k, std::uint32_t start, const TrackFile& track) {
  Both32(record + vcd::kRecordExtent, start);
  // A size past what 32 bits hold stays at the largest.
  const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(0, track.sectors - 10)) * 2048u;
  Both32(record + vcd::kRecordSize,
         static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, UINT32_MAX)));
  const std::tm local = LocalTime(track.written);
  const int date[6] = {local.tm_year, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min,     local.tm_sec};
  for (int i = 0; i < 6; ++i) record[vcd::kRecordDate + i] = static_cast<std::uint8_t>(date[i]);
  record[vcd::kRecordDate + 6] = QuarterHours(local);
  std::memcpy(record + vcd::kRecordAttributes, vcd::kMpegFileAttributes, 2);
  record[vcd::kRecordFileNumber] = static_cast<std::uint8_t>(k);
}

// Track number and the address of its first data sector as minute, second, frame.
void PatchEntry(std::uint8_t* entry, int k, std::uint32_t start) {
  const std::uint32_t address = start + kGapSectors;
  entry[0] = Bcd(k + 1);
  entry[1] = Bcd(static_cast<int>(address / (60 * kFramesPerSecond)));
  entry[2] = Bcd(static_cast<int>(address / kFramesPerSecond % 60));
  entry[3] = Bcd(static_cast<int>(address % kFramesPerSecond));
}

// A volume descriptor date: sixteen digits and the offset from GMT.
void PutDescriptorDate(std::uint8_t* at, const std::tm& local, int hundredths) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                hundredths);
  std::memcpy(at, digits, 16);
  at[16] = QuarterHours(local);
}

// The descriptor's dates: made and changed now; no expiry and no date from
// which on it is valid, so that no reader takes the disc for expired.
void PatchDescriptorDates(std::uint8_t* image) {
  const std::int64_t nowMs = velto::Clock::Instance().NowMs();
  const std::tm now = LocalTime(static_cast<std::time_t>(nowMs / 1000));
  const int hundredths = static_cast<int>(nowMs % 1000 / 10);
  PutDescriptorDate(image + vcd::kCreationDate, now, hundredths);
  PutDescriptorDate(image + vcd::kCreationDate + vcd::kDateBytes, now, hundredths);
  for (int date = 2; date < vcd::kDescriptorDates; ++date) {
    std::uint8_t* at = image + vcd::kCreationDate + date * vcd::kDateBytes;
    std::memset(at, '0', 16);
    at[16] = 0;
  }
}

void PatchTemplate(std::uint8_t* image, std::size_t size, const std::vector<TrackFile>& tracks) {
  std::uint32_t start = static_cast<std::uint32_t>(size / vcd::kSectorBytes) + kGapSectors;
  const int count = static_cast<int>(tracks.size());
  for (int k = 1; k <= vcd::kMaxTracks; ++k) {
    std::uint8_t* record = image + vcd::kFirstTrackRecord + (k - 1) * vcd::kTrackRecordBytes;
    std::uint8_t* entry = image + vcd::kFirstEntry + (k - 1) * vcd::kEntryBytes;
    if (k > count) {
      std::memset(record, 0, vcd::kTrackRecordBytes);
      std::memset(entry, 0, vcd::kEntryBytes);
      continue;
    }
    const TrackFile& track = tracks[static_cast<std::size_t>(k - 1)];
    PatchTrackRecord(record, k, start, track);
    PatchEntry(entry, k, start);
    start += static_cast<std::uint32_t>(track.sectors) + kGapSectors;
  }
  image[vcd::kEntryCount] = static_cast<std::uint8_t>(count >> 8);
  image[vcd::kEntryCount + 1] = static_cast<std::uint8_t>(count);
  std::memcpy(image + vcd::kSystemId, "CD-RTOS CD-BRIDGE", 17);
  std::memcpy(image + vcd::kVolumeId, "VideoCD                         ", 32);
  Both32(image + vcd::kVolumeSpace, start);
  PatchDescriptorDates(image);
}

// The template file read whole; empty when it cannot be.
std::int32_t LoadTemplate(const char* path, std::vector<std::uint8_t>& image) {
  const PosixFile file = PosixFile::OpenForReading(path);
  struct stat info {};
  if (!file.IsOpen() || ::fstat(file.Descriptor(), &info) != 0 || info.st_size < 0)
    return kTemplateUnread;
  ::fcntl(file.Descriptor(), F_SETFL, 0);
  try {
    image.resize(static_cast<std::size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (q::ReadFully(file.Descriptor(), image.data(), image.size()) !=
      static_cast<ssize_t>(image.size()))
    return kTemplateUnread;
  return kDone;
}

std::int32_t WriteTemplate(const std::string& path, const std::uint8_t* image, std::size_t size) {
  PosixFile output = CreateReplacing(path);
  if (!output.IsOpen() || !WriteAll(output.Descriptor(), image, size) || !output.Close())
    return kTemplateUnwritten;
  return kDone;
}

}  // namespace

int32_t PrepareVcdFiles(char* vcdTemplate, int32_t templateSize, const char* sources,
                        const char* outputs) {
  const std::vector<std::string> sourcePaths = Lines(sources);
  const std::vector<std::string> outputPaths = Lines(outputs);
  // The template holds records for 32 tracks and no more.
  if (sourcePaths.size() > vcd::kMaxTracks) return SourceNotMpeg(vcd::kMaxTracks + 1);
  if (!vcdTemplate || templateSize < 0) return kTemplateUnread;

  std::vector<std::uint8_t> loaded;
  std::uint8_t* image = reinterpret_cast<std::uint8_t*>(vcdTemplate);
  std::size_t size = static_cast<std::size_t>(templateSize);
  if (templateSize == 0) {
    const std::int32_t result = LoadTemplate(vcdTemplate, loaded);
    if (result != kDone) return result;
    image = loaded.data();
    size = loaded.size();
  }
  if (size < vcd::kLeastTemplateBytes) return kTemplateUnread;

  std::vector<TrackFile> tracks;
  for (std::size_t i = 0; i < sourcePaths.size(); ++i) {
    const int k = static_cast<int>(i) + 1;
    const std::string target = i + 1 < outputPaths.size() ? outputPaths[i + 1] : std::string();
    TrackFile track;
    const std::int32_t result = MakeTrackFile(k, sourcePaths[i], target, track);
    if (result != kDone) return result;
    tracks.push_back(track);
  }
  PatchTemplate(image, size, tracks);
  return WriteTemplate(outputPaths.empty() ? std::string() : outputPaths.front(), image, size);
}
