// The job engine's steps: dispatch by run state, the start of a run, rounds,
// the phases of a round and the end of a round.

#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "BlankDiscs.h"
#include "CommandRefresh.h"
#include "ConfirmationWindow.h"
#include "DiscDisposal.h"
#include "DiscInfo.h"
#include "DriveList.h"
#include "JobEngine.h"
#include "JobHooks.h"
#include "JobList.h"
#include "JobResults.h"
#include "JobSlots.h"
#include "JobWindow.h"
#include "RecordingSetup.h"
#include "RoundPhases.h"
#include "Robotics.h"
#include "WriteSpeed.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/TextTemplates.h"
#include "common/Clock.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

using Code = JobRunStateCode;

// The u suffix and the cast set only the top bit, so this code is negative as a signed number.
// Compare speed codes for equality, not by size: the code for Max is the smallest of the four.
constexpr std::int32_t kSpeedMaxCode = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kSpeedMaxModeCode = 0x40000000;
constexpr std::int32_t kSpeedMediumCode = 0x20000000;
constexpr std::int32_t kSpeedMinCode = 0x10000000;
constexpr std::int32_t kMiniDiscSectors = 120000;

JobRecord& RecordOf(int slot) { return Jobs().Record(slot); }
JobRunState& StateOf(int slot) { return Jobs().RunState(slot); }
// A step that let messages run finds its job gone when the user closed it.
bool Gone(int slot) { return !Jobs().IsOpen(slot); }

// A copy through the hard disk has its source read once in StartStep, before round 1. Only a
// direct copy therefore locks its reader and shows a reader status during the rounds.
bool IsDirectCopy(const JobRecord& record) {
  return record.Kind == JobKindCopy && !IsFlagSet(record.CopyViaHardDisk);
}

int FirstRecorder(const JobRecord& record) {
  return record.RecorderCount > 0 ? record.Recorders[0] : -1;
}

// The count is cut off at MaxJobRecorders and entries that are not drives are skipped, so the
// callers can index Drives() with each number returned.
std::vector<int> JobRecorders(const JobRecord& record) {
  std::vector<int> drives;
  for (int i = 0; i < record.RecorderCount && i < MaxJobRecorders; ++i) {
    if (IsDrive(record.Recorders[i])) drives.push_back(record.Recorders[i]);
  }
  return drives;
}

std::string RoundText(int slot) { return FormatText("Ronde %1", StateOf(slot).Round); }

void SetReaderStatus(int slot, const std::string& text) {
  const int reader = RecordOf(slot).Reader;
  if (IsDrive(reader)) SetDriveStatus(reader, text);
}

// Locks (or unlocks) the drives a phase works with: a direct copy's reader
// and every recorder of the round.
void LockPhaseDrives(int slot, bool lock) {
  // Without a loaded engine nothing is locked or unlocked. Each lock taken in SetUpPhase needs the
  // matching unlock, made there when the phase does not start and in EndPhase when it has run.
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return;
  const std::int32_t handle = StateOf(slot).EngineHandle;
  const JobRecord& record = RecordOf(slot);
  if (IsDirectCopy(record) && IsDrive(record.Reader))
    engine->QzLockUnit(handle, Drives()[record.Reader].UnitId, lock ? -1 : 0);
  for (int drive : RoundDrives(slot))
    engine->QzLockUnit(handle, Drives()[drive].UnitId, lock ? -1 : 0);
}

// --- Pause and abort ---

// True when the step ends here: the job blinks while paused, or ends when
// it was asked to stop.
bool PausedOrAborted(int slot) {
  // The pause is looked at first: while PauseCounter is not 0 the step only blinks and sets the
  // timer again, and a stop request is acted on here once the counter is back at 0.
  if (BlinkWhilePaused(slot)) return true;
  if (IsFlagSet(StateOf(slot).AbortRequested)) {
    EndJob(slot, kOutcomeAbortedByUser);
    return true;
  }
  return false;
}

// --- The start of a run ---

