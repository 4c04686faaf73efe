// The SDK library's exports: start and end, and raw commands by drive letter.

#include <mutex>
#include <set>

#include "QzSdk.h"
#include "ScsiCommands.h"
#include "platform/bench/Bench.h"
#include "platform/bench/Faults.h"

namespace bench = velto::bench;

namespace {

// Guards the handle set and the counter. VeltoSDK_End empties the set but leaves the counter, so
// an old handle does not match one issued afterwards.
std::mutex gMutex;
std::set<int32_t> gHandles;
int32_t gNextHandle = 1;

constexpr int32_t kStarted = 1028;

bench::Unit* UnitByLetter(bench::BenchState& state, const VeltoSdkUnit& unit) {
  for (bench::Unit& candidate : state.units) {
    // A unit whose letter is a space or below has none, and must not match even if the caller
    // passes that same value.
    if (candidate.letter > ' ' && candidate.letter == static_cast<char>(unit.letter))
      return &candidate;
  }
  return nullptr;
}

}  // namespace

extern "C" {

// Replaces an unsupported mode with 2 in the caller's own variable. The empty Update changes
// nothing and only shows whether the bench can be reached.
QZ_SDK_API int32_t VeltoSDK_Init(int32_t* mode) {
  if (mode && *mode != 2 && *mode != 3 && *mode != 86) *mode = 2;
  bench::Bench bench(bench::BenchFolder());
  const bool reached = bench.Update([](bench::BenchState&) {});
  return reached ? kStarted : -7;
}

QZ_SDK_API int32_t VeltoSDK_End(void) {
  std::lock_guard lock(gMutex);
  gHandles.clear();
  return 1;
}

QZ_SDK_API int32_t VeltoSDK_GetHandle(void) {
  std::lock_guard lock(gMutex);
  const int32_t handle = gNextHandle++;
  gHandles.insert(handle);
  return handle;
}

QZ_SDK_API int32_t VeltoSDK_ReleaseHandle(int32_t handle) {
  std::lock_guard lock(gMutex);
  return gHandles.erase(handle) ? 1 : -2;
}

// The handle is checked under the mutex, which is released before the bench work. The early
// returns -2 and -6 leave the output arguments unwritten.
QZ_SDK_API int32_t VeltoSDK_Command(int32_t handle, const VeltoSdkUnit* unit, int32_t cdbLength,
                                    const uint8_t* cdb, int32_t dataLength, uint8_t* data,
                                    int32_t direction, int32_t timeoutMs, int32_t* scsiStatus,
                                    int32_t* senseKey, int32_t* transferred) {
  (void)timeoutMs;
  {
    std::lock_guard lock(gMutex);
    if (!gHandles.count(handle)) return -2;
  }
  if (!unit) return -6;
  // Stays -4 when no unit has the letter.
  int32_t result = -4;
  int key = 0;
  bench::Bench bench(bench::BenchFolder());
  const bool reached = bench.Update([&](bench::BenchState& state) {
    bench::Unit* found = UnitByLetter(state, *unit);
    if (!found) return;
    if (bench::HasStateFault(*found, "unplugged")) {
      result = -11;
      return;
    }
    result = velto::qz::RunScsiCommand(state, *found, cdb, cdbLength, data, dataLength, direction);
    if (result < 0) key = found->lastError.sense[2] & 0x0F;
  });
  // Overrides whatever the callback set, since the update as a whole did not succeed.
  if (!reached) result = -7;
  // Only a result of exactly 1 counts as good; everything else reports 2, SCSI's check condition,
  // even when no command ran.
  if (scsiStatus) *scsiStatus = result == 1 ? 0 : 2;
  if (senseKey) *senseKey = key;
  if (transferred) *transferred = result == 1 && direction != 0 ? dataLength : 0;
  return result;
}

}  // extern "C"
