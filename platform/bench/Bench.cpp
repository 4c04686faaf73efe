#include "Bench.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "Advance.h"
#include "BenchJson.h"
#include "DefaultBench.h"
#include "MountFolders.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/DataFolder.h"

namespace velto::bench {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// True the first time this process changes or looks at the bench in that
// folder: its mount folders are checked then even when nothing changed, in
// case they were made before the discs they should show.
bool FirstUpdateOf(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> seen;
  std::lock_guard lock(mutex);
  return seen.insert(folder).second;
}

}  // namespace

std::string BenchFolder() {
  const char* folder = std::getenv("VELTODVD_BENCH");
  if (folder && *folder) return folder;
  return DataPath("bench");
}

Bench::Bench(std::string folder) : folder_(std::move(folder)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

std::string Bench::StatePath() const { return folder_ + "/state.json"; }

std::string Bench::DiscFolder(const std::string& disc) const { return folder_ + "/discs/" + disc; }

std::string Bench::TrackPath(const std::string& disc, const Track& track) const {
  return DiscFolder(disc) + "/" + track.file;
}

bool Bench::Load(BenchState& state, std::string& text, std::string* error) const {
  if (!std::filesystem::exists(StatePath())) {
    text.clear();
    state = MakeDefaultBench(*this);
    return true;
  }
  if (!ReadWholeFile(StatePath(), text)) {
    SetError(error, "cannot read " + StatePath());
    return false;
  }
  std::string reason;
  if (!StateFromJson(text, state, &reason)) {
    SetError(error, StatePath() + ": " + reason);
    return false;
  }
  return true;
}

bool Bench::Save(const BenchState& state, const std::string& before, bool& changed,
                 std::string* error) {
  const std::string after = StateToJson(state);
  changed = after != before;
  if (!changed) return true;
  return WriteFileAtomically(StatePath(), after, error);
}

bool Bench::Read(const std::function<void(const BenchState&)>& look) const {
  if (!std::filesystem::exists(StatePath())) return false;
  ScopedFileLock lock(StatePath());
  BenchState state;
  std::string text;
  if (!lock.Locked() || !Load(state, text, nullptr)) return false;
  look(state);
  return true;
}

bool Bench::Update(const std::function<void(BenchState&)>& change, std::string* error) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  std::vector<MountWish> wishes;
  {
    ScopedFileLock lock(StatePath());
    if (!lock.Locked()) {
      SetError(error, "cannot lock " + StatePath());
      return false;
    }
    BenchState state;
    std::string before;
    if (!Load(state, before, error)) return false;
    AdvanceToNow(state, Clock::Instance().NowMs());
    change(state);
    bool changed = false;
    if (!Save(state, before, changed, error)) return false;
    if (changed || FirstUpdateOf(folder_)) wishes = MountWishes(state);
  }
  // Outside the state's lock: copying a disc's files out may take a while.
  KeepMountFolders(*this, wishes);
  return true;
}

bool Bench::Reset(std::string* error) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  std::vector<MountWish> wishes;
  {
    ScopedFileLock lock(StatePath());
    if (!lock.Locked()) {
      SetError(error, "cannot lock " + StatePath());
      return false;
    }
    std::filesystem::remove_all(folder_ + "/discs", ignored);
    // The new discs may reuse old ids and file names: no marker may survive.
    std::filesystem::remove_all(folder_ + "/mount", ignored);
    const BenchState state = MakeDefaultBench(*this);
    bool changed = false;
    if (!Save(state, std::string(), changed, error)) return false;
    wishes = MountWishes(state);
  }
  KeepMountFolders(*this, wishes);
  return true;
}

}  // namespace velto::bench
