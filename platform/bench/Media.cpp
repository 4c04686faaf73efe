/*
 * Keeps one constant table of disc types and answers lookups in it by code or by name with a
 * linear search. MediaName builds on FindMedia and always yields some text, while the two finders
 * return nullptr for what the table lacks. The speed of 1x depends on the family alone and is not
 * in the table.
 */
#include "Media.h"

#include <cctype>
#include <iterator>

namespace velto::bench {
namespace {

// Capability bits of a unit: 1 CD read, 2 CD-R, 4 CD-RW, 0x10 DDCD read,
// 0x20 DDCD-R, 0x40 DDCD-RW, 0x100 DVD read, 0x200 DVD-R, 0x400 DVD-RW,
// 0x800 DVD+R, 0x1000 DVD+RW, 0x10000 DVD-RAM, 0x20000 BD read, 0x40000 BD write.
constexpr MediaInfo kMedia[] = {
    {kPressedCd, "CD-ROM", MediaFamily::kCd, 359849, false, false, 0, 0x1},
    {kCdR, "CD-R", MediaFamily::kCd, 359849, true, false, 0x2, 0x1},
    {kCdRw, "CD-RW", MediaFamily::kCd, 359849, true, true, 0x4, 0x1},
    {kPressedDvd, "DVD-ROM", MediaFamily::kDvd, 2295104, false, false, 0, 0x100},
    {kDvdR, "DVD-R", MediaFamily::kDvd, 2298496, true, false, 0x200, 0x100},
    {kDvdRw, "DVD-RW", MediaFamily::kDvd, 2297888, true, true, 0x400, 0x100},
    {kDvdRam, "DVD-RAM", MediaFamily::kDvd, 2236704, true, true, 0x10000, 0x100},
    {kDvdPlusR, "DVD+R", MediaFamily::kDvd, 2295104, true, false, 0x800, 0x100},
    {kDvdPlusRw, "DVD+RW", MediaFamily::kDvd, 2295104, true, true, 0x1000, 0x100},
    {kDdcdR, "DDCD-R", MediaFamily::kDdcd, 719698, true, false, 0x20, 0x10},
    {kDdcdRw, "DDCD-RW", MediaFamily::kDdcd, 719698, true, true, 0x40, 0x10},
    {kPressedDdcd, "DDCD-ROM", MediaFamily::kDdcd, 719698, false, false, 0, 0x10},
    {kBdRe, "BD-RE", MediaFamily::kBd, 12219392, true, true, 0x40000, 0x20000},
    {kBdR, "BD-R", MediaFamily::kBd, 12219392, true, false, 0x40000, 0x20000},
};

// The casts matter: toupper is undefined for a negative char, which a byte above 127 can be.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

// The result points into the static table, so it stays valid for the whole run and is not to be
// freed.
const MediaInfo* FindMedia(int type) {
  for (const MediaInfo& media : kMedia) {
    if (media.type == type) return &media;
  }
  return nullptr;
}

// Only case is forgiven: "dvd-r" finds DVD-R, "DVDR" finds nothing.
const MediaInfo* FindMediaByName(std::string_view name) {
  for (const MediaInfo& media : kMedia) {
    if (SameName(media.name, name)) return &media;
  }
  return nullptr;
}

std::string MediaName(int type) {
  const MediaInfo* media = FindMedia(type);
  // A code outside the table, such as 42, reads "type 42".
  return media ? media->name : "type " + std::to_string(type);
}

// Gives about 676.27 sectors for DVD and 2195.07 for BD; the division is in floating point so the
// fraction is kept. DDCD shares the CD's 75.
double SectorsPerSecondAt1x(MediaFamily family) {
  switch (family) {
    case MediaFamily::kDvd:
      return 1385000.0 / 2048.0;
    case MediaFamily::kBd:
      return 4495500.0 / 2048.0;
    case MediaFamily::kCd:
    case MediaFamily::kDdcd:
      break;
  }
  return 75.0;
}

}  // namespace velto::bench
