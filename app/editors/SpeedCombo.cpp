/*
 * Builds the list of write speeds offered for a drive and maps between the combo's rows and speed
 * codes. The engine is asked for one list per media type, the lists the drive's capabilities allow
 * are merged, and each row carries its code as item data. The Max row comes first, and selecting
 * and reading both fall back on it.
 */
#include "SpeedCombo.h"

#include <QComboBox>

#include <array>
#include <set>

#include "JobWindowHost.h"
#include "app/shell/DriveTable.h"
#include "app/shell/JobRecord.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr std::int32_t kCapsCdR = 2;
constexpr std::int32_t kCapsCdRw = 4;
constexpr std::int32_t kCapsDvdR = 0x200;
// Two bits in one mask: a drive with either of them gets the rewritable DVD speeds, since the test
// below is for a nonzero overlap.
constexpr std::int32_t kCapsDvdRewritable = 0x1000 | 0x400;
constexpr std::int32_t kLowestShownSpeed = 1;
constexpr std::int32_t kHighestShownSpeed = 96;

using SpeedListCall = decltype(&::QzWriteSpeedsCD);

// Gives an empty list when the engine lacks the call or the call returns a negative value. A zero
// ends the list, so 48, 24, 0, 16 yields 48 and 24; a full array ends at its size.
std::vector<std::int32_t> ReadList(SpeedListCall call, std::int32_t unit) {
  std::array<std::int32_t, QZ_SPEED_LIST_SIZE> speeds{};
  if (!call || call(unit, speeds.data()) < 0) return {};
  std::vector<std::int32_t> list;
  for (const std::int32_t speed : speeds) {
    if (speed == 0) break;
    list.push_back(speed);
  }
  return list;
}

DriveSpeedLists ReadSpeedLists(const DriveInfo& drive) {
  DriveSpeedLists lists;
  qz::QzEngineClient* engine = JobEngine();
  // Without an engine the lists stay empty, and a drive that takes its speeds from them offers
  // just Max.
  if (!engine) return lists;
  lists.cdR = ReadList(engine->QzWriteSpeedsCD, drive.UnitId);
  lists.cdRw = ReadList(engine->QzWriteSpeedsCDRW, drive.UnitId);
  lists.dvdR = ReadList(engine->QzWriteSpeedsDVDR, drive.UnitId);
  lists.dvdRw = ReadList(engine->QzWriteSpeedsDVDRW, drive.UnitId);
  return lists;
}

}  // namespace

std::vector<SpeedEntry> SpeedEntries(const DriveInfo* drive, const DriveSpeedLists& lists) {
  std::vector<SpeedEntry> entries = {{"Max", SpeedMax}};
  if (!drive) return entries;
  // This model gets three fixed classes, and the lists read from the engine are not used.
  if (drive->Model == kModelSpeedClassesOnly) {
    entries.push_back({"Medium", kSpeedMedium});
    entries.push_back({"Min", kSpeedMin});
    return entries;
  }
  // The set removes duplicates and sorts downwards: 24 and 48 from one list with 16 and 24 from
  // another become 48x, 24x, 16x.
  std::set<std::int32_t, std::greater<>> speeds;
  const auto take = [&](std::int32_t mask, const std::vector<std::int32_t>& list) {
    if ((drive->Capabilities & mask) == 0) return;
    for (const std::int32_t speed : list) {
      if (speed >= kLowestShownSpeed && speed <= kHighestShownSpeed) speeds.insert(speed);
    }
  };
  take(kCapsCdR, lists.cdR);
  take(kCapsCdRw, lists.cdRw);
  take(kCapsDvdR, lists.dvdR);
  take(kCapsDvdRewritable, lists.dvdRw);
  for (const std::int32_t speed : speeds) entries.push_back({std::to_string(speed) + "x", speed});
  return entries;
}

void FillSpeedEntries(QComboBox* combo, const std::vector<SpeedEntry>& entries) {
  // Clearing drops the current choice, so a caller that wants to keep it must read the code first
  // and select it again afterwards.
  combo->clear();
  for (const SpeedEntry& entry : entries)
    combo->addItem(QString::fromStdString(entry.text), QVariant(entry.code));
}

void FillSpeedCombo(QComboBox* combo, int drive) {
  if (drive < 0 || drive >= Drives().DriveCount()) {
    FillSpeedEntries(combo, SpeedEntries(nullptr, {}));
    return;
  }
  const DriveInfo& info = Drives()[drive];
  FillSpeedEntries(combo, SpeedEntries(&info, ReadSpeedLists(info)));
}

void SelectComboSpeed(QComboBox* combo, std::int32_t code) {
  // The search skips row 0 because that row is the fallback: a code this drive does not offer ends
  // on Max. An empty combo gets no selection.
  for (int index = 1; index < combo->count(); ++index) {
    if (combo->itemData(index).toInt() == code) {
      combo->setCurrentIndex(index);
      return;
    }
  }
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

std::int32_t GetComboSpeed(const QComboBox* combo) {
  if (combo->count() == 0 || combo->currentIndex() < 0) return SpeedMax;
  return combo->currentData().toInt();
}

}  // namespace velto
