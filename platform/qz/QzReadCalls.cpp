// Exported calls: reading the sectors of a track, at the unit's read speed.

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <string>

#include "EngineCalls.h"
#include "Speeds.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/Faults.h"
#include "platform/bench/Trays.h"

using velto::qz::Engine;
using velto::qz::HandleState;
using velto::qz::ReadSession;
namespace bench = velto::bench;

namespace {

constexpr int32_t kMaxBlocks = 1024;

// Unit and track together identify a session, and QzReadOpen replaces a match instead of adding a
// second. The result points into handle.reads, so use it only under the engine mutex and before
// that list changes.
ReadSession* FindSession(HandleState& handle, int unit, int track) {
  for (ReadSession& session : handle.reads) {
    if (session.unit == unit && session.track == track) return &session;
  }
  return nullptr;
}

// Stores the failure as the unit's last error, where QzLastError finds it, and returns
// QZ_ERR_DRIVE whatever WithUnit answers. 0x28 is SCSI READ(10).
int32_t ReadError(int32_t unit, int32_t sector, int key, int asc, int ascq) {
  velto::qz::WithUnit(
      unit,
      [&](bench::BenchState&, bench::Unit& u) -> int32_t {
        u.hasLastError = true;
        u.lastError = bench::MakeSense(0x28, sector, key, asc, ascq);
        return QZ_OK;
      },
      true);
  return QZ_ERR_DRIVE;
}

// Fails only when the file cannot be opened. pread may deliver less than asked, so the loop
// continues from what is done until the file ends. If 4096 bytes are wanted and 3000 exist, the
// last 1096 become zeros.
bool ReadSectors(const std::string& path, std::int64_t offset, std::size_t bytes, uint8_t* buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t got = ::pread(fd, buffer + done, bytes - done, offset + static_cast<off_t>(done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  std::fill(buffer + done, buffer + bytes, 0);  // a short data file reads as zeros
  return true;
}

}  // namespace

extern "C" {

// Copies what reading needs from the disc into a session, so QzReadBlocks does not look the track
// up again. The track number is a zero-based index into the disc's list.
QZ_API int32_t QzReadOpen(int32_t handle, int32_t unit, int32_t track, int32_t speed) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  ReadSession session;
  const int32_t result =
      velto::qz::WithUnit(unit, [&](bench::BenchState& bench, bench::Unit& u) -> int32_t {
        if (bench::ReadinessAt(u, velto::Clock::Instance().NowMs()) != bench::kReady)
          return QZ_ERR_NOT_READY;
        const bench::Disc* disc = bench::FindDisc(bench, u.tray.disc);
        if (!disc) return QZ_ERR_NOT_READY;
        if (disc->damaged) return QZ_ERR_UNREADABLE_DISC;
        if (track < 0 || track >= static_cast<int32_t>(disc->tracks.size())) return QZ_ERR_ARGUMENT;
        const bench::Track& t = disc->tracks[static_cast<std::size_t>(track)];
        session.unit = unit;
        session.track = track;
        session.path = bench::Bench(engine.BenchFolder()).TrackPath(disc->id, t);
        session.start = t.start;
        session.length = t.length;
        session.sectorSize = t.sectorSize;
        session.sectorsPerMs =
            velto::qz::RealSectorsPerMs(disc->mediaType, velto::qz::ReadFactor(u, *disc, speed));
        session.busyUntilMs = velto::Clock::Instance().NowMs();
        // Bad sectors are taken over at opening; a fault added later is not seen by this session
        // until the track is opened again.
        for (const bench::Fault& fault : u.faults) {
          if (fault.kind == "read-error") session.badSectors.push_back(fault.sector);
        }
        return QZ_OK;
      });
  if (result < 0) return result;
  // Opening the same track again replaces the session, with its new speed and a fresh busy time.
  if (ReadSession* old = FindSession(*state, unit, track))
    *old = session;
  else
    state->reads.push_back(session);
  return QZ_OK;
}

// Books the time for the read under the lock, then sleeps and reads the file without it, so other
// engine calls are not held up. Success returns the sector count.
QZ_API int32_t QzReadBlocks(int32_t handle, int32_t unit, int32_t track, int32_t sector,
                            int32_t count, uint8_t* buffer) {
  if (!buffer || count <= 0 || count > kMaxBlocks) return QZ_ERR_ARGUMENT;
  Engine& engine = Engine::Instance();
  ReadSession session;
  std::int64_t waitUntil = 0;
  {
    std::lock_guard lock(engine.Mutex());
    HandleState* state = engine.Handle(handle);
    if (!state) return QZ_ERR_HANDLE;
    ReadSession* open = FindSession(*state, unit, track);
    if (!open) return QZ_ERR_ARGUMENT;
    const std::int64_t now = velto::Clock::Instance().NowMs();
    // Each read queues behind the previous one. At 2 sectors per ms, 5 sectors take 2.5 ms,
    // rounded up to 3: a read at 100 is due at 103, and another at 101 is due at 106. A rate of
    // zero or less means no pacing.
    if (open->sectorsPerMs > 0)
      open->busyUntilMs = std::max(open->busyUntilMs, now) +
                          static_cast<std::int64_t>(std::ceil(count / open->sectorsPerMs));
    waitUntil = open->busyUntilMs;
    // A copy, because once the lock is released another thread may close or replace the session.
    session = *open;
  }
  // The whole range must fit. With start 1000, length 50 and count 10, the last accepted sector is
  // 1040; a count above the length leaves no valid sector. Key 0x05 with code 0x21 is SCSI's
  // address out of range.
  if (sector < session.start || sector > session.start + session.length - count)
    return ReadError(unit, sector, 0x05, 0x21, 0x00);
  for (int bad : session.badSectors) {
    // Reports the bad sector's own number, not the first one requested.
    if (bad >= sector && bad < sector + count) return ReadError(unit, bad, 0x03, 0x11, 0x00);
  }
  const std::int64_t wait = waitUntil - velto::Clock::Instance().NowMs();
  if (wait > 0) velto::Clock::Instance().SleepRealMs(wait);
  // The file holds only this track, so offsets count from its start: sector 1010 of a track
  // starting at 1000 with 2048-byte sectors lies at 20480.
  const std::int64_t offset =
      static_cast<std::int64_t>(sector - session.start) * session.sectorSize;
  const std::size_t bytes =
      static_cast<std::size_t>(count) * static_cast<std::size_t>(session.sectorSize);
  if (!ReadSectors(session.path, offset, bytes, buffer))
    return ReadError(unit, sector, 0x03, 0x11, 0x00);
  return count;
}

QZ_API int32_t QzReadClose(int32_t handle, int32_t unit, int32_t track, int32_t speed) {
  (void)speed;
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  auto& reads = state->reads;
  const auto it = std::find_if(reads.begin(), reads.end(), [&](const ReadSession& session) {
    return session.unit == unit && session.track == track;
  });
  // Closing a track that is not open is an error, so a second close in a row fails.
  if (it == reads.end()) return QZ_ERR_ARGUMENT;
  reads.erase(it);
  return QZ_OK;
}

}  // extern "C"
