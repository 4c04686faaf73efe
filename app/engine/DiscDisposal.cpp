#include "DiscDisposal.h"

#include <algorithm>
#include <string>
#include <vector>

#include "DriveList.h"
#include "JobEngine.h"
#include "JobHooks.h"
#include "JobSlots.h"
#include "Robotics.h"
#include "Trays.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr int kMovePollMs = 250;
// A move-and-print robot that is busy takes the request again this much later.
constexpr int kPrintRepostMs = 500;
// PrinterBits from this value: the robot moves and prints in one request;
// below it a separate printer is served by moves.
constexpr std::int32_t kMoveAndPrintBits = 16;
// RoundEndTrays: 0 no tray opens, 1 every tray, 2 the trays of good discs.
constexpr std::int32_t kRoundEndAllTrays = 1;
constexpr std::int32_t kRoundEndGoodTrays = 2;
constexpr char kPrinterWaitText[] = "Bezig met wachten totdat printer gereed is...";

// Reloading between passes.
constexpr int kTrayAttempts = 20;
constexpr int kReloadStepMs = 1000;
// How long the reloaded recorders may take to become ready again, per
// recorder: a drive without a disc or with a blocked tray never does.
constexpr std::int64_t kReadyLimitPerRecorderMs = 120000;

int& PrintingSlot() {
  static int slot = 0;
  return slot;
}

bool IsRobotServed(int drive) { return IsDrive(drive) && Drives()[drive].RobotIndex != 0; }

// A disc the round only tested is still blank: it stays for the next round.
bool HoldsTestedBlank(int slot, int drive) {
  const std::vector<int>& kept = Jobs().RunState(slot).TestedBlanks;
  return std::find(kept.begin(), kept.end(), drive) != kept.end();
}

bool JobStopped(int slot) {
  return !Jobs().IsOpen(slot) || IsFlagSet(Jobs().RunState(slot).AbortRequested);
}

// One call of DisposeRecordedDiscs on a robot round. The slot's tables are
// looked up afresh after every step that lets messages run.
class RobotDisposal {
public:
  RobotDisposal(int slot, bool waitEach)
      : slot_(slot), waitEach_(waitEach), recorders_(RoundDrives(slot)) {}

  int Run() {
    JobRunState& state = State();
    std::size_t next = 0;
    if (state.RunState == JobRunStateCode::PrinterBusy) {
      if (PrintingJob() == slot_) return WaitForPrinter(JobRunStateCode::PrinterBusy);
      // The printer is done with this round's disc: on with the recorder
      // after the one that sent it.
      const auto printed = static_cast<std::size_t>(std::max(state.DisposalIndex, 0));
      if (printed < recorders_.size()) SetDriveStatus(recorders_[printed], "");
      next = printed + 1;
    } else {
      // The print window still prints the previous round's discs, or
      // another job's: a disc sent in meanwhile would take their place.
      if (PrintingJob() == slot_ || (PrintingJob() != 0 && UsesSeparatePrinter()))
        return WaitForPrinter(JobRunStateCode::Unloading);
      state.DisposalPrinterCount = 0;
    }
    for (std::size_t index = next; index < recorders_.size(); ++index) {
      State().DisposalIndex = static_cast<std::int32_t>(index);
      switch (DisposeOne(index)) {
        case Step::Next:
          break;
        case Step::WaitForPrinter:
          return WaitForPrinter(JobRunStateCode::PrinterBusy);
        case Step::Failed:
          return Fail();
      }
    }
    return AwaitAllMoves();
  }

private:
  enum class Step { Next, WaitForPrinter, Failed };

  JobRunState& State() const { return Jobs().RunState(slot_); }
  const JobRecord& Job() const { return Jobs().Record(slot_); }
  bool SlotGone() const { return !Jobs().IsOpen(slot_); }
  static const DriveInfo& Drive(int drive) { return Drives()[drive]; }

