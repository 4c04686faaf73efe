#include "Bench.h"

#include <cstdlib>
#include <filesystem>

#include "Advance.h"
#include "BenchJson.h"
#include "DefaultBench.h"
#include "MediaArrivals.h"
#include "MountFolders.h"
#include "SampleDiscs.h"
#include "StateCache.h"
#include "Trays.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"

namespace velto::bench {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Brings the cache to what the files hold: a file is read again only when
// another process saved it (its count moved) or it was replaced by hand.
// A missing state file makes the default bench, to be saved whole.
// `defaultData` is the default bench's data disc when it was written before
// the lock (the state file was missing then); it is written now otherwise.
bool Refresh(const Bench& bench, StateCache& cache, const SaveCounts& counts,
             PreparedDisc* defaultData, bool& whole, std::string* error) {
  cache.catalogue.Begin(counts.catalogue);
  const FileStamp stamp = StampOf(bench.StatePath());
  if (!stamp.exists) {
    if (!defaultData) return false;
    if (defaultData->folder.empty()) PrepareDefaultDataDisc(bench, *defaultData);
    cache.Replace(MakeDefaultBench(bench, *defaultData));
    whole = true;
    return true;
  }
  if (cache.valid && cache.saves == counts.state && cache.stamp == stamp) return true;
  cache.valid = false;
  std::string text, reason;
  if (!ReadWholeFile(bench.StatePath(), text)) {
    SetError(error, "cannot read " + bench.StatePath());
    return false;
  }
  BenchState state;
  if (!cache.reader.Read(text, state, &reason)) {
    SetError(error, bench.StatePath() + ": " + reason);
    return false;
  }
  cache.Take(std::move(state), counts.state, stamp);
  return true;
}

// Saves what changed since the cache's last save, each file once; `whole`
// writes both. A catalogue's save is always flushed to the disk; the state's
// only as StateNeedsFlush says.
bool Commit(const Bench& bench, StateCache& cache, int lockFile, SaveCounts counts, bool whole,
            bool& changed, std::string* error) {
  CatalogueChanges settled = Settle(cache.live, cache.catalogue);
  const bool stateChanged = whole || !(cache.live == cache.saved);
  const bool flushState =
      stateChanged && (whole || StateNeedsFlush(cache.saved, cache.live, settled.shelf));
  if (flushState && !whole)
    settled.discs = KeepChangedDiscs(cache.saved, cache.live, cache.catalogue) || settled.discs;
  const bool catalogueChanged = settled.Any() || whole;
  changed = catalogueChanged || stateChanged;
  if (!cache.catalogue.Problem().empty()) {
    SetError(error, cache.catalogue.Problem());
    return false;
  }
  if (!changed) return true;
  // Each count moves with its file (a process that missed a count would
  // still see the new file by its stamp).
  if (catalogueChanged) {
    if (!cache.catalogue.Save(error)) return false;
    ++counts.catalogue;
    WriteSaveCounts(lockFile, counts);
    cache.catalogue.Saved(counts.catalogue);
  }
  if (stateChanged) {
    if (!WriteFileReusingSpare(bench.StatePath(), cache.writer.Write(cache.live), error, flushState))
      return false;
    ++counts.state;
    WriteSaveCounts(lockFile, counts);
  }
  cache.saved = cache.live;
  cache.valid = true;
  cache.saves = counts.state;
  cache.stamp = StampOf(bench.StatePath());
  return true;
}

// After a call that changed nothing: discs it fetched from the catalogue go
// back to it, as a save would have put them.
bool Untouched(StateCache& cache, std::string* error) {
  if (!cache.catalogue.Problem().empty()) {
    SetError(error, cache.catalogue.Problem());
    cache.Discard();
    return false;
  }
  if (cache.live.discs.size() != cache.saved.discs.size() ||
      cache.live.shelfFetched != cache.saved.shelfFetched)
    cache.live = cache.saved;
  return true;
}

// The state's lock for one call, on the cache's lock file; a missing folder
// is made first.
class CallLock {
public:
  CallLock(StateCache& cache, const std::string& folder) : cache_(cache) {
    fd_ = cache.lock.Acquire();
    if (fd_ >= 0 || errno != ENOENT) return;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    fd_ = cache.lock.Acquire();
  }
  ~CallLock() {
    if (fd_ >= 0) cache_.lock.Release();
  }
  CallLock(const CallLock&) = delete;
  CallLock& operator=(const CallLock&) = delete;
  bool Locked() const { return fd_ >= 0; }
  int Fd() const { return fd_; }

private:
  StateCache& cache_;
  int fd_ = -1;
};

}  // namespace

