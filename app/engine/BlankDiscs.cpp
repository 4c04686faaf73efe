#include "BlankDiscs.h"

#include <QApplication>

#include <algorithm>
#include <vector>

#include "DriveList.h"
#include "EngineDiscWatch.h"
#include "JobHooks.h"
#include "JobSlots.h"
#include "JobWindow.h"
#include "Robotics.h"
#include "Trays.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineResult.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/TextTemplates.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr std::int32_t kActionVerifyOnly = 5;
// A data job recorded with a type below this one may add to a disc that
// already holds data.
constexpr std::int32_t kFirstClosingRecordType = 3;

// What a drive no robot serves answers in place of Robo_CheckMoveDisc.
constexpr int kNoRobotMove = 0;
constexpr int kLoadPollMs = 250;
constexpr int kRejectPollMs = 500;
constexpr int kReadyStepMs = 1000;
constexpr int kRefusedCodePauseMs = 1000;
// A drive model whose tray needs two seconds before it is out.
constexpr std::int32_t kSlowTrayModel = 1900;
constexpr int kSlowTrayMs = 2000;

constexpr char kReplaceSourcePrompt[] =
    "Vervang de bronschijf door een lege schijf in het station:%n%n%1";

DiscVerdict Accepted(std::string status, std::optional<std::int32_t> atipCode) {
  return {kDiscAccepted, std::move(status), atipCode, false};
}

DiscVerdict Refused(std::string status, std::optional<std::int32_t> atipCode = std::nullopt) {
  return {kDiscGivenUp, std::move(status), atipCode, false};
}

bool IsRobotServed(int drive) { return IsDrive(drive) && Drives()[drive].RobotIndex != 0; }

void Beep() {
  if (QCoreApplication::instance()) QApplication::beep();
}

// One call of WaitForBlankDiscs. The slot's tables are looked up afresh
// after every step that lets messages run: the job may have been stopped or
// closed meanwhile.
class BlankDiscWait {
public:
  BlankDiscWait(int slot, bool loadOnly, qz::QzEngineClient* engine)
      : slot_(slot), loadOnly_(loadOnly), engine_(engine), recorders_(RoundDrives(slot)) {}
  ~BlankDiscWait() {
    if (engine_ && handle_ >= 0) engine_->QzCloseHandle(handle_);
  }
  BlankDiscWait(const BlankDiscWait&) = delete;
  BlankDiscWait& operator=(const BlankDiscWait&) = delete;

  int Run() {
    if (!engine_) return Fail(QZ_ERR_FAILED);
    handle_ = engine_->QzOpenHandle();
    if (handle_ < 0) return Fail(handle_);
    return State().RunState == JobRunStateCode::WaitingForDiscs ? LaterCall() : FirstCall();
  }

private:
  JobRunState& State() const { return Jobs().RunState(slot_); }
  const JobRecord& Job() const { return Jobs().Record(slot_); }
  bool SlotGone() const { return !Jobs().IsOpen(slot_); }
  bool Stopped() const { return SlotGone() || IsFlagSet(State().AbortRequested); }
  static DriveInfo& Drive(int drive) { return Drives()[drive]; }

  int Fail(std::int32_t engineResult) {
    CheckEngineResult(engineResult, slot_);
    return Exit(kDiscWaitStopped);
  }

  // The end of a failed or stopped wait: the robot recorders' statuses are
  // cleared, so no move's text stays behind.
  int Exit(int code) const {
    for (int drive : recorders_) {
      if (IsRobotServed(drive)) SetDriveStatus(drive, "");
    }
    return code;
  }

  int PostMove(int drive, int action) const {
    RoboticsInterface* robotics = Robotics();
    if (!robotics || SlotGone()) return 0;
    return robotics->Robo_PostMoveDisc(Drive(drive).UnitId, action, Job().RobotSet,
                                       kRobotJobMoveMode);
  }
  int CheckMove(int drive) const {
    RoboticsInterface* robotics = Robotics();
    return robotics ? robotics->Robo_CheckMoveDisc(Drive(drive).UnitId) : kRobotMoveFailed;
  }
  int WaitMove(int drive, int pollMs) const {
    return WaitForRobotMove(Drive(drive).UnitId, pollMs, slot_);
  }

