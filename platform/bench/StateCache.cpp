#include "StateCache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <memory>
#include <set>

#include "Advance.h"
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

namespace {

// The journal is folded into catalogue.json once it is larger than this or
// than catalogue.json, whichever is more.
constexpr std::int64_t kJournalFloorBytes = 64 * 1024;

void Apply(const CatalogueChange& change, std::map<std::string, Disc>& discs,
           std::vector<std::string>& shelf) {
  switch (change.kind) {
    case CatalogueChange::Kind::kDisc: discs[change.disc.id] = change.disc; break;
    case CatalogueChange::Kind::kShelfAdd:
      if (std::find(shelf.begin(), shelf.end(), change.id) == shelf.end())
        shelf.push_back(change.id);
      break;
    case CatalogueChange::Kind::kShelfRemove:
      shelf.erase(std::remove(shelf.begin(), shelf.end(), change.id), shelf.end());
      break;
    case CatalogueChange::Kind::kShelf: shelf = change.shelf; break;
  }
}

// How the shelf went from `before` to `after`: discs taken off and discs put
// on its end, or the whole new shelf when it changed otherwise (reordered).
std::vector<CatalogueChange> ShelfChanges(const std::vector<std::string>& before,
                                          const std::vector<std::string>& after) {
  const std::set<std::string> kept(after.begin(), after.end());
  std::vector<CatalogueChange> changes;
  std::size_t at = 0;  // in `after`
  for (const std::string& id : before) {
    if (!kept.count(id)) {
      changes.push_back({CatalogueChange::Kind::kShelfRemove, {}, id, {}});
    } else if (at < after.size() && after[at] == id) {
      ++at;
    } else {
      return {{CatalogueChange::Kind::kShelf, {}, {}, after}};
    }
  }
  for (; at < after.size(); ++at)
    changes.push_back({CatalogueChange::Kind::kShelfAdd, {}, after[at], {}});
  return changes;
}

std::string JournalText(const std::vector<CatalogueChange>& changes) {
  std::string text;
  for (const CatalogueChange& change : changes) text += CatalogueChangeToJson(change) + "\n";
  return text;
}

}  // namespace

Catalogue::Catalogue(std::string path)
    : path_(std::move(path)),
      journalPath_(path_.substr(0, path_.rfind('.')) + ".journal") {}

void Catalogue::Begin(std::uint64_t saves) {
  currentSaves_ = saves;
  checked_ = false;
  problem_.clear();
}

void Catalogue::Clear() {
  discs_.clear();
  shelf_.clear();
  pending_.clear();
  rewrite_ = true;
  loaded_ = true;
  checked_ = true;
  problem_.clear();
}

bool Catalogue::Ensure() {
  if (checked_) return loaded_;
  checked_ = true;
  const FileStamp stamp = StampOf(path_);
  if (loaded_ && loadedSaves_ == currentSaves_ && stamp_ == stamp) return true;
  // Another process saved: while catalogue.json stayed, only its new lines.
  const bool tail = loaded_ && stamp_ == stamp;
  if (!(tail && ReadJournal()) && !ReadWhole(stamp)) {
    loaded_ = false;
    discs_.clear();
    shelf_.clear();
    return false;
  }
  loaded_ = true;
  loadedSaves_ = currentSaves_;
  return true;
}

bool Catalogue::ReadWhole(const FileStamp& stamp) {
  problem_.clear();
  discs_.clear();
  shelf_.clear();
  journalRead_ = 0;
  stamp_ = stamp;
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
  if (ReadJournal()) return true;
  if (problem_.empty()) problem_ = "cannot read " + journalPath_;
  return false;
}

// Applies the journal's lines after those already applied. A last line
// without its line end is a save cut short: it never happened.
bool Catalogue::ReadJournal() {
  const FileStamp journal = StampOf(journalPath_);
  if (!journal.exists) return journalRead_ == 0;
  if (journal.size < journalRead_) return false;
  if (journal.size == journalRead_) return true;
  std::string text;
  if (!ReadWholeFile(journalPath_, text) || static_cast<std::int64_t>(text.size()) < journalRead_)
    return false;
  std::size_t at = static_cast<std::size_t>(journalRead_);
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    CatalogueChange change;
    std::string reason;
    if (!CatalogueChangeFromJson(text.substr(at, end - at), change, &reason)) {
      problem_ = journalPath_ + ": " + reason;
      return false;
    }
    Apply(change, discs_, shelf_);
  }
  journalRead_ = static_cast<std::int64_t>(at);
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

void Catalogue::Note(CatalogueChange change) {
  if (!rewrite_) pending_.push_back(std::move(change));
}

bool Catalogue::Keep(const Disc& disc) {
  // Never keep into a catalogue not read: its save would lose the rest.
  if (!Ensure()) return false;
  const auto it = discs_.find(disc.id);
  if (it != discs_.end() && it->second == disc) return false;
  discs_[disc.id] = disc;
  Note({CatalogueChange::Kind::kDisc, disc, {}, {}});
  return true;
}

