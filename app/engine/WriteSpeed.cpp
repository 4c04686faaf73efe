/*
 * Chooses the speed for writing a disc, measures how fast a reader can feed a recorder, and judges
 * whether a battery-powered recorder can finish a job. A write speed comes from the drive's list
 * for the disc type, bounded by the request and, for some types, by the disc's own limit. A
 * measurement opens its own engine handle, spins the reader up, times a run of blocks and turns
 * the rate into a recorder speed in steps: rate, bus correction, target, fastest entry of the
 * recorder's list. Messages run during the measurement, so the job or its window may go away
 * meanwhile.
 */
#include "WriteSpeed.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "JobEngine.h"
#include "JobHooks.h"
#include "JobSlots.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineResult.h"
#include "app/shell/JobRecord.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/NumberFormat.h"
#include "app/shell/Progress.h"
#include "app/shell/TextTemplates.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr std::int32_t kSmallDiscSpeed = 4;
constexpr std::int32_t kFormatMixedMode = 177;
constexpr std::int32_t kFirstDvdFormat = 241;
constexpr std::int32_t kLastDvdFormat = 250;
constexpr std::int32_t kNonScsiBus = 25;
constexpr std::int32_t kSectorBytesMax = 2352;
constexpr int kResultWaitMs = 1500;

// Colour codes (0x00BBGGRR) of the progress bar.
constexpr std::int32_t kSpinUpColour = 255 | 192 << 8 | 96 << 16;

const DriveInfo* DriveAt(int drive) { return IsDrive(drive) ? &Drives()[drive] : nullptr; }

// 0 means no known limit: ChooseWriteSpeed applies a limit only when it is above 0.
std::int32_t DiscLimit(std::int32_t handle, const DriveInfo* drive) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine || !drive) return 0;
  return engine->QzDiscSpeedLimit(handle, drive->UnitId);
}

bool IsDvdFormat(std::int32_t format) {
  return format >= kFirstDvdFormat && format <= kLastDvdFormat;
}

std::string DvdMark(bool dvd) { return dvd ? " (DVD)" : ""; }

// What MeasureReaderSpeed needs of its two drives, copied before any wait.
struct MeasuredDrives {
  std::int32_t readerUnit = 0;
  std::int32_t readerHost = 0;
  std::int32_t readerBus = 0;
  std::int32_t recorderUnit = 0;
  std::int32_t recorderHost = 0;
};

// One measurement of a reader on an engine handle of its own.
class ReaderMeasurement {
public:
  ReaderMeasurement(qz::QzEngineClient& engine, int slot, const MeasuredDrives& drives,
                    ProgressBox* box)
      : engine_(engine), slot_(slot), drives_(drives), box_(box) {}

  int Run(std::int32_t sectors) {
    handle_ = engine_.QzOpenHandle();
    if (!CheckEngineResult(handle_, slot_)) return kReaderReadError;
    const int result = Measure(sectors);
    // Resets the progress box on every way out of Measure, before the handle goes.
    Draw(-1, 0, "");
    engine_.QzCloseHandle(handle_);
    return result;
  }

private:
  enum class Reading { Done, Aborted, Failed };

  int Measure(std::int32_t sectors) {
    // Must come before QzReadOpen, which needs the track found here; the reads later need its
    // start too.
    const std::int32_t sectorsToRead = LocateTrack(sectors);
    Draw(-1, kSpinUpColour, "Bezig met starten test (versnelling motor)");
    if (!CheckEngineResult(engine_.QzReadOpen(handle_, drives_.readerUnit, track_, SpeedMax),
                           slot_))
      return kReaderReadError;
    const int result = ReadAndJudge(sectorsToRead);
    // Closes the read with the same unit, track and speed it was opened with, whatever the
    // outcome. The result is shown only afterwards, so the reader is not kept open during the wait
    // of 1.5 seconds.
    engine_.QzReadClose(handle_, drives_.readerUnit, track_, SpeedMax);
    if (measured_) ShowResult(result, sectorsToRead);
    return result;
  }