  // --- The first call of a round ---

  int FirstCall() {
    std::vector<int> rejected;
    std::vector<int> manual;
    for (int drive : recorders_) {
      if (!IsDrive(drive)) continue;
      if (!IsRobotServed(drive)) {
        manual.push_back(drive);
        if (State().Round == 1 && Settings().TrayCloseSeconds > 0) {
          OpenTray(drive);
          if (SlotGone()) return Exit(kDiscWaitStopped);
        }
        continue;
      }
      if (HoldsTestedBlank(drive) || !HoldsForgottenDisc(drive)) continue;
      SetDriveStatus(drive, "Vergeten, Geweigerd");
      if (PostMove(drive, kRobotReject) != 1) return Exit(kDiscWaitRobotFailure);
      rejected.push_back(drive);
    }
    for (int drive : rejected) {
      const int answer = WaitMove(drive, kLoadPollMs);
      if (answer == kRobotWaitStopped) return Exit(kDiscWaitStopped);
      if (answer == kRobotMoveFailed) return Exit(kDiscWaitRobotFailure);
    }
    if (!manual.empty() && !LetOperatorFillTrays(manual)) return Exit(kDiscWaitStopped);
    if (const int result = LoadDiscs(); result != kDiscWaitDone) return Exit(result);
    return loadOnly_ ? kDiscWaitDone : AnalysisPass();
  }

  // A blank an earlier round of this run only tested stays for this one.
  bool HoldsTestedBlank(int drive) const {
    if (SlotGone()) return false;
    const std::vector<int>& kept = State().TestedBlanks;
    return std::find(kept.begin(), kept.end(), drive) != kept.end();
  }

  // A disc still in a robot recorder from an earlier run is no blank of
  // this round. A unit may answer once with a change of medium first.
  bool HoldsForgottenDisc(int drive) const {
    const std::int32_t unit = Drive(drive).UnitId;
    int ready = engine_->QzUnitReady(handle_, unit);
    if (ready != QZ_READY) ready = engine_->QzUnitReady(handle_, unit);
    return ready == QZ_READY;
  }

  // With a tray-close time the manual trays stay open that long (in the
  // first round they were opened above, later the disposal opened them),
  // then close. False when the job was stopped meanwhile.
  bool LetOperatorFillTrays(const std::vector<int>& manual) const {
    const int seconds = Settings().TrayCloseSeconds;
    if (seconds <= 0) return true;
    for (int second = 0; second < seconds; ++second) {
      GoEventsHook(1000);
      if (Stopped()) return false;
    }
    for (int drive : manual) CloseTray(drive);
    return true;
  }

  int LoadDiscs() const {
    for (int drive : recorders_) {
      if (!IsDrive(drive)) continue;
      const bool robot = IsRobotServed(drive);
      if (robot && !HoldsTestedBlank(drive)) {
        SetDriveStatus(drive, "Bezig met laden");
        if (PostMove(drive, loadOnly_ ? kRobotLoadStreamDisc : kRobotLoadBlank) != 1)
          return kDiscWaitRobotFailure;
      }
      Drive(drive).WaitMs = 0;
      Drive(drive).Retries = 0;
      if (!loadOnly_ || !robot) continue;
      // The stream job loads one recorder after the other; a load the robot
      // gives up ends the loading, and the stream job's own disc check
      // finds the recorder without a disc.
      const int answer = WaitMove(drive, kLoadPollMs);
      if (answer == kRobotWaitStopped) return kDiscWaitStopped;
      if (answer == kRobotMoveFailed) break;
    }
    return kDiscWaitDone;
  }

  // --- Later calls ---

