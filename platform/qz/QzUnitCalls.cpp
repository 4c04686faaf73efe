// Exported calls: engine start, bus scan, handles, unit identity and
// capabilities, locks and reservations.

#include <cstdlib>
#include <cstring>
#include <string>

#include "EngineCalls.h"
#include "Speeds.h"
#include "common/Clock.h"
#include "platform/bench/Advance.h"
#include "platform/bench/Faults.h"

using velto::qz::Engine;
using velto::qz::Put;
using velto::qz::WithUnit;
namespace bench = velto::bench;

namespace {

// Copies a speed list with a 0 after its last entry and gives the number of speeds. One place is
// reserved for that 0, so longer lists are cut. With a null buffer the count is still returned.
int32_t CopySpeeds(const std::vector<int>& list, int32_t* speeds) {
  const std::size_t count = std::min<std::size_t>(list.size(), QZ_SPEED_LIST_SIZE - 1);
  if (speeds) {
    for (std::size_t i = 0; i < count; ++i) speeds[i] = list[i];
    speeds[count] = 0;
  }
  return static_cast<int32_t>(count);
}

// The list is chosen by a pointer to a member of Unit, so the four calls for CD-R, CD-RW, DVD-R
// and DVD-RW speeds share this code.
int32_t Speeds(int32_t unit, int32_t* speeds, std::vector<int> bench::Unit::*list) {
  return WithUnit(unit,
                  [&](bench::BenchState&, bench::Unit& u) { return CopySpeeds(u.*list, speeds); });
}

// The highest speed for the rewritable disc in the unit: the lower of the disc's own limit and the
// unit's top speed for that media type. It gives 0 for an open tray, no disc, an unknown type or
// write-once media.
int32_t DiscLimit(int32_t handle, int32_t unit) {
  {
    // The lock covers the handle test alone and is released before the unit is looked up.
    std::lock_guard lock(Engine::Instance().Mutex());
    if (!Engine::Instance().Handle(handle)) return QZ_ERR_HANDLE;
  }
  return WithUnit(unit, [](bench::BenchState& state, bench::Unit& u) -> int32_t {
    const bench::Disc* disc = bench::FindDisc(state, u.tray.disc);
    const bench::MediaInfo* media = disc ? bench::FindMedia(disc->mediaType) : nullptr;
    if (!disc || u.tray.open || !media || !media->rewritable) return 0;
    const std::vector<int> list = velto::qz::WriteSpeedList(u, disc->mediaType);
    // The last entry is taken as the top speed, which relies on WriteSpeedList giving its speeds
    // in rising order.
    const int top = list.empty() ? 0 : list.back();
    // A limit of 0 means that the disc sets none. With a top of 8 a limit of 4 gives 4 and a limit
    // of 12 gives 8; with no list at all the disc's limit stands alone.
    return disc->speedLimit > 0 && (top == 0 || disc->speedLimit < top) ? disc->speedLimit : top;
  });
}

// True if someone else holds the claim. A claim whose process has ended no longer counts, so a
// crashed program can't block a unit for good. Within this process a handle of -1 matches any
// handle; otherwise the handles must agree.
bool OtherOwner(const bench::Owner& owner, int handle) {
  return owner.pid != 0 && bench::ProcessAlive(owner.pid) &&
         !(owner.pid == velto::qz::ProcessId() && (handle < 0 || owner.handle == handle));
}

}  // namespace

extern "C" {

QZ_API int32_t QzEngineStart(int32_t mode) {
  (void)mode;
  // The engine follows the time scale its process was started with.
  if (std::getenv("VELTODVD_TIME_SCALE")) velto::SetTimeScaleForTesting(-1);
  return QZ_OK;
}

// Rebuilds the list of units that QzUnitByIndex counts through and gives its length. Units marked
// as unplugged are left out, so an index may mean a different unit after a new scan.
QZ_API int32_t QzScanBuses(void) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  std::vector<int> units;
  const bool reached = engine.WithBench([&](bench::BenchState& state) {
    for (const bench::Unit& unit : state.units) {
      if (!bench::HasStateFault(unit, "unplugged")) units.push_back(unit.id);
    }
  });
  // Returning before SetScanned keeps the earlier list when the bench can't be reached.
  if (!reached) return QZ_ERR_BENCH;
  engine.SetScanned(units);
  return static_cast<int32_t>(units.size());
}

QZ_API int32_t QzOpenHandle(void) { return Engine::Instance().OpenHandle(); }