std::string StartDetail(int slot) {
  // Besides building the log text this sets progressShowsTimes, which chooses times or no times
  // for the progress display. The early returns for a missing engine or reader leave that setting
  // as it was.
  const JobRecord& record = RecordOf(slot);
  JobEngineShared& shared = JobEngineState();
  qz::QzEngineClient* engine = RecordingEngine();
  const std::int32_t handle = StateOf(slot).EngineHandle;
  auto isAudio = [](std::int32_t format) { return format >= 161 && format <= 165; };
  switch (record.Kind) {
    case JobKindCopy: {
      if (!engine || !IsDrive(record.Reader)) return "";
      const DiscInfo source = GetDiscInfo(*engine, handle, record.Reader, {}, false);
      shared.progressShowsTimes = isAudio(source.format);
      return "Leesstation: " + DriveDisplayName(Drives()[record.Reader]) + " - " + source.text;
    }
    case JobKindImage:
      if (IsFlagSet(record.IsTrackImage)) {
        shared.progressShowsTimes = false;
        return "Trackbeeld: " + record.ImagePath;
      }
      // An image that is not a track image is described in the same way as a server job: the
      // engine reads the file as a disc through kImageFileDrive.
      [[fallthrough]];
    case JobKindServer: {
      if (!engine) return "";
      const DiscInfo image = GetDiscInfo(*engine, handle, kImageFileDrive, record.ImagePath, false);
      shared.progressShowsTimes = isAudio(image.format);
      return "Disc-Capsule: " + record.ImagePath + " - " + image.text;
    }
    case JobKindData:
      shared.progressShowsTimes = false;
      // The engine's own codes of the data settings help support, not the operator.
      if (!shared.debugMode) return "";
      return FormatText3("RecType:%1 Mode:%2 FSType:%3", record.CdRecordType, record.CdMode,
                         record.CdFileSystem);
    case JobKindAudio:
    case JobKindVideoCd:
      shared.progressShowsTimes = true;
      return FormatText("%1 track(s)", record.TrackCount);
    default:
      return "";
  }
}

std::string ActionText(int slot) {
  JobWindow* window = Jobs().Window(slot);
  return window && window->cmbAction() ? window->cmbAction()->currentText().toStdString() : "";
}

void LogStart(int slot, const std::string& detail) {
  const JobRecord& record = RecordOf(slot);
  std::string kind = JobTypeName(slot);
  if (record.Kind == JobKindCopy && IsFlagSet(record.CopyViaHardDisk))
    kind += " Via tijdelijk beeldbestand";
  std::string recorder;
  if (const int first = FirstRecorder(record); IsDrive(first))
    recorder = Drives()[first].Name + " " + Drives()[first].Firmware;
  LogJobEvent(slot, 105,
              FormatText("Taak %1", slot) + " Gestart   <<<<<<< " + kind + " - " +
                  FormatText("%1 schijf/schijven", record.Copies) + " " +
                  FormatText("%1 recorder(s)", record.RecorderCount) + " - " + recorder + " - " +
                  ActionText(slot) + " >>>>>>>");
  if (RoboticsConnected() && record.PrintEnabled != 0)
    LogJobEvent(slot, 110, JobPrefix(slot) + " - Bezig met afdrukken  " + record.DiscFacePath);
  if (!detail.empty()) LogJobEvent(slot, 115, JobPrefix(slot) + " - " + detail);
}

// Unit ids of all the job's recorders.
std::vector<std::int32_t> RecorderUnits(const JobRecord& record) {
  std::vector<std::int32_t> units;
  for (int drive : JobRecorders(record)) units.push_back(Drives()[drive].UnitId);
  return units;
}

// Runs once per run, from the Starting state. It clears what an earlier run left in the state,
// logs the start, asks the robot if the first recorder belongs to one, and then either begins
// reading the source or starts round 1 directly.
void StartStep(int slot) {
  RefreshEditCommands(slot);
  JobRunState& state = StateOf(slot);
  state.GoodCount = 0;
  state.DamagedCount = 0;
  state.CopiesLeft = RecordOf(slot).Copies;
  state.Round = 1;
  state.PauseCounter = 0;
  state.ErrorText.clear();
  state.PrintCounter = 0;
  state.HeldOutcome = kNoOutcome;
  state.RobotBeginWait = false;
  state.PausedAfterRound = false;
  state.TestedBlanks.clear();
  // StartDetail runs before LogStart because it is the argument, so progressShowsTimes is set
  // before the first log line is written.
  LogStart(slot, StartDetail(slot));
  GoEventsHook(0);
  if (Gone(slot)) return;

  const JobRecord& record = RecordOf(slot);
  const int first = FirstRecorder(record);
  if (IsDrive(first) && Drives()[first].RobotIndex != 0 && Robotics()) {
    // The robot takes the job's discs from this count (the copies); it reads
    // the unit list only for its first recorder. The job's end passes the
    // recorders instead.
    const std::vector<std::int32_t> units = RecorderUnits(record);
    const int answer = Robotics()->Robo_JobBeginsOrEnds(units, record.Copies, kRobotJobBegins);
    if (Gone(slot)) return;
    // The wait itself is not made here. The flag is left for StartRound, which spends it before
    // its first look at the discs. An answer that is neither wait nor now ends the job.
    if (answer == kRobotBeginWait) {
      StateOf(slot).RobotBeginWait = true;
    } else if (answer == kRobotBeginNow) {
      StateOf(slot).RobotBeginWait = false;
    } else {
      EndJob(slot, kNoOutcome);
      return;
    }
  }
  // With a source to read first, round 1 does not start here. JobEngineTick polls the read in the
  // ReadingSource state and calls StartRound when it is done.
  if (record.Kind == JobKindCopy && IsFlagSet(record.CopyViaHardDisk)) {
    if (!StartSourceRead(slot)) EndJob(slot, kOutcomeCompleted);
    return;
  }
  StartRound(slot);
}

