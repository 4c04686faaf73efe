#pragma once
// A recording engine whose answers the test writes. The engine stand-in is
// loaded, so the program takes the client for a loaded engine; the calls
// the disc routines make are then answered from a table of units instead of
// the simulated drives, and the tray moves are recorded.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/engine/JobHooks.h"
#include "platform/qz/QzEngineClient.h"

namespace velto::testing {

struct ScriptedUnit {
  // QzUnitReady: the queued answers first, then the standing one.
  std::deque<std::int32_t> readyAnswers;
  std::int32_t ready = QZ_READY;
  // QzDiscInfo.
  std::int32_t discResult = QZ_OK;
  std::int32_t format = 187;
  std::int32_t discType = 8;
  std::int32_t tracks = 1;  // with the empty track of a blank or appendable disc
  std::int32_t used = 0;
  std::int32_t free = 2295104;
  std::int32_t serial = 0x12340F00;
  std::int32_t mediaCode = 0;
  // QzUnitProperties: the first field, and the call's result.
  std::int32_t properties = 0;
  std::int32_t propertiesResult = QZ_OK;
  // Qz_MoveTray answers before the standing QZ_OK.
  std::deque<std::int32_t> trayAnswers;
};

struct TrayMove {
  std::int32_t handle;
  std::int32_t unit;
  std::int32_t mode;
};

struct ScriptedEngine {
  static constexpr std::int32_t kTemporaryHandle = 7;

  static inline qz::QzEngineClient client;
  static inline std::map<std::int32_t, ScriptedUnit> units;
  static inline std::vector<TrayMove> trayMoves;
  static inline std::vector<std::string> calls;
  static inline std::int32_t openResult = kTemporaryHandle;
  static inline int openHandles = 0;
  static inline std::int32_t lastDiscUnit = 0;

  // Loads the stand-in from the program's folder and puts the script in
  // front of it; the job routines then reach it through the hooks.
  static void Install() {
    Reset();
    std::string error;
    ASSERT_TRUE(client.Load(std::string(), &error)) << error;
    client.QzOpenHandle = &OpenHandle;
    client.QzCloseHandle = &CloseHandle;
    client.QzUnitReady = &UnitReady;
    client.Qz_MoveTray = &MoveTray;
    client.QzDiscInfo = &DiscInfo;
    client.QzTrackInfo = &TrackInfo;
    client.QzLockUnit = &LockUnit;
    client.QzUnitProperties = &UnitProperties;
    JobExecutionHooks().engine = [] { return &client; };
  }
  static void Reset() {
    units.clear();
    trayMoves.clear();
    calls.clear();
    openResult = kTemporaryHandle;
    openHandles = 0;
    lastDiscUnit = 0;
  }

  // The tray moves of the unit with the mode, on any handle.
  static int Moves(std::int32_t unit, std::int32_t mode) {
    int count = 0;
    for (const TrayMove& move : trayMoves) count += move.unit == unit && move.mode == mode;
    return count;
  }
  static int Count(const std::string& name) {
    int count = 0;
    for (const std::string& call : calls) count += call == name;
    return count;
  }

private:
  static ScriptedUnit& Unit(std::int32_t unit) { return units[unit]; }
  static bool IsOpenDisc(const ScriptedUnit& unit) {
    switch (unit.format) {
      case 187:
      case 162:
      case 213:
      case 216:
      case 217:
      case 248:
        return true;
      default:
        return false;
    }
  }
  template <class T>
  static void Put(T* out, T value) {
    if (out) *out = value;
  }

  static std::int32_t OpenHandle() {
    calls.push_back("QzOpenHandle");
    if (openResult >= 0) ++openHandles;
    return openResult;
  }
  static std::int32_t CloseHandle(std::int32_t) {
    calls.push_back("QzCloseHandle");
    --openHandles;
    return QZ_OK;
  }
  static std::int32_t UnitReady(std::int32_t, std::int32_t unit) {
    calls.push_back("QzUnitReady");
    ScriptedUnit& scripted = Unit(unit);
    if (scripted.readyAnswers.empty()) return scripted.ready;
    const std::int32_t answer = scripted.readyAnswers.front();
    scripted.readyAnswers.pop_front();
    return answer;
  }
  static std::int32_t MoveTray(std::int32_t handle, std::int32_t unit, std::int32_t mode) {
    trayMoves.push_back({handle, unit, mode});
    ScriptedUnit& scripted = Unit(unit);
    if (scripted.trayAnswers.empty()) return QZ_OK;
    const std::int32_t answer = scripted.trayAnswers.front();
    scripted.trayAnswers.pop_front();
    return answer;
  }
  static std::int32_t DiscInfo(std::int32_t, std::int32_t unit, std::int32_t, std::int32_t* format,
                               std::int32_t* discType, std::int32_t* tracks, std::int32_t* used,
                               std::int32_t* free, std::int32_t* serial, std::int32_t* capacity,
                               std::int32_t* mediaCode) {
    calls.push_back("QzDiscInfo");
    const ScriptedUnit& scripted = Unit(unit);
    lastDiscUnit = unit;
    if (scripted.discResult != QZ_OK) return scripted.discResult;
    Put(format, scripted.format);
    Put(discType, scripted.discType);
    Put(tracks, scripted.tracks);
    Put(used, scripted.used);
    Put(free, scripted.free);
    Put(serial, scripted.serial);
    Put(capacity, scripted.used + scripted.free);
    Put(mediaCode, scripted.mediaCode);
    return QZ_OK;
  }
  static std::int32_t TrackInfo(std::int32_t, std::int32_t track, std::int32_t* session,
                                std::int32_t* mode, std::int32_t* pregap, std::int32_t* start,
                                std::int32_t* length) {
    const ScriptedUnit& scripted = Unit(lastDiscUnit);
    if (track < 0 || track >= scripted.tracks) return QZ_ERR_ARGUMENT;
    const bool emptyTrack = IsOpenDisc(scripted) && track == scripted.tracks - 1;
    Put(session, 1);
    Put(mode, emptyTrack ? 69 : 1);
    Put(pregap, 0);
    Put(start, 0);
    Put(length, emptyTrack ? scripted.free : scripted.used);
    return QZ_OK;
  }
  static std::int32_t LockUnit(std::int32_t, std::int32_t, std::int32_t) {
    calls.push_back("QzLockUnit");
    return QZ_OK;
  }
  static std::int32_t UnitProperties(std::int32_t unit, std::int32_t* properties) {
    calls.push_back("QzUnitProperties");
    const ScriptedUnit& scripted = Unit(unit);
    if (properties) properties[0] = scripted.properties;
    return scripted.propertiesResult;
  }
};

}  // namespace velto::testing
