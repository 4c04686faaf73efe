#pragma once
// The speed lists of the job windows and the options dialog: "Max", for
// drives whose speed is set only by class "Medium" and "Min", then every
// speed the drives write, from the highest down. Each entry carries its
// engine speed code as item data, which is what the job record stores. The
// entries are worked out from the drives and their speed lists without a
// window (SpeedEntries).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QComboBox;

namespace velto {

struct DriveInfo;

constexpr std::int32_t kSpeedMedium = 0x20000000;
constexpr std::int32_t kSpeedMin = 0x10000000;

struct SpeedEntry {
  std::string text;
  std::int32_t code = 0;
};

// A drive's write-speed lists, each ascending, as the engine gives them.
struct DriveSpeedLists {
  std::vector<std::int32_t> cdR, cdRw, dvdR, dvdRw;
};

enum class SpeedListKind { CdR, CdRw, DvdR, DvdRw };
// One of the unit's lists from the program's engine, up to its ending 0;
// empty when the engine cannot give it.
std::vector<std::int32_t> ReadSpeedList(std::int32_t unit, SpeedListKind kind);
DriveSpeedLists ReadSpeedLists(std::int32_t unit);

// The entries for a drive (nullptr for none) with its lists: only speeds
// from 1 to 96 are shown, each once.
std::vector<SpeedEntry> SpeedEntries(const DriveInfo* drive, const DriveSpeedLists& lists);
// The entries for several drives together: the union of their speeds, and
// Medium and Min when any of them is set only by class.
std::vector<SpeedEntry> SpeedEntriesForDrives(
    const std::vector<std::pair<const DriveInfo*, DriveSpeedLists>>& drives);

// FillSpeedCombo: the entries of the drive-table index (-1 or unknown: "Max"
// alone), the lists read from the program's engine.
void FillSpeedCombo(QComboBox* combo, int drive);
// The entries of every drive of the drive table (the new-job speed).
void FillAllDrivesSpeedCombo(QComboBox* combo);
// Fills a combo with entries, replacing what it held.
void FillSpeedEntries(QComboBox* combo, const std::vector<SpeedEntry>& entries);
// Selects the first entry from index 1 on whose code is the code, else entry 0.
void SelectComboSpeed(QComboBox* combo, std::int32_t code);
// The selected entry's code; Max for an empty list.
std::int32_t GetComboSpeed(const QComboBox* combo);
// As GetComboSpeed, but "Max" (entry 0) stands for the highest speed the
// list offers, entry 1; Max itself when the list holds nothing else.
std::int32_t GetComboSpeedOrFirst(const QComboBox* combo);

}  // namespace velto