  // Times the reading of the sectors once the reader is up to speed.
  int ReadAndJudge(std::int32_t sectorsToRead) {
    // A track shorter than one block gives nothing to time.
    if (sectorsToRead <= 0) return kReaderTooSlow;
    if (!SpinUp(sectorsToRead)) return kReaderReadError;
    // The clock starts after the spin-up, as the slow first reads would lower the measured rate.
    const std::int64_t startMs = Clock::Instance().NowMs();
    std::int32_t sectorsRead = 0;
    const Reading reading = ReadTimed(sectorsToRead, &sectorsRead);
    const std::int64_t elapsedMs =
        NominalElapsedMs(Clock::Instance().NowMs() - startMs, TimeScale());
    if (reading == Reading::Failed) return kReaderReadError;
    if (reading == Reading::Aborted) return kReaderAborted;
    // Set only after a complete run, so that Measure shows no speed for a failed or aborted one.
    // It is set even when the final answer is 0.
    measured_ = true;
    rate_ = SharedBusRate(ReaderRateFactor(sectorsRead, elapsedMs, dvd_), drives_.readerHost,
                          drives_.readerBus, drives_.recorderHost);
    // The recorder's list is used here, not the reader's: the answer must be a speed the recorder
    // can write at. The kind of disc in the reader decides between the CD-R and the DVD-R list.
    const std::vector<std::int32_t> list =
        ReadSpeedList(drives_.recorderUnit, dvd_ ? SpeedListKind::DvdR : SpeedListKind::CdR);
    return FastestFedSpeed(list, ReaderTargetSpeed(rate_));
  }

  // The track to read (the data track of a mixed-mode disc), where it starts
  // and the sectors to time on it.
  std::int32_t LocateTrack(std::int32_t sectors) {
    std::int32_t format = 0;
    engine_.QzDiscInfo(handle_, drives_.readerUnit, 0, &format, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr);
    track_ = format == kFormatMixedMode ? 1 : 0;
    dvd_ = IsDvdFormat(format);
    // Starts at 0, so a length left unfilled gives a negative count, which ReadAndJudge turns away
    // before any read.
    std::int32_t length = 0;
    engine_.QzTrackInfo(handle_, track_, nullptr, nullptr, nullptr, &start_, &length);
    return SectorsToMeasure(sectors, length);
  }

  // Brings the reader up to speed before the clock starts.
  bool SpinUp(std::int32_t sectorsToRead) {
    for (std::int32_t offset = 0; offset <= sectorsToRead / kReaderBlockSectors;
         offset += kReaderBlockSectors) {
      if (!ReadBlock(offset)) return false;
      GoEventsHook(0);
    }
    return true;
  }

  // Counts whole blocks, so sectorsRead may pass sectorsToRead by part of a block. The rate stays
  // right because those sectors were really read in the timed span; only the progress bar is cut
  // to the total.
  Reading ReadTimed(std::int32_t sectorsToRead, std::int32_t* sectorsRead) {
    std::int32_t offset = 0;
    while (offset <= sectorsToRead - 1) {
      if (!ReadBlock(offset)) return Reading::Failed;
      offset += kReaderBlockSectors;
      *sectorsRead = offset;
      Draw(std::min(offset, sectorsToRead), sectorsToRead, "Bezig met lezen...");
      GoEventsHook(0);
      // Checked after messages have run, since that is when the user's abort request can arrive.
      if (AbortRequested()) return Reading::Aborted;
    }
    return Reading::Done;
  }

  bool ReadBlock(std::int32_t offset) {
    const std::int32_t result = engine_.QzReadBlocks(
        handle_, drives_.readerUnit, track_, start_ + offset, kReaderBlockSectors, buffer_.data());
    return CheckResultMessage(result, "Fout tijdens lezen van schijf.");
  }

  void ShowResult(std::int32_t result, std::int32_t sectorsToRead) {
    Draw(sectorsToRead, sectorsToRead, MeasuredSpeedText(rate_, result, dvd_));
    GoEventsHook(kResultWaitMs);
  }

  bool AbortRequested() const {
    // The slot is checked first: the measurement may run without a job, or the job may have closed
    // while messages ran.
    return Jobs().IsSlot(slot_) && IsFlagSet(Jobs().RunState(slot_).AbortRequested);
  }

  void Draw(int value, std::int32_t total, const std::string& text) {
    if (box_) DrawProgress(*box_, value, total, text);
  }

  qz::QzEngineClient& engine_;
  const int slot_;
  const MeasuredDrives drives_;
  // The box belongs to a job window, which may close while messages run.
  QPointer<ProgressBox> box_;
  std::int32_t handle_ = -1;
  std::int32_t track_ = 0;
  std::int32_t start_ = 0;
  bool dvd_ = false;
  bool measured_ = false;
  double rate_ = 0;
  // Room for a block of raw CD sectors; the 2048-byte sectors of a DVD fit as well.
  std::array<std::uint8_t, kReaderBlockSectors * kSectorBytesMax> buffer_{};
};

}  // namespace

// --- The write speed ---

