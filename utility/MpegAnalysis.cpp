// Whether an MPEG file can become a Video CD track, and how large that track
// will be. The answer must come at once for a file of any length, so only
// three fixed stretches of the file are read: its start (the kind of stream
// and the first clock), its end (the last clock) and the first 100 sectors'
// worth of its data (the sequence headers).

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "MpegBytes.h"
#include "Outputs.h"
#include "PosixFile.h"
#include "QzSub.h"

namespace {

using velto::qzsub::PosixFile;
namespace q = velto::qzsub;

constexpr std::size_t kKindTestBytes = 5 * q::kVcdSectorBytes;      // 11,680
constexpr std::size_t kEndBytes = 3 * q::kVcdSectorBytes;           // 7,008
constexpr std::size_t kHeaderTestBytes = 100 * q::kVcdSectorBytes;  // 233,600
constexpr std::uint32_t kClockPerSecond = 90000;
// The bit rate field counts units of 400 bit/s; a Video CD stays below this.
constexpr std::int32_t kBitRateLimit = 1152000;
constexpr std::int32_t kUnmeasured = -1;

// Up to length bytes from offset; fewer when the file ends or a read fails.
std::vector<std::uint8_t> ReadAt(const PosixFile& file, std::uint64_t offset, std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(file.Descriptor(), bytes.data() + done, length - done,
                                static_cast<off_t>(offset + done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

struct SequenceHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t aspect = 0;
  std::int32_t frameRate = 0;
  std::int32_t bitRate = 0;
};

SequenceHeader ReadSequenceHeader(const std::uint8_t* b) {
  SequenceHeader header;
  header.width = (b[4] << 4) | (b[5] >> 4);
  header.height = ((b[5] & 0x0F) << 8) | b[6];
  header.aspect = b[7] >> 4;
  header.frameRate = b[7] & 0x0F;
  header.bitRate = ((b[8] << 10) | (b[9] << 2) | (b[10] >> 6)) * 400;
  return header;
}

bool IsVideoCdHeader(const SequenceHeader& h) {
  if (h.width != 352 || h.bitRate >= kBitRateLimit) return false;
  const bool ntsc = h.height == 240 && h.frameRate == 4;
  const bool film = h.height == 240 && h.frameRate == 1;
  const bool pal = h.height == 288 && h.frameRate == 3;
  return ntsc || film || pal;
}

// The last clock from the file's final bytes less the first, in whole
// seconds. A clock that went backwards (a stream joined from pieces) gives
// no duration rather than a wrapped one.
std::int32_t DurationSeconds(const PosixFile& file, std::uint64_t size, std::uint32_t firstClock) {
  if (size < kEndBytes) return kUnmeasured;
  const std::vector<std::uint8_t> end = ReadAt(file, size - kEndBytes, kEndBytes);
  if (end.size() != kEndBytes) return kUnmeasured;
  const std::ptrdiff_t pack = q::FindPackHeader(end.data(), end.size());
  if (pack < 0) return kUnmeasured;
  const auto difference = static_cast<std::int32_t>(q::PackClock(end.data() + pack) - firstClock);
  if (difference < 0) return kUnmeasured;
  return difference / static_cast<std::int32_t>(kClockPerSecond);
}

std::int32_t TrackSectors(bool riff, std::uint64_t size) {
  const std::uint64_t data =
      riff ? (size > q::kRiffHeaderBytes ? size - q::kRiffHeaderBytes : 0) / q::kRawSectorBytes
           : size / q::kMpegPieceBytes;
  return q::Saturated(data + q::kLeadInSectors + q::kLeadOutSectors);
}

struct Outputs {
  std::int32_t* isVideoCd;
  std::int32_t* width;
  std::int32_t* height;
  std::int32_t* aspect;
  std::int32_t* frameRate;
  std::int32_t* bitRate;
};

void Report(const Outputs& out, const SequenceHeader& header) {
  q::WriteNumber(out.width, header.width);
  q::WriteNumber(out.height, header.height);
  q::WriteNumber(out.aspect, header.aspect);
  q::WriteNumber(out.frameRate, header.frameRate);
  q::WriteNumber(out.bitRate, header.bitRate);
}

// Every sequence header wholly inside the examined data, in file order;
// each one's fields are reported, and the first acceptable one ends the search.
bool FindVideoCdHeader(const std::vector<std::uint8_t>& data, const Outputs& out) {
  for (std::size_t at = 0; at + q::kSequenceHeaderBytes <= data.size(); ++at) {
    if (!q::IsSequenceCode(data.data() + at, data.size() - at)) continue;
    const SequenceHeader header = ReadSequenceHeader(data.data() + at);
    Report(out, header);
    if (IsVideoCdHeader(header)) return true;
  }
  return false;
}

}  // namespace

int32_t AnalyzeMpeg(const char* path, int32_t* isVideoCd, int32_t* width, int32_t* height,
                    int32_t* aspect, int32_t* frameRate, int32_t* bitRate, int32_t* duration,
                    int32_t* sectors) {
  const PosixFile file = path ? PosixFile::OpenForReading(path) : PosixFile();
  struct stat info {};
  if (!file.IsOpen() || ::fstat(file.Descriptor(), &info) != 0) return -1;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  const Outputs out{isVideoCd, width, height, aspect, frameRate, bitRate};
  q::WriteNumber(isVideoCd, 1);

  const std::vector<std::uint8_t> start = ReadAt(file, 0, kKindTestBytes);
  std::uint32_t firstClock = 0;
  for (std::size_t at = 0; at + 4 <= start.size(); ++at) {
    const std::uint8_t* bytes = start.data() + at;
    if (q::IsSequenceCode(bytes, start.size() - at)) {
      q::WriteNumber(isVideoCd, 0);
      return 0;
    }
    if (q::IsPackHeader(bytes, start.size() - at)) {
      firstClock = q::PackClock(bytes);
      break;
    }
  }
  q::WriteNumber(duration, DurationSeconds(file, size, firstClock));

  const bool riff = q::IsRiffCdxa(start.data(), std::min(start.size(), q::kRiffHeaderBytes));
  q::WriteNumber(sectors, TrackSectors(riff, size));

  const std::vector<std::uint8_t> data =
      ReadAt(file, riff ? q::kRiffHeaderBytes : 0, kHeaderTestBytes);
  if (FindVideoCdHeader(data, out)) return 1;
  q::WriteNumber(isVideoCd, 0);
  return 0;
}