Bench::Bench(std::string folder) : folder_(std::move(folder)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string Bench::StatePath() const { return folder_ + "/state.json"; }

std::string Bench::CataloguePath() const { return folder_ + "/catalogue.json"; }

std::string Bench::DiscFolder(const std::string& disc) const { return folder_ + "/discs/" + disc; }

std::string Bench::TrackPath(const std::string& disc, const Track& track) const {
  return DiscFolder(disc) + "/" + track.file;
}

bool Bench::Read(const std::function<void(const BenchState&)>& look) const {
  if (!std::filesystem::exists(StatePath())) return false;
  StateCache& cache = CacheOf(folder_);
  std::lock_guard inProcess(cache.mutex);
  CallLock lock(cache, folder_);
  bool whole = false;
  if (!lock.Locked() ||
      !Refresh(*this, cache, ReadSaveCounts(lock.Fd()), nullptr, whole, nullptr))
    return false;
  look(cache.live);
  // The look may have fetched discs from the catalogue; it changed nothing.
  return Untouched(cache, nullptr);
}

bool Bench::Update(const std::function<void(BenchState&)>& change, std::string* error) {
  return Inspect(
      [&change](BenchState& state) {
        change(state);
        return true;
      },
      error);
}

bool Bench::Inspect(const std::function<bool(BenchState&)>& act, std::string* error) {
  StateCache& cache = CacheOf(folder_);
  // The lock is held only while state is read or written: the default
  // bench's data disc is written before it when the state is missing.
  bool known = false;
  {
    std::lock_guard inProcess(cache.mutex);
    known = cache.valid;
  }
  PreparedDisc defaultData;
  if (!known && !std::filesystem::exists(StatePath())) PrepareDefaultDataDisc(*this, defaultData);
  std::vector<MountWish> wishes;
  {
    std::lock_guard inProcess(cache.mutex);
    CallLock lock(cache, folder_);
    if (!lock.Locked()) {
      SetError(error, "cannot lock " + StatePath());
      return false;
    }
    const SaveCounts counts = ReadSaveCounts(lock.Fd());
    bool whole = false;
    if (!Refresh(*this, cache, counts, &defaultData, whole, error)) return false;
    // What the trays held: unless the bench is new, the saved state holds
    // it as long as the call runs, and it is looked at only when the call
    // changed something.
    ClosedTrayDiscs discsBefore;
    if (whole) discsBefore = DiscsInClosedTrays(cache.live);
    bool touched = true;
    try {
      const bool advanced = AdvanceToNow(cache.live, Clock::Instance().NowMs());
      touched = act(cache.live) || advanced || whole;
    } catch (...) {
      cache.Discard();
      throw;
    }
    // A change that put a state of its own in place replaces the whole bench.
    if (cache.live.catalogue != &cache.catalogue) {
      cache.Replace(std::move(cache.live));
      whole = true;
      touched = true;
    }
    bool changed = false;
    if (!touched) {
      if (!Untouched(cache, error)) return false;
    } else {
      if (!whole) discsBefore = DiscsInClosedTrays(cache.saved);
      if (!Commit(*this, cache, lock.Fd(), counts, whole, changed, error)) {
        cache.Discard();
        return false;
      }
    }
    if (changed) CountArrivals(folder_, ArrivalsBetween(discsBefore, DiscsInClosedTrays(cache.live)));
    wishes = MountWishes(cache.live);
    if (wishes == cache.mountsShown) return true;
  }
  // Outside the state's lock: copying a disc's files out may take a while.
  // Another thread or process may have saved this state and be filling the
  // folders still (or have died before it could): the caller, who may read a
  // drive letter's files next, waits for it or fills them itself.
  KeepMountFolders(*this, wishes);
  std::lock_guard inProcess(cache.mutex);
  cache.mountsShown = std::move(wishes);
  return true;
}

bool Bench::Reset(std::string* error) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  StateCache& cache = CacheOf(folder_);
  PreparedDisc defaultData;
  PrepareDefaultDataDisc(*this, defaultData);
  // The old discs' data moves aside under the lock and is deleted after it.
  const std::string old = folder_ + "/incoming/old-" + std::to_string(OwnProcessId());
  std::filesystem::remove_all(old, ignored);
  std::vector<MountWish> wishes;
  {
    std::lock_guard inProcess(cache.mutex);
    CallLock lock(cache, folder_);
    if (!lock.Locked()) {
      SetError(error, "cannot lock " + StatePath());
      return false;
    }
    std::filesystem::rename(folder_ + "/discs", old, ignored);
    std::filesystem::remove_all(folder_ + "/discs", ignored);  // when it could not move
    // The new discs may reuse old ids and file names: no marker may survive.
    std::filesystem::remove_all(folder_ + "/mount", ignored);
    cache.Replace(MakeDefaultBench(*this, defaultData));
    bool changed = false;
    if (!Commit(*this, cache, lock.Fd(), ReadSaveCounts(lock.Fd()), true, changed, error)) {
      cache.Discard();
      return false;
    }
    wishes = MountWishes(cache.live);
  }
  std::filesystem::remove_all(old, ignored);
  KeepMountFolders(*this, wishes);
  std::lock_guard inProcess(cache.mutex);
  cache.mountsShown = std::move(wishes);
  return true;
}

}  // namespace velto::bench