QZ_API int32_t QzCloseHandle(int32_t handle) { return Engine::Instance().CloseHandle(handle); }

// Turns a position in the scanned list into the unit's id, which the other calls here take.
// Callers can count up from 0 until QZ_ERR_NO_UNIT.
QZ_API int32_t QzUnitByIndex(int32_t index) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  // The first use scans by itself. QzScanBuses takes the engine's mutex again on this same thread,
  // so that mutex has to allow nested locking.
  if (!engine.Scanned() && QzScanBuses() < 0) return QZ_ERR_BENCH;
  const std::vector<int>& units = engine.ScannedUnits();
  if (index < 0 || index >= static_cast<int32_t>(units.size())) return QZ_ERR_NO_UNIT;
  return units[static_cast<std::size_t>(index)];
}

// Two answers in one call: the type is the result, the capability bits go to the output.
QZ_API int32_t QzUnitType(int32_t unit, int32_t* capabilities) {
  return WithUnit(unit, [&](bench::BenchState&, bench::Unit& u) {
    Put(capabilities, static_cast<int32_t>(u.capabilities));
    return static_cast<int32_t>(u.unitType);
  });
}

QZ_API int32_t QzUnitAddress(int32_t unit) {
  return WithUnit(unit, [](bench::BenchState&, bench::Unit& u) {
    // One byte each, from the lowest: letter, LUN, target, host. Letter E (0x45), LUN 0, target 1
    // and host 2 give 0x02010045. The host keeps 7 bits so that the sign bit stays clear and the
    // result can't look like an error.
    const auto packed = static_cast<std::uint32_t>(static_cast<unsigned char>(u.letter)) |
                        (static_cast<std::uint32_t>(u.lun & 255) << 8) |
                        (static_cast<std::uint32_t>(u.target & 255) << 16) |
                        (static_cast<std::uint32_t>(u.host & 127) << 24);
    return static_cast<int32_t>(packed);
  });
}

QZ_API int32_t QzUnitBus(int32_t unit) {
  return WithUnit(unit, [](bench::BenchState&, bench::Unit& u) { return int32_t(u.bus); });
}

QZ_API int32_t QzUnitModel(int32_t unit) {
  return WithUnit(unit, [](bench::BenchState&, bench::Unit& u) { return int32_t(u.model); });
}

QZ_API int32_t QzUnitName(int32_t unit, char* name) {
  return WithUnit(unit, [&](bench::BenchState&, bench::Unit& u) -> int32_t {
    std::string firmware = u.firmware.substr(0, 4);
    // Short firmware text is filled with spaces, so the name always ends in exactly four firmware
    // characters.
    firmware.resize(4, ' ');
    std::string text = u.vendor + " " + u.product;
    // Vendor and product get at most the size less 6: one byte goes to the space, four to the
    // firmware and one to the ending zero.
    text = text.substr(0, QZ_UNIT_NAME_SIZE - 6) + " " + firmware;
    if (name) {
      // Clearing the whole buffer also supplies the ending zero, as the copy below brings none.
      // The caller's buffer must hold QZ_UNIT_NAME_SIZE bytes.
      std::memset(name, 0, QZ_UNIT_NAME_SIZE);
      std::memcpy(name, text.data(), text.size());
    }
    return QZ_OK;
  });
}

QZ_API int32_t QzUnitCdText(int32_t unit) {
  return WithUnit(unit, [](bench::BenchState&, bench::Unit& u) { return int32_t(u.cdText); });
}

QZ_API int32_t QzWriteSpeedsCD(int32_t unit, int32_t* speeds) {
  return Speeds(unit, speeds, &bench::Unit::speedsCdR);
}

QZ_API int32_t QzWriteSpeedsCDRW(int32_t unit, int32_t* speeds) {
  return Speeds(unit, speeds, &bench::Unit::speedsCdRw);
}

QZ_API int32_t QzWriteSpeedsDVDR(int32_t unit, int32_t* speeds) {
  return Speeds(unit, speeds, &bench::Unit::speedsDvdR);
}

QZ_API int32_t QzWriteSpeedsDVDRW(int32_t unit, int32_t* speeds) {
  return Speeds(unit, speeds, &bench::Unit::speedsDvdRw);
}

QZ_API int32_t QzUnitLinkTech(int32_t unit) {
  return WithUnit(unit, [](bench::BenchState&, bench::Unit& u) { return int32_t(u.linkTech); });
}