// --- Waiting for discs and the checks before the first phase ---

bool IsDvdOrBd(std::int32_t discType) {
  switch (discType) {
    case 8:
    case 9:
    case 10:
    case 77:
    case 79:
    case 93:
    case 94:
      return true;
    default:
      return false;
  }
}

bool FormatIn(std::int32_t format, std::initializer_list<std::int32_t> formats) {
  return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

// The event (349 or 350) that refuses a job of the kind on the blank, 0
// when the blank suits it.
int IncompatibleBlankEvent(std::int32_t kind, std::int32_t action, std::int32_t discType,
                           std::int32_t sourceFormat, std::int32_t sourceSessions,
                           std::int32_t sourceDiscType) {
  // The blank's type picks the rule: 88 and 89 first, then the DVD and BD types, then the rest.
  // For example, an image of format 211 with 2 sessions from a disc of type 5 is refused on type
  // 88 with event 349, while the same image with 1 session gives 0.
  const bool copyLike = kind == JobKindCopy || kind == JobKindImage || kind == JobKindServer;
  const bool tracks = kind == JobKindAudio || kind == JobKindVideoCd;
  const bool multiSession = FormatIn(sourceFormat, {211, 212, 216, 217}) && sourceSessions > 1;
  if (discType == 88 || discType == 89) {
    if (tracks) return 349;
    if (copyLike && (!FormatIn(sourceFormat, {209, 211, 212, 213, 216, 217}) ||
                     (multiSession && FormatIn(sourceDiscType, {4, 5, 6}))))
      return 349;
    return 0;
  }
  if (IsDvdOrBd(discType)) {
    if (tracks) return 350;
    if (copyLike && !FormatIn(sourceFormat, {209, 211, 216, 241, 243, 248})) return 350;
    // Actions 0, 1 and 3 are those for which NextPhase begins with a test phase, so blanks of
    // types 10, 77 and 79 are refused for them. A data job with action 3 on type 10 gives 350;
    // with action 4 it gives 0.
    if ((copyLike || kind == JobKindData) && FormatIn(discType, {10, 77, 79}) &&
        FormatIn(action, {0, 1, 3}))
      return 350;
    return 0;
  }
  if (copyLike && multiSession && FormatIn(sourceDiscType, {88, 89, 90})) return 349;
  return 0;
}

// The choice rests on the phase that has just ended; a state other than Testing or Recording
// begins the action's sequence afresh. Action 3 runs Test with more to come, then Record with more
// to come, then Verify as the last. A caller must not change RunState between the end of a phase
// and this call.
PhaseChoice NextPhase(std::int32_t action, JobRunStateCode current) {
  const bool afterTest = current == Code::Testing;
  const bool afterRecord = current == Code::Recording;
  switch (action) {
    case 0:
      return {kPhaseTest, false};
    case 1:
      return afterTest ? PhaseChoice{kPhaseRecord, false} : PhaseChoice{kPhaseTest, true};
    case 2:
      return {kPhaseRecord, false};
    case 3:
      if (afterRecord) return {kPhaseVerify, false};
      if (afterTest) return {kPhaseRecord, true};
      return {kPhaseTest, true};
    case 4:
      return afterRecord ? PhaseChoice{kPhaseVerify, false} : PhaseChoice{kPhaseRecord, true};
    case 5:
      return {kPhaseVerify, false};
    default:
      return {kPhaseRecord, false};
  }
}

// Turns the setting's list position into a number of rounds: 0, 1 and 2 become 1, 2 and 3, then 3
// becomes 5 and 4 becomes 10. A value outside the list gives 1.
int VerifyInterval(std::int32_t verifyEvery) {
  if (verifyEvery >= 0 && verifyEvery <= 2) return verifyEvery + 1;
  if (verifyEvery == 3) return 5;
  if (verifyEvery == 4) return 10;
  return 1;
}

// The colours hold blue in the high byte and red in the low one, the reverse of the usual web
// order, so 0x80FFFF is a light yellow.
PassLook PassLookOf(int phase) {
  switch (phase) {
    case kPhaseTest:
      return {kFlagTest, "Bezig met testen", 0x00FF00};  // RGB(0,255,0)
    case kPhaseRecord:
      return {0, "Bezig met opnemen", 0x80FFFF};  // RGB(255,255,128)
    default:
      return {kFlagVerify, "Bezig met controleren", 0xFFFF00};  // RGB(0,255,255)
  }
}

bool BeginNextPass(int slot, std::int32_t action, std::int32_t verifyEvery, JobRunState& state, PhaseChoice& choice) {
  choice = NextPhase(action, state.RunState);
  state.MorePhases = choice.more ? FlagOn : FlagOff;
  // A verify phase that is not due this round is passed over without the engine. The run state
  // still becomes Verifying, so the round counts as past its record phase, and the flags are
  // cleared so that EndPhase does not make its one-second wait for a verify.
  if (choice.phase == kPhaseVerify && !RoundVerifies(state.Round, verifyEvery)) {
    state.RunState = JobRunStateCode::Verifying;
    state.PhaseFlags = 0;
    return false;
  }
  const PassLook look = PassLookOf(choice.phase);
  state.PhaseFlags = look.flags;
  state.PhaseText = look.text;
  ShowJobProgressText(slot, look.colour, "Bezig met initialiseren...");
  return true;
}

// PauseCounter is 0 when the job is not paused and counts the blinks otherwise. Starting at 1, the
// first call sets the list status, raises the counter to 2 and shows the word; the next makes it 3
// and blanks the label, and so on every half second.
bool BlinkWhilePaused(int slot) {
  JobRunState& state = StateOf(slot);
  if (state.PauseCounter == 0) return false;
  if (state.PauseCounter == 1) SetJobListStatus(slot, "Onderbroken", "");
  ++state.PauseCounter;
  if (JobWindow* window = Jobs().Window(slot); window && window->lblGoStatus()) {
    window->lblGoStatus()->setText(state.PauseCounter % 2 != 0 ? "" : "Onderbroken");
  }
  SetJobTimer(slot, 500);
  return true;
}

namespace {

void SetUpPhase(int slot);

// The checks of round 1 before its first phase; false when the job ended.
bool PassesRoundOneChecks(int slot) {
  const JobRecord& record = RecordOf(slot);
  const int first = FirstRecorder(record);
  const bool copyFromItself = record.Kind == JobKindCopy && first == record.Reader;
  // An action 5 job only verifies, so it has no write speed, recording time or confirmation to
  // settle. Later rounds keep the speed chosen in round 1.
  if (StateOf(slot).Round != 1 || record.Action == 5) return true;
  // The basic edition and the wizard skip these checks, except when the first recorder is also the
  // copy's reader; then they run in every edition.
  if (!((!Edition().BasicPackage() && !WizardIsActive()) || copyFromItself)) return true;
  JobRunState& state = StateOf(slot);
  state.Speed =
      PickWriteSpeed(state.EngineHandle, first, state.DiscType, state.Speed, state.FreeSectors);
  state.EstimateSeconds = EstimateRecordTime(slot);
  const BatteryAnswer battery = AskAboutBattery(first, state.EstimateSeconds);
  if (Gone(slot)) return false;
  // Only a declined question counts as the user's stop. Another answer that is not GoOn ends the
  // job with kNoOutcome.
  if (battery != BatteryAnswer::GoOn) {
    EndJob(slot, battery == BatteryAnswer::Declined ? kOutcomeAbortedByUser : kNoOutcome);
    return false;
  }
  if (Settings().ShowConfirmation != 0) {
    const int confirmed = ShowSpeedConfirmation(SpeedConfirmationOf(slot), nullptr);
    GoEventsHook(0);
    if (Gone(slot)) return false;
    if (confirmed == 0) {
      EndJob(slot, kOutcomeAbortedByUser);
      return false;
    }
  }
  return true;
}

// Called by StartRound and again on each tick while discs are awaited. WaitForBlankDiscs answers
// with a stop code, a failure code, 0 when the discs are ready, or otherwise the milliseconds
// until the next look. Both special codes must be tested before the value is used as a timer
// interval.
void WaitForDiscsStep(int slot) {
  const int wait = WaitForBlankDiscs(slot, false);
  if (Gone(slot)) return;
  if (wait == kDiscWaitStopped) return EndJob(slot, kOutcomeAbortedByUser);
  // A robot that failed or gave up a disc a third time is a failure of the
  // job, not the user's stop.
  if (wait == kDiscWaitRobotFailure) return EndJob(slot, kNoOutcome);
  if (wait != 0) return SetJobTimer(slot, wait);

  JobRunState& state = StateOf(slot);
  const JobRecord& record = RecordOf(slot);
  // The size check leaves out action 5, which writes nothing to the disc.
  if (record.Action != 5 && !RecordingFitsDisc(slot)) {
    state.ErrorText = "De opname is groter dan de beschikbare ruimte op de opneembare schijf.";
    LogJobEvent(slot, 357, JobPrefix(slot) + ", " + state.ErrorText);
    return EndJob(slot, kNoOutcome);
  }
  if (const int event =
          IncompatibleBlankEvent(record.Kind, record.Action, state.DiscType, state.SourceFormat,
                                 state.SourceSessions, state.SourceDiscType)) {
    state.ErrorText = "Het type taak is niet compatibel met het type schijf.";
    LogJobEvent(slot, event, JobPrefix(slot) + ", " + state.ErrorText);
    return EndJob(slot, kOutcomeCompleted);
  }
  if (!PassesRoundOneChecks(slot)) return;
  StateOf(slot).StartTick = static_cast<std::int32_t>(Clock::Instance().NowMs());
  SetUpPhase(slot);
}

// --- Phases ---

std::int32_t SpeedCodeFor(int slot) {
  // Starts from the speed in the run state and lets the job's own Max, Medium or Min setting
  // replace it. Max becomes the separate mode code when the first recorder's engine answer is 1.
  const JobRecord& record = RecordOf(slot);
  const JobRunState& state = StateOf(slot);
  std::int32_t code = state.Speed;
  if (record.WriteSpeed == kSpeedMaxCode) {
    code = kSpeedMaxCode;
    const int first = FirstRecorder(record);
    qz::QzEngineClient* engine = RecordingEngine();
    if (engine && IsDrive(first) && engine->QzMaxSpeedMode(Drives()[first].UnitId) == 1)
      code = kSpeedMaxModeCode;
  } else if (record.WriteSpeed == kSpeedMediumCode || record.WriteSpeed == kSpeedMinCode) {
    code = record.WriteSpeed;
  }
  // This comes last so that it overrules every choice above. With 119999 free sectors and
  // WritableStart 0 even a job set to Max is written at Min; with 120000 free sectors the chosen
  // code stays.
  if (state.FreeSectors < kMiniDiscSectors && state.WritableStart == 0) code = kSpeedMinCode;
  return code;
}

std::string SpeedWord(std::int32_t code) {
  if (code == kSpeedMaxCode) return "Max";
  if (code == kSpeedMediumCode) return "Medium";
  if (code == kSpeedMinCode) return "Min";
  return std::to_string(code);
}

// For the listed disc types the media id is read from the round's first drive, up to four times
// with half a second between tries. The waits let messages run, so an empty answer can also mean
// that the job was closed, and the caller must check for that.
std::string MediaMaker(int slot) {
  const JobRunState& state = StateOf(slot);
  if (FormatIn(state.DiscType, {8, 9, 10, 77, 79})) {
    const std::vector<int> drives = RoundDrives(slot);
    if (drives.empty()) return "";
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (attempt > 0) {
        GoEventsHook(500);
        if (Gone(slot)) return "";
      }
      const std::string id = ReadDvdMediaId(Drives()[drives.front()].UnitId);
      if (!id.empty()) return id;
    }
    return "";
  }
  return state.AtipCode != 0 ? MediaMakerName(state.AtipCode) : "";
}

void LogRoundStart(int slot, std::int32_t speedCode) {
  std::string text = JobPrefix(slot) + " " + RoundText(slot) + " Gestart - " +
                     SpeedWord(speedCode) + " - " +
                     FormatText("%1 recorder(s)", StateOf(slot).RoundRecorderCount);
  const std::string maker = MediaMaker(slot);
  if (Gone(slot)) return;
  if (!maker.empty()) text += " - " + FormatText("%1 schijf/schijven", maker);
  LogJobEvent(slot, 106, text);
  GoEventsHook(0);
}

void EndPhase(int slot, std::int32_t running);
void EndRound(int slot, int good, int damaged);

// Starts one phase: the first of a round from WaitForDiscsStep, the later ones from EndPhase. It
// gathers the drives, chooses the phase, locks, starts the engine, and only then moves RunState
// on, so that the next tick goes to WatchPhase.
void SetUpPhase(int slot) {
  JobRunState& state = StateOf(slot);
  const JobRecord& record = RecordOf(slot);
  std::vector<std::int32_t> units;
  std::vector<int>& tested = state.TestedBlanks;
  for (int drive : RoundDrives(slot)) {
    // A drive whose UseState is above kDriveInUseGood gets no unit in this phase and keeps its
    // state, so a recorder that dropped out earlier is not brought back by a later phase of the
    // same round.
    if (Drives()[drive].UseState <= kDriveInUseGood) {
      Drives()[drive].UseState = kDriveInUseGood;
      units.push_back(Drives()[drive].UnitId);
      // The blank is about to be used again, so it may no longer stand as a kept one.
      // KeepTestedBlanks adds it again if this round also ends after its test.
      tested.erase(std::remove(tested.begin(), tested.end(), drive), tested.end());
    }
  }
  if (IsDirectCopy(record) && IsDrive(record.Reader))
    Drives()[record.Reader].UseState = kDriveInUseGood;

  // Between the phases of a round the run state is the phase that ended.
  const bool roundStarts = state.RunState != Code::Testing && state.RunState != Code::Recording;
  PhaseChoice choice;
  // A round that is not verified counts its discs as the earlier phases
  // left them.
  if (!BeginNextPass(slot, record.Action, record.VerifyEvery, state, choice))
    return EndPhase(slot, kOutcomeCompleted);
  const int first = FirstRecorder(record);
  // Mode 1 asks for protection whatever the number of recorders, mode 2 only when a single unit
  // takes part. With mode 2 and two recorders the flag stays off.
  const bool protect =
      Settings().BurnProofMode == 1 || (Settings().BurnProofMode == 2 && units.size() == 1);
  if (protect && IsDrive(first) && Drives()[first].LinkTech != 0)
    state.PhaseFlags |= kFlagUnderrunProtection;
  LockPhaseDrives(slot, true);
  const std::int32_t speedCode = SpeedCodeFor(slot);
  if (roundStarts) {
    LogRoundStart(slot, speedCode);
    if (Gone(slot)) return;
  }

  // When the phase does not start, the drives locked above are unlocked here, because EndPhase
  // will not run for it. HeldOutcome then says how the job ends.
  if (!StartKindPhase(slot, units, speedCode)) {
    if (Gone(slot)) return;
    LockPhaseDrives(slot, false);
    return EndJob(slot, StateOf(slot).HeldOutcome);
  }
  if (Gone(slot)) return;
  SetJobListStatus(slot, "", RoundText(slot));
  // The engine call and the log let messages run: the job's record is
  // looked up afresh.
  if (IsDirectCopy(RecordOf(slot))) SetReaderStatus(slot, "Bezig met lezen");
  for (int drive : RoundDrives(slot)) SetDriveStatus(drive, StateOf(slot).PhaseText);
  // The phase numbers double as run-state codes, so the two sets of values must stay equal.
  StateOf(slot).RunState = static_cast<Code>(choice.phase);
  JobEngineState().progressLastDone = 0;
  SetJobTimer(slot, 1000);
}

// A round that ends after its test phase while a record phase was to follow
// has recorded nothing: the discs that passed the test are still blank. They
// count as no copy and stay in their recorders for a later round.
void KeepTestedBlanks(int slot) {
  // The search keeps a drive from being listed twice when several rounds end after their test.
  std::vector<int>& kept = StateOf(slot).TestedBlanks;
  for (int drive : RoundDrives(slot)) {
    if (Drives()[drive].UseState == kDriveInUseGood &&
        std::find(kept.begin(), kept.end(), drive) == kept.end())
      kept.push_back(drive);
  }
}

// Counts what the phase left in each drive, then goes on to the next phase or ends the round. A
// negative result from the engine, or a stop request, marks every drive of the round as failed.
void EndPhase(int slot, std::int32_t running) {
  StopJobTimer(slot);
  const JobRecord& record = RecordOf(slot);
  if (IsDirectCopy(record)) SetReaderStatus(slot, "");
  if ((StateOf(slot).PhaseFlags & kFlagVerify) != 0) {
    GoEventsHook(1000);
    if (Gone(slot)) return;
  }
  LockPhaseDrives(slot, false);
  // The outcome is stored because the disposal of the discs can take many ticks; AfterDisposal
  // reads it when they are done.
  StateOf(slot).HeldOutcome = running;

  JobRunState& state = StateOf(slot);
  const bool allDamaged = running < 0 || IsFlagSet(state.AbortRequested);
  int good = 0;
  int damaged = 0;
  for (int drive : RoundDrives(slot)) {
    DriveInfo& info = Drives()[drive];
    if (allDamaged) {
      info.UseState = kDriveInUseFailed;
      ++damaged;
    } else if (info.UseState == kDriveInUseGood) {
      SetDriveStatus(drive, "OK");
      ++good;
    } else if (info.UseState == kDriveInUseFailed) {
      ++damaged;
    }
  }
  const Code phase = state.RunState;
  const bool morePhases = IsFlagSet(state.MorePhases);
  if (morePhases && !IsFlagSet(state.AbortRequested)) {
    // A test must succeed on every recorder before anything is recorded, while a recording goes on
    // to its verify if at least one disc is good. With two recorders, one failed test stops the
    // round, but one failed recording still lets the other disc be verified.
    const bool nextPass =
        (phase == Code::Testing && damaged == 0) || (phase == Code::Recording && good > 0);
    if (nextPass) {
      CloseTraysAndWait(slot, phase == Code::Testing ? 1 : 2);
      if (Gone(slot)) return;
      // A Stop during the reload ends the round here: a pass started now
      // would be aborted at once and leave a damaged disc behind.
      if (!IsFlagSet(StateOf(slot).AbortRequested)) return SetUpPhase(slot);
    }
  }
  // With action 0 no phase was to follow, so tested discs do count as good copies; with actions 1
  // and 3 they are kept as blanks and good goes back to 0. Damaged discs stay counted in both
  // cases.
  if (phase == Code::Testing && morePhases) {
    KeepTestedBlanks(slot);
    good = 0;
  }
  EndRound(slot, good, damaged);
}

// --- The end of a round ---

void NextRoundOrEnd(int slot, std::int32_t outcome) {
  JobRunState& state = StateOf(slot);
  state.PausedAfterRound = false;
  // A stop that comes when no copies are left does not change the outcome, since the work was
  // already complete.
  if (IsFlagSet(state.AbortRequested))
    return EndJob(slot, state.CopiesLeft > 0 ? kOutcomeAbortedByUser : outcome);
  if (state.CopiesLeft > 0) {
    ShowJobProgressText(slot, 0, "");
    // The next round is not started directly. It waits for a tick two seconds later, where a pause
    // or stop made in the meantime is seen before StartRound runs.
    ++state.Round;
    state.RunState = Code::NextRound;
    return SetJobTimer(slot, 2000);
  }
  EndJob(slot, outcome);
}

// After the discs of the round are disposed of: pause, next round or end.
void AfterDisposal(int slot) {
  JobRunState& state = StateOf(slot);
  if (IsFlagSet(state.AbortRequested)) return EndJob(slot, kOutcomeAbortedByUser);
  // CopiesLeft is not looked at here, so the pause also follows the last round. The tick blinks
  // while PauseCounter is not 0 and then calls NextRoundOrEnd, which decides between another round
  // and the end.
  if (Settings().PauseAfterRound == 1) {
    state.PauseCounter = 1;
    state.RunState = Code::PausedOrStandby;
    state.PausedAfterRound = true;
    return SetJobTimer(slot, 2000);
  }
  const std::int32_t held = state.HeldOutcome == kNoOutcome ? kOutcomeCompleted : state.HeldOutcome;
  NextRoundOrEnd(slot, held);
}

void DisposalStep(int slot) {
  // A job stopped while its discs wait for the printer ends now; the job
  // end stops waiting for the printer as well.
  if (IsFlagSet(StateOf(slot).AbortRequested) &&
      (StateOf(slot).RunState == Code::Unloading || StateOf(slot).RunState == Code::PrinterBusy))
    return EndJob(slot, kOutcomeAbortedByUser);
  const int result = DisposeRecordedDiscs(slot, false);
  if (Gone(slot)) return;
  if (result == -1) {
    // A robot that failed to take the discs out fails the job; a Stop
    // that cut a move short is the user's.
    return EndJob(slot,
                  IsFlagSet(StateOf(slot).AbortRequested) ? kOutcomeAbortedByUser : kNoOutcome);
  }
  // Another value than 0 or -1 is the number of milliseconds until disposal is tried again; 0
  // means that the discs are dealt with.
  if (result != 0) return SetJobTimer(slot, result);
  AfterDisposal(slot);
}

void EndRound(int slot, int good, int damaged) {
  JobRunState& state = StateOf(slot);
  const JobRecord& record = RecordOf(slot);
  state.GoodCount += good;
  state.DamagedCount += damaged;
  // The remainder is worked out from the job's totals, not lowered round by round. With 5 copies,
  // 2 good and 1 damaged, 3 are left when only good discs count and 2 otherwise.
  state.CopiesLeft = record.Copies - state.GoodCount;
  if (Settings().CountOnlyGoodDiscs == 0) state.CopiesLeft -= state.DamagedCount;
  std::string text = JobPrefix(slot) + " " + RoundText(slot) + " Beëindigd - " +
                     FormatText("%1 goede schijf/schijven", good);
  if (damaged > 0) text += ", " + FormatText("%1 beschadigde schijf/schijven", damaged);
  LogJobEvent(slot, damaged == 0 ? 107 : 207, text);
  GoEventsHook(0);
  if (Gone(slot)) return;
  if (JobExecutionHooks().logSave) JobExecutionHooks().logSave();
  SetJobListStatus(slot, "", FormatText("Ronde %1 wordt beëindigd", StateOf(slot).Round));
  // The event pump and the log hook have run since the references above were taken, so the record
  // is fetched again. The reader is freed here because the loop in StartRound resets only
  // recorders.
  if (IsDirectCopy(RecordOf(slot)) && IsDrive(RecordOf(slot).Reader)) {
    SetReaderStatus(slot, "");
    Drives()[RecordOf(slot).Reader].UseState = kDriveFree;
  }
  ShowJobProgressText(slot, 0, "Bezig met wachten totdat station is ontladen...");
  DisposalStep(slot);
}

}  // namespace