DiscSpeedSource SpeedSourceForDiscType(std::int32_t discType) {
  switch (discType) {
    case 5:
    case 88:
      return {SpeedListKind::CdR, {}, false};
    case 6:
    case 89:
      return {SpeedListKind::CdRw, {}, true};
    case 8:
    case 10:
      return {SpeedListKind::DvdR, {}, false};
    case 9:
    case 77:
    case 79:
      return {SpeedListKind::DvdRw, {}, true};
    case 93:
    case 94:
      return {std::nullopt, {1, 2}, false};
    default:
      return {};
  }
}

// Expects the list in rising order, because the last fitting entry wins and the first one above
// the limit ends the search. From {4, 8, 12, 16} with limit 12, a request for 10 gives 8 and
// SpeedMax gives 12.
std::int32_t ChooseWriteSpeed(const std::vector<std::int32_t>& list, std::int32_t limit,
                              std::int32_t requestedSpeed) {
  if (list.empty()) return 0;
  // The fallback when no entry fits: a request for 2 from {4, 8} gives 4, the slowest speed on
  // offer.
  std::int32_t choice = list.front();
  for (const std::int32_t entry : list) {
    // A zero entry ends the list.
    if (entry == 0) break;
    if (limit > 0 && entry > limit) break;
    if (entry <= requestedSpeed || requestedSpeed == SpeedMax) choice = entry;
  }
  if (choice == 2 && limit > 4) choice = 4;
  return choice;
}

std::int32_t PickWriteSpeed(std::int32_t handle, int drive, std::int32_t discType,
                            std::int32_t requestedSpeed, std::int32_t freeSectors) {
  // Overrides the caller's request, even SpeedMax, and still goes through the list below.
  if (freeSectors < kSmallDiscSectors) requestedSpeed = kSmallDiscSpeed;
  const DriveInfo* info = DriveAt(drive);
  // For this model the request is returned as it stands, without the list or the disc's limit.
  if (info && info->Model == kModelSpeedClassesOnly) return requestedSpeed;
  const DiscSpeedSource source = SpeedSourceForDiscType(discType);
  std::vector<std::int32_t> list = source.fixed;
  if (source.list && info) list = ReadSpeedList(info->UnitId, *source.list);
  const std::int32_t limit = source.limitedByDisc ? DiscLimit(handle, info) : 0;
  return ChooseWriteSpeed(list, limit, requestedSpeed);
}

// --- The reader's speed ---

std::int32_t SectorsToMeasure(std::int32_t requested, std::int32_t trackLength) {
  // The last block read starts below the count and must end inside the track.
  if (trackLength < requested + kReaderBlockSectors) return trackLength - kReaderBlockSectors;
  return requested;
}

// Undoes a scaled clock: 500 ms measured at scale 0.5 count as 1000 ms. A scale of 0 or less is
// ignored, and the result is at least 1 because it becomes a divisor.
std::int64_t NominalElapsedMs(std::int64_t realElapsedMs, double timeScale) {
  std::int64_t nominal = realElapsedMs;
  if (timeScale > 0) nominal = std::llround(static_cast<double>(realElapsedMs) / timeScale);
  return std::max<std::int64_t>(nominal, 1);
}

// Checks out at 1x: 75 CD sectors in 1000 ms give 75 x 40 / 3000 = 1, and 637.5 DVD sectors give
// 637.5 x 80 / 17 / 3000 = 1.
double ReaderRateFactor(std::int64_t sectorsRead, std::int64_t elapsedMs, bool dvd) {
  const double milliseconds = static_cast<double>(std::max<std::int64_t>(elapsedMs, 1));
  const double sectors = static_cast<double>(sectorsRead);
  // 1x CD is 75 sectors a second; 1x DVD is reckoned at 637.5 (17 x 75 / 2).
  if (dvd) return sectors * (80.0 / 17.0) / (3.0 * milliseconds);
  return sectors * 40.0 / (3.0 * milliseconds);
}

// Takes off a quarter when both drives share a host adapter on that bus type, since the recorder's
// transfers will then compete with the reader's: a measured 20 counts as 15.
double SharedBusRate(double rate, std::int32_t readerHost, std::int32_t readerBus,
                     std::int32_t recorderHost) {
  if (readerHost == recorderHost && readerBus == kNonScsiBus) return rate - rate / 4;
  return rate;
}

// Keeps a margin below the measured rate, so that the reader stays ahead of the recorder: 20 gives
// 16 and 13 gives 10. The three upper steps exclude their bound (exactly 24 gives 16), while the
// table includes it (exactly 12 gives 10). Below 1.5 the answer is 0.
int ReaderTargetSpeed(double rate) {
  if (rate > 30) return 24;
  if (rate > 24) return 20;
  if (rate > 19) return 16;
  static constexpr std::array<std::pair<double, int>, 7> kAtLeast{{
      {14.5, 12},
      {12, 10},
      {10, 8},
      {8, 6},
      {5, 4},
      {3, 2},
      {1.5, 1},
  }};
  for (const auto& [lowest, target] : kAtLeast) {
    if (rate >= lowest) return target;
  }
  return 0;
}