QZ_API int32_t QzUnitHasBattery(int32_t unit) {
  return WithUnit(
      unit, [](bench::BenchState&, bench::Unit& u) { return int32_t(u.battery.present ? 1 : 0); });
}

QZ_API int32_t QzUnitDeviceClass(int32_t unit) {
  return WithUnit(unit, [](bench::BenchState&, bench::Unit& u) { return int32_t(u.deviceClass); });
}

QZ_API int32_t QzUnitProperties(int32_t unit, int32_t* properties) {
  return WithUnit(unit, [&](bench::BenchState&, bench::Unit& u) -> int32_t {
    // Here the array is the call's whole result, so null is an error, unlike in the calls that can
    // skip an output.
    if (!properties) return QZ_ERR_ARGUMENT;
    const int32_t values[QZ_UNIT_PROPERTY_COUNT] = {
        u.properties, 2048, u.readSpeedCd, u.readSpeedDvd, u.capabilities, u.model, 0, 0};
    std::memcpy(properties, values, sizeof values);
    return QZ_OK;
  });
}

QZ_API int32_t QzMaxSpeedMode(int32_t unit) {
  return WithUnit(
      unit, [](bench::BenchState&, bench::Unit& u) { return int32_t(u.maxSpeedMode ? 1 : 0); });
}

// Both this call and QzRewritableSpeed answer with the same figure.
QZ_API int32_t QzDiscSpeedLimit(int32_t handle, int32_t unit) { return DiscLimit(handle, unit); }

QZ_API int32_t QzRewritableSpeed(int32_t handle, int32_t unit) { return DiscLimit(handle, unit); }

QZ_API int32_t QzBatteryStatus(int32_t handle, int32_t unit, int32_t* lowestStartSeconds,
                               int32_t* chargePercent, int32_t* unused1, int32_t* remainingSeconds,
                               int32_t* powerSource, int32_t* unused2, int32_t* charging,
                               int32_t* unused3) {
  {
    std::lock_guard lock(Engine::Instance().Mutex());
    if (!Engine::Instance().Handle(handle)) return QZ_ERR_HANDLE;
  }
  return WithUnit(unit, [&](bench::BenchState&, bench::Unit& u) -> int32_t {
    // Nothing is written to the outputs for a unit without a battery, so they are valid just after
    // QZ_OK.
    if (!u.battery.present) return QZ_ERR_NOT_SUPPORTED;
    Put(lowestStartSeconds, int32_t(u.battery.lowestStartSeconds));
    Put(chargePercent, int32_t(u.battery.chargePercent));
    Put(unused1, int32_t(0));
    Put(remainingSeconds, int32_t(u.battery.remainingSeconds));
    Put(powerSource, int32_t(u.battery.powerSource));
    Put(unused2, int32_t(0));
    Put(charging, int32_t(u.battery.charging));
    Put(unused3, int32_t(0));
    return QZ_OK;
  });
}

// Locks a unit for one handle. Another handle is refused even within the same process, as the lock
// records both. Locking twice with the same handle changes nothing, and a single unlock frees the
// unit.
QZ_API int32_t QzLockUnit(int32_t handle, int32_t unit, int32_t lock) {
  Engine& engine = Engine::Instance();
  std::lock_guard guard(engine.Mutex());
  if (!engine.Handle(handle)) return QZ_ERR_HANDLE;
  return WithUnit(unit, [&](bench::BenchState&, bench::Unit& u) -> int32_t {
    if (OtherOwner(u.lock, handle)) return QZ_ERR_UNIT_BUSY;
    if (lock != 0)
      u.lock = bench::Owner{velto::qz::ProcessId(), handle, 1};
    else
      u.lock = bench::Owner{};
    return QZ_OK;
  });
}

// Reserves a unit for the whole process, whichever handle it uses, and counts the calls. On a free
// unit two reservations bring the count to 2; the first release leaves the unit reserved, the
// second frees it.
QZ_API int32_t QzReserveUnit(int32_t unit, int32_t reserve) {
  return WithUnit(unit, [&](bench::BenchState&, bench::Unit& u) -> int32_t {
    if (OtherOwner(u.reservation, -1)) return QZ_ERR_UNIT_BUSY;
    if (reserve != 0) {
      u.reservation.pid = velto::qz::ProcessId();
      ++u.reservation.count;
    } else if (u.reservation.pid != 0 && --u.reservation.count <= 0) {
      u.reservation = bench::Owner{};
    }
    return QZ_OK;
  });
}

}  // extern "C"
