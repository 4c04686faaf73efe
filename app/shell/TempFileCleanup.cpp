#include "TempFileCleanup.h"

#include <chrono>
#include <system_error>

#include "WildcardMatch.h"

namespace velto {
namespace {

// File systems keep modification times coarser than the clock (FAT to two
// seconds), so a file written right after another process started can look
// older than that start.
constexpr auto kFileTimeMargin = std::chrono::seconds(2);

bool MayBelongToRunningProgram(const std::filesystem::directory_entry& entry,
                               const std::optional<std::filesystem::file_time_type>& keepSince) {
  if (!keepSince) return false;
  std::error_code error;
  const auto written = entry.last_write_time(error);
  return error || written >= *keepSince - kFileTimeMargin;
}

}  // namespace

bool IsProgramTempFileName(std::string_view name) {
  return MatchesWildcard(name, "~Qz*.tmp", kIgnoreCase) ||
         MatchesWildcard(name, "~Qz*.DCP", kIgnoreCase);
}

int DeleteLeftoverTempFiles(const std::string& folder,
                            std::optional<std::filesystem::file_time_type> keepSince) {
  int deleted = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code kindError;
    if (!entry.is_regular_file(kindError) || entry.is_symlink(kindError)) continue;
    if (!IsProgramTempFileName(entry.path().filename().string())) continue;
    if (MayBelongToRunningProgram(entry, keepSince)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(entry.path(), removeError)) ++deleted;
  }
  return deleted;
}

}  // namespace velto
