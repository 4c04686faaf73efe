#pragma once
// The engine's own state inside one process: its handles, the unit list of
// the last scan and the operations it runs. Everything the units and discs
// are lives on the bench, which every call opens afresh so that all
// processes see one world.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bench/BenchModel.h"

namespace velto::qz {

class Operation;

// An open track of QzReadOpen: what the reads need, taken when it opened.
struct ReadSession {
  int unit = 0;
  int track = 0;
  std::string path;
  int start = 0;
  int length = 0;
  int sectorSize = 2048;
  double sectorsPerMs = 0;  // 0 = as fast as the file gives
  std::int64_t busyUntilMs = 0;
  std::vector<int> badSectors;  // read-error faults of the unit
};

// One track of a track recording, as QzAddTrack gave it.
struct PlannedTrack {
  std::string path;
  int kind = 0;  // 1 Wave, 2 MP3, 4 WMA, 8 data (2048), 64 mode 2 (2336); +32 pre-emphasis
  int pregap = 0;
  std::string isrc;
};

// A track recording begun with QzNewAudioDisc or QzNewVideoCD.
struct TrackRecording {
  bool begun = false;
  bool videoCd = false;  // begun by QzNewVideoCD
  std::vector<int> units;
  int speed = 0;
  int flags = 0;
  std::string upc;
  std::vector<PlannedTrack> tracks;
  std::string cdText;  // lead-in packs
};

struct HandleState {
  std::vector<bench::Track> tracks;  // of the last disc information
  bool hasTracks = false;
  int readFlags = 0;
  std::shared_ptr<Operation> operation;
  std::vector<ReadSession> reads;
  TrackRecording recording;
  // The CD-Text QzCDTextRead found on a unit's disc, for QzCDTextGet.
  int cdTextUnit = 0;
  std::string cdText;
};

class Engine {
public:
  static Engine& Instance();

  // Serialises the engine's calls within the process; the bench's file lock
  // serialises processes. Never taken by the operations' worker threads.
  std::recursive_mutex& Mutex() { return mutex_; }

  // Runs `look` on the bench brought to now, with this process's running
  // operations' progress in it. False when the bench cannot be reached.
  bool WithBench(const std::function<void(bench::BenchState&)>& look);
  // The same for a call that mostly only looks: `act` returns whether it
  // changed the bench (see bench::Bench::Inspect).
  bool InspectBench(const std::function<bool(bench::BenchState&)>& act);
  std::string BenchFolder() const;

  int OpenHandle();
  int CloseHandle(int handle);
  HandleState* Handle(int handle);

  std::vector<int>& ScannedUnits() { return scanned_; }
  bool Scanned() const { return hasScanned_; }
  void SetScanned(std::vector<int> units);

  // Ends every operation of the process (used when the process ends).
  ~Engine();

private:
  Engine() = default;
  // True when the operations' progress changed the state.
  bool SyncOperations(bench::BenchState& state);

  std::recursive_mutex mutex_;
  std::map<int, HandleState> handles_;
  int nextHandle_ = 1;
  std::vector<int> scanned_;
  bool hasScanned_ = false;
};

// The owner id of this process in locks and passes.
int ProcessId();

}  // namespace velto::qz