  int PostMove(int drive, int action) const {
    RoboticsInterface* robotics = Robotics();
    if (!robotics || SlotGone()) return 0;
    return robotics->Robo_PostMoveDisc(Drive(drive).UnitId, action, Job().RobotSet,
                                       kRobotJobMoveMode);
  }
  int WaitMove(int drive) const {
    return WaitForRobotMove(Drive(drive).UnitId, kMovePollMs, slot_);
  }

  Step DisposeOne(std::size_t index) {
    const int drive = recorders_[index];
    if (!IsDrive(drive)) return Step::Next;
    if (SlotGone()) return Step::Failed;
    if (HoldsTestedBlank(slot_, drive)) {
      SetDriveStatus(drive, "");
      return Step::Next;
    }
    if (Drive(drive).UseState != kDriveInUseGood) {
      SetDriveStatus(drive, "Bezig met weigeren");
      if (PostMove(drive, kRobotReject) != 1) return Step::Failed;
    } else if (!RoboticsConnected() || Job().PrintEnabled == 0) {
      SetDriveStatus(drive, "Bezig met ontladen");
      if (PostMove(drive, kRobotUnloadGood) != 1) return Step::Failed;
    } else if (Drive(drive).PrinterBits < kMoveAndPrintBits) {
      const Step step = ToSeparatePrinter(index);
      if (step != Step::Next) return step;
    } else if (!MoveAndPrint(index)) {
      return Step::Failed;
    }
    if (waitEach_ && WaitMove(drive) == kRobotWaitStopped) return Step::Failed;
    return Step::Next;
  }

  // Good discs of this round go to the robot's separate printer.
  bool UsesSeparatePrinter() const {
    if (!RoboticsConnected() || Job().PrintEnabled == 0) return false;
    for (int drive : recorders_) {
      if (IsDrive(drive) && Drive(drive).UseState == kDriveInUseGood &&
          !HoldsTestedBlank(slot_, drive))
        return Drive(drive).PrinterBits < kMoveAndPrintBits;
    }
    return false;
  }

  Step ToSeparatePrinter(std::size_t index) {
    const int drive = recorders_[index];
    RoboticsInterface* robotics = Robotics();
    if (!robotics) return Step::Failed;
    if (robotics->Robo_CheckAccumulator(Drive(drive).UnitId) == 0) {
      // Nothing waits in the accumulator: this disc is printed now, and
      // the disposal goes on once the print window has printed it.
      if (!SendToPrinter(drive, 1)) return Step::Failed;
      SetDriveStatus(drive, "Bezig met afdrukken");
      return Step::WaitForPrinter;
    }
    JobRunState& state = State();
    const std::int32_t batch = ++state.DisposalPrinterCount;
    state.PrintBatch = batch;
    if (index == 0) return SendToPrinter(drive, batch) ? Step::Next : Step::Failed;
    SetDriveStatus(drive, "Naar accumulator");
    PostMove(drive, kRobotToAccumulator);  // its outcome shows in the final poll
    return Step::Next;
  }

  // Moves the disc into the printer and hands the job's discs to the print
  // window. False when the job went away or was stopped during the move.
  bool SendToPrinter(int drive, std::int32_t batch) {
    SetDriveStatus(drive, "Naar printer");
    PostMove(drive, kRobotToPrinter);  // its outcome shows in the final poll
    if (WaitMove(drive) == kRobotWaitStopped) return false;
    JobRunState& state = State();
    state.PrintBatch = batch;
    state.PrintRound = state.Round;
    SetPrintingJob(slot_);
    if (JobExecutionHooks().showPrintJob) JobExecutionHooks().showPrintJob(slot_);
    return !SlotGone();
  }

  bool PrintsHere(int drive) const {
    return IsDrive(drive) && !HoldsTestedBlank(slot_, drive) &&
           Drive(drive).UseState == kDriveInUseGood && RoboticsConnected() &&
           Job().PrintEnabled != 0 && Drive(drive).PrinterBits >= kMoveAndPrintBits;
  }