void StartRound(int slot) {
  JobRunState& state = StateOf(slot);
  const JobRecord& record = RecordOf(slot);
  // The last round may need fewer recorders than the job has: 5 copies on 2 recorders make rounds
  // of 2, 2 and 1 when every disc counts. The unused places are filled with -1.
  state.RoundRecorderCount = std::min(state.CopiesLeft, record.RecorderCount);
  for (int i = 0; i < MaxJobRecorders; ++i)
    state.RoundRecorders[i] = i < state.RoundRecorderCount ? record.Recorders[i] : -1;
  SetJobListStatus(slot, "", FormatText("Ronde %1 wordt gestart", state.Round));
  // All recorders of the job are reset, also those this round leaves idle, so no status or
  // UseState from the round before remains.
  for (int drive : JobRecorders(record)) {
    SetDriveStatus(drive, "");
    Drives()[drive].UseState = kDriveFree;
  }
  state.RunState = Code::RoundStart;
  ShowJobProgressText(slot, 0, "Bezig met wachten totdat station gereed is...");
  // The flag is cleared before the wait, so only the first round makes it. The wait is cut into 12
  // steps of one nominal second, so that a stop or a closed job is noticed between them.
  if (StateOf(slot).RobotBeginWait) {
    StateOf(slot).RobotBeginWait = false;
    for (int second = 0; second < 12; ++second) {
      if (IsFlagSet(StateOf(slot).AbortRequested)) return EndJob(slot, kOutcomeAbortedByUser);
      GoEventsHook(1000);
      if (Gone(slot)) return;
    }
  }
  WaitForDiscsStep(slot);
}

