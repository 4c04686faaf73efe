#pragma once
// One process's copy of a bench folder's state (see Bench.h): the hot state
// as saved and as being changed, the disc catalogue as last read, and what
// tells whether another process saved either file since.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BenchJson.h"
#include "BenchModel.h"
#include "MountFolders.h"

namespace velto::bench {

// Which file a path names and how it looked: a save renames a new file in.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t changedNs = 0;

  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path);

// How often each file was saved, kept in the first 16 bytes of the lock file
// and changed only under its lock: an inode number may come back after a
// save, a count does not.
struct SaveCounts {
  std::uint64_t state = 0;
  std::uint64_t catalogue = 0;
};

SaveCounts ReadSaveCounts(int lockFile);
bool WriteSaveCounts(int lockFile, const SaveCounts& counts);

// The discs no unit holds and the shelf: catalogue.json as last compacted
// and catalogue.journal, the changes since, one line each. A save appends
// what changed, so that a move costs what it changes, and compacts the two
// into catalogue.json once the journal outgrows it. Read on first use under
// each lock and only when another process saved since (then only the
// journal's new lines while catalogue.json stayed). It may also hold older
// copies of discs that are in trays now; the hot state's copy wins.
class Catalogue final : public DiscCatalogue {
public:
  explicit Catalogue(std::string path);

  // Called at each lock with the catalogue's save count then.
  void Begin(std::uint64_t saves);
  // An empty catalogue that replaces the files at the next save.
  void Clear();

  bool Fetch(const std::string& id, Disc& disc) override;
  std::vector<std::string> Shelf() override;
  std::vector<std::string> Ids() override;

  // Takes the disc's description; true when that changed the catalogue.
  bool Keep(const Disc& disc);
  bool KeepShelf(const std::vector<std::string>& shelf);

  // Always flushed to the disk: it holds the only copy of a disc no unit holds.
  bool Save(std::string* error);
  // After a save by this process, under the given count.
  void Saved(std::uint64_t saves);
  // What was kept since the file was read is void: read it again when needed.
  void Forget();

  // Why the files could not be read during this lock; empty when they could.
  const std::string& Problem() const { return problem_; }
  const std::string& JournalPath() const { return journalPath_; }

private:
  bool Ensure();
  bool ReadWhole(const FileStamp& stamp);
  bool ReadJournal();
  bool Append(std::string* error);
  bool Compact(std::string* error);
  void Note(CatalogueChange change);

  std::string path_;
  std::string journalPath_;
  bool loaded_ = false;
  bool checked_ = false;  // compared with the files during this lock
  std::uint64_t loadedSaves_ = 0;
  std::uint64_t currentSaves_ = 0;
  FileStamp stamp_;               // catalogue.json as read or written
  std::int64_t journalRead_ = 0;  // bytes of the journal applied
  std::map<std::string, Disc> discs_;
  std::vector<std::string> shelf_;
  std::vector<CatalogueChange> pending_;  // not saved yet
  bool rewrite_ = false;                  // the next save writes catalogue.json whole
  std::string problem_;
};

// The state's lock file, kept open while the process uses the bench:
// opening it for every call cost more than the call's own work. Taken only
// with the cache's mutex held.
class HeldLock {
public:
  explicit HeldLock(std::string path) : path_(std::move(path)) {}
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  // Locks the file, opened again when it was deleted since (or when this is
  // a forked child, whose copy shares its parent's lock): its descriptor, or
  // -1 when it cannot be opened or locked (errno tells why).
  int Acquire();
  void Release();

private:
  void Close();

  std::string path_;
  int fd_ = -1;
  int openedBy_ = 0;  // the process that opened fd_
};

// A bench folder's state in this process. Between calls `live` equals
// `saved`, which is what state.json holds; `live` points at `catalogue`.
struct StateCache {
  explicit StateCache(const std::string& folder);

  std::mutex mutex;  // the threads of this process; the lock file serialises processes
  HeldLock lock;
  bool valid = false;
  std::uint64_t saves = 0;
  FileStamp stamp;
  BenchState saved;
  BenchState live;
  Catalogue catalogue;
  // The state file's text as this process last wrote and read it, item by item.
  StateWriter writer;
  StateReader reader;
  // What the mount folders were last seen to show by a call of this process;
  // a state that wishes otherwise (whoever saved it) has its folders brought
  // to it before the call returns.
  std::vector<MountWish> mountsShown;

  // Starts again from `state` as the whole bench: both files are written.
  void Replace(BenchState state);
  // Takes `state` as what state.json holds.
  void Take(BenchState state, std::uint64_t stateSaves, const FileStamp& fileStamp);
  // Leaves what changed since the last save (a failed save or change).
  void Discard();
};

// The one cache of a folder in this process.
StateCache& CacheOf(const std::string& folder);

// How a save changed the catalogue.
struct CatalogueChanges {
  bool discs = false;  // a disc's description taken in
  bool shelf = false;  // the shelf changed

  bool Any() const { return discs || shelf; }
};

// Moves the discs no unit holds, and a fetched shelf, from the state into
// the catalogue, and fetches the discs that trays now hold.
CatalogueChanges Settle(BenchState& state, Catalogue& catalogue);

// Describes in the catalogue the discs in trays whose contents changed since
// `saved` (a recording's end), in the same flushed save as the state: when
// such a disc leaves its tray later the catalogue holds it already, and that
// move needs no flush. True when that changed the catalogue.
bool KeepChangedDiscs(const BenchState& saved, const BenchState& live, Catalogue& catalogue);

// Whether the state file's save must be on the disk before the call returns
// (the catalogue's always is): when a disc it holds was changed (recorded,
// erased, labelled) or came with contents from elsewhere, or when the shelf
// changed with it (a disc taken off the shelf may lie only in the state
// now). A disc that only left a tray is kept in the catalogue, flushed
// first, and a new blank is worth nothing: after a crash either lies where
// it was before, and no disc is lost. A pass's progress is never flushed.
bool StateNeedsFlush(const BenchState& saved, const BenchState& live, bool shelfChanged);

}  // namespace velto::bench
