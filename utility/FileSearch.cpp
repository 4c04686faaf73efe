// Directory searches. A search takes its folder's matching entries when it
// starts and hands them out one by one: "." and ".." first, then the others
// in the order of their names' bytes, so a listing is the same every time.

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HandleTable.h"
#include "Outputs.h"
#include "QzSub.h"
#include "SearchPattern.h"
#include "ShortName.h"

namespace {

using velto::qzsub::SearchPattern;

constexpr std::int32_t kNoSearch = -1;

struct FoundEntry {
  std::string longName;
  std::string shortName;
  std::int32_t kind = QZSUB_KIND_NONE;
  std::int32_t sizeKB = 0;
};

struct Search {
  std::mutex mutex;
  std::vector<FoundEntry> entries;
  std::size_t next = 0;
};

velto::qzsub::HandleTable<Search>& Searches() {
  static velto::qzsub::HandleTable<Search> table;
  return table;
}

bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }

bool ListingOrder(const std::string& a, const std::string& b) {
  if (IsDotEntry(a) != IsDotEntry(b)) return IsDotEntry(a);
  return a < b;
}

// A link counts as what it points to; a link that points nowhere as a file.
// A folder's size is 0; a file's is in whole kilobytes, rounded up.
FoundEntry Describe(const SearchPattern& pattern, const std::string& name,
                    const std::string& shortName) {
  const std::string path = pattern.EntryPath(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) ::lstat(path.c_str(), &info);
  if (S_ISDIR(info.st_mode)) return {name, shortName, QZSUB_KIND_FOLDER, 0};
  const auto bytes = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0));
  return {name, shortName, QZSUB_KIND_FILE, velto::qzsub::Saturated((bytes + 1023) / 1024)};
}

std::vector<FoundEntry> FindEntries(const char* patternText) {
  const auto pattern = velto::qzsub::ParseSearchPattern(velto::qzsub::TextArgument(patternText));
  if (!pattern) return {};
  const auto all = velto::qzsub::FolderEntries(pattern->folder);
  if (!all) return {};
  std::vector<std::string> matching;
  std::copy_if(all->begin(), all->end(), std::back_inserter(matching),
               [&](const std::string& name) { return pattern->Matches(name); });
  std::sort(matching.begin(), matching.end(), ListingOrder);
  const auto shortNames = velto::qzsub::ShortNames(*all);
  std::vector<FoundEntry> entries;
  for (const std::string& name : matching)
    entries.push_back(Describe(*pattern, name, shortNames.at(name)));
  return entries;
}

// Writes one entry, or the empty entry when there is none.
void WriteEntry(const FoundEntry* entry, char* longName, char* shortName, std::int32_t* kind,
                std::int32_t* sizeKB) {
  const FoundEntry none;
  const FoundEntry& shown = entry ? *entry : none;
  velto::qzsub::WriteText(longName, QZSUB_FILE_NAME_SIZE, shown.longName);
  velto::qzsub::WriteText(shortName, QZSUB_FILE_NAME_SIZE, shown.shortName);
  velto::qzsub::WriteNumber(kind, shown.kind);
  velto::qzsub::WriteNumber(sizeKB, shown.sizeKB);
}

}  // namespace

int32_t FFirst(const char* pattern, char* longName, char* shortName, int32_t* kind,
               int32_t* sizeKB) {
  auto search = std::make_shared<Search>();
  search->entries = FindEntries(pattern);
  if (search->entries.empty()) {
    WriteEntry(nullptr, longName, shortName, kind, sizeKB);
    return kNoSearch;
  }
  WriteEntry(&search->entries.front(), longName, shortName, kind, sizeKB);
  search->next = 1;
  return Searches().Add(std::move(search));
}

int32_t FNext(int32_t handle, char* longName, char* shortName, int32_t* kind, int32_t* sizeKB) {
  const auto search = Searches().Find(handle);
  const FoundEntry* entry = nullptr;
  std::unique_lock<std::mutex> lock;
  if (search) {
    lock = std::unique_lock<std::mutex>(search->mutex);
    if (search->next < search->entries.size()) entry = &search->entries[search->next++];
  }
  WriteEntry(entry, longName, shortName, kind, sizeKB);
  return entry ? 1 : 0;
}

int32_t FEnd(int32_t handle) {
  Searches().Remove(handle);
  return 1;
}
