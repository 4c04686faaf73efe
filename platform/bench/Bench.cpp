#include "Bench.h"

#include <cstdlib>
#include <filesystem>

#include "Advance.h"
#include "BenchJson.h"
#include "DefaultBench.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "common/DataFolder.h"

namespace velto::bench {
namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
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

bool Bench::Load(BenchState& state, std::string& text, std::string* error) {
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

bool Bench::Save(const BenchState& state, const std::string& before, std::string* error) {
  const std::string after = StateToJson(state);
  if (after == before) return true;
  return WriteFileAtomically(StatePath(), after, error);
}

bool Bench::Update(const std::function<void(BenchState&)>& change, std::string* error) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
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
  return Save(state, before, error);
}

bool Bench::Reset(std::string* error) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  ScopedFileLock lock(StatePath());
  if (!lock.Locked()) {
    SetError(error, "cannot lock " + StatePath());
    return false;
  }
  std::filesystem::remove_all(folder_ + "/discs", ignored);
  const BenchState state = MakeDefaultBench(*this);
  return Save(state, std::string(), error);
}

}  // namespace velto::bench
