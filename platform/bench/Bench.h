#pragma once
// The bench folder: one state file (state.json) with the units, their live
// state and the discs, one folder per disc (discs/<id>/) holding the sector
// data of its tracks, and the drive letters' mount folders (mount/, see
// MountFolders.h). Any process may open it; every change locks the state
// file, brings the state up to the clock's now, acts and saves the state
// whole (temporary file, rename).

#include <functional>
#include <string>

#include "BenchModel.h"

namespace velto::bench {

// $VELTODVD_BENCH, else "bench" in the data folder.
std::string BenchFolder();

class Bench {
public:
  explicit Bench(std::string folder = BenchFolder());

  const std::string& Folder() const { return folder_; }
  std::string StatePath() const;
  std::string DiscFolder(const std::string& disc) const;
  std::string TrackPath(const std::string& disc, const Track& track) const;

  // Runs `change` under the lock on the state brought to the clock's now and
  // saves it when it differs from what was read. A missing state file is
  // first replaced by the default bench. False, with the reason, when the
  // state cannot be read or saved; a damaged state file is left as it is.
  // After a change the mount folders are brought to the discs in the trays.
  bool Update(const std::function<void(BenchState&)>& change, std::string* error = nullptr);

  // Looks at the state as saved, under the lock, without bringing it to now
  // or saving anything. False when there is no state or it cannot be read.
  bool Read(const std::function<void(const BenchState&)>& look) const;

  // Replaces the whole bench by the default bench and deletes every disc's data.
  bool Reset(std::string* error = nullptr);

private:
  bool Load(BenchState& state, std::string& text, std::string* error) const;
  bool Save(const BenchState& state, const std::string& before, bool& changed, std::string* error);

  std::string folder_;
};

}  // namespace velto::bench
