// Exported calls: starting recordings, copies and image saves, and following them.

#include <cstring>
#include <string>

#include "EngineCalls.h"
#include "Operation.h"
#include "Planner.h"
#include "common/Clock.h"
#include "platform/bench/Advance.h"

using velto::qz::Engine;
using velto::qz::HandleState;
using velto::qz::OperationRequest;
using velto::qz::Put;
namespace bench = velto::bench;

namespace {

// An empty list stands for bad input: a null array, or a count outside 1 to 64. Callers turn it
// into QZ_ERR_ARGUMENT. The numbers are copied, so the request does not depend on the caller's
// array afterwards.
std::vector<int> UnitList(int32_t count, const int32_t* units) {
  if (count <= 0 || count > 64 || !units) return {};
  return std::vector<int>(units, units + count);
}

// Common path of QzWriteImage and QzWriteTrackImage, which differ only in kind. Units are checked
// before the path, so a call with both wrong gets QZ_ERR_ARGUMENT, not QZ_ERR_NO_FILE.
int32_t Write(OperationRequest::Kind kind, int32_t handle, int32_t count, const int32_t* units,
              int32_t speed, int32_t flags, const char* path) {
  OperationRequest request;
  request.kind = kind;
  request.units = UnitList(count, units);
  if (request.units.empty()) return QZ_ERR_ARGUMENT;
  if (!path || !*path) return QZ_ERR_NO_FILE;
  request.speed = speed;
  request.flags = flags;
  request.path = path;
  return velto::qz::StartOperation(handle, request);
}

// SCSI WRITE(10), WRITE(12) and WRITE AND VERIFY(10). QzErrorClass uses this to tell a write
// failure from a read failure when the sense key is the same for both.
bool IsWriteCommand(std::uint8_t opcode) {
  return opcode == 0x2A || opcode == 0xAA || opcode == 0x2E;
}

}  // namespace

extern "C" {

QZ_API int32_t QzSaveDiscImage(int32_t handle, int32_t reader, const char* path, int32_t readSpeed,
                               int32_t flags) {
  if (!path || !*path) return QZ_ERR_FILE;
  OperationRequest request;
  request.kind = OperationRequest::kSaveDiscImage;
  request.reader = reader;
  request.speed = readSpeed;
  request.flags = flags;
  request.path = path;
  return velto::qz::StartOperation(handle, request);
}

QZ_API int32_t QzExtractDataTrack(int32_t handle, int32_t unit, int32_t start, int32_t length,
                                  int32_t readSpeed, const char* path, int32_t flags) {
  if (!path || !*path) return QZ_ERR_FILE;
  // Sector 0 is a valid start, but at least one sector must be asked for.
  if (length <= 0 || start < 0) return QZ_ERR_ARGUMENT;
  OperationRequest request;
  request.kind = OperationRequest::kExtractTrack;
  request.reader = unit;
  request.start = start;
  request.length = length;
  request.speed = readSpeed;
  request.flags = flags;
  request.path = path;
  return velto::qz::StartOperation(handle, request);
}

QZ_API int32_t QzErase(int32_t handle, int32_t count, const int32_t* units, int32_t mode) {
  if (mode != QZ_ERASE_QUICK && mode != QZ_ERASE_FULL) return QZ_ERR_ARGUMENT;
  OperationRequest request;
  request.kind = OperationRequest::kErase;
  request.units = UnitList(count, units);
  if (request.units.empty()) return QZ_ERR_ARGUMENT;
  // For kErase the speed field carries the erase mode, already narrowed to the two accepted
  // values, and not a speed.
  request.speed = mode;
  return velto::qz::StartOperation(handle, request);
}

QZ_API int32_t QzCloseSession(int32_t handle, int32_t unit, int32_t speed, int32_t flags) {
  OperationRequest request;
  request.kind = OperationRequest::kCloseSession;
  request.units = {unit};
  request.speed = speed;
  request.flags = flags;
  return velto::qz::StartOperation(handle, request);
}

QZ_API int32_t QzWriteImage(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                            int32_t flags, int32_t cache, const char* path) {
  (void)cache;
  return Write(OperationRequest::kWriteImage, handle, count, units, speed, flags, path);
}

QZ_API int32_t QzWriteTrackImage(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                                 int32_t flags, int32_t cache, const char* path) {
  (void)cache;
  return Write(OperationRequest::kWriteTrackImage, handle, count, units, speed, flags, path);
}

QZ_API int32_t QzCopyDisc(int32_t handle, int32_t reader, int32_t count, const int32_t* units,
                          int32_t speed, int32_t flags, int32_t cache) {
  (void)cache;
  OperationRequest request;
  request.kind = OperationRequest::kCopyDisc;
  request.reader = reader;
  request.units = UnitList(count, units);
  if (request.units.empty()) return QZ_ERR_ARGUMENT;
  request.speed = speed;
  request.flags = flags;
  return velto::qz::StartOperation(handle, request);
}

// Polls the handle's operation and, with a nonzero abort, also stops it. An unknown handle leaves
// done and total untouched; a handle without an operation gives 0 of 0 and QZ_OK.
QZ_API int32_t QzRunningStatus(int32_t handle, int32_t abort, int32_t* done, int32_t* total) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  HandleState* state = engine.Handle(handle);
  if (!state) return QZ_ERR_HANDLE;
  Put(done, int32_t(0));
  Put(total, int32_t(0));
  const auto operation = state->operation;
  if (!operation) return QZ_OK;
  velto::qz::Operation::Status status;
  // The callback returns true only on the branch that hands the bench to AbortUnits; plain polling
  // and stopping a live track return false.
  const bool reached = engine.InspectBench([&](bench::BenchState& bench) {
    status = operation->StatusIn(bench);
    // The status was taken before StopLive and is not taken again, so this call still answers
    // QZ_RUNNING; the caller has to poll on to see the end.
    if (status.running && abort != 0 && operation->Live()) {
      // Stop ends a live track with what was received; it is then finished
      // as any recording is.
      operation->StopLive(velto::Clock::Instance().NowMs());
    } else if (status.running && abort != 0) {
      operation->RequestAbort();
      operation->AbortUnits(bench);
      // Taken again after the abort, so that an operation which has now ended is reported as
      // QZ_ABORTED by this same call instead of QZ_RUNNING.
      status = operation->StatusIn(bench);
      return true;
    }
    return false;
  });
  if (!reached) return QZ_ERR_BENCH;
  Put(done, int32_t(status.done));
  Put(total, int32_t(operation->Total()));
  if (status.running) return QZ_RUNNING;
  // The order matters: once nothing runs, a requested abort hides an error code, and an error code
  // hides QZ_OK.
  if (operation->AbortRequested()) return QZ_ABORTED;
  if (operation->Error() != 0) return operation->Error();
  return QZ_OK;
}

