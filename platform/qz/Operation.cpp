/*
 * Moves the data of one planned operation on a worker thread. The public fields and any failures
 * known beforehand are filled first; then Start runs Work, which reads each source track in blocks
 * and hands them to the units still going, or WorkLive for a sound input. Each unit's state is
 * copied, how far its data has got, and stopAt, the sector where its pass ends, with the failure's
 * details kept under failures_. Persist carries these into the bench through SyncInto, from the
 * saver's thread and a last time from the worker. finished_ turns true after that, as the worker's
 * last step.
 */
#include "Operation.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>

#include "Mp3Encoder.h"
#include "SoundInput.h"
#include "common/Clock.h"
#include "platform/bench/Advance.h"
#include "platform/bench/Bench.h"
#include "platform/bench/Faults.h"

namespace velto::qz {
namespace {

// Data moves in blocks of a megabyte, whatever the image's size: as fast as
// larger ones, and the memory stays what a plain copy needs.
constexpr std::size_t kBlockBytes = 1 << 20;
// How often the worker writes its progress into the bench for other processes.
constexpr auto kPersistEvery = std::chrono::milliseconds(200);
// How often a live recording takes what its input received.
constexpr auto kLivePollEvery = std::chrono::milliseconds(20);
// One CD sector of audio: 588 stereo samples of 4 bytes, so 75 sectors make a second at 44.1 kHz.
constexpr int kAudioSector = 2352;

// Owns one file descriptor, -1 when there is none. It moves but does not copy, so that a
// descriptor is closed once.
class File {
public:
  File() = default;
  // O_CLOEXEC keeps the descriptor out of programs this process starts. The mode 0666 counts just
  // when O_CREAT makes a file. A failed open leaves -1, which Open() reports.
  File(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0666)) {}
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept {
    // The descriptor held so far is closed first; Work depends on that when it assigns a new file
    // to an entry of its list.
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
    return *this;
  }
  int Fd() const { return fd_; }
  bool Open() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

private:
  int fd_ = -1;
};

// Reads up to `size` bytes at `offset`; false on an error before them.
bool ReadFully(int fd, std::uint8_t* buffer, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // 0 is the end of the file. It counts as a failure too, since the callers ask just for bytes
    // the file is expected to hold.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// Writes at an explicit offset, so the descriptor's own position does not matter, and goes on
// after a short write until all bytes are out. False may leave a part of them written.
bool WriteFully(int fd, const std::uint8_t* buffer, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Saves a running operation's progress into the bench now and then, on a
// thread of its own: a save renames the state file, which may wait behind
// the writeback of the discs' data, and the data must not wait with it.
class ProgressSaver {
public:
  explicit ProgressSaver(std::function<void()> save) : save_(std::move(save)) {
    // An empty function starts no thread; Work passes one when the operation has no units whose
    // progress could be saved.
    if (save_) thread_ = std::thread([this] { Run(); });
  }
  ~ProgressSaver() { Stop(); }
  ProgressSaver(const ProgressSaver&) = delete;
  ProgressSaver& operator=(const ProgressSaver&) = delete;

  // Waits for a save under way; no save follows.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    // After the first join the thread is no longer joinable, so Stop may be called by hand and
    // again by the destructor.
    if (thread_.joinable()) thread_.join();
  }

private:
  void Run() {
    std::unique_lock lock(mutex_);
    // wait_for gives false when the time has passed and stop_ is not set, which means a save is
    // due, and true once Stop was called. It tests stop_ before it waits, so a stop that came
    // during a save is not missed.
    while (!wake_.wait_for(lock, kPersistEvery, [this] { return stop_; })) {
      // The save runs without the lock, so Stop can set stop_ at once and then waits for the save
      // in join.
      lock.unlock();
      save_();
      lock.lock();
    }
  }

  std::function<void()> save_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// Whether a unit's pass ends at or before `sector`. With stopAt 100 the sectors 0 to 99 still pass
// and 100 does not; -1 means no end is set.
bool Stopped(const UnitWork& work, int sector) {
  const int stop = work.stopAt.load();
  return stop >= 0 && stop <= sector;
}

}  // namespace

Operation::~Operation() {
  // The worker uses this object's members, so it must have ended before they go. The abort makes
  // it leave its loops at the next block.
  abort_ = true;
  Join();
}

// Ends every unit at `sector` except those that already stop there or earlier, which keep their
// own code. For a failure at 100, a unit that stops at 50 stays as it is, and one that stops at
// 200 is moved to 100.
void Operation::PlanOperationFailure(int sector, int error, int readerCode,
                                     const bench::SenseData& sense) {
  std::lock_guard lock(failures_);
  // Set even when all units stop earlier. It is also what ends an operation without units and
  // makes Work delete its image file.
  error_ = error;
  for (std::size_t i = 0; i < units.size(); ++i) {
    UnitWork& work = *units[i];
    const int stop = work.stopAt.load();
    if (stop >= 0 && stop <= sector) continue;
    const bool reader = static_cast<int>(i) == readerIndex;
    work.stopAt = sector;
    work.failCode = reader ? readerCode : (unitsShareFailure ? error : 0);
    work.failSense = reader ? sense : bench::SenseData{};
  }
}

// Ends one unit's pass; the others go on. The earliest sector wins, and at the same sector the
// failure recorded first stays.
void Operation::Fail(UnitWork& work, int sector, int code, const bench::SenseData& sense) {
  std::lock_guard lock(failures_);
  const int stop = work.stopAt.load();
  if (stop >= 0 && stop <= sector) return;
  work.failCode = code;
  work.failSense = sense;
  work.stopAt = sector;
}

void Operation::FailSource(int sector, int error) {
  const bench::SenseData readError = bench::MakeSense(0x28, sector, 0x03, 0x11, 0x00);
  // Just an unreadable source (-1008) puts -10 on the reader; with another error, such as -22 for
  // the image file, the reader ends with 0. The sense data reaches the reader alone.
  PlanOperationFailure(sector, error, error == -1008 ? -10 : 0, readError);
}

void Operation::Start() {
  // Cleared before the thread exists: Moving() is then true from the start, and a worker that ends
  // at once cannot have its result overwritten.
  finished_ = false;
  worker_ = std::thread([this] { Work(); });
}

void Operation::Join() {
  if (worker_.joinable()) worker_.join();
}

void Operation::StopLive(std::int64_t nowMs) {
  std::int64_t none = -1;
  // The exchange succeeds only while no stop time is set, so the first Stop fixes the end of the
  // track and later calls change nothing.
  liveStopMs_.compare_exchange_strong(none, nowMs);
}

int Operation::Total() const {
  const int live = liveLength_.load();
  return live >= 0 ? live : total;
}

// Carries each unit's counts and failure into the state it is given. The lock keeps it from seeing
// a block counted for some units and not yet for others, or a stopAt without its code.
bool Operation::SyncInto(bench::BenchState& state, bool progress) {
  std::lock_guard lock(failures_);
  const int liveLength = liveLength_.load();
  bool changed = false;
  for (const auto& work : units) {
    bench::Unit* unit = bench::FindUnit(state, work->unit);
    // Another operation may have taken the unit since, or its pass may have ended; neither may be
    // touched.
    if (!unit || unit->activity.operation != id_ || unit->activity.status != bench::kRunning)
      continue;
    bench::Activity& activity = unit->activity;
    if (liveLength >= 0 && activity.total != liveLength) {
      // The live track ended: the pass and the track are as long as it.
      activity.total = liveLength;
      if (!activity.newTracks.empty()) activity.newTracks.back().length = liveLength;
      changed = true;
    }
    const int stop = work->stopAt.load();
    const int copied = work->copied.load();
    // Without `progress` a count is written just when the unit's data is complete or has reached
    // its stop. With a total of 1000 and a stop at 400, a count of 250 waits and 400 is written.
    // Counts go forward only.
    if ((progress || copied >= activity.total || (stop >= 0 && copied >= stop)) &&
        copied > activity.copied) {
      activity.copied = copied;
      changed = true;
    }
    // A failure in the state is replaced only by an earlier one, as in Fail; -1 there means none.
    if (stop >= 0 && (activity.failAt < 0 || stop < activity.failAt)) {
      activity.failAt = stop;
      activity.failCode = work->failCode;
      activity.failSense = work->failSense;
      changed = true;
    }
  }
  return changed;
}

void Operation::AbortUnits(bench::BenchState& state) {
  const std::int64_t now = Clock::Instance().NowMs();
  for (const auto& work : units) {
    bench::Unit* unit = bench::FindUnit(state, work->unit);
    if (!unit || unit->activity.operation != id_ || unit->activity.status != bench::kRunning)
      continue;
    // The pass ends where the clock says it stands, not at `copied`, because the worker may have
    // run ahead of the simulated speed.
    bench::EndPass(state, *unit, bench::kAborted, bench::ProgressAt(unit->activity, now).done);
  }
}

Operation::Status Operation::StatusIn(const bench::BenchState& state) {
  Status status;
  if (units.empty()) {
    // A data image saved to a file: no unit follows it, the worker alone.
    status.running = Moving();
    status.done = imageDone_;
    return status;
  }
  const std::int64_t now = Clock::Instance().NowMs();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bench::Unit* unit = bench::FindUnit(state, units[i]->unit);
    if (!unit || unit->activity.operation != id_) continue;
    status.running = status.running || unit->activity.status == bench::kRunning;
    const int done = bench::ProgressAt(unit->activity, now).done;
    // The progress of an image save is the reader's; in a recording or a copy it is that of the
    // furthest recorder, and the reader is left out.
    const bool counts = !imagePath.empty() ? static_cast<int>(i) == readerIndex
                                           : static_cast<int>(i) != readerIndex;
    if (counts) status.done = std::max(status.done, done);
  }
  return status;
}

// Progress needs no durability: the bench flushes a save to the disk only
// when a disc changed (a pass that ended), never for the counts alone.
void Operation::Persist() {
  bench::Bench bench(benchFolder);
  bench.Update([this](bench::BenchState& state) { SyncInto(state, true); });
}

bool Operation::ReadSource(const SourceTrack& track, int input, std::uint8_t* data,
                           std::size_t bytes, std::int64_t from) {
  // A stream ignores `from` and gives its data in order. SourceFailed is asked after the read,
  // because a read that succeeds may hold zeros in place of lost data.
  if (track.stream) return track.stream->Read(data, bytes) && !track.stream->SourceFailed();
  std::int64_t readable =
      track.available < 0
          ? static_cast<std::int64_t>(bytes)
          : std::clamp<std::int64_t>(track.available - from, 0, static_cast<std::int64_t>(bytes));
  // Fills what lies beyond the file with zeros. With 5000 bytes available and 4096 wanted from
  // 4096 on, 904 are read and 3192 are zeros; from beyond 5000 on, all are zeros.
  std::memset(data + readable, 0, bytes - static_cast<std::size_t>(readable));
  return input >= 0 &&
         ReadFully(input, data, static_cast<std::size_t>(readable), track.offset + from);
}

// The live track: what the input received is written as it comes, until
// Stop, the end of the disc or a failure; the last sector is padded with
// silence.
void Operation::WorkLive() {
  const SourceTrack& track = source.front();
  // The planner set the track's length to the room left on the disc, so this is the most the
  // recording may take, in bytes.
  const std::int64_t limit = static_cast<std::int64_t>(track.track.length) * kAudioSector;
  std::vector<File> outputs(units.size());
  for (std::size_t u = 0; u < units.size(); ++u) {
    const UnitWork& work = *units[u];
    if (work.pass == Pass::kRecord && !work.targets.empty() && !work.targets[0].empty())
      outputs[u] = File(work.targets[0], O_WRONLY | O_CREAT | O_TRUNC);
  }
  std::vector<std::uint8_t> pcm;
  std::int64_t written = 0;
  ProgressSaver saver([this] { Persist(); });
  while (!abort_) {
    // Read once a turn, so that `until` and `last` agree. A Stop that comes later in the turn is
    // handled by the next one, up to its own time.
    const std::int64_t stopMs = liveStopMs_.load();
    const std::int64_t until = stopMs >= 0 ? stopMs : Clock::Instance().NowMs();
    const double scale = TimeScale();
    // Clock time becomes time on the track: at a scale of 0.1, 500 ms of the clock are 5000 ms of
    // sound. At a scale of 0 the time is practically endless, and the limit below cuts what
    // arrives.
    const std::int64_t elapsed =
        scale > 0 ? static_cast<std::int64_t>(static_cast<double>(until - liveStartMs) / scale)
                  : INT64_MAX / 1000;
    pcm.clear();
    if (!liveInput->Receive(elapsed, pcm)) {
      FailSource(static_cast<int>(written / kAudioSector), -1008);
      break;
    }
    if (static_cast<std::int64_t>(pcm.size()) > limit - written)
      pcm.resize(static_cast<std::size_t>(limit - written));
    const bool last = stopMs >= 0 || written + static_cast<std::int64_t>(pcm.size()) >= limit;
    // Pads to a whole sector. With 5000 bytes in all, 296 stand in the last sector, so 2056 zeros
    // follow and make 7056, three sectors. The outer remainder adds nothing when the end already
    // fits.
    if (last) pcm.resize(pcm.size() + (kAudioSector - (written + pcm.size()) % kAudioSector) %
                                          kAudioSector);
    const int sector = static_cast<int>(written / kAudioSector);
    for (std::size_t u = 0; u < units.size(); ++u) {
      UnitWork& work = *units[u];
      if (Stopped(work, sector)) continue;
      if (outputs[u].Open() && !WriteFully(outputs[u].Fd(), pcm.data(), pcm.size(), written))
        Fail(work, sector, -10, bench::MakeSense(0x2A, sector, 0x03, 0x0C, 0x00));
      else
        work.copied = static_cast<int>((written + static_cast<std::int64_t>(pcm.size())) /
                                       kAudioSector);
    }
    written += static_cast<std::int64_t>(pcm.size());
    if (last) {
      // The padding made `written` a whole number of sectors, so the division is exact. SyncInto
      // then shortens the pass and its track to this length.
      liveLength_ = static_cast<int>(written / kAudioSector);
      break;
    }
    std::this_thread::sleep_for(kLivePollEvery);
  }
  liveInput.reset();
  // The saver ends first, so that this last save holds the final counts and no other follows it.
  saver.Stop();
  Persist();
  finished_ = true;
}

void Operation::Work() {
  if (Live()) {
    WorkLive();
    return;
  }
  bool verifies = false;
  for (const auto& work : units) verifies = verifies || work->pass == Pass::kVerify;
  std::vector<std::uint8_t> data(kBlockBytes), compare(verifies ? kBlockBytes : 0);
  File image;
  // Opened without O_TRUNC: the planner has already put the header there, and the data begins
  // after it at imageDataStart.
  if (!imagePath.empty()) image = File(imagePath, O_WRONLY);
  std::int64_t imageAt = imageDataStart;
  // An MP3 extraction hands the sectors to the encoder, which writes the file in order.
  std::unique_ptr<Mp3Encoder> mp3;
  if (mp3Kbps > 0 && image.Open()) mp3 = std::make_unique<Mp3Encoder>(mp3Kbps, image.Fd());
  const auto save = [&](const std::uint8_t* bytes, std::size_t size) {
    return mp3 ? mp3->Encode(bytes, size) : WriteFully(image.Fd(), bytes, size, imageAt);
  };
  if (mp3 && !mp3->Ready()) FailSource(0, -22);
  ProgressSaver saver(units.empty() ? std::function<void()>() : [this] { Persist(); });
  int sector = 0;  // of the whole operation
  std::vector<int> reached;  // per unit: its copied count after this block; -1 = none

  for (std::size_t t = 0; t < source.size() && !abort_; ++t) {
    const SourceTrack& track = source[t];
    const int size = track.track.sectorSize;
    // Whole sectors to a block: 512 of 2048 bytes, or 445 of 2352.
    const int perBlock = static_cast<int>(kBlockBytes / static_cast<std::size_t>(size));
    File input(track.path, O_RDONLY);
    std::vector<File> outputs(units.size());
    for (std::size_t u = 0; u < units.size(); ++u) {
      const UnitWork& work = *units[u];
      // A unit that has stopped gets no file, so tracks beyond its end are neither created nor
      // emptied.
      if (Stopped(work, sector) || t >= work.targets.size() || work.targets[t].empty()) continue;
      if (work.pass == Pass::kRecord)
        outputs[u] = File(work.targets[t], O_WRONLY | O_CREAT | O_TRUNC);
      if (work.pass == Pass::kVerify) outputs[u] = File(work.targets[t], O_RDONLY);
    }
    for (int position = 0; position < track.track.length && !abort_;) {
      const int count = std::min(perBlock, track.track.length - position);
      const std::size_t bytes = static_cast<std::size_t>(count) * size;
      const std::int64_t from = static_cast<std::int64_t>(position) * size;
      if (!ReadSource(track, input.Fd(), data.data(), bytes, from)) {
        FailSource(sector, -1008);
        break;
      }
      // A block counts for the units once all have it: units that end
      // together then end in the same status question, in one save.
      reached.assign(units.size(), -1);
      for (std::size_t u = 0; u < units.size(); ++u) {
        UnitWork& work = *units[u];
        if (Stopped(work, sector)) continue;
        const int stop = work.stopAt.load();
        // The last block is cut at the stop: with a stop at 1000, the block of 512 that begins at
        // 512 gives the unit 488 sectors.
        const int wanted = stop >= 0 ? std::min(count, stop - sector) : count;
        int moved = wanted;
        const std::size_t wantedBytes = static_cast<std::size_t>(wanted) * size;
        if (work.pass == Pass::kRecord) {
          if (!WriteFully(outputs[u].Fd(), data.data(), wantedBytes, from)) {
            moved = 0;
            Fail(work, sector, -10, bench::MakeSense(0x2A, sector, 0x03, 0x0C, 0x00));
          }
        } else if (work.pass == Pass::kVerify) {
          const int length = t < work.targetLengths.size() ? work.targetLengths[t] : 0;
          // The sectors of this block that the disc's track really holds. With a track of 600 and
          // a block of 512 at position 512 they are 88, so the pass fails at the 89th at the
          // latest. With none held, no file is read and the failure falls on the block's first
          // sector.
          const int held = std::clamp(length - position, 0, wanted);
          const bool got = held == 0 || (outputs[u].Open() &&
                                         ReadFully(outputs[u].Fd(), compare.data(),
                                                   static_cast<std::size_t>(held) * size, from));
          moved = got ? held : 0;
          // Compared sector by sector, so that `moved` ends as the number of equal sectors before
          // the first difference.
          for (int i = 0; i < moved; ++i) {
            if (std::memcmp(data.data() + i * size, compare.data() + i * size, size) != 0) {
              moved = i;
              break;
            }
          }
          if (moved < wanted) {
            const int first = t < work.targetStarts.size() ? work.targetStarts[t] : 0;
            // The sense names the sector on the disc, while stopAt counts from the start of the
            // operation; the two differ for appended tracks.
            const int lba = first + position + moved;
            Fail(work, sector + moved, -18, bench::MakeSense(0x2F, lba, 0x0E, 0x1D, 0x00));
          }
        } else if (work.pass == Pass::kRead && image.Open()) {
          // An MP3 file is whole before its last sector counts as read.
          const bool last = sector + wanted >= total;
          if (!save(data.data(), wantedBytes) || (mp3 && last && !mp3->Finish())) {
            moved = 0;
            FailSource(sector, -22);
          }
        }
        reached[u] = sector + moved;
      }
      {
        // Taken after the loop above, since Fail and FailSource lock failures_ themselves and the
        // mutex cannot be locked twice by one thread.
        std::lock_guard lock(failures_);  // a status question sees all or none
        for (std::size_t u = 0; u < units.size(); ++u) {
          if (reached[u] >= 0) units[u]->copied = reached[u];
        }
      }
      if (units.empty() && image.Open()) {
        if (!save(data.data(), bytes)) {
          FailSource(sector, -22);
          break;
        }
        imageDone_ = sector + count;
      }
      // `save` sees imageAt by reference, so it moves on after the block has been written.
      imageAt += static_cast<std::int64_t>(bytes);
      sector += count;
      position += count;
      if (units.empty()) continue;
      bool allStopped = true;
      for (const auto& work : units) allStopped = allStopped && Stopped(*work, sector);
      if (allStopped) break;
    }
    if (units.empty() && error_ != 0) break;
    // The break above leaves one track only, so the same question is asked again before the next
    // track's files are opened.
    bool allStopped = !units.empty();
    for (const auto& work : units) allStopped = allStopped && Stopped(*work, sector);
    if (allStopped) break;
  }
  // A stream still making data is stopped; its files are closed.
  for (SourceTrack& track : source) track.stream.reset();
  // The encoder uses the image's descriptor without owning it, so it goes before the file is
  // closed.
  mp3.reset();
  image.Close();
  const bool readerFailed =
      readerIndex >= 0 && units[static_cast<std::size_t>(readerIndex)]->stopAt >= 0;
  // An image that did not become whole is deleted rather than left half written.
  if (!imagePath.empty() && (abort_ || error_ != 0 || readerFailed)) ::unlink(imagePath.c_str());
  saver.Stop();
  if (!units.empty()) Persist();
  // Last of all: once Moving() is false, a caller may take the files and the saved state as final.
  finished_ = true;
}

}  // namespace velto::qz
