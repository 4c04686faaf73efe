#include "StateCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>

#include "BenchJson.h"
#include "common/AtomicFile.h"

namespace velto::bench {

FileStamp StampOf(const std::string& path) {
  struct stat info {};
  FileStamp stamp;
  if (::stat(path.c_str(), &info) != 0) return stamp;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.size = info.st_size;
  stamp.changedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                    info.st_mtim.tv_nsec;
  return stamp;
}

SaveCounts ReadSaveCounts(int lockFile) {
  std::uint64_t values[2] = {0, 0};
  if (::pread(lockFile, values, sizeof values, 0) != static_cast<ssize_t>(sizeof values))
    return SaveCounts{};
  return SaveCounts{values[0], values[1]};
}

bool WriteSaveCounts(int lockFile, const SaveCounts& counts) {
  const std::uint64_t values[2] = {counts.state, counts.catalogue};
  return ::pwrite(lockFile, values, sizeof values, 0) == static_cast<ssize_t>(sizeof values);
}

void Catalogue::Begin(std::uint64_t saves) {
  currentSaves_ = saves;
  checked_ = false;
  problem_.clear();
}

void Catalogue::Clear() {
  discs_.clear();
  shelf_.clear();
  loaded_ = true;
  checked_ = true;
  problem_.clear();
}

bool Catalogue::Ensure() {
  if (checked_) return loaded_;
  checked_ = true;
  const FileStamp stamp = StampOf(path_);
  if (loaded_ && loadedSaves_ == currentSaves_ && stamp_ == stamp) return true;
  loaded_ = false;
  discs_.clear();
  shelf_.clear();
  if (stamp.exists) {
    std::string text, reason;
    if (!ReadWholeFile(path_, text)) {
      problem_ = "cannot read " + path_;
      return false;
    }
    if (!CatalogueFromJson(text, discs_, shelf_, &reason)) {
      problem_ = path_ + ": " + reason;
      return false;
    }
  }
  loaded_ = true;
  loadedSaves_ = currentSaves_;
  stamp_ = stamp;
  return true;
}

bool Catalogue::Fetch(const std::string& id, Disc& disc) {
  if (!Ensure()) return false;
  const auto it = discs_.find(id);
  if (it == discs_.end()) return false;
  disc = it->second;
  return true;
}

std::vector<std::string> Catalogue::Shelf() {
  return Ensure() ? shelf_ : std::vector<std::string>{};
}

std::vector<std::string> Catalogue::Ids() {
  std::vector<std::string> ids;
  if (!Ensure()) return ids;
  for (const auto& entry : discs_) ids.push_back(entry.first);
  return ids;
}

bool Catalogue::Keep(const Disc& disc) {
  // Never keep into a catalogue not read: its save would lose the rest.
  if (!Ensure()) return false;
  const auto it = discs_.find(disc.id);
  if (it != discs_.end() && it->second == disc) return false;
  discs_[disc.id] = disc;
  return true;
}

bool Catalogue::KeepShelf(const std::vector<std::string>& shelf) {
  if (!Ensure() || shelf_ == shelf) return false;
  shelf_ = shelf;
  return true;
}

bool Catalogue::Save(bool durable, std::string* error) {
  return WriteFileAtomically(path_, CatalogueToJson(discs_, shelf_), error, durable);
}

void Catalogue::Saved(std::uint64_t saves) {
  loadedSaves_ = saves;
  stamp_ = StampOf(path_);
}

void Catalogue::Forget() {
  loaded_ = false;
  checked_ = false;
  discs_.clear();
  shelf_.clear();
}

StateCache::StateCache(const std::string& folder) : catalogue(folder + "/catalogue.json") {}

void StateCache::Replace(BenchState state) {
  valid = false;
  catalogue.Clear();
  saved = BenchState{};
  saved.catalogue = &catalogue;
  live = std::move(state);
  live.catalogue = &catalogue;
  // Whatever the old files said is void; the shelf made with the state is the shelf.
  live.shelfFetched = true;
}

void StateCache::Take(BenchState state, std::uint64_t stateSaves, const FileStamp& fileStamp) {
  state.catalogue = &catalogue;
  // A state file written before the catalogue existed holds its shelf: it
  // moves into the catalogue at the next save.
  state.shelfFetched = !state.shelf.empty();
  saved = state;
  live = std::move(state);
  valid = true;
  saves = stateSaves;
  stamp = fileStamp;
}

void StateCache::Discard() {
  live = saved;
  catalogue.Forget();
}

StateCache& CacheOf(const std::string& folder) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<StateCache>> caches;
  std::lock_guard lock(mutex);
  std::unique_ptr<StateCache>& cache = caches[folder];
  if (!cache) cache = std::make_unique<StateCache>(folder);
  return *cache;
}

// True when the discs at hand are exactly those in the trays: the common
// case of a call that moved no disc, told without building anything.
bool Settled(const BenchState& state) {
  if (state.shelfFetched) return false;
  std::size_t held = 0;
  for (const Unit& unit : state.units) {
    if (unit.tray.disc.empty()) continue;
    if (!state.discs.count(unit.tray.disc)) return false;
    ++held;
  }
  return held == state.discs.size();
}

bool Settle(BenchState& state, Catalogue& catalogue) {
  if (Settled(state)) return false;
  std::set<std::string> held;
  for (const Unit& unit : state.units) {
    if (!unit.tray.disc.empty()) held.insert(unit.tray.disc);
  }
  bool changed = false;
  for (auto it = state.discs.begin(); it != state.discs.end();) {
    if (held.count(it->first)) {
      ++it;
      continue;
    }
    changed = catalogue.Keep(it->second) || changed;
    it = state.discs.erase(it);
  }
  for (const std::string& disc : held) FindDisc(state, disc);
  if (state.shelfFetched) {
    changed = catalogue.KeepShelf(state.shelf) || changed;
    state.shelf.clear();
    state.shelfFetched = false;
  }
  return changed;
}

}  // namespace velto::bench