// Follows one unit, while QzRunningStatus follows the whole operation. The handle only has to
// exist; it is not matched against the unit. A unit with no activity gives 0 with 0 of 0, and an
// ended pass gives its own status.
QZ_API int32_t QzUnitStatus(int32_t handle, int32_t unit, int32_t* done, int32_t* total) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  if (!engine.Handle(handle)) return QZ_ERR_HANDLE;
  Put(done, int32_t(0));
  Put(total, int32_t(0));
  return velto::qz::InspectUnit(
      unit,
      [&](bench::BenchState&, bench::Unit& u, bool&) -> int32_t {
        const bench::Activity& a = u.activity;
        if (a.operation.empty()) return 0;
        const bench::PassProgress progress = bench::ProgressAt(a, velto::Clock::Instance().NowMs());
        Put(done, int32_t(progress.done));
        Put(total, int32_t(a.total));
        return progress.ended ? progress.status : QZ_RUNNING;
      },
      true);
}

// Copies the unit's last recorded error and returns 1, or copies an empty record and returns 0.
// Either buffer may be null, but one that is given must hold QZ_ERROR_BYTES. Reading does not
// clear the record, so a repeated call can return the same error.
QZ_API int32_t QzLastError(int32_t handle, int32_t unit, uint8_t* command, uint8_t* sense) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  if (!engine.Handle(handle)) return QZ_ERR_HANDLE;
  return velto::qz::InspectUnit(
      unit,
      [&](bench::BenchState&, bench::Unit& u, bool&) -> int32_t {
        const bench::SenseData empty;
        const bench::SenseData& data = u.hasLastError ? u.lastError : empty;
        if (command) std::memcpy(command, data.command.data(), QZ_ERROR_BYTES);
        if (sense) std::memcpy(sense, data.sense.data(), QZ_ERROR_BYTES);
        return u.hasLastError ? 1 : 0;
      },
      true);
}

// Works from the caller's bytes alone, so it needs neither a handle nor the engine lock. The sense
// buffer must reach at least byte 13. Combinations that match no rule return 0, for example key
// 0x05 with code 0x21.
QZ_API int32_t QzErrorClass(int32_t unit, const uint8_t* command, const uint8_t* sense) {
  (void)unit;
  if (!command || !sense) return QZ_ERR_ARGUMENT;
  // Fixed-format SCSI sense data: the key is the low half of byte 2, whose upper bits are flags
  // and must be masked off. Bytes 12 and 13 hold the additional code and its qualifier.
  const int key = sense[2] & 0x0F;
  const int asc = sense[12];
  const int ascq = sense[13];
  // Tested before the key, because an underrun may also carry key 0x03. With command 0x2A and key
  // 0x03, code 0x0C/0x09 gives QZ_CLASS_UNDERRUN, while 0x0C/0x00 falls through to QZ_CLASS_WRITE.
  if (asc == 0x0C && ascq == 0x09) return QZ_CLASS_UNDERRUN;
  if (key == 0x04) return QZ_CLASS_SERVO;
  if (key == 0x05 && (asc == 0x20 || asc == 0x24)) return QZ_CLASS_NOT_SUPPORTED;
  if (key == 0x03 || key == 0x0E)
    return IsWriteCommand(command[0]) ? QZ_CLASS_WRITE : QZ_CLASS_READ;
  return 0;
}

}  // extern "C"
