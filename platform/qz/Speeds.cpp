/*
 * Turns an engine speed code into a factor that the unit and the disc allow, and a factor into a
 * sector rate in real time. Writing picks from the unit's list for the media, capped by the disc's
 * own limit; reading has no list and is only capped at the unit's top speed for the media family.
 */
#include "Speeds.h"

#include <algorithm>

#include "QzEngine.h"
#include "common/Clock.h"

namespace velto::qz {
namespace {

bench::MediaFamily FamilyOf(int media) {
  const bench::MediaInfo* info = bench::FindMedia(media);
  return info ? info->family : bench::MediaFamily::kCd;
}

// Relies on an ascending list: the last entry not above a plain code wins, and a code below them
// all gives the first. With {4, 8, 16, 24} and top 24, code 10 gives 8 and code 2 gives 4.
int Pick(const std::vector<int>& list, int top, int code) {
  if (list.empty()) return std::max(1, top);
  if (code == QZ_SPEED_MAX || code == QZ_SPEED_MAX_MODE) return top;
  if (code == QZ_SPEED_MEDIUM) return std::min(top, list[list.size() / 2]);
  if (code == QZ_SPEED_MIN) return std::min(top, list.front());
  int choice = list.front();
  for (int speed : list) {
    if (speed <= code) choice = speed;
  }
  return std::min(top, choice);
}

}  // namespace

std::vector<int> WriteSpeedList(const bench::Unit& unit, int media) {
  switch (media) {
    case bench::kCdR:
    case bench::kDdcdR:
      return unit.speedsCdR;
    case bench::kCdRw:
    case bench::kDdcdRw:
      return unit.speedsCdRw;
    case bench::kDvdR:
    case bench::kDvdRam:
      return unit.speedsDvdR;
    case bench::kDvdRw:
    case bench::kDvdPlusR:
    case bench::kDvdPlusRw:
      return unit.speedsDvdRw;
    case bench::kBdR:
    case bench::kBdRe:
      return {1, 2};
    default:
      return {};
  }
}

int WriteFactor(const bench::Unit& unit, const bench::Disc& disc, int code) {
  const std::vector<int> list = WriteSpeedList(unit, disc.mediaType);
  int top = list.empty() ? 1 : list.back();
  if (disc.speedLimit > 0) top = std::min(top, disc.speedLimit);
  return std::max(1, Pick(list, top, code));
}

int ReadFactor(const bench::Unit& unit, const bench::Disc& disc, int code) {
  const bench::MediaFamily family = FamilyOf(disc.mediaType);
  const int top = family == bench::MediaFamily::kCd || family == bench::MediaFamily::kDdcd
                      ? unit.readSpeedCd
                      : unit.readSpeedDvd;
  if (code <= 0 || code >= QZ_SPEED_MIN) return std::max(1, top);
  // The inner max keeps the upper bound from falling below 1, which std::clamp does not allow.
  return std::clamp(code, 1, std::max(1, top));
}

double RealSectorsPerMs(int media, int factor) {
  const double scale = TimeScale();
  if (scale <= 0) return 0;
  // At 75 sectors a second, factor 8 and scale 0.5 this gives 0.6 / 0.5 = 1.2 sectors per real
  // millisecond.
  return bench::SectorsPerSecondAt1x(FamilyOf(media)) * factor / 1000.0 / scale;
}

}  // namespace velto::qz