  int LaterCall() {
    std::size_t accepted = 0;
    for (int drive : recorders_) {
      if (!IsDrive(drive)) continue;
      if (Drive(drive).WaitMs == kDiscAccepted) ++accepted;
      if (Drive(drive).WaitMs < kDiscGivenUp) continue;
      Drive(drive).WaitMs = 0;
      ++Drive(drive).Retries;
      const int result = IsRobotServed(drive) ? ReplaceRobotDisc(drive) : HandBackDisc(drive);
      if (result != kDiscWaitDone) return Exit(result);
    }
    if (accepted == recorders_.size()) return kDiscWaitDone;
    return AnalysisPass();
  }

  int ReplaceRobotDisc(int drive) const {
    SetDriveStatus(drive, "Bezig met weigeren");
    if (PostMove(drive, kRobotReject) != 1) return kDiscWaitRobotFailure;
    const int answer = WaitMove(drive, kRejectPollMs);
    if (answer == kRobotWaitStopped) return kDiscWaitStopped;
    if (answer == kRobotMoveFailed || Drive(drive).Retries >= kRobotGiveUpLimit)
      return kDiscWaitRobotFailure;
    SetDriveStatus(drive, "Bezig met laden");
    if (PostMove(drive, kRobotLoadBlank) != 1) return kDiscWaitRobotFailure;
    return kDiscWaitDone;
  }

  // A manual recorder's refused disc goes back to the operator through the
  // opened tray.
  int HandBackDisc(int drive) const {
    const bool wizard = WizardIsActive();
    if (!wizard) {
      if (JobWindow* window = Jobs().Window(slot_)) window->GiveFocus();
    }
    const JobRecord& job = Job();
    if (wizard && job.Kind == JobKindCopy && IsFlagSet(job.CopyViaHardDisk)) {
      // The source was read into a temporary image and may still sit in
      // the drive: the wizard's user is asked for a blank in its place.
      OpenTray(drive);
      if (SlotGone()) return kDiscWaitStopped;
      const std::string prompt = FormatText(kReplaceSourcePrompt, DriveDisplayName(Drive(drive)));
      if (ShowEngineDiscPrompt(handle_, drive, prompt, kWatchBlank) == IdCancel)
        return kDiscWaitStopped;
    } else {
      Beep();
      SetDriveStatus(drive, "Lade wordt geopend");
      OpenTray(drive);
      if (IsDrive(drive) && Drive(drive).Model == kSlowTrayModel) GoEventsHook(kSlowTrayMs);
      SetDriveStatus(drive, "Niet gereed");
    }
    return SlotGone() ? kDiscWaitStopped : kDiscWaitDone;
  }

  // --- The analysis pass ---

  int AnalysisPass() {
    for (std::size_t position = 0; position < recorders_.size(); ++position) {
      const int drive = recorders_[position];
      if (!IsDrive(drive)) continue;
      const int move = IsRobotServed(drive) ? CheckMove(drive) : kNoRobotMove;
      if (move == kRobotMoveFailed) return Exit(kDiscWaitRobotFailure);
      WatchReadiness(drive, move == kRobotMoving);
      if (Drive(drive).WaitMs != kDiscToAnalyse) continue;
      if (!AnalyseDisc(drive, position == 0)) {
        // A refused media code ends the pass; the other recorders are
        // looked at in the next call.
        GoEventsHook(kRefusedCodePauseMs);
        break;
      }
    }
    if (Stopped()) return Exit(kDiscWaitStopped);
    State().RunState = JobRunStateCode::WaitingForDiscs;
    return kDiscWaitAgainMs;
  }

  void WatchReadiness(int drive, bool robotMoving) const {
    DriveInfo& info = Drive(drive);
    if (info.WaitMs < 0 || info.WaitMs >= kDiscGivenUp) return;
    // Until the robot has carried out the load, the drive may still hold the
    // disc the robot is to take away first (the round before's, while it is
    // being printed): the drive is not asked, and the time does not count.
    if (robotMoving) return;
    // The first answer may only report that the medium changed.
    engine_->QzUnitReady(handle_, info.UnitId);
    if (engine_->QzUnitReady(handle_, info.UnitId) == QZ_READY) {
      info.WaitMs = kDiscToAnalyse;
      SetDriveStatus(drive, "Gereed");
      return;
    }
    if (!IsRobotServed(drive)) SetDriveStatus(drive, "Niet gereed");
    info.WaitMs += kReadyStepMs;
  }

