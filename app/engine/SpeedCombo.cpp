/*
 * Turns the write speeds the engine reports for the drives into combo box entries, and reads the
 * chosen entry back as a speed code. The fill functions pair a drive with its lists, the speeds of
 * the paired drives are merged into one descending set without duplicates, and the resulting
 * entries go into the combo with the code as item data. "Max" is put first, and selecting and
 * reading back rely on its being entry 0.
 */
#include "SpeedCombo.h"

#include <QComboBox>

#include <array>
#include <functional>
#include <set>

#include "app/engine/JobHooks.h"
#include "app/shell/DriveTable.h"
#include "app/shell/JobRecord.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr std::int32_t kCapsCdR = 2;
constexpr std::int32_t kCapsCdRw = 4;
constexpr std::int32_t kCapsDvdR = 0x200;
// Either bit is enough, because the mask test asks just for a nonzero overlap: capabilities of
// 0x400 alone pass.
constexpr std::int32_t kCapsDvdRewritable = 0x1000 | 0x400;
constexpr std::int32_t kLowestShownSpeed = 1;
constexpr std::int32_t kHighestShownSpeed = 96;

using SpeedListCall = decltype(&::QzWriteSpeedsCD);

SpeedListCall CallOf(const qz::QzEngineClient& engine, SpeedListKind kind) {
  switch (kind) {
    case SpeedListKind::CdR:
      return engine.QzWriteSpeedsCD;
    case SpeedListKind::CdRw:
      return engine.QzWriteSpeedsCDRW;
    case SpeedListKind::DvdR:
      return engine.QzWriteSpeedsDVDR;
    case SpeedListKind::DvdRw:
      return engine.QzWriteSpeedsDVDRW;
  }
  // Reached only by a value outside the enumeration; ReadSpeedList treats the null as an engine
  // that gives no list.
  return nullptr;
}

// The speeds several drives offer together.
struct OfferedSpeeds {
  // The set itself gives the descending order without duplicates: lists 8, 16 and 16, 24 iterate
  // as 24, 16, 8.
  std::set<std::int32_t, std::greater<>> factors;
  bool classes = false;
};

void CollectSpeeds(const DriveInfo& drive, const DriveSpeedLists& lists, OfferedSpeeds& offered) {
  // Such a drive adds the class entries and none of its numbers, even when its lists hold some.
  if (drive.Model == kModelSpeedClassesOnly) {
    offered.classes = true;
    return;
  }
  const auto take = [&](std::int32_t mask, const std::vector<std::int32_t>& list) {
    if ((drive.Capabilities & mask) == 0) return;
    for (const std::int32_t speed : list) {
      if (speed >= kLowestShownSpeed && speed <= kHighestShownSpeed) offered.factors.insert(speed);
    }
  };
  take(kCapsCdR, lists.cdR);
  take(kCapsCdRw, lists.cdRw);
  take(kCapsDvdR, lists.dvdR);
  take(kCapsDvdRewritable, lists.dvdRw);
}

std::vector<SpeedEntry> EntriesOf(const OfferedSpeeds& offered) {
  std::vector<SpeedEntry> entries = {{"Max", SpeedMax}};
  if (offered.classes) {
    entries.push_back({"Medium", kSpeedMedium});
    entries.push_back({"Min", kSpeedMin});
  }
  for (const std::int32_t speed : offered.factors)
    entries.push_back({std::to_string(speed) + "x", speed});
  return entries;
}

}  // namespace

std::vector<std::int32_t> ReadSpeedList(std::int32_t unit, SpeedListKind kind) {
  qz::QzEngineClient* engine = RecordingEngine();
  const SpeedListCall call = engine ? CallOf(*engine, kind) : nullptr;
  std::array<std::int32_t, QZ_SPEED_LIST_SIZE> speeds{};
  // A negative answer drops whatever the call wrote into the array.
  if (!call || call(unit, speeds.data()) < 0) return {};
  std::vector<std::int32_t> list;
  for (const std::int32_t speed : speeds) {
    // A list that fills the array without a 0 is taken whole.
    if (speed == 0) break;
    list.push_back(speed);
  }
  return list;
}

DriveSpeedLists ReadSpeedLists(std::int32_t unit) {
  DriveSpeedLists lists;
  if (!RecordingEngine()) return lists;
  lists.cdR = ReadSpeedList(unit, SpeedListKind::CdR);
  lists.cdRw = ReadSpeedList(unit, SpeedListKind::CdRw);
  lists.dvdR = ReadSpeedList(unit, SpeedListKind::DvdR);
  lists.dvdRw = ReadSpeedList(unit, SpeedListKind::DvdRw);
  return lists;
}

std::vector<SpeedEntry> SpeedEntriesForDrives(
    const std::vector<std::pair<const DriveInfo*, DriveSpeedLists>>& drives) {
  OfferedSpeeds offered;
  for (const auto& [drive, lists] : drives) {
    // A null drive adds nothing, so SpeedEntries with nullptr yields "Max" alone.
    if (drive) CollectSpeeds(*drive, lists, offered);
  }
  return EntriesOf(offered);
}

std::vector<SpeedEntry> SpeedEntries(const DriveInfo* drive, const DriveSpeedLists& lists) {
  return SpeedEntriesForDrives({{drive, lists}});
}

void FillSpeedEntries(QComboBox* combo, const std::vector<SpeedEntry>& entries) {
  combo->clear();
  for (const SpeedEntry& entry : entries)
    combo->addItem(QString::fromStdString(entry.text), QVariant(entry.code));
}

void FillSpeedCombo(QComboBox* combo, int drive) {
  if (!IsDrive(drive)) {
    FillSpeedEntries(combo, SpeedEntries(nullptr, {}));
    return;
  }
  const DriveInfo& info = Drives()[drive];
  FillSpeedEntries(combo, SpeedEntries(&info, ReadSpeedLists(info.UnitId)));
}

void FillAllDrivesSpeedCombo(QComboBox* combo) {
  std::vector<std::pair<const DriveInfo*, DriveSpeedLists>> drives;
  for (const DriveInfo& drive : Drives()) drives.emplace_back(&drive, ReadSpeedLists(drive.UnitId));
  FillSpeedEntries(combo, SpeedEntriesForDrives(drives));
}

void SelectComboSpeed(QComboBox* combo, std::int32_t code) {
  // Without a match the selection falls back to "Max": with Max, 16x and 8x, code 12 selects index
  // 0. An empty combo gets -1, no selection.
  for (int index = 1; index < combo->count(); ++index) {
    if (combo->itemData(index).toInt() == code) {
      combo->setCurrentIndex(index);
      return;
    }
  }
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

std::int32_t GetComboSpeed(const QComboBox* combo) {
  // With no selection the item data would be an invalid QVariant, whose toInt gives 0 instead of a
  // speed code.
  if (combo->count() == 0 || combo->currentIndex() < 0) return SpeedMax;
  return combo->currentData().toInt();
}

std::int32_t GetComboSpeedOrFirst(const QComboBox* combo) {
  // An index of -1 also goes this way and comes back as SpeedMax.
  if (combo->currentIndex() != 0) return GetComboSpeed(combo);
  return combo->count() > 1 ? combo->itemData(1).toInt() : SpeedMax;
}

}  // namespace velto