// The job timer's entry point, which carries out one step for the current run state. The steps
// that wait do so by setting the timer and returning, so the state and the timer together hold the
// job's place between ticks.
void JobEngineTick(int slot) {
  if (!Jobs().IsOpen(slot)) return;
  switch (StateOf(slot).RunState) {
    // While the source is being read, or a phase is running below, the tick returns with the timer
    // untouched so that polling goes on.
    case Code::ReadingSource: {
      std::int32_t outcome = kNoOutcome;
      switch (PollSourceRead(slot, &outcome)) {
        case SourceReadState::Running:
          return;
        case SourceReadState::Done:
          return Gone(slot) ? void() : StartRound(slot);
        case SourceReadState::Failed:
          return Gone(slot) ? void() : EndJob(slot, outcome);
      }
      return;
    }
    case Code::Testing:
    case Code::Recording:
    case Code::Verifying: {
      const std::int32_t running = WatchPhase(slot);
      if (running == kEngineRunning || Gone(slot)) return;
      return EndPhase(slot, running);
    }
    case Code::Starting:
    case Code::NextRound:
    case Code::WaitingForDiscs:
    case Code::Unloading:
    case Code::PrinterBusy:
    case Code::PausedOrStandby:
      break;
    default:
      StopJobTimer(slot);
      return;
  }
  // The timer is stopped before the step because steps let messages run, and a tick arriving then
  // could enter the same step a second time. A step that needs another tick must set the timer
  // itself.
  StopJobTimer(slot);
  const Code code = StateOf(slot).RunState;
  // Starting, Unloading and PrinterBusy are left out: a pause does not hold them here, and
  // DisposalStep tests for a stop itself.
  if ((code == Code::NextRound || code == Code::WaitingForDiscs || code == Code::PausedOrStandby) &&
      PausedOrAborted(slot))
    return;
  switch (code) {
    case Code::WaitingForDiscs:
      return WaitForDiscsStep(slot);
    case Code::Unloading:
    case Code::PrinterBusy:
      return DisposalStep(slot);
    case Code::PausedOrStandby:
      return NextRoundOrEnd(slot, kOutcomeCompleted);
    case Code::Starting:
      return StartStep(slot);
    case Code::NextRound:
      return StartRound(slot);
    default:
      return;
  }
}

}  // namespace velto
