#pragma once
// One running engine operation (a recording, a verify pass, a disc copy, a
// disc image or a data image being saved) and the worker thread that moves
// its data. The
// source is read once, in blocks, for every unit of the operation; each
// unit's pass writes the blocks into its disc's track files, compares them
// with what its disc holds, or only counts them. How far each unit has got
// goes into the bench (the unit's activity) now and then, from a thread of
// its own so that the data never waits for a save; the clock decides when a unit
// is done, so the worker may run ahead of the simulated speed but never
// behind what the status reports.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SoundInput.h"
#include "platform/bench/BenchModel.h"

namespace velto::qz {

enum class Pass { kTest, kRecord, kVerify, kRead };

// Source data made while it is read (a data image): read once, in order.
class SourceStream {
public:
  virtual ~SourceStream() = default;
  // Fills the buffer whole; false when the data ended early or could not be made.
  virtual bool Read(std::uint8_t* buffer, std::size_t bytes) = 0;
  // True once a file the data is made from could not be read; what was read
  // after that may hold zeros in its place.
  virtual bool SourceFailed() const = 0;
};

// A stretch of source data: one track's sectors in a file, or from a stream.
struct SourceTrack {
  std::string path;
  std::int64_t offset = 0;      // of its first sector in the file
  std::int64_t available = -1;  // bytes the file holds from offset; sectors past them read as zeros
  bench::Track track;
  std::shared_ptr<SourceStream> stream;  // when set, the data comes from it and not the file
  // A live track (kind 256): the sound input, received until Stop.
  bool live = false;
  // A track of another disc (kind 512): the unit that reads it and its first
  // sector; the planner turns it into a stream of the disc's sectors.
  bool fromDisc = false;
  int readerUnit = 0;
  int readerStart = 0;
};


struct UnitWork {
  int unit = 0;
  Pass pass = Pass::kRecord;
  std::vector<std::string> targets;  // per source track: file written (record) or compared (verify)
  std::vector<int> targetLengths;    // verify: sectors the disc's track holds
  std::vector<int> targetStarts;     // verify: the disc track's first sector
  std::atomic<int> copied{0};
  std::atomic<int> stopAt{-1};  // the pass ends there (a fault planned or found)
  int failCode = 0;
  bench::SenseData failSense;
};

class Operation {
public:
  Operation(std::string id, int number) : id_(std::move(id)), number_(number) {}
  ~Operation();

  const std::string& Id() const { return id_; }
  int Number() const { return number_; }

  std::vector<SourceTrack> source;
  int total = 0;
  std::vector<std::unique_ptr<UnitWork>> units;
  int readerIndex = -1;   // the reader's work in a copy or an image save
  std::string imagePath;  // an image save writes here (with no units: a data image file)
  std::int64_t imageDataStart = 0;
  int mp3Kbps = 0;  // an audio extraction encodes the image file as MP3 at this rate
  std::string benchFolder;
  // A live recording: its input (the worker's alone once it started), and
  // the clock's time of the track's first sector.
  bool live = false;
  std::unique_ptr<SoundInput> liveInput;
  std::int64_t liveStartMs = 0;
  // When the whole operation fails, its units other than a reader end with
  // status 0 (stopped with it), or with the operation's error when this is
  // set (a data image whose source failed fails every unit).
  bool unitsShareFailure = false;

  // Planned at the start: a fault that ends the whole operation at a sector.
  void PlanOperationFailure(int sector, int error, int readerCode, const bench::SenseData& sense);

  void Start();
  void RequestAbort() { abort_ = true; }
  bool Live() const { return live; }
  // Stop on a live recording: the track ends with what was received until
  // now, and the pass then ends as a recording does.
  void StopLive(std::int64_t nowMs);
  // The sectors of the operation: a live track's once it has ended.
  int Total() const;
  bool AbortRequested() const { return abort_; }
  int Error() const { return error_; }
  bool Moving() const { return !finished_; }
  bool Running() const { return Moving() || runningInBench_; }
  void Join();

  // Copies the failures found and finished data into the bench, and with
  // `progress` also how far each unit has got (the worker does that now and
  // then; doing it on every status question would rewrite the state file
  // each time). True when that changed the state.
  bool SyncInto(bench::BenchState& state, bool progress);
  // Ends the passes still running with 81.
  void AbortUnits(bench::BenchState& state);

  struct Status {
    bool running = false;
    int done = 0;
  };
  Status StatusIn(const bench::BenchState& state);

private:
  void Work();
  void WorkLive();
  void Persist();
  bool ReadSource(const SourceTrack& track, int input, std::uint8_t* data, std::size_t bytes,
                  std::int64_t from);
  void Fail(UnitWork& work, int sector, int code, const bench::SenseData& sense);
  void FailSource(int sector, int error);

  std::string id_;
  int number_;
  std::thread worker_;
  std::atomic<bool> abort_{false};
  std::atomic<bool> finished_{true};
  std::atomic<bool> runningInBench_{false};
  std::atomic<int> error_{0};
  std::atomic<int> imageDone_{0};
  std::atomic<std::int64_t> liveStopMs_{-1};
  std::atomic<int> liveLength_{-1};  // sectors of an image file written by an operation without units
  std::mutex failures_;
};

}  // namespace velto::qz
