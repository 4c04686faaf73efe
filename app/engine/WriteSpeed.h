#pragma once
// The speed a job writes at and whether its recorder can finish: the write
// speed picked from the recorder's list for the blank in it, the highest
// speed a reader can feed in a direct disc-to-disc copy (measured by
// reading a stretch of its first track), and the battery of a portable
// recorder. The arithmetic sits in small functions of their own; the
// routines that ask the engine only gather the numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SpeedCombo.h"

namespace velto {

class ProgressBox;

// --- The write speed ---

// Below this many free sectors a blank is written at 4x whatever was asked.
constexpr std::int32_t kSmallDiscSectors = 40000;

// Where the speeds for a disc type come from: one of the recorder's lists
// (the disc's own top speed limiting it for rewritable discs), a fixed list
// (BD), or nothing.
struct DiscSpeedSource {
  std::optional<SpeedListKind> list;
  std::vector<std::int32_t> fixed;
  bool limitedByDisc = false;
};
DiscSpeedSource SpeedSourceForDiscType(std::int32_t discType);

// The entry of the ascending list to write with: the highest entry at most
// the requested speed (any entry for Max), never past a known disc limit
// (limit above 0), the first entry when none qualifies; 2 becomes 4 when the
// disc allows more than 4. 0 for an empty list.
std::int32_t ChooseWriteSpeed(const std::vector<std::int32_t>& list, std::int32_t limit,
                              std::int32_t requestedSpeed);

// PickWriteSpeed: the speed code the drive (drive-table index) writes the
// blank (its disc type and free sectors) with, asked through the handle.
std::int32_t PickWriteSpeed(std::int32_t handle, int drive, std::int32_t discType,
                            std::int32_t requestedSpeed, std::int32_t freeSectors);

// --- The reader's speed for a direct copy ---

// Results of MeasureReaderSpeed besides a speed.
constexpr int kReaderTooSlow = 0;
constexpr int kReaderReadError = -1;
constexpr int kReaderAborted = -2;
// The sectors read in 16-sector blocks.
constexpr std::int32_t kReaderBlockSectors = 16;

// The sectors the timed reading covers on a track of trackLength sectors:
// the requested count, kept one block short of the track's end. 0 or less
// when the track is too short to read from.
std::int32_t SectorsToMeasure(std::int32_t requested, std::int32_t trackLength);
// The elapsed time on the program's clock as the nominal milliseconds it
// stands for (real time divided by the time scale), at least 1 ms.
std::int64_t NominalElapsedMs(std::int64_t realElapsedMs, double timeScale);
// The reader's speed as a factor of 1x CD (or of 1x DVD for a DVD).
double ReaderRateFactor(std::int64_t sectorsRead, std::int64_t elapsedMs, bool dvd);
// Two drives on the same host adapter of a non-SCSI bus share it: the
// reader then feeds a quarter less.
double SharedBusRate(double rate, std::int32_t readerHost, std::int32_t readerBus,
                     std::int32_t recorderHost);
// The highest write speed a reader of that rate keeps fed; 0 none.
int ReaderTargetSpeed(double rate);
// The last entry of the recorder's list at most the target; 0 when none is.
std::int32_t FastestFedSpeed(const std::vector<std::int32_t>& recorderList, int target);
// "Gemeten snelheid: 25,0x", with "  Max. recordersnelheid: 16x" when a
// speed was found; " (DVD)" after each figure for a DVD.
std::string MeasuredSpeedText(double rate, std::int32_t result, bool dvd);

// MeasureReaderSpeed: reads up to `sectors` sectors of the reader's disc
// with an engine handle of its own, drawing its progress in the box (may be
// nullptr), and gives the highest speed of the recorder's list the reader
// can feed (kReaderTooSlow when none), kReaderReadError after a read error
// (the user has been told) or kReaderAborted when the slot's job was
// stopped meanwhile.
int MeasureReaderSpeed(int slot, int reader, int recorder, std::int32_t sectors, ProgressBox* box);

// --- The battery ---

// One reading of a recorder's battery.
struct BatteryReading {
  std::int32_t lowestStartSeconds = 0;  // a recording may start above this
  std::int32_t chargePercent = 0;
  std::int32_t remainingSeconds = 0;
  std::int32_t powerSource = 0;  // 1 mains, 2 NiCd, 4 dry cells, 8 bus power, -1 not known
  std::int32_t charging = 0;     // non-zero while charging
};

// CheckDriveBattery results.
constexpr int kBatteryNone = 0;      // no battery or no reading
constexpr int kBatteryNotInUse = 1;  // runs on mains or bus power
constexpr int kBatteryEnough = 2;    // on battery, enough time left
constexpr int kBatteryTooWeak = 3;   // on battery, not enough time left

// The drive's battery through the program's handle; nothing when the engine
// gives no reading.
std::optional<BatteryReading> ReadDriveBattery(int drive);
// The verdict on a reading for a recording of neededSeconds.
int BatteryVerdict(const std::optional<BatteryReading>& reading, std::int32_t neededSeconds);
// CheckDriveBattery: the verdict for the drive (drive-table index).
int CheckDriveBattery(int drive, std::int32_t neededSeconds);

// Before a recording on a battery-powered recorder: with enough time left
// the operator is asked whether to go on; without it he is told the
// recording cannot be finished.
enum class BatteryAnswer { GoOn, Declined, TooWeak };
BatteryAnswer AskAboutBattery(int drive, std::int32_t neededSeconds);

}  // namespace velto
