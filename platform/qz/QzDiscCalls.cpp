// Exported calls: readiness, trays, disc and track information, raw commands.

#include <string>

#include "EngineCalls.h"
#include "ScsiCommands.h"
#include "TapeCommands.h"
#include "common/Clock.h"
#include "platform/bench/Advance.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DiscLayout.h"
#include "platform/bench/Faults.h"
#include "platform/bench/ImageFile.h"
#include "platform/bench/TapeFile.h"
#include "platform/bench/Trays.h"

using velto::qz::Engine;
using velto::qz::HandleState;
using velto::qz::InspectUnit;
using velto::qz::Put;
using velto::qz::WithUnit;
namespace bench = velto::bench;

namespace {

// A handle keeps one track list: each successful disc or image question replaces the list of the
// one before, and QzTrackInfo then answers from the new one.
void RememberTracks(HandleState& handle, const bench::Disc& disc, int readFlags) {
  handle.tracks = bench::ReportedTracks(disc);
  handle.hasTracks = true;
  handle.readFlags = readFlags;
}

// The checks run from the unit to the disc, so the first obstacle names the error: an empty unit
// is reported as not ready and never as wrong media. Success is QZ_OK, which is 1, so callers test
// for a negative result.
int32_t DiscError(const bench::BenchState& state, const bench::Unit& unit) {
  const std::int64_t now = velto::Clock::Instance().NowMs();
  const int readiness = bench::ReadinessAt(unit, now);
  if (readiness == bench::kBusy) return QZ_ERR_UNIT_BUSY;
  if (readiness != bench::kReady) return QZ_ERR_NOT_READY;
  const bench::Disc* disc = bench::FindDisc(state, unit.tray.disc);
  if (!disc) return QZ_ERR_NOT_READY;
  if (disc->damaged) return QZ_ERR_UNREADABLE_DISC;
  const bench::MediaInfo* media = bench::FindMedia(disc->mediaType);
  // One shared capability bit is enough to read the disc; a media type that is not in the table
  // counts as unreadable too.
  if (!media || (unit.capabilities & media->readCapability) == 0) return QZ_ERR_WRONG_MEDIA;
  return QZ_OK;
}

}  // namespace

extern "C" {

QZ_API int32_t QzUnitReady(int32_t handle, int32_t unit) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  if (!engine.Handle(handle)) return QZ_ERR_HANDLE;
  return InspectUnit(unit, [](bench::BenchState&, bench::Unit& u, bool& changed) -> int32_t {
    // A medium change is told once: the first question afterwards gets QZ_ASK_AGAIN and clears the
    // mark, and the next one gets the real readiness. Callers therefore have to ask again.
    if (u.tray.attention) {
      u.tray.attention = false;
      // Reports to InspectUnit that this look altered the bench; the plain answer below leaves it
      // unset.
      changed = true;
      return QZ_ASK_AGAIN;
    }
    // The bench's readiness value goes out without translation, so its numbers have to stay equal
    // to the QZ_ readiness codes.
    return bench::ReadinessAt(u, velto::Clock::Instance().NowMs());
  });
}

QZ_API int32_t Qz_MoveTray(int32_t handle, int32_t unit, int32_t mode) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  if (!engine.Handle(handle)) return QZ_ERR_HANDLE;
  // A check and an allowed removal move nothing: the bench is only looked at.
  if (mode == QZ_TRAY_CHECK || mode == QZ_TRAY_ALLOW_REMOVAL)
    return InspectUnit(unit, [](bench::BenchState&, bench::Unit&, bool&) -> int32_t { return QZ_OK; });
  // Unknown modes are refused before the unit is touched.
  if (mode != QZ_TRAY_OPEN && mode != QZ_TRAY_EJECT && mode != QZ_TRAY_CLOSE) return QZ_ERR_ARGUMENT;
  return WithUnit(unit, [&](bench::BenchState& state, bench::Unit& u) -> int32_t {
    // Comes before the fault check, so a working unit answers busy and its last error stays as it
    // was.
    if (u.activity.status == bench::kRunning) return QZ_ERR_UNIT_BUSY;
    if (bench::HasStateFault(u, "tray")) {
      // The sense data is stored before the failure is returned, because QZ_ERR_DRIVE sends the
      // caller to QzLastError for the bytes.
      u.hasLastError = true;
      u.lastError = bench::MakeSense(0x1B, 0, 0x04, 0x53, 0x00);
      return QZ_ERR_DRIVE;
    }
    const std::int64_t now = velto::Clock::Instance().NowMs();
    // Open and eject take the same path here; only close differs.
    if (mode == QZ_TRAY_CLOSE)
      bench::CloseTray(state, u, now);
    else
      bench::OpenTray(state, u, now);
    return QZ_OK;
  });
}

