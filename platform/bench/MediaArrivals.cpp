#include "MediaArrivals.h"

#include <charconv>
#include <cstdlib>

#include "common/AtomicFile.h"
#include "common/DataFolder.h"

namespace velto::bench {

std::string BenchFolder() {
  const char* folder = std::getenv("VELTODVD_BENCH");
  if (folder && *folder) return folder;
  return DataPath("bench");
}

std::string ArrivalsPath(const std::string& benchFolder) { return benchFolder + "/arrivals"; }

std::uint64_t ArrivalCount(const std::string& benchFolder) {
  std::string text;
  if (!ReadWholeFile(ArrivalsPath(benchFolder), text)) return 0;
  std::uint64_t count = 0;
  std::from_chars(text.data(), text.data() + text.size(), count);
  return count;
}

void CountArrivals(const std::string& benchFolder, int arrivals) {
  if (arrivals <= 0) return;
  const std::uint64_t count = ArrivalCount(benchFolder) + static_cast<std::uint64_t>(arrivals);
  // A count that cannot be written only costs the watchers one notice, and
  // it needs no flush to the disk: the watchers do not outlive a crash.
  WriteFileAtomically(ArrivalsPath(benchFolder), std::to_string(count) + "\n", nullptr, false);
}

}  // namespace velto::bench