  // False when the disc's media code is refused.
  bool AnalyseDisc(int drive, bool firstRecorder) const {
    SetDriveStatus(drive, "(Bezig met analyseren)");
    const DiscInfo disc = GetDiscInfo(*engine_, handle_, drive, std::string(), false);
    if (disc.result != QZ_OK) {
      Drive(drive).WaitMs = kDiscGivenUp;
      SetDriveStatus(drive, "Ongeldige schijf");
      return true;
    }
    JobRunState& state = State();
    // The first recorder's disc of the first round is the reference of the
    // whole run: its free space and where an appendable run starts.
    if (state.Round == 1 && firstRecorder) {
      state.FreeSectors = disc.freeSectors;
      state.WritableStart = disc.usedSectors;
    }
    const DiscVerdict verdict = JudgeDisc(disc, Job(), state.WritableStart);
    Drive(drive).WaitMs = verdict.waitMs;
    SetDriveStatus(drive, verdict.status);
    if (verdict.mediaCodeRefused) return false;
    if (verdict.atipCode) state.AtipCode = *verdict.atipCode;
    state.DiscType = disc.discType;
    return true;
  }

  int slot_;
  bool loadOnly_;
  qz::QzEngineClient* engine_;
  std::int32_t handle_ = -1;
  // The round's recorders as the slot lists them at the call; kept, so the
  // statuses can still be cleared when the slot closes meanwhile.
  std::vector<int> recorders_;
};

}  // namespace

std::optional<std::int32_t> RecordTypeFor(const JobRecord& job, std::int32_t discType) {
  switch (discType) {
    case 5:
    case 6:
      return job.CdRecordType;
    case 88:
    case 89:
      return job.DdcdRecordType;
    case 79:
      if (job.MultiSession == 0 || job.MultiSession == 1) return 2;
      return job.DvdRecordType;
    case 77:
    case 8:
    case 9:
    case 10:
    case 93:
    case 94:
      return job.DvdRecordType;
    default:
      return std::nullopt;
  }
}

bool IsBlankOrAppendable(const DiscInfo& disc) {
  switch (disc.format) {
    case kFormatBlank:
    case 162:
    case 216:
    case 217:
    case 248:
      return true;
    case 213:
      return disc.freeSectors > 0;
    default:
      return false;
  }
}

DiscVerdict JudgeDisc(const DiscInfo& disc, const JobRecord& job, std::int32_t writableStart) {
  const bool blank = disc.format == kFormatBlank;
  if (job.Action == kActionVerifyOnly)
    return blank ? Refused("Gereed, Leeg") : Accepted("Gereed, Beschreven", std::nullopt);
  if (IsMediaCodeRejected(disc.mediaCode)) {
    DiscVerdict verdict = Refused("Ongeldige OSJ");
    verdict.mediaCodeRefused = true;
    return verdict;
  }
  const std::optional<std::int32_t> recordType = RecordTypeFor(job, disc.discType);
  if (job.Kind == JobKindData && recordType && *recordType < kFirstClosingRecordType) {
    if (!IsBlankOrAppendable(disc)) return Refused("Niet aanpasbaar");
    // Every disc of an appendable run must continue where the first one
    // does: the run's data image starts there.
    if (disc.usedSectors != writableStart) return Refused("Afw. Aanpasbaar");
    return blank ? Accepted("Gereed, Leeg", disc.mediaCode) : Accepted("Gereed, Aanpasbaar", 0);
  }
  return blank ? Accepted("Gereed, Leeg", disc.mediaCode) : Refused("Niet leeg", 0);
}

int WaitForBlankDiscs(int slot, bool loadOnly) {
  if (!Jobs().IsOpen(slot)) return kDiscWaitStopped;
  BlankDiscWait wait(slot, loadOnly, RecordingEngine());
  return wait.Run();
}

}  // namespace velto