  // The last disc the job prints: no copies are left after this round and
  // no later recorder of the round has a disc to print. A stream job runs
  // until its bin is empty and never knows its last disc ahead.
  bool LastPrintOfJob(std::size_t index) const {
    if (Job().Kind == JobKindStream || State().CopiesLeft > 0) return false;
    for (std::size_t later = index + 1; later < recorders_.size(); ++later)
      if (PrintsHere(recorders_[later])) return false;
    return true;
  }

  // The robot moves the disc and prints it in one request; a busy robot is
  // asked again. False when the request was refused or the job stopped.
  // The robot keeps the job's last disc in its move until it lies in the
  // output bin, and knows it by its number reaching the job's copies: when
  // discs failed, fewer are printed than copies were made, so the last one
  // carries the copies' number. Without it the job would end while the
  // robot still prints that disc.
  bool MoveAndPrint(std::size_t index) {
    const int drive = recorders_[index];
    ++State().PrintCounter;
    const std::int32_t discNumber =
        LastPrintOfJob(index) ? std::max(State().PrintCounter, Job().Copies) : State().PrintCounter;
    int result = 0;
    do {
      GoEventsHook(kPrintRepostMs);
      RoboticsInterface* robotics = Robotics();
      if (JobStopped(slot_) || !robotics) return false;
      JobRecord& job = Jobs().Record(slot_);
      const auto& printFile = JobExecutionHooks().robotPrintFile;
      std::string file = printFile ? printFile(job.DiscFacePath, State().PrintCounter, State().Round)
                                   : job.DiscFacePath;
      if (file.empty()) return false;
      const bool ownFile = file == job.DiscFacePath;
      result = robotics->Robo_PostMoveAndPrint(Drive(drive).UnitId, kRobotPrintRecorded,
                                               job.RobotSet, file, std::string(),
                                               discNumber);
      // The library may give the job's label file a new path; the job keeps
      // it (a print image made for this disc is no file of the job's).
      if (ownFile) job.DiscFacePath = file;
    } while (result == kRobotMoving);
    return result == 1;
  }

  int AwaitAllMoves() const {
    for (int drive : recorders_) {
      if (SlotGone()) return Fail();
      if (!IsDrive(drive) || HoldsTestedBlank(slot_, drive)) continue;
      const int answer = WaitMove(drive);
      if (answer == kRobotWaitStopped) return Fail();
      SetDriveStatus(drive, "");
      if (answer == kRobotMoveFailed) return Fail();
    }
    return kDisposalDone;
  }

  int WaitForPrinter(JobRunStateCode code) const {
    ShowJobProgressText(slot_, 0, kPrinterWaitText);
    State().RunState = code;
    return kDisposalAgainMs;
  }

  int Fail() const {
    for (int drive : recorders_) {
      if (IsRobotServed(drive)) SetDriveStatus(drive, "");
    }
    return kDisposalFailed;
  }

  int slot_;
  bool waitEach_;
  std::vector<int> recorders_;
};

int OpenRoundEndTrays(int slot, const std::vector<int>& recorders) {
  const std::int32_t mode = Settings().RoundEndTrays;
  for (int drive : recorders) {
    if (!Jobs().IsOpen(slot)) break;
    if (!IsDrive(drive) || HoldsTestedBlank(slot, drive)) continue;
    const bool good = Drives()[drive].UseState == kDriveInUseGood;
    if (mode == kRoundEndAllTrays || (mode == kRoundEndGoodTrays && good)) OpenTray(drive);
  }
  return kDisposalDone;
}

// Whether the engine wants the first recorder's disc reloaded before the pass.
bool EngineAsksReload(qz::QzEngineClient& engine, std::int32_t unit, int before) {
  std::int32_t properties[QZ_UNIT_PROPERTY_COUNT] = {};
  if (engine.QzUnitProperties(unit, properties) != QZ_OK) return false;
  const std::int32_t bit = before == 1 ? 1 : 2;
  return (properties[0] & bit) != 0;
}

void MoveTrays(qz::QzEngineClient& engine, std::int32_t handle,
               const std::vector<std::int32_t>& units, std::int32_t mode) {
  for (std::int32_t unit : units) {
    for (int attempt = 0; attempt < kTrayAttempts; ++attempt) {
      if (engine.Qz_MoveTray(handle, unit, mode) == QZ_OK) break;
    }
  }
}

