/*
 * Works out which disc an image file holds and where each track's data starts, without reading
 * sector data. DescribeImage clears the layout, takes the file's size and lets the first eight
 * bytes choose the way: DescribePacked reads the tracks from the header, while DescribePlain
 * derives a single track from the size alone. PackedDiscHeader writes the form that DescribePacked
 * reads, so the two must change together. After a damaged result the layout may be partly filled,
 * so its contents count only when the result is 1.
 */
#include "ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>

#include "BenchJson.h"

namespace velto::bench {
namespace {

constexpr char kMagic[8] = {'V', 'E', 'L', 'T', 'O', 'D', 'C', 'P'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kMaxHeader = 16 * 1024 * 1024;

std::uint32_t Le32(const unsigned char* at) {
  // The top byte is widened to unsigned first, since shifting it by 24 as an int could run into
  // the sign bit.
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

void PutLe32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i));
}

bool ReadAt(int fd, void* buffer, std::size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

int DescribePacked(int fd, ImageLayout& layout) {
  unsigned char head[16];
  if (!ReadAt(fd, head, sizeof head, 0)) return kImageDamaged;
  if (Le32(head + 8) != kVersion) return kImageDamaged;
  const std::uint32_t length = Le32(head + 12);
  // Checked before the string is allocated, so a damaged length can neither ask for more than 16
  // MiB nor reach past the file's end.
  if (length == 0 || length > kMaxHeader ||
      16 + static_cast<std::int64_t>(length) > layout.fileSize)
    return kImageDamaged;
  std::string json(length, '\0');
  if (!ReadAt(fd, json.data(), length, 16)) return kImageDamaged;
  if (!DiscFromJson(json, layout.disc)) return kImageDamaged;
  // Rounds up to a whole 2048: a 500-byte description ends at 516, so data starts at 2048; one of
  // 2032 ends at 2048 exactly and gets no padding.
  std::int64_t offset = (16 + static_cast<std::int64_t>(length) + 2047) / 2048 * 2048;
  for (const Track& track : layout.disc.tracks) {
    // A negative length or size would move the later offsets backwards; an empty track is allowed
    // and shares its offset with the next.
    if (track.length < 0 || track.sectorSize <= 0 || track.sectorSize > 2352) return kImageDamaged;
    layout.offsets.push_back(offset);
    offset += static_cast<std::int64_t>(track.length) * track.sectorSize;
  }
  // Bytes left over after the last track are accepted, missing ones are not.
  if (offset > layout.fileSize) return kImageDamaged;
  layout.packed = true;
  return 1;
}

void DescribePlain(ImageLayout& layout) {
  const auto sectors = static_cast<int>((layout.fileSize + 2047) / 2048);
  Disc& disc = layout.disc;
  // 405000 sectors are 829,440,000 bytes: a file of that size is still a CD, one byte more makes
  // it a DVD.
  const bool dvd = sectors > 405000;
  disc.mediaType = dvd ? kPressedDvd : kPressedCd;
  const MediaInfo* media = FindMedia(disc.mediaType);
  // An image larger than the standard disc raises the capacity, so the track always fits.
  disc.capacity = std::max(sectors, media ? media->capacity : 0);
  disc.state = DiscState::kClosed;
  Track track;
  track.kind = kTrackMode1;
  track.length = sectors;
  track.sectorSize = 2048;
  disc.tracks = {track};
  layout.offsets = {0};
  layout.packed = false;
}

}  // namespace

int DescribeImage(const std::string& path, ImageLayout& layout) {
  layout = ImageLayout{};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kImageMissing;
  struct stat info {};
  int result = 1;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result = kImageMissing;
  } else {
    layout.fileSize = info.st_size;
    char magic[8] = {};
    // A file under 16 bytes, or one whose start cannot be read, counts as plain and not as
    // damaged.
    const bool packed = layout.fileSize >= 16 && ReadAt(fd, magic, sizeof magic, 0) &&
                        std::memcmp(magic, kMagic, sizeof magic) == 0;
    if (packed)
      result = DescribePacked(fd, layout);
    else
      DescribePlain(layout);
  }
  ::close(fd);
  return result;
}

std::string PackedDiscHeader(const Disc& disc) {
  // Edits a copy, so the caller's disc keeps its id and track file names while the header carries
  // neither.
  Disc description = disc;
  for (Track& track : description.tracks) track.file.clear();
  description.id.clear();
  const std::string json = DiscToJson(description);
  std::string header(kMagic, sizeof kMagic);
  PutLe32(header, kVersion);
  PutLe32(header, static_cast<std::uint32_t>(json.size()));
  header += json;
  header.resize((header.size() + 2047) / 2048 * 2048, '\0');
  return header;
}

}  // namespace velto::bench
