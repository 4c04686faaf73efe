// The engine's table of supported drive models (QzSupportedUnit).

#include <algorithm>
#include <cstring>

#include "EngineCalls.h"

using velto::qz::Put;

namespace {

// One row of the table. The rows are filled by position, so a field that is added, removed or
// moved here must be carried through each row of kModels.
struct SupportedModel {
  // A sum of the type flags listed below: 0x1F07 is 0x7 (CD-ROM, CD-R, CD-RW) plus 0xF00 (DVD-ROM,
  // DVD-R, DVD-RW, DVD+R) plus 0x1000 (DVD+RW).
  int typeFlags;
  int unitClass;
  const char* vendor;
  const char* model;
  int cdMaxRead;
  // Speeds stand in ascending order and the language fills the rest of the array with 0, so the
  // first 0 ends the list and {} means no speeds at all.
  int cdr[QZ_SUPPORTED_SPEEDS];
  int cdrw[QZ_SUPPORTED_SPEEDS];
  int dvdMaxRead;
  int dvdr[QZ_SUPPORTED_SPEEDS];
  int dvdrw[QZ_SUPPORTED_SPEEDS];
  int nto;
  int bus;
  int read;
  int bugs;
  int features;
};

// Type flags: 0x1 CD-ROM, 0x2 CD-R, 0x4 CD-RW, 0x10 DDCD-ROM, 0x20 DDCD-R, 0x40 DDCD-RW,
// 0x100 DVD-ROM, 0x200 DVD-R, 0x400 DVD-RW, 0x800 DVD+R, 0x1000 DVD+RW, 0x10000 DVD-RAM.
// Features: 0x1 BURN-Proof, 0x2 JustLink, 0x4 CD Text, 0x8 Battery, 0x10 AWS ...
constexpr SupportedModel kModels[] = {
    {0x1F07,
     2216,
     "OPTIVEX",
     "DVR-2216A",
     48,
     {4, 8, 16, 24, 32, 40, 48},
     {4, 10, 16, 24},
     16,
     {1, 2, 4, 8, 12, 16},
     {1, 2, 4, 6, 8},
     3,
     25,
     0x3F,
     0,
     0x5},
    {0x1F07,
     2212,
     "OPTIVEX",
     "DVR-2212A",
     48,
     {4, 8, 16, 24, 32, 40},
     {4, 10, 16},
     16,
     {1, 2, 4, 8, 12},
     {1, 2, 4},
     3,
     25,
     0x3F,
     0,
     0x5},
    {0x0101, 300, "LUMIRA", "DVD-ROM LD-1648", 48, {}, {}, 16, {}, {}, 1, 25, 0x1F, 0, 0x4},
    {0x0007,
     1900,
     "LUMIRA",
     "CDW-5224",
     52,
     {4, 8, 16, 24, 32, 40, 48, 52},
     {4, 10, 16, 24, 32},
     0,
     {},
     {},
     2,
     25,
     0x1F,
     1,
     0x6},
    {0x0077, 2100, "KADENZ", "DDW-0824", 24, {4, 8, 16, 24}, {4, 8}, 0, {}, {}, 2, 1, 0x0F, 0, 0x1},
    {0x0007, 8000, "KADENZ", "CDR-MINI", 24, {}, {}, 0, {}, {}, 1, 25, 0x07, 2, 0x8},
    {0x11F07,
     2400,
     "NORVANE",
     "RAM-1600",
     40,
     {4, 8, 16, 24, 32, 40},
     {4, 10, 16, 24},
     16,
     {1, 2, 4, 8, 16},
     {1, 2, 4, 8},
     4,
     1,
     0x7F,
     0,
     0x105},
    {0x0003, 1200, " ", "GENERIC CD-R", 24, {1, 2, 4, 8}, {}, 0, {}, {}, 0, 25, 0x03, 0, 0},
    {255, 0, "OBSOLETE", "WITHDRAWN", 0, {}, {}, 0, {}, {}, 0, 0, 0, 0, 0},
};

// Clears the whole field before copying at most width - 1 bytes, so the text ends with a zero byte
// and a longer one is cut. The caller's buffer must hold the full width however short the text is,
// and width must be at least 1.
void PutText(char* out, std::size_t width, const char* text) {
  if (!out) return;
  std::memset(out, 0, width);
  std::memcpy(out, text, std::min(width - 1, std::strlen(text)));
}

// Writes the unused zero entries too, so the caller's array needs room for QZ_SUPPORTED_SPEEDS
// values. Taking the array by reference lets the compiler check the length of the source.
void PutSpeeds(int32_t* out, const int (&speeds)[QZ_SUPPORTED_SPEEDS]) {
  if (!out) return;
  for (int i = 0; i < QZ_SUPPORTED_SPEEDS; ++i) out[i] = speeds[i];
}

}  // namespace

extern "C" {

QZ_API int32_t QzSupportedUnit(int32_t index, int32_t* typeFlags, int32_t* unitClass, char* vendor,
                               char* model, int32_t* cdMaxRead, int32_t* cdrSpeeds,
                               int32_t* cdrwSpeeds, int32_t* dvdMaxRead, int32_t* dvdrSpeeds,
                               int32_t* dvdrwSpeeds, int32_t* nto, int32_t* reserved, int32_t* bus,
                               int32_t* readValue, int32_t* bugs, int32_t* featureFlags) {
  // Follows the table's size, so a new row needs no change here.
  constexpr int32_t count = static_cast<int32_t>(sizeof kModels / sizeof kModels[0]);
  // With the nine rows above, indexes 0 to 8 are answered; any other returns 0 before an output is
  // touched, which lets a caller count up from 0 until the table ends.
  if (index < 0 || index >= count) return 0;
  const SupportedModel& m = kModels[index];
  Put(typeFlags, int32_t(m.typeFlags));
  Put(unitClass, int32_t(m.unitClass));
  PutText(vendor, QZ_SUPPORTED_VENDOR_SIZE, m.vendor);
  PutText(model, QZ_SUPPORTED_MODEL_SIZE, m.model);
  Put(cdMaxRead, int32_t(m.cdMaxRead));
  PutSpeeds(cdrSpeeds, m.cdr);
  PutSpeeds(cdrwSpeeds, m.cdrw);
  Put(dvdMaxRead, int32_t(m.dvdMaxRead));
  PutSpeeds(dvdrSpeeds, m.dvdr);
  PutSpeeds(dvdrwSpeeds, m.dvdrw);
  Put(nto, int32_t(m.nto));
  // The table has no column for this output; it is set to 0 so that the caller does not read an
  // old value.
  Put(reserved, int32_t(0));
  Put(bus, int32_t(m.bus));
  Put(readValue, int32_t(m.read));
  Put(bugs, int32_t(m.bugs));
  Put(featureFlags, int32_t(m.features));
  return QZ_OK;
}

}  // extern "C"