bool AllUnitsReady(qz::QzEngineClient& engine, std::int32_t handle,
                   const std::vector<std::int32_t>& units) {
  for (std::int32_t unit : units) {
    // The first answer after the reload reports the change of medium.
    engine.QzUnitReady(handle, unit);
    if (engine.QzUnitReady(handle, unit) != QZ_READY) return false;
  }
  return true;
}

}  // namespace

int PrintingJob() { return PrintingSlot(); }

void SetPrintingJob(int slot) { PrintingSlot() = slot; }

int DisposeRecordedDiscs(int slot, bool waitEach) {
  if (!Jobs().IsOpen(slot)) return kDisposalFailed;
  const std::vector<int> recorders = RoundDrives(slot);
  // The first recorder decides: a round is handled by robot or by hand.
  const bool robotRound = !recorders.empty() && IsRobotServed(recorders.front());
  if (!robotRound && Jobs().RunState(slot).RunState != JobRunStateCode::PrinterBusy)
    return OpenRoundEndTrays(slot, recorders);
  RobotDisposal disposal(slot, waitEach);
  return disposal.Run();
}

void HandBackTestedBlanks(int slot) {
  if (!Jobs().IsOpen(slot)) return;
  const std::vector<int> kept = std::move(Jobs().RunState(slot).TestedBlanks);
  Jobs().RunState(slot).TestedBlanks.clear();
  std::vector<int> moving;
  for (int drive : kept) {
    if (!IsDrive(drive)) continue;
    if (IsRobotServed(drive)) {
      RoboticsInterface* robotics = Robotics();
      if (!robotics) continue;
      SetDriveStatus(drive, "Bezig met weigeren");
      if (robotics->Robo_PostMoveDisc(Drives()[drive].UnitId, kRobotReject,
                                      Jobs().Record(slot).RobotSet, kRobotJobMoveMode) == 1)
        moving.push_back(drive);
    } else if (Settings().RoundEndTrays == kRoundEndAllTrays) {
      OpenTray(drive);
    }
    if (!Jobs().IsOpen(slot)) return;
  }
  for (int drive : moving) {
    WaitForRobotMove(Drives()[drive].UnitId, kMovePollMs, slot);
    if (!Jobs().IsOpen(slot)) return;
  }
  for (int drive : kept) {
    if (IsRobotServed(drive)) SetDriveStatus(drive, "");
  }
}

void CloseTraysAndWait(int slot, int before) {
  if ((before != 1 && before != 2) || !Jobs().IsOpen(slot)) return;
  qz::QzEngineClient* engine = RecordingEngine();
  std::vector<std::int32_t> units;
  for (int drive : RoundDrives(slot)) {
    if (IsDrive(drive)) units.push_back(Drives()[drive].UnitId);
  }
  if (!engine || units.empty() || !EngineAsksReload(*engine, units.front(), before)) return;

  const auto handle = [slot] { return Jobs().RunState(slot).EngineHandle; };
  MoveTrays(*engine, handle(), units, QZ_TRAY_OPEN);
  GoEventsHook(kReloadStepMs);
  if (JobStopped(slot)) return;
  MoveTrays(*engine, handle(), units, QZ_TRAY_CLOSE);
  const std::int64_t limitMs = kReadyLimitPerRecorderMs * static_cast<std::int64_t>(units.size());
  for (std::int64_t waitedMs = 0; !AllUnitsReady(*engine, handle(), units);
       waitedMs += kReloadStepMs) {
    if (waitedMs >= limitMs) break;
    GoEventsHook(kReloadStepMs);
    if (JobStopped(slot)) return;
  }
  GoEventsHook(kReloadStepMs);
  if (JobStopped(slot)) return;
  // The engine reads the reloaded disc afresh on the job's handle before
  // the next pass.
  engine->QzDiscInfo(handle(), units.front(), 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr);
}

}  // namespace velto
