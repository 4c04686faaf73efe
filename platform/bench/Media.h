#pragma once
// The kinds of disc the bench knows: their engine type codes, names, family,
// capacity and the speed of one "x" on them.

#include <string>
#include <string_view>

namespace velto::bench {

// Disc type codes as the engine reports them.
enum MediaType : int {
  kPressedCd = 4,
  kCdR = 5,
  kCdRw = 6,
  kPressedDvd = 7,
  kDvdR = 8,
  kDvdRw = 9,
  kDvdRam = 10,
  kDvdPlusR = 77,
  kDvdPlusRw = 79,
  kDdcdR = 88,
  kDdcdRw = 89,
  kPressedDdcd = 90,
  kBdRe = 93,
  kBdR = 94,
};

enum class MediaFamily { kCd, kDvd, kDdcd, kBd };

struct MediaInfo {
  int type;
  const char* name;  // as benchctl and the listings write it
  MediaFamily family;
  int capacity;  // sectors of a standard disc
  bool recordable;
  bool rewritable;
  int writeCapability;  // the unit capability bit that writes it (0 for pressed discs)
  int readCapability;   // the unit capability bit that reads it
};

// nullptr when the code or name is unknown. Names compare without regard to case.
const MediaInfo* FindMedia(int type);
const MediaInfo* FindMediaByName(std::string_view name);
std::string MediaName(int type);

// Sectors per second at 1x: CD 75 sectors, DVD 1,385,000 bytes, BD 4,495,500 bytes.
double SectorsPerSecondAt1x(MediaFamily family);

}  // namespace velto::bench