bool Catalogue::KeepShelf(const std::vector<std::string>& shelf) {
  if (!Ensure() || shelf_ == shelf) return false;
  for (CatalogueChange& change : ShelfChanges(shelf_, shelf)) Note(std::move(change));
  shelf_ = shelf;
  return true;
}

bool Catalogue::Save(std::string* error) {
  const std::int64_t limit = std::max<std::int64_t>(kJournalFloorBytes, stamp_.size);
  const bool compact = rewrite_ || journalRead_ > limit;
  const bool saved = compact ? Compact(error) : Append(error);
  pending_.clear();
  rewrite_ = false;
  return saved;
}

bool Catalogue::Append(std::string* error) {
  if (pending_.empty()) return true;
  const std::string text = JournalText(pending_);
  const int fd = ::open(journalPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  bool written = fd >= 0;
  // A journal that ends in a line cut short takes no more lines behind it.
  if (written && ::lseek(fd, 0, SEEK_END) != journalRead_) written = ::ftruncate(fd, journalRead_) == 0;
  if (written) written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (written) written = ::fdatasync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!written) {
    if (error) *error = "cannot write " + journalPath_;
    // What was written of it may not stay: the next read starts afresh.
    ::truncate(journalPath_.c_str(), journalRead_);
    return false;
  }
  journalRead_ += static_cast<std::int64_t>(text.size());
  return true;
}

bool Catalogue::Compact(std::string* error) {
  if (!WriteFileAtomically(path_, CatalogueToJson(discs_, shelf_), error)) return false;
  // Lines left behind by a failure here would replay what the file holds.
  if (::truncate(journalPath_.c_str(), 0) != 0 && errno != ENOENT) {
    if (error) *error = "cannot empty " + journalPath_;
    return false;
  }
  journalRead_ = 0;
  return true;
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
  pending_.clear();
  rewrite_ = false;
  journalRead_ = 0;
}

HeldLock::~HeldLock() { Close(); }

void HeldLock::Close() {
  // Only a descriptor of this process: a forked child's copy is left to it,
  // and closing it here would not free the parent's lock anyway.
  if (fd_ >= 0 && openedBy_ == OwnProcessId()) ::close(fd_);
  fd_ = -1;
}

int HeldLock::Acquire() {
  if (openedBy_ != OwnProcessId()) fd_ = -1;
  for (;;) {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd_ < 0) return -1;
      openedBy_ = OwnProcessId();
    }
    int locked;
    while ((locked = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const int reason = errno;
      Close();
      errno = reason;
      return -1;
    }
    // A lock on a file deleted meanwhile serialises nothing: the next
    // process locks the new one.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_nlink > 0) return fd_;
    ::flock(fd_, LOCK_UN);
    Close();
  }
}

void HeldLock::Release() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

StateCache::StateCache(const std::string& folder)
    : lock(folder + "/state.json.lock"), catalogue(folder + "/catalogue.json") {}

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

CatalogueChanges Settle(BenchState& state, Catalogue& catalogue) {
  CatalogueChanges changes;
  if (Settled(state)) return changes;
  std::set<std::string> held;
  for (const Unit& unit : state.units) {
    if (!unit.tray.disc.empty()) held.insert(unit.tray.disc);
  }
  for (auto it = state.discs.begin(); it != state.discs.end();) {
    if (held.count(it->first)) {
      ++it;
      continue;
    }
    changes.discs = catalogue.Keep(it->second) || changes.discs;
    it = state.discs.erase(it);
  }
  for (const std::string& disc : held) FindDisc(state, disc);
  if (state.shelfFetched) {
    changes.shelf = catalogue.KeepShelf(state.shelf);
    state.shelf.clear();
    state.shelfFetched = false;
  }
  return changes;
}

namespace {

// A disc that holds nothing anybody made: a crash that loses it loses nothing.
bool UntouchedBlank(const Disc& disc) {
  return disc.state == DiscState::kBlank && disc.tracks.empty() && disc.label.empty() &&
         disc.labelPicture.empty();
}

}  // namespace

bool KeepChangedDiscs(const BenchState& saved, const BenchState& live, Catalogue& catalogue) {
  bool changed = false;
  for (const auto& [id, disc] : live.discs) {
    const auto before = saved.discs.find(id);
    if (before != saved.discs.end() && !(before->second == disc))
      changed = catalogue.Keep(disc) || changed;
  }
  return changed;
}

bool StateNeedsFlush(const BenchState& saved, const BenchState& live, bool shelfChanged) {
  if (shelfChanged) return true;
  for (const auto& [id, disc] : live.discs) {
    const auto before = saved.discs.find(id);
    if (before == saved.discs.end() ? !UntouchedBlank(disc) : !(before->second == disc))
      return true;
  }
  return false;
}

}  // namespace velto::bench
