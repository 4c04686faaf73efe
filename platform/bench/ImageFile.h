#pragma once
// Disc image files. A whole-disc image (".dcp") is a packed disc: the magic
// "VELTODCP", a 32-bit version (1) and a 32-bit header length, little-endian,
// then that many bytes of the disc's description (the same JSON as a disc of
// the bench's state), zero bytes up to the next multiple of 2048, and then
// the sector data of every track in track order. Any other file reads as one
// closed mode 1 data track of 2048-byte sectors (an ISO image); its last
// sector is padded with zero bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "BenchModel.h"

namespace velto::bench {

struct ImageLayout {
  Disc disc;                          // tracks with start, length, kind, sector size
  std::vector<std::int64_t> offsets;  // byte offset of each track's data in the file
  std::int64_t fileSize = 0;
  bool packed = false;
};

// Image results: 1 read, -15 no such file (or not readable), -16 damaged packed image.
constexpr int kImageMissing = -15;
constexpr int kImageDamaged = -16;
int DescribeImage(const std::string& path, ImageLayout& layout);

// The header of a packed disc whose track data follows; the result is
// written whole and its length is a multiple of 2048.
std::string PackedDiscHeader(const Disc& disc);

}  // namespace velto::bench
