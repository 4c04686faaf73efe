#pragma once
// The bench folder: the hot state (state.json: the units, their live state,
// the robots and the discs in trays), the catalogue of every other disc and
// the shelf (catalogue.json), one folder per disc (discs/<id>/) holding the
// sector data of its tracks, and the drive letters' mount folders (mount/,
// see MountFolders.h). Any process may open it.
//
// Each process keeps the state in memory. Every call locks the state file
// (state.json.lock, which also counts the saves of either file), rereads a
// file only when another process saved it since (or it was replaced by
// hand), brings the state up to the clock's now, acts, and saves what changed
// once (temporary file, rename). A call that changes nothing reads and
// writes nothing. The catalogue is read only when a disc that no unit holds,
// or the shelf, is asked for.

#include <functional>
#include <string>

#include "BenchModel.h"
#include "MediaArrivals.h"

namespace velto::bench {

class Bench {
public:
  explicit Bench(std::string folder = BenchFolder());

  const std::string& Folder() const { return folder_; }
  std::string StatePath() const;
  std::string DiscFolder(const std::string& disc) const;
  std::string TrackPath(const std::string& disc, const Track& track) const;

  std::string CataloguePath() const;

  // Runs `change` under the lock on the state brought to the clock's now and
  // saves it when it differs from what was read. A missing state file is
  // first replaced by the default bench. False, with the reason, when the
  // state cannot be read or saved; a damaged state file is left as it is.
  // Before it returns, the mount folders show the discs in the trays as this
  // call saw them, whichever thread or process changed them.
  // The save is flushed to the disk when a disc changed; a change of the
  // units alone (a pass's progress) is not. An exception from `change`
  // leaves the state as it was and passes on.
  bool Update(const std::function<void(BenchState&)>& change, std::string* error = nullptr);

  // As Update, for a call that mostly only looks: `act` returns whether it
  // changed the state. When neither it nor the clock did, nothing is
  // compared or saved: the status questions of one tick share one view.
  bool Inspect(const std::function<bool(BenchState&)>& act, std::string* error = nullptr);

  // Looks at the state as saved, under the lock, without bringing it to now
  // or saving anything. False when there is no state or it cannot be read.
  bool Read(const std::function<void(const BenchState&)>& look) const;

  // Replaces the whole bench by the default bench and deletes every disc's data.
  bool Reset(std::string* error = nullptr);

private:
  std::string folder_;
};

}  // namespace velto::bench
