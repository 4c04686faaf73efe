/*
 * Answers the disc prompt's questions about a drive, which it names by drive-table index, by
 * asking the engine through the handle given at construction. UnitOf is the common gate: without
 * an engine or a valid index it gives nothing, and each question turns that into its own answer
 * for an absent drive. The list of free drives comes from the table alone.
 */
#include "EngineDiscWatch.h"

#include "DiscInfo.h"
#include "JobHooks.h"
#include "Trays.h"
#include "app/shell/DiscPrompt.h"
#include "app/shell/DriveTable.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {

EngineDiscWatch::EngineDiscWatch(qz::QzEngineClient* engine, std::int32_t handle)
    : engine_(engine), handle_(handle) {}

std::optional<std::int32_t> EngineDiscWatch::UnitOf(int drive) const {
  if (!engine_ || !IsDrive(drive)) return std::nullopt;
  return Drives()[drive].UnitId;
}

int EngineDiscWatch::UnitState(int drive) {
  const std::optional<std::int32_t> unit = UnitOf(drive);
  return unit ? engine_->QzUnitReady(handle_, *unit) : QZ_ERR_NO_UNIT;
}

// UnitOf serves only as a check here, since GetDiscInfo takes the table index; it must come first
// because engine_ is dereferenced below.
std::optional<int> EngineDiscWatch::DiscFormatCode(int drive) {
  if (!UnitOf(drive)) return std::nullopt;
  const DiscInfo disc = GetDiscInfo(*engine_, handle_, drive, std::string(), false);
  if (disc.result != QZ_OK) return std::nullopt;
  return disc.format;
}

std::optional<std::int32_t> EngineDiscWatch::DiscIdentifier(int drive) {
  const std::optional<std::int32_t> unit = UnitOf(drive);
  if (!unit) return std::nullopt;
  std::int32_t serial = 0;
  if (engine_->QzDiscInfo(handle_, *unit, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &serial,
                          nullptr, nullptr) != QZ_OK)
    return std::nullopt;
  return serial;
}

void EngineDiscWatch::OpenTray(int drive) {
  // The velto:: prefix is needed: the plain name would find this member and call it again without
  // end.
  if (UnitOf(drive)) velto::OpenTray(drive);
}

std::vector<int> EngineDiscWatch::FreeDrives() {
  std::vector<int> free;
  for (int drive = 0; drive < Drives().DriveCount(); ++drive) {
    if (Drives()[drive].UseState == kDriveFree) free.push_back(drive);
  }
  return free;
}

int ShowEngineDiscPrompt(std::int32_t handle, int drive, const std::string& prompt, int mode) {
  EngineDiscWatch watch(RecordingEngine(), handle);
  return ShowDiscPrompt(watch, drive, prompt, mode);
}

}  // namespace velto
