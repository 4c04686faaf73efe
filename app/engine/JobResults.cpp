/*
 * Follows a running job phase tick by tick and brings the job to its end. WatchPhase asks the
 * engine about the operation and then about each recorder of the round still marked good; a
 * failure marks the drive, so later ticks pass it over, and the error text stays in the run state
 * for the result box. The last engine status is kept in HeldOutcome. EndJob judges an outcome
 * together with the disc counts, then logs, cleans up and frees the drives before it lets the next
 * queued job start.
 */
#include "JobResults.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "BlankDiscs.h"
#include "CommandRefresh.h"
#include "DataImage.h"
#include "DiscDisposal.h"
#include "DiscInfo.h"
#include "DriveList.h"
#include "EngineErrorText.h"
#include "JobEngine.h"
#include "JobHooks.h"
#include "JobList.h"
#include "JobSlots.h"
#include "JobStart.h"
#include "JobWindow.h"
#include "Robotics.h"
#include "ServerJob.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/Progress.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

#include <QLabel>

namespace velto {
namespace {

constexpr std::int32_t kUnitAborted = 81;
constexpr std::int32_t kSourceUnreadable = -1008;
constexpr std::int32_t kDvdLayoutError = -1012;
constexpr std::int32_t kDriveError = -10;
constexpr std::int32_t kForcedUnderrun = -24;
constexpr std::int32_t kVerifyError = -18;
constexpr int kSoundSuccess = 1012;
constexpr int kSoundErrors = 1014;
constexpr std::uint32_t kBeepWarning = 0x30;  // MB_ICONWARNING
constexpr std::uint32_t kBeepError = 0x10;    // MB_ICONERROR

JobRecord& RecordOf(int slot) { return Jobs().Record(slot); }
JobRunState& StateOf(int slot) { return Jobs().RunState(slot); }

std::string DriveName(int drive) { return DriveDisplayName(Drives()[drive]); }

void FailRecorder(int drive, const std::string& status) {
  SetDriveStatus(drive, status);
  // Leaving kDriveInUseGood is what takes the drive out of the checks in WatchPhase and
  // WatchReader, so its failure is logged once and not on each tick.
  Drives()[drive].UseState = kDriveInUseFailed;
}

std::string SectorsText(std::int32_t sectors) {
  return JobEngineState().progressShowsTimes ? FormatSectorsAsTime(sectors, false)
                                             : FormatSectorsAsSize(sectors, false, false);
}

// "Fout %1 in sector %2", with the drive's error text for a drive error.
std::string FailureText(int slot, int drive, std::int32_t status, std::int32_t done) {
  // The cause is added behind the sector number: status -24 at sector 1500 reads "Fout -24 in
  // sector 1500 - Geforceerde buffer-underrun".
  std::string where = std::to_string(done);
  if (status == kDriveError) where += " - " + LastErrorText(StateOf(slot).EngineHandle, drive);
  if (status == kForcedUnderrun) where += " - Geforceerde buffer-underrun";
  return FormatText3("Fout %1 in sector %2", status, where, "");
}

// A direct copy whose reader fails stops every recorder of the round.
void WatchReader(int slot, qz::QzEngineClient& engine) {
  const JobRecord& record = RecordOf(slot);
  // A copy by way of the hard disk is left out, since this check is for a reader that feeds the
  // recorders directly.
  if (record.Kind != JobKindCopy || IsFlagSet(record.CopyViaHardDisk) || !IsDrive(record.Reader))
    return;
  const int reader = record.Reader;
  if (Drives()[reader].UseState != kDriveInUseGood) return;
  std::int32_t done = 0, total = 0;
  const std::int32_t status =
      engine.QzUnitStatus(StateOf(slot).EngineHandle, Drives()[reader].UnitId, &done, &total);
  if (status >= 0) return;
  FailRecorder(reader, "Fout");
  JobRunState& state = StateOf(slot);
  state.ErrorText = FailureText(slot, reader, status, done);
  LogJobEvent(slot, 315, JobPrefix(slot) + ", " + DriveName(reader) + " - " + state.ErrorText);
  for (int drive : RoundDrives(slot)) {
    // A recorder that failed earlier keeps its own status and gets no second log line.
    if (Drives()[drive].UseState != kDriveInUseGood) continue;
    FailRecorder(drive, "Fout");
    LogJobEvent(slot, 320,
                JobPrefix(slot) + " Fout: " +
                    FormatText("Station %1 gestopt vanwege leesfout", DriveName(drive)));
  }
}

void ReportEngineFailure(int slot, int drive, std::int32_t running, PhaseLogStyle style) {
  FailRecorder(drive, "Fout");
  const std::string prefix = JobPrefix(slot) + (style == PhaseLogStyle::Stream ? " -" : "");
  // WatchPhase also passes a single unit's status here when that unit reports the unreadable
  // source, so running is not always the status of the whole operation.
  if (running == kSourceUnreadable) {
    LogJobEvent(
        slot, 320,
        prefix + " Fout: " + FormatText("Station %1 gestopt vanwege leesfout", DriveName(drive)));
  } else if (running == kDvdLayoutError) {
    LogJobEvent(slot, 331,
                prefix + " Fout: " + DriveName(drive) + " " +
                    "Gestopt vanwege DVD-indelingsfout VIDEO_TS of AUDIO_TS");
  } else {
    LogJobEvent(slot, 319,
                prefix + " Fout: " +
                    FormatText3("Station %1 gestopt vanwege fout in taak %2", DriveName(drive),
                                running, ""));
  }
}

void ReportUnitFailure(int slot, int drive, std::int32_t status, std::int32_t done) {
  FailRecorder(drive, "Fout");
  JobRunState& state = StateOf(slot);
  // For a verify error the sector comes from the sense data of the drive's last error, and done is
  // not used.
  if (status == kVerifyError) {
    const LastDriveError error = ReadLastDriveError(state.EngineHandle, drive);
    state.ErrorText =
        FormatText("Verificatiefout in sector %1", FormatThreeByteNumber(error.sense));
  } else {
    state.ErrorText = FailureText(slot, drive, status, done);
  }
  // ErrorText must be set before this line, which logs it; ShowResultBox shows the same text
  // later.
  LogJobEvent(slot, 305,
              JobPrefix(slot) + ", " + DriveName(drive) + " - " + state.PhaseText + " - " +
                  state.ErrorText);
}

void DrawPhaseProgress(int slot, std::int32_t done, std::int32_t total) {
  JobRunState& state = StateOf(slot);
  JobEngineShared& shared = JobEngineState();
  if (done < 1) {
    if (total >= 1) ShowJobProgressText(slot, 0, "Bezig met initialiseren...");
    return;
  }
  // An unchanged count means the engine is busy with something other than sectors, and the texts
  // below say what. Standing still at 500 of 300000 shows the initialising text, at 300000 of
  // 300000 the completing text, and at 5000 nothing new is drawn. While verifying, the bar is
  // drawn on each tick, even when the count stands still.
  if (done != shared.progressLastDone || state.RunState == JobRunStateCode::Verifying) {
    shared.progressLastDone = done;
    if (ProgressBox* bar = state.ProgressBar) {
      DrawProgress(*bar, done, total,
                   state.PhaseText + ": " + SectorsText(done) + " van " + SectorsText(total));
    }
  } else if (done == total) {
    ShowJobProgressText(slot, 0, "Schijf wordt voltooid...");
  } else if (done <= 1023) {
    ShowJobProgressText(slot, 0, "Schijf wordt geïnitialiseerd...");
  }
}

}  // namespace

std::int32_t WatchPhase(int slot, PhaseLogStyle style) {
  qz::QzEngineClient* engine = RecordingEngine();
  // Without an engine the run state is left untouched, HeldOutcome included.
  if (!engine) return -1;
  JobRunState& state = StateOf(slot);
  std::int32_t done = 0, total = 0;
  // This call also carries the user's stop to the engine. The flag is turned into 1 or 0 because
  // the run state stores true as -1.
  const std::int32_t running = engine->QzRunningStatus(
      state.EngineHandle, IsFlagSet(state.AbortRequested) ? 1 : 0, &done, &total);
  // The reader is checked before the recorders: those it stops are then no longer good, so the
  // loop below does not report them again with another cause.
  WatchReader(slot, *engine);
  bool progressDrawn = false;
  for (int drive : RoundDrives(slot)) {
    if (Drives()[drive].UseState != kDriveInUseGood) continue;
    // A negative status of the whole operation fails each recorder that was still good, without
    // asking its unit.
    if (running < 0) {
      ReportEngineFailure(slot, drive, running, style);
      continue;
    }
    std::int32_t unitDone = 0, unitTotal = 0;
    const std::int32_t status =
        engine->QzUnitStatus(state.EngineHandle, Drives()[drive].UnitId, &unitDone, &unitTotal);
    if (status == kSourceUnreadable) {
      // An unreadable source stops the units with the operation; the engine
      // may tell it by the unit before it tells it by the operation.
      ReportEngineFailure(slot, drive, status, style);
    } else if (status < 0) {
      ReportUnitFailure(slot, drive, status, unitDone);
    } else if (status == kUnitAborted) {
      if (IsFlagSet(state.AbortRequested)) {
        FailRecorder(drive, "Afgebroken");
        state.ErrorText = "Afgebroken door gebruiker";
        LogJobEvent(slot, 318,
                    JobPrefix(slot) + ", " + DriveName(drive) + " - Afgebroken door gebruiker");
      }
    } else if (!progressDrawn) {
      // The job has one progress bar, so the first recorder found running supplies the counts for
      // this tick.
      progressDrawn = true;
      DrawPhaseProgress(slot, unitDone, unitTotal);
    }
  }
  // The running status is never stored; any other value is kept as the outcome for a step that
  // ends the job without naming one.
  if (running != kEngineRunning) state.HeldOutcome = running;
  return running;
}

JobResult JudgeOutcome(std::int32_t outcome, std::int32_t good, std::int32_t damaged,
                       std::int32_t copiesLeft) {
  if (outcome == kOutcomeCompleted) {
    // Copies left are tested before the good discs: 3 good with 2 still to make gives event 311
    // and state 3. With none left, 3 good and 1 damaged gives 202 and state 2, and no good disc at
    // all gives 311 again.
    if (copiesLeft > 0) return {"Afgebroken met fouten", 311, 3};
    if (good >= 1 && damaged == 0) return {"Met succes voltooid", 109, 1};
    if (good >= 1) return {"Voltooid, maar met fouten", 202, 2};
    return {"Afgebroken met fouten", 311, 3};
  }
  if (outcome == kOutcomeAbortedByUser) return {"Afgebroken door gebruiker", 201, 4};
  // kNoOutcome and negative engine statuses end up here.
  return {"Afgebroken met fouten", 312, 3};
}

std::string RunSummary(std::int32_t good, std::int32_t damaged, std::int32_t copiesLeft) {
  // The good count is shown even when it is 0; the other counts appear only when there is
  // something to tell.
  std::string summary = "  <<<<<<< " + FormatText("%1 goede schijf/schijven", good);
  if (damaged > 0) summary += ", " + FormatText("%1 beschadigde schijf/schijven", damaged);
  if (copiesLeft != 0)
    summary += ", " + FormatText("%1 nog te bewerken schijf/schijven", copiesLeft);
  return summary + " >>>>>>>";
}

namespace {

void WaitForOwnPrinting(int slot) {
  if (PrintingJob() != slot) return;
  ShowJobProgressText(slot, 0, "Bezig met wachten totdat printer gereed is...");
  // The events hook lets other work go on, so the window may close or the user may stop the job
  // during the wait. IsOpen is tested before StateOf so that a closed slot's state is not read.
  while (Jobs().IsOpen(slot) && PrintingJob() == slot && !IsFlagSet(StateOf(slot).AbortRequested)) {
    GoEventsHook(5000);
  }
  // A stopped job gives up the printer it waited for.
  if (PrintingJob() == slot) SetPrintingJob(0);
}

}  // namespace

void SignalJobResult(const JobResult& result) {
  const JobHooks& hooks = JobExecutionHooks();
  // A user's stop (state 4) and event 312 beep whatever PlaySounds says. Other results use the
  // sound hook, and there only state 1 gets the success sound.
  if (result.runState == 4 || result.event == 312) {
    if (hooks.beep) hooks.beep(result.runState == 4 ? kBeepWarning : kBeepError);
  } else if (Settings().PlaySounds != 0 && hooks.playSound) {
    hooks.playSound(result.runState == 1 ? kSoundSuccess : kSoundErrors);
  }
}

namespace {

void FreeJobDrives(int slot) {
  const JobRecord& record = RecordOf(slot);
  // The record lists all recorders of the job, not just those of the last round, so failed drives
  // and drives of earlier rounds become free too.
  if (record.Kind == JobKindCopy && IsDrive(record.Reader)) {
    SetDriveStatus(record.Reader, "");
    Drives()[record.Reader].UseState = kDriveFree;
  }
  for (int i = 0; i < record.RecorderCount && i < MaxJobRecorders; ++i) {
    const int drive = record.Recorders[i];
    if (!IsDrive(drive)) continue;
    SetDriveStatus(drive, "");
    Drives()[drive].UseState = kDriveFree;
  }
  if (ProgressBox* bar = StateOf(slot).ProgressBar) DrawProgress(*bar, -1, 0, "");
}

void ShowResultBox(int slot, const JobResult& result) {
  const JobHooks& hooks = JobExecutionHooks();
  if (hooks.restoreMainWindow) hooks.restoreMainWindow();
  // While the wizard is active its own caption for the job kind replaces the job path, provided
  // that hook is set.
  std::string text = WizardIsActive() && hooks.wizardJobCaption
                         ? hooks.wizardJobCaption(RecordOf(slot).Kind)
                         : StateOf(slot).JobPath;
  text += " " + result.text + ".";
  std::uint32_t icon = MbIconInformation;
  // Only results with errors show ErrorText; after a success or a user's stop it is left out.
  if (result.runState == 2 || result.runState == 3) {
    text += "\r\n\r\n" + StateOf(slot).ErrorText;
    icon = MbIconStop;
  } else if (result.runState == 4) {
    icon = MbIconExclamation;
  }
  ShowMessage(text, icon);
}

std::string DebugTimes(int slot) {
  const JobRunState& state = StateOf(slot);
  // The tick count is kept in 32 bits: the difference is taken the same way,
  // so it stays right when the count wraps during the run.
  const std::uint32_t elapsedMs = static_cast<std::uint32_t>(Clock::Instance().NowMs()) -
                                  static_cast<std::uint32_t>(state.StartTick);
  // A start at tick 4294967000 and an end at 704, after the wrap, differ by 1000 ms, which is 1
  // second.
  const std::int64_t realSeconds = elapsedMs / 1000;
  // The formatter takes CD sectors, 75 to the second, so 90 seconds go in as 6750.
  return "\r\n\r\nEstimated: " + FormatSectorsAsMinSec(state.EstimateSeconds * 75) +
         "   Real: " + FormatSectorsAsMinSec(static_cast<std::int32_t>(realSeconds * 75));
}

}  // namespace

void EndJob(int slot, std::int32_t outcome) {
  if (!Jobs().IsOpen(slot)) return;
  StopJobTimer(slot);
  CloseJobDataImage(slot);
  WaitForOwnPrinting(slot);
  HandBackTestedBlanks(slot);
  // The wait for the printer runs events, so the job may have been closed since the first test.
  // The references below are taken only after this second one.
  if (!Jobs().IsOpen(slot)) return;

  JobRunState& state = StateOf(slot);
  const JobRecord& record = RecordOf(slot);
  JobResult result = JudgeOutcome(outcome, state.GoodCount, state.DamagedCount, state.CopiesLeft);
  const int first = record.RecorderCount > 0 ? record.Recorders[0] : -1;
  // The times are added to result.text itself, so they also reach the log line, the job list and
  // the result box.
  if (result.runState == 1 && JobEngineState().debugMode && IsDrive(first) &&
      Drives()[first].Model != kModelSpeedClassesOnly)
    result.text += DebugTimes(slot);
  // The cast relies on JudgeOutcome's states 1 to 4 having the same numbers as the final codes of
  // JobRunStateCode.
  state.RunState = static_cast<JobRunStateCode>(result.runState);
  SignalJobResult(result);
  LogJobEvent(slot, result.event,
              FormatText("Taak %1", slot) + " " + result.text +
                  RunSummary(state.GoodCount, state.DamagedCount, state.CopiesLeft));
  DeleteJobTempFiles(slot);
  // The drives must be free before StartNextQueuedJob below, as the next job may need the same
  // ones.
  FreeJobDrives(slot);

  const bool server = record.Kind == JobKindServer;
  if (server) {
    // A server job delivers its images one by one.
    ReturnToStandby(slot);
  } else {
    RefreshJobCommands(slot, JobCommandsIdle);
    if (JobWindow* window = Jobs().Window(slot)) window->JobEnableDisable(true);
    if (WizardIsActive() && JobExecutionHooks().wizardEnableDisable)
      JobExecutionHooks().wizardEnableDisable(true);
    // The blank status is not empty, so it overwrites the old text in the status column; an empty
    // string would leave that text standing.
    SetJobListStatus(slot, " ", result.text);
    RefreshEditCommands(slot);
  }
  const std::vector<std::int32_t> robotUnits = [&] {
    std::vector<std::int32_t> units;
    // The first recorder decides for the whole job: RobotIndex 0 there leaves the list empty, and
    // the robot is not told.
    if (!IsDrive(first) || Drives()[first].RobotIndex == 0) return units;
    for (int i = 0; i < record.RecorderCount && i < MaxJobRecorders; ++i) {
      if (IsDrive(record.Recorders[i])) units.push_back(Drives()[record.Recorders[i]].UnitId);
    }
    return units;
  }();
  // The robot hears of the end before the next job of the queue can begin
  // on it (the queue's wait and the result box let other jobs step).
  if (!robotUnits.empty() && Robotics()) {
    Robotics()->Robo_JobBeginsOrEnds(robotUnits, static_cast<int>(robotUnits.size()),
                                     result.runState == 4 ? kRobotJobAbortedByUser : kRobotJobEnds);
  }
  StartNextQueuedJob(slot);
  // The job's lines are on disk before the box waits for the user: a
  // program that ends badly later loses none of them.
  if (JobExecutionHooks().logSave) JobExecutionHooks().logSave();
  // The slot is tested once more because starting the next job may have let this one close. With
  // the wizard active the box appears even when the setting is off.
  if (!server && Jobs().IsOpen(slot) && (Settings().ShowResultBox != 0 || WizardIsActive()))
    ShowResultBox(slot, result);
}

}  // namespace velto