QZ_API int32_t QzDiscInfo(int32_t handle, int32_t unit, int32_t readFlags, int32_t* format,
                          int32_t* discType, int32_t* tracks, int32_t* usedSectors,
                          int32_t* freeSectors, int32_t* serial, int32_t* capacity,
                          int32_t* mediaCode) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  return WithUnit(unit, [&](bench::BenchState& bench, bench::Unit& u) -> int32_t {
    // On an error nothing is written to the outputs, and the handle keeps the tracks it remembered
    // before.
    const int32_t error = DiscError(bench, u);
    if (error < 0) return error;
    // Needs no null check: DiscError has just found this disc in the same bench state. Moving this
    // line above that check would break the guarantee.
    const bench::Disc& disc = *bench::FindDisc(bench, u.tray.disc);
    // Has to come before the count is put out below, which is taken from the handle's new list, so
    // that the count and the indexes QzTrackInfo accepts agree.
    RememberTracks(*state, disc, readFlags);
    Put(format, int32_t(bench::FormatCode(disc)));
    Put(discType, int32_t(disc.mediaType));
    Put(tracks, static_cast<int32_t>(state->tracks.size()));
    Put(usedSectors, int32_t(bench::UsedSectors(disc)));
    Put(freeSectors, int32_t(bench::FreeSectors(disc)));
    Put(serial, static_cast<int32_t>(disc.serial));
    Put(capacity, int32_t(disc.capacity));
    Put(mediaCode, int32_t(disc.mediaCode));
    return QZ_OK;
  });
}

// Gives the answers of QzDiscInfo for an image file. No unit is involved, so WithUnit and the
// readiness and media checks of DiscError do not apply.
QZ_API int32_t QzImageDiscInfo(int32_t handle, const char* path, int32_t* format, int32_t* discType,
                               int32_t* tracks, int32_t* usedSectors, int32_t* freeSectors,
                               int32_t* serial, int32_t* capacity) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  if (!path || !*path) return QZ_ERR_NO_FILE;
  bench::ImageLayout layout;
  const int result = bench::DescribeImage(path, layout);
  // Asked before the general test for failure, so that a missing file keeps a code of its own and
  // other failures count as a bad image.
  if (result == bench::kImageMissing) return QZ_ERR_NO_FILE;
  if (result < 0) return QZ_ERR_BAD_IMAGE;
  const bench::Disc& disc = layout.disc;
  // Also resets the handle's read flags to 0, dropping those of an earlier QzDiscInfo.
  RememberTracks(*state, disc, 0);
  Put(format, int32_t(bench::FormatCode(disc)));
  Put(discType, int32_t(disc.mediaType));
  Put(tracks, static_cast<int32_t>(state->tracks.size()));
  Put(usedSectors, int32_t(bench::UsedSectors(disc)));
  Put(freeSectors, int32_t(bench::FreeSectors(disc)));
  Put(serial, static_cast<int32_t>(disc.serial));
  Put(capacity, int32_t(disc.capacity));
  return QZ_OK;
}

QZ_API int32_t QzTrackInfo(int32_t handle, int32_t track, int32_t* session, int32_t* mode,
                           int32_t* pregap, int32_t* start, int32_t* length) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  // Tells a handle that has never asked about a disc from a track number out of range.
  if (!state->hasTracks) return QZ_ERR_NO_DISC_INFO;
  if (track < 0 || track >= static_cast<int32_t>(state->tracks.size())) return QZ_ERR_ARGUMENT;
  // Read from the handle's copy, not from the disc: no unit is touched, and the answer still
  // describes the disc last asked about even if the tray has been opened since.
  const bench::Track& t = state->tracks[static_cast<std::size_t>(track)];
  Put(session, int32_t(t.session));
  Put(mode, int32_t(t.kind));
  Put(pregap, int32_t(t.pregap));
  Put(start, int32_t(t.start));
  Put(length, int32_t(t.length));
  return QZ_OK;
}

QZ_API int32_t QzSendCommand(int32_t handle, int32_t unit, int32_t cdbLength, const uint8_t* cdb,
                             int32_t dataLength, uint8_t* data, int32_t direction,
                             int32_t timeoutMs) {
  (void)timeoutMs;
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  if (!engine.Handle(handle)) return QZ_ERR_HANDLE;
  // Filled by RunTapeCommand when the command leaves bytes to be stored; it lives out here because
  // they are written after WithUnit has returned.
  velto::qz::TapeWrite write;
  std::string tapePath;
  const int32_t result = WithUnit(unit, [&](bench::BenchState& state, bench::Unit& u) {
    // An inquiry goes to the general SCSI code even on a tape unit; other commands to a tape go to
    // RunTapeCommand. The pointer and length are tested first, so a missing command block is not
    // read here.
    const bool inquiry = cdb && cdbLength > 0 && cdb[0] == 0x12;
    if (u.deviceClass != QZ_DEVICE_TAPE || inquiry)
      return static_cast<int32_t>(
          velto::qz::RunScsiCommand(state, u, cdb, cdbLength, data, dataLength, direction));
    // Worked out while the unit is at hand, since the write after WithUnit no longer has it.
    tapePath = bench::TapePath(bench::Bench(engine.BenchFolder()), u.id);
    return static_cast<int32_t>(velto::qz::RunTapeCommand(u, cdb, cdbLength, data, dataLength, write));
  });
  // The tape's bytes are written after the bench's lock.
  if (result == QZ_OK && write.wanted &&
      !bench::WriteTapeRecords(tapePath, write.offset, write.data, write.length, write.count))
    return QZ_ERR_DRIVE;
  // Reached when no tape bytes were wanted or they were stored; a failed store has already turned
  // the command's success into QZ_ERR_DRIVE. The engine's lock is held until here, the tape write
  // included.
  return result;
}

}  // extern "C"