// Needs a rising list, as the last entry not above the target wins. Target 16 with {4, 8, 12}
// gives 12; 0 means even the slowest entry is too fast for the reader.
std::int32_t FastestFedSpeed(const std::vector<std::int32_t>& recorderList, int target) {
  std::int32_t result = 0;
  for (const std::int32_t entry : recorderList) {
    if (entry <= target) result = entry;
  }
  return result;
}

std::string MeasuredSpeedText(double rate, std::int32_t result, bool dvd) {
  std::string text = FormatText("Gemeten snelheid: %1", FormatNumber(rate, "0.0x") + DvdMark(dvd));
  // A result of 0 or less is no speed, so only the measured rate is shown then.
  if (result > 0) {
    text += "  " + FormatText("Max. recordersnelheid: %1",
                              FormatNumber(static_cast<double>(result), "0x") + DvdMark(dvd));
  }
  return text;
}

int MeasureReaderSpeed(int slot, int reader, int recorder, std::int32_t sectors, ProgressBox* box) {
  const DriveInfo* readerDrive = DriveAt(reader);
  const DriveInfo* recorderDrive = DriveAt(recorder);
  qz::QzEngineClient* engine = RecordingEngine();
  if (!readerDrive || !recorderDrive || !engine) return kReaderReadError;
  const MeasuredDrives drives{readerDrive->UnitId, readerDrive->Host, readerDrive->Bus,
                              recorderDrive->UnitId, recorderDrive->Host};
  return ReaderMeasurement(*engine, slot, drives, box).Run(sectors);
}

// --- The battery ---

std::optional<BatteryReading> ReadDriveBattery(int drive) {
  const DriveInfo* info = DriveAt(drive);
  qz::QzEngineClient* engine = RecordingEngine();
  if (!info || !engine) return std::nullopt;
  BatteryReading reading;
  const std::int32_t result =
      engine->QzBatteryStatus(Drives().ProgramHandle, info->UnitId, &reading.lowestStartSeconds,
                              &reading.chargePercent, nullptr, &reading.remainingSeconds,
                              &reading.powerSource, nullptr, &reading.charging, nullptr);
  if (result < 0) return std::nullopt;
  return reading;
}

int BatteryVerdict(const std::optional<BatteryReading>& reading, std::int32_t neededSeconds) {
  if (!reading) return kBatteryNone;
  const std::int32_t source = reading->powerSource;
  if (source == 1 || source == 8 || source == -1) return kBatteryNotInUse;
  // Ten seconds to spare for closing the disc.
  const std::int64_t needed = static_cast<std::int64_t>(neededSeconds) + 10;
  const std::int64_t remaining = reading->remainingSeconds;
  // Both bounds are strict. For a need of 300 seconds, 310 remaining is too weak and 311 is
  // enough, provided it also exceeds the lowest start time.
  if (remaining > reading->lowestStartSeconds && remaining > needed) return kBatteryEnough;
  return kBatteryTooWeak;
}

int CheckDriveBattery(int drive, std::int32_t neededSeconds) {
  const DriveInfo* info = DriveAt(drive);
  // A drive without a battery in the table is settled here, without asking the engine.
  if (!info || info->Battery == 0) return kBatteryNone;
  return BatteryVerdict(ReadDriveBattery(drive), neededSeconds);
}

// Only an apparently sufficient battery leaves the user a choice; a weak one is reported and ends
// the matter. No battery, or one not in use, goes on without a message.
BatteryAnswer AskAboutBattery(int drive, std::int32_t neededSeconds) {
  switch (CheckDriveBattery(drive, neededSeconds)) {
    case kBatteryEnough: {
      const int answer = ShowMessage(
          "De recorder werkt op batterijen. De resterende tijd lijkt voldoende om deze "
          "bewerking te voltooien. Weet u zeker dat u wilt doorgaan?",
          MbIconQuestion | MbYesNo);
      return answer == IdYes ? BatteryAnswer::GoOn : BatteryAnswer::Declined;
    }
    case kBatteryTooWeak:
      ShowMessage(
          "De recorder werkt op batterijen en de geschatte resterende hoeveelheid stroom is "
          "onvoldoende voor het voltooien van deze bewerking.",
          MbIconInformation);
      return BatteryAnswer::TooWeak;
    default:
      return BatteryAnswer::GoOn;
  }
}

}  // namespace velto
