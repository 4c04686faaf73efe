/*
 * Runs a job in which a robot feeds a mixed bin of discs: a disc with content is read into an
 * image in the temporary folder, and the blanks behind it are recorded from that image until the
 * next such disc turns up. TimerStream drives it, choosing the step from RunState. Scan sorts the
 * loaded discs and starts either a read, whose end leads back to Scan, or a round of passes, whose
 * end sets up the next round. EndStream ends the job. Waits and message boxes let the user close
 * the job, so Gone is asked before its state is used.
 */
#include "StreamJob.h"

#include <QComboBox>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <system_error>

#include "CommandRefresh.h"
#include "BlankDiscs.h"
#include "DiscDisposal.h"
#include "DiscInfo.h"
#include "DriveList.h"
#include "JobEngine.h"
#include "JobHooks.h"
#include "JobList.h"
#include "JobSlots.h"
#include "JobStart.h"
#include "JobWindow.h"
#include "RecordingSetup.h"
#include "Robotics.h"
#include "RoundPhases.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineResult.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PathText.h"
#include "app/shell/Progress.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "common/BackgroundRemoval.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

using Code = JobRunStateCode;

// CheckDiscStream waits 1000 ms after a poll that finds the drive not ready, so a waiting check
// lasts about a minute at most.
constexpr int kReadyPolls = 61;
constexpr int kMovePollMs = 500;
constexpr std::int32_t kDriveError = -10;
constexpr std::int32_t kTempFolderFull = -22;
constexpr std::int32_t kSkipReadErrors = 512;
// The lowest 32-bit value, which no speed factor can equal; SpeedText shows it as "Max".
constexpr std::int32_t kSpeedMax = static_cast<std::int32_t>(0x80000000u);
constexpr std::uint32_t kMagenta = 0xFF00FF;  // RGB(255,0,255) as 0x00BBGGRR
constexpr std::int32_t kFirstAudioFormat = 161;
constexpr std::int32_t kLastAudioFormat = 165;

constexpr char kBlankFirstMessage[] =
    "De invoerbak in een stream-taak moet als eerste een masterschijf bevatten.";
constexpr char kNoSpaceText[] =
    "Er is onvoldoende ruimte beschikbaar in de tijdelijke map voor de Disc-Capsule van de bron";
constexpr char kReloadQuestion[] =
    "De stream-taak %1 heeft het einde van de invoerbak bereikt. Als u wilt doorgaan, voegt u "
    "extra schijven toe en klikt u op Ja. Klik anders op Nee om de taak te voltooien.";

JobRecord& RecordOf(int slot) { return Jobs().Record(slot); }
JobRunState& StateOf(int slot) { return Jobs().RunState(slot); }
// A step that let messages run finds its job gone when the user closed it.
bool Gone(int slot) { return !Jobs().IsOpen(slot); }
// Gone is asked first, so the state of a closed job is not read.
bool Stopped(int slot) { return Gone(slot) || IsFlagSet(StateOf(slot).AbortRequested); }

// Progress by job slot. Entries are not erased when a job ends, so StreamProgressOf can still
// report on a finished run; StartStream resets the slot's entry.
std::map<int, StreamProgress>& Runs() {
  static std::map<int, StreamProgress> runs;
  return runs;
}
// Creates an empty entry for a slot that has none. Map elements keep their address when others are
// added, so the reference stays usable across calls.
StreamProgress& RunOf(int slot) { return Runs()[slot]; }

// Drive-table indexes of the job's recorders. Positions that hold no known drive are left out, so
// an index into this list need not be the position RecorderAt expects.
std::vector<int> JobRecorders(int slot) {
  const JobRecord& record = RecordOf(slot);
  std::vector<int> drives;
  for (int i = 0; i < record.RecorderCount && i < MaxJobRecorders; ++i)
    if (IsDrive(record.Recorders[i])) drives.push_back(record.Recorders[i]);
  return drives;
}

std::vector<std::int32_t> RecorderUnits(int slot) {
  std::vector<std::int32_t> units;
  for (int drive : JobRecorders(slot)) units.push_back(Drives()[drive].UnitId);
  return units;
}

// The position counts along the job's recorder list; the result is an index into the drive table,
// or -1 outside the list. The stored index is not checked here, so callers test it with IsDrive.
int RecorderAt(int slot, int position) {
  const JobRecord& record = RecordOf(slot);
  if (position < 0 || position >= record.RecorderCount || position >= MaxJobRecorders) return -1;
  return record.Recorders[static_cast<std::size_t>(position)];
}

// The scan treats the recorders as a ring: with three recorders 0 leads to 1 and 2 leads back to
// 0. The count is raised to at least 1 so that the remainder is never taken by zero.
int NextPosition(int slot, int position) {
  const int count = std::max(1, std::min(RecordOf(slot).RecorderCount, MaxJobRecorders));
  return (position + 1) % count;
}

// The first recorder alone decides whether the robot is told of the job's begin and end.
bool FirstRecorderRobotServed(int slot) {
  const int first = RecorderAt(slot, 0);
  return IsDrive(first) && Drives()[first].RobotIndex != 0;
}

void SetRoundRecorders(int slot, const std::vector<int>& drives) {
  JobRunState& state = StateOf(slot);
  // Entries beyond the count hold -1, so none of the previous round's recorders remain when the
  // new round is smaller.
  state.RoundRecorders.fill(-1);
  const std::size_t count = std::min<std::size_t>(drives.size(), MaxJobRecorders);
  std::copy_n(drives.begin(), count, state.RoundRecorders.begin());
  state.RoundRecorderCount = static_cast<std::int32_t>(count);
}

int PostMove(int slot, int drive, int action) {
  RoboticsInterface* robotics = Robotics();
  // Without robotics, an open job or a known drive the answer is 0. Callers count any answer but 1
  // as a move that was not accepted.
  if (!robotics || Gone(slot) || !IsDrive(drive)) return 0;
  return robotics->Robo_PostMoveDisc(Drives()[drive].UnitId, action, RecordOf(slot).RobotSet,
                                     kRobotJobMoveMode);
}

// Waits while any recorder of the job still has a move under way; false
// when the job was stopped or closed meanwhile.
bool WaitForJobMoves(int slot) {
  for (int drive : JobRecorders(slot)) {
    if (WaitForRobotMove(Drives()[drive].UnitId, kMovePollMs, slot) == kRobotWaitStopped)
      return false;
  }
  // Asked once more, because a stop can be flagged without any of the waits above reporting it.
  return !Stopped(slot);
}

std::string SpeedText(std::int32_t speed) {
  return speed == kSpeedMax ? std::string("Max") : std::to_string(speed) + "x";
}

std::string ActionText(int slot) {
  JobWindow* window = Jobs().Window(slot);
  return window && window->cmbAction() ? window->cmbAction()->currentText().toStdString() : "";
}

std::string SectorsText(int slot, std::int32_t sectors) {
  return RunOf(slot).masterIsAudio ? FormatSectorsAsTime(sectors, false)
                                   : FormatSectorsAsSize(sectors, false, false);
}

void EndStream(int slot, std::int32_t outcome);
void Scan(int slot);
void StartRoundPasses(int slot, const std::vector<int>& blanks);
void SetUpPass(int slot);

// --- The start and the round start ---

void LogStart(int slot) {
  const JobRecord& record = RecordOf(slot);
  std::string recorder;
  if (const int first = RecorderAt(slot, 0); IsDrive(first))
    recorder = Drives()[first].Name + " " + Drives()[first].Firmware;
  LogJobEvent(slot, 105,
              FormatText("Taak %1", slot) + " Gestart   <<<<<<< " + JobTypeName(slot) + " - " +
                  FormatText("%1 recorder(s)", record.RecorderCount) + " - " + recorder + " - " +
                  SpeedText(StateOf(slot).Speed) + " - " + ActionText(slot) + " >>>>>>>");
}

// The robot hears of the job; false when the job ended.
bool TellRobotTheJobBegins(int slot) {
  // A job whose first recorder has no robot, or a program without robotics, goes on without
  // asking.
  if (!FirstRecorderRobotServed(slot) || !Robotics()) return true;
  const std::vector<std::int32_t> units = RecorderUnits(slot);
  const int answer = Robotics()->Robo_JobBeginsOrEnds(units, RecordOf(slot).RecorderCount,
                                                      kRobotJobBegins);
  if (Gone(slot)) return false;
  if (answer == kRobotBeginWait || answer == kRobotBeginNow) {
    // Kept for LoadAndScan, which does the actual waiting. Any answer other than the two begin
    // codes ends the job here.
    StateOf(slot).RobotBeginWait = answer == kRobotBeginWait;
    return true;
  }
  EndStream(slot, kNoOutcome);
  return false;
}

// Loads one disc into each recorder of the round, then scans.
void LoadAndScan(int slot) {
  SetJobListStatus(slot, "", FormatText("Ronde %1 wordt gestart", StateOf(slot).Round));
  if (StateOf(slot).RobotBeginWait) {
    // Cleared before the wait, so that just the first round of the run spends it.
    StateOf(slot).RobotBeginWait = false;
    // Twelve steps of 1000 ms instead of one long wait, so a stop is noticed after a second at
    // most and not after twelve.
    for (int second = 0; second < 12; ++second) {
      if (IsFlagSet(StateOf(slot).AbortRequested)) return EndStream(slot, kOutcomeAbortedByUser);
      GoEventsHook(1000);
      if (Gone(slot)) return;
    }
  }
  const int loaded = WaitForBlankDiscs(slot, true);
  if (Gone(slot)) return;
  // Other answers go on to Scan, which checks each recorder itself and handles an empty bin there.
  if (loaded == kDiscWaitStopped || loaded == kDiscWaitRobotFailure)
    return EndStream(slot, kOutcomeAbortedByUser);
  Scan(slot);
}

void StartStream(int slot) {
  StopJobTimer(slot);
  RefreshEditCommands(slot);
  // This reference is not used past GoEventsHook below; the state is fetched anew once Gone has
  // shown that the job still exists.
  JobRunState& state = StateOf(slot);
  state.GoodCount = 0;
  state.DamagedCount = 0;
  state.MasterCount = 0;
  state.PauseCounter = 0;
  state.Round = 1;
  state.ErrorText.clear();
  state.HeldOutcome = kNoOutcome;
  state.RobotBeginWait = false;
  state.TestedBlanks.clear();
  // Clears the scan position and the blanks counted per master, which would otherwise carry over
  // from the slot's previous run into this run's summary.
  Runs()[slot] = StreamProgress{};
  LogStart(slot);
  GoEventsHook(0);
  if (Gone(slot)) return;
  if (!TellRobotTheJobBegins(slot)) return;
  // Scan tests exactly this path to learn whether a master has been read, so it must be set before
  // the first scan.
  StateOf(slot).RunImagePath = StreamMasterImagePath(slot);
  // A master image left behind by a run that never ended is no master of
  // this run: a blank first in the bin must not be recorded from it.
  DeleteStreamImages(slot);
  SetRoundRecorders(slot, JobRecorders(slot));
  LoadAndScan(slot);
}

void NextRound(int slot) {
  StopJobTimer(slot);
  // Failed robot moves end the job with HeldOutcome, so the previous round's engine result must
  // not linger in it.
  StateOf(slot).HeldOutcome = kNoOutcome;
  // While the job is paused this step ends here with RunState still NextRound, so a later tick
  // comes back to the same place.
  if (BlinkWhilePaused(slot)) return;
  if (IsFlagSet(StateOf(slot).AbortRequested)) return EndStream(slot, kOutcomeAbortedByUser);
  LoadAndScan(slot);
}

// --- The scan ---

void ReadMaster(int slot, int position);

// The robot rejects the recorder's disc and loads the next one of the bin in
// its place; false when the job ended.
bool ReplaceDisc(int slot, int drive) {
  if (PostMove(slot, drive, kRobotReject) != 1) {
    EndStream(slot, StateOf(slot).HeldOutcome);
    return false;
  }
  if (WaitForRobotMove(Drives()[drive].UnitId, kMovePollMs, slot) == kRobotWaitStopped) {
    if (!Gone(slot)) EndStream(slot, kOutcomeAbortedByUser);
    return false;
  }
  // The load is posted and not waited for: Scan checks the same recorder again, and
  // CheckDiscStream polls until the new disc is ready or the robot gives up.
  if (PostMove(slot, drive, kRobotLoadStreamDisc) != 1) {
    EndStream(slot, StateOf(slot).HeldOutcome);
    return false;
  }
  return true;
}

enum class BinEnd { Records, Resumes, Ended };

// The operator refilled the bin: one disc is loaded into each recorder from
// the one the bin ran out at up to the master's. Resumes when the scan goes
// on, Ended when the job ended, Records when the operator declined.
BinEnd Reload(int slot, int position) {
  for (;;) {
    const int answer =
        ShowMessage(FormatText(kReloadQuestion, slot), MbIconQuestion | MbYesNo);
    if (Gone(slot)) return BinEnd::Ended;
    if (answer != IdYes) return BinEnd::Records;
    // The walk starts at the recorder that came up empty and stops before the master position.
    // With three recorders, the bin empty at 2 and the master position at 1, recorders 2 and 0 are
    // loaded. When both positions are equal, the do-while loads the whole ring.
    int at = position;
    bool emptyAgain = false;
    do {
      const int drive = RecorderAt(slot, at);
      if (PostMove(slot, drive, kRobotLoadStreamDisc) != 1) {
        EndStream(slot, StateOf(slot).HeldOutcome);
        return BinEnd::Ended;
      }
      // Called to wait for the load. Whether the disc is a master or a blank does not matter yet,
      // because the resumed scan checks the recorder again.
      const int code = CheckDiscStream(slot, drive, true);
      if (Gone(slot)) return BinEnd::Ended;
      if (code == kStreamStopped) {
        EndStream(slot, kOutcomeAbortedByUser);
        return BinEnd::Ended;
      }
      // The refill was too small; the inner loop is left and the operator is asked again.
      if (code == kStreamNoDisc) {
        emptyAgain = true;
        break;
      }
      at = NextPosition(slot, at);
    } while (at != RunOf(slot).masterPosition);
    if (!emptyAgain) return BinEnd::Resumes;
  }
}

// The bin is empty (at the position given): the blanks found are the last
// round, unless the operator refills the bin. True when the scan goes on.
bool EndOfBin(int slot, int position, const std::vector<int>& blanks) {
  // In any other mode nobody is asked, and the empty bin leads straight to the last round.
  if (RecordOf(slot).StreamBinMode == 1) {
    const BinEnd end = Reload(slot, position);
    if (end == BinEnd::Ended) return false;
    if (end == BinEnd::Resumes) return true;
  }
  // Nothing is left to record. Completed lets JudgeStreamOutcome decide from the disc counts, so a
  // run without a single good copy still ends as failed.
  if (blanks.empty()) {
    EndStream(slot, kOutcomeCompleted);
    return false;
  }
  // Recording must not start while the robot is still moving a disc at one of the job's recorders.
  if (!WaitForJobMoves(slot)) {
    if (!Gone(slot)) EndStream(slot, kOutcomeAbortedByUser);
    return false;
  }
  // Tells EndRound to end the job instead of setting up another round. The false below means that
  // the round has taken over, not that something failed.
  RunOf(slot).masterPosition = kLastRoundPosition;
  StartRoundPasses(slot, blanks);
  return false;
}

void Scan(int slot) {
  StateOf(slot).RunState = Code::RoundStart;
  ShowJobProgressText(slot, 0, "Bezig met wachten totdat station gereed is...");
  std::vector<int> blanks;
  // The scan starts at an unread master found earlier, at the recorder after the last master read,
  // or at 0. A full turn of the ring without a master ends it.
  int position = RunOf(slot).masterPosition;
  for (;;) {
    // The operator's Stop ends a scan that waits for its drives.
    if (Stopped(slot)) return Gone(slot) ? void() : EndStream(slot, kOutcomeAbortedByUser);
    const int drive = RecorderAt(slot, position);
    const int code = CheckDiscStream(slot, drive, true);
    if (Gone(slot)) return;
    switch (code) {
      case kStreamStopped:
        return EndStream(slot, kOutcomeAbortedByUser);
      case kStreamMaster:
        // Remembered so that the next scan starts here. With recorders holding blank, blank,
        // master, the first two are recorded from the current image and position 2 is kept; the
        // next scan meets the master with no blanks gathered and reads it.
        RunOf(slot).masterPosition = position;
        // The blanks found go first; the master is read at the next scan.
        if (!blanks.empty()) return StartRoundPasses(slot, blanks);
        return ReadMaster(slot, position);
      case kStreamBlank:
        // The image on disk is the sign that this run has read a master. Without it there is
        // nothing to record on the blank.
        if (!std::filesystem::exists(StateOf(slot).RunImagePath)) {
          ShowMessage(kBlankFirstMessage, MbIconInformation);
          if (Gone(slot)) return;
          LogJobEvent(slot, 212,
                      JobPrefix(slot) +
                          " - Fout: De invoerbak bevatte niet als eerste een masterschijf");
          return EndStream(slot, kOutcomeCompleted);
        }
        blanks.push_back(drive);
        break;
      case kStreamRefused:
      case kStreamDiscInfoFailed:
        if (!ReplaceDisc(slot, drive)) return;
        continue;  // the same recorder again, with the bin's next disc
      case kStreamNoDisc:
        if (!EndOfBin(slot, position, blanks)) return;
        continue;  // the bin was refilled: this recorder again
      // What remains is kStreamNotReady, which a check that waits does not return.
      default:
        break;
    }
    position = NextPosition(slot, position);
    if (position != RunOf(slot).masterPosition) continue;
    // Every recorder holds a blank.
    RunOf(slot).masterPosition = 0;
    return StartRoundPasses(slot, JobRecorders(slot));
  }
}

// --- Reading a master ---

void ClearRecorderStatuses(int slot) {
  for (int drive : JobRecorders(slot)) SetDriveStatus(drive, "");
}

void ReadMaster(int slot, int position) {
  qz::QzEngineClient* engine = RecordingEngine();
  const int drive = RecorderAt(slot, position);
  if (!engine || !IsDrive(drive)) {
    CheckEngineResult(QZ_ERR_FAILED, slot);
    return EndStream(slot, kOutcomeCompleted);
  }
  // The previous master's image goes before the new one is written. Scan has recorded the blanks
  // gathered so far by then, since it starts their round before it reads a master.
  DeleteStreamImages(slot);
  Drives()[drive].UseState = kDriveFree;
  const std::int32_t handle = StateOf(slot).EngineHandle;
  const DiscInfo master = GetDiscInfo(*engine, handle, drive, std::string(), false);
  Drives()[drive].UseState = kDriveInUseGood;
  // Both ends of the range count as audio. The flag decides whether progress is shown as playing
  // time or as size.
  RunOf(slot).masterIsAudio =
      master.format >= kFirstAudioFormat && master.format <= kLastAudioFormat;
  JobEngineState().progressShowsTimes = RunOf(slot).masterIsAudio;
  LogJobEvent(slot, 112, JobPrefix(slot) + " Master: " + master.text);
  GoEventsHook(500);
  if (Gone(slot)) return;

  const std::string& image = StateOf(slot).RunImagePath;
  // Checked before the read starts, so a master that cannot fit fails at once and not partway
  // through. Free space equal to the need is enough.
  const std::int64_t freeKB = UtilityLibrary::Instance().VolumeFreeKB(Settings().TempFolder);
  if (freeKB < master.totalKB) {
    LogJobEvent(slot, 121, JobPrefix(slot) + " - Fout: " + kNoSpaceText);
    // Completed leaves the verdict to the counts: copies from earlier masters keep their result,
    // while a run without a good copy ends as failed.
    return EndStream(slot, kOutcomeCompleted);
  }
  const std::int32_t unit = Drives()[drive].UnitId;
  const std::int32_t readFlags = SourceReadFlags(master.format);
  std::int32_t format = 0, discType = 0, tracks = 0, used = 0, free = 0, serial = 0, capacity = 0,
               media = 0;
  // The checks run in order, so the image is not started unless the disc information was read. The
  // save is just started here; PollMasterRead follows it from the timer until the engine stops
  // running.
  if (!CheckEngineResult(engine->QzDiscInfo(handle, unit, readFlags, &format, &discType, &tracks,
                                            &used, &free, &serial, &capacity, &media),
                         slot) ||
      !CheckEngineResult(
          engine->QzSaveDiscImage(handle, unit, image.c_str(), RecordOf(slot).ReadSpeed,
                                  Settings().ReadErrorMode == 1 ? kSkipReadErrors : 0),
          slot)) {
    return Gone(slot) ? void() : EndStream(slot, kOutcomeCompleted);
  }
  ShowJobProgressText(slot, kMagenta, "Schijfinfo en geometrie worden gelezen...");
  // Set before the timer is armed, so that the first tick is sent to PollMasterRead.
  StateOf(slot).RunState = Code::ReadingSource;
  GoEventsHook(1000);
  if (Gone(slot)) return;
  ClearRecorderStatuses(slot);
  SetDriveStatus(drive, "Bezig met lezen");
  // Armed last: a tick inside the wait above would find the read's drive
  // statuses cleared behind it.
  SetJobTimer(slot, 1000);
}

// The master is read: the robot takes it to the output and loads the bin's
// next disc into its recorder; then the scan goes on after it.
void AfterMasterRead(int slot) {
  GoEventsHook(1000);
  if (Gone(slot)) return;
  JobRunState& state = StateOf(slot);
  // Raised after a successful read only, which is why the failure text in PollMasterRead names the
  // master being read as the count plus 1.
  ++state.MasterCount;
  // One entry per master, however many the bin holds.
  RunOf(slot).blanksPerMaster.resize(static_cast<std::size_t>(state.MasterCount), 0);
  const int position = RunOf(slot).masterPosition;
  const int drive = RecorderAt(slot, position);
  SetDriveStatus(drive, "");
  if (!WaitForJobMoves(slot)) return Gone(slot) ? void() : EndStream(slot, kOutcomeAbortedByUser);
  ShowJobProgressText(slot, 0, "Bezig met opnieuw laden schijfstation voor master...");
  // The two moves run strictly one after the other, because the recorder must be empty before the
  // next disc can be loaded.
  for (const auto& [status, action] : {std::pair{"Bezig met ontladen", kRobotUnloadGood},
                                       std::pair{"Bezig met laden", kRobotLoadStreamDisc}}) {
    SetDriveStatus(drive, status);
    if (PostMove(slot, drive, action) != 1) return EndStream(slot, StateOf(slot).HeldOutcome);
    // A load the robot gives up is the empty bin, which the scan finds.
    if (WaitForRobotMove(Drives()[drive].UnitId, kMovePollMs, slot) == kRobotWaitStopped)
      return Gone(slot) ? void() : EndStream(slot, kOutcomeAbortedByUser);
  }
  SetDriveStatus(drive, "");
  // The recorder just reloaded is scanned last, since its disc left the bin after those in the
  // others. With three recorders and the master at 1, the order is 2, 0, 1.
  RunOf(slot).masterPosition = NextPosition(slot, position);
  Scan(slot);
}

std::string MasterReadFailure(int slot, std::int32_t unitStatus, int drive) {
  // The drive's own error text is fetched for this one code; any other status is shown as its
  // number.
  if (unitStatus == kDriveError) return LastErrorText(StateOf(slot).EngineHandle, drive);
  return std::to_string(unitStatus);
}

void PollMasterRead(int slot) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return EndStream(slot, kNoOutcome);
  JobRunState& state = StateOf(slot);
  std::int32_t done = 0, total = 0;
  // An abort is passed to the engine as 1 with the status request, and polling goes on until the
  // engine reports that it no longer runs. The job therefore ends after the read has really
  // stopped.
  const std::int32_t running = engine->QzRunningStatus(
      state.EngineHandle, IsFlagSet(state.AbortRequested) ? 1 : 0, &done, &total);
  state.HeldOutcome = running;
  if (ProgressBox* bar = state.ProgressBar)
    DrawProgress(*bar, done, total,
                 "Master: " + SectorsText(slot, done) + " van " + SectorsText(slot, total));
  if (running == kEngineRunning) return;

  // The steps below let messages run, and a tick arriving then would enter this function a second
  // time, because RunState is still ReadingSource.
  StopJobTimer(slot);
  const int drive = RecorderAt(slot, RunOf(slot).masterPosition);
  std::int32_t unitStatus = 0;
  if (IsDrive(drive))
    unitStatus = engine->QzUnitStatus(state.EngineHandle, Drives()[drive].UnitId, &done, &total);
  // Tested before the unit status, so that a read cut short by the user is not logged as a failed
  // master.
  if (IsFlagSet(state.AbortRequested)) return EndStream(slot, kOutcomeAbortedByUser);
  if (unitStatus < 0) {
    LogJobEvent(slot, 313,
                JobPrefix(slot) + " - Fout: " +
                    FormatText3("Fout %1 tijdens het opbouwen van de Disc-Capsule van de master %2",
                                MasterReadFailure(slot, unitStatus, drive),
                                state.MasterCount + 1, ""));
    return EndStream(slot, running);
  }
  // Must come before the general test for negative results, which would also catch -22 and end the
  // job without this text and event.
  if (running == kTempFolderFull) {
    state.ErrorText = kNoSpaceText;
    LogJobEvent(slot, 359, JobPrefix(slot) + ", " + state.ErrorText);
    return EndStream(slot, kTempFolderFull);
  }
  if (running < 0) return EndStream(slot, running);
  AfterMasterRead(slot);
}

// --- The round ---

std::string MediaMaker(int slot) {
  // The code stored by CheckDiscStream for the last blank is tried first. If it names no maker,
  // the media identifier is read from the round's first drive, up to four times with 500 ms
  // between.
  if (const std::string maker = MediaMakerName(StateOf(slot).AtipCode); !maker.empty())
    return maker;
  const std::vector<int> drives = RoundDrives(slot);
  if (drives.empty()) return "";
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::string id = ReadDvdMediaId(Drives()[drives.front()].UnitId);
    if (!id.empty()) return id;
    GoEventsHook(500);
    // An empty text may thus mean a closed job, so the caller asks Gone before using it.
    if (Gone(slot)) return "";
  }
  return "";
}

std::string RoundAndMaster(int slot) {
  return FormatText("Ronde %1", StateOf(slot).Round) + " " +
         FormatText("Master %1", StateOf(slot).MasterCount);
}

void StartRoundPasses(int slot, const std::vector<int>& blanks) {
  GoEventsHook(1000);
  if (Gone(slot)) return;
  // Must come before the calls below that work on the round's drives.
  SetRoundRecorders(slot, blanks);
  JobRunState& state = StateOf(slot);
  std::vector<std::int32_t>& perMaster = RunOf(slot).blanksPerMaster;
  // The blanks are credited to the master read last: with MasterCount 2 they are added to entry 1.
  // Rounds of 3 and 1 blanks under the same master add up to 4.
  if (state.MasterCount > 0 && static_cast<std::size_t>(state.MasterCount) <= perMaster.size())
    perMaster[static_cast<std::size_t>(state.MasterCount - 1)] += state.RoundRecorderCount;
  std::string text = JobPrefix(slot) + " " + RoundAndMaster(slot) + " Gestart - " +
                     FormatText("%1 recorder(s)", state.RoundRecorderCount);
  const std::string maker = MediaMaker(slot);
  if (Gone(slot)) return;
  if (!maker.empty()) text += " - " + FormatText("%1 schijf/schijven", maker);
  LogJobEvent(slot, 106, text);
  GoEventsHook(0);
  if (Gone(slot)) return;
  for (int drive : RoundDrives(slot)) {
    SetDriveStatus(drive, "");
    // SetUpPass skips drives by their state, so marks left by the previous round are cleared
    // before the first pass.
    Drives()[drive].UseState = kDriveFree;
  }
  SetUpPass(slot);
}

void LockRound(int slot, bool lock) {
  // Applies to the round's whole set, including drives that dropped out after an earlier pass, so
  // unlocking reaches the same drives as locking.
  if (qz::QzEngineClient* engine = RecordingEngine()) {
    for (int drive : RoundDrives(slot))
      engine->QzLockUnit(StateOf(slot).EngineHandle, Drives()[drive].UnitId, lock ? -1 : 0);
  }
}

void EndPass(int slot, std::int32_t running);

void SetUpPass(int slot) {
  JobRunState& state = StateOf(slot);
  const JobRecord& record = RecordOf(slot);
  std::vector<std::int32_t> units;
  for (int drive : RoundDrives(slot)) {
    // A drive marked above kDriveInUseGood takes no further part in the round, so a later pass
    // runs on the remaining units only.
    if (Drives()[drive].UseState > kDriveInUseGood) continue;
    Drives()[drive].UseState = kDriveInUseGood;
    units.push_back(Drives()[drive].UnitId);
  }
  PhaseChoice choice;
  // Not a verifying round: the discs count as the record pass left them.
  if (!BeginNextPass(slot, record.Action, record.VerifyEvery, state, choice))
    return EndPass(slot, kOutcomeCompleted);
  // Mode 1 asks for the protection at any number of units, mode 2 just for a single one: with mode
  // 2 and two units the flag stays off. The job's first recorder must also report a link
  // technology.
  const bool protect =
      Settings().BurnProofMode == 1 || (Settings().BurnProofMode == 2 && units.size() == 1);
  const int first = RecorderAt(slot, 0);
  if (protect && IsDrive(first) && Drives()[first].LinkTech != 0)
    state.PhaseFlags |= kFlagUnderrunProtection;

  qz::QzEngineClient* engine = RecordingEngine();
  // Locked before the write starts; a failed start unlocks again below, and a finished pass
  // unlocks in EndPass.
  LockRound(slot, true);
  const std::int32_t started =
      engine ? engine->QzWriteImage(state.EngineHandle, static_cast<std::int32_t>(units.size()),
                                    units.data(), state.Speed, state.PhaseFlags,
                                    Settings().CacheBuffers, state.RunImagePath.c_str())
             : QZ_ERR_FAILED;
  if (!CheckEngineResult(started, slot)) {
    // Asked after the failed start, since the job may have been closed while the error was
    // reported.
    if (Gone(slot)) return;
    LockRound(slot, false);
    return EndStream(slot, StateOf(slot).HeldOutcome);
  }
  if (Gone(slot)) return;
  SetJobListStatus(slot, "", FormatText("Ronde %1", StateOf(slot).Round));
  for (int drive : RoundDrives(slot)) SetDriveStatus(drive, StateOf(slot).PhaseText);
  // The chosen phase doubles as the run state, by which TimerStream sends the ticks to WatchPass
  // and EndPass tells which pass has ended. It has to be set before the timer is armed.
  StateOf(slot).RunState = static_cast<Code>(choice.phase);
  JobEngineState().progressLastDone = 0;
  SetJobTimer(slot, 1000);
}

void EndRound(int slot, int good, int damaged, std::int32_t running);

void EndPass(int slot, std::int32_t running) {
  // Stopped first, because the waits below let messages run and a further tick would watch a pass
  // that is already over.
  StopJobTimer(slot);
  if (StateOf(slot).PhaseFlags == kFlagVerify) {
    GoEventsHook(1000);
    if (Gone(slot)) return;
  }
  LockRound(slot, false);
  JobRunState& state = StateOf(slot);
  // A failed or aborted engine run says nothing good about any single disc, so the round's drives
  // are all marked as failed.
  const bool allDamaged = running < 0 || IsFlagSet(state.AbortRequested);
  // Counted afresh from the drive states after each pass. Just the last pass of a round hands its
  // counts to EndRound, so a disc is not counted twice.
  int good = 0;
  int damaged = 0;
  for (int drive : RoundDrives(slot)) {
    DriveInfo& info = Drives()[drive];
    if (allDamaged) info.UseState = kDriveInUseFailed;
    if (info.UseState == kDriveInUseGood) {
      SetDriveStatus(drive, "OK");
      ++good;
    } else if (info.UseState == kDriveInUseFailed) {
      ++damaged;
    }
  }
  const Code pass = state.RunState;
  const bool morePasses = IsFlagSet(state.MorePhases) && !IsFlagSet(state.AbortRequested);
  // A test pass must be flawless to go on, while a record pass needs one good disc. Of three
  // recorders, one failure in testing ends the passes; one failure in recording lets the two good
  // discs go on.
  if (morePasses &&
      ((pass == Code::Testing && damaged == 0) || (pass == Code::Recording && good > 0))) {
    CloseTraysAndWait(slot, pass == Code::Testing ? 1 : 2);
    if (Gone(slot)) return;
    // A stop during the wait for the trays falls through, so the round is still closed and its
    // discs are disposed of.
    if (!IsFlagSet(StateOf(slot).AbortRequested)) return SetUpPass(slot);
  }
  // MorePhases being set means recording was still to follow; a job that just tests keeps its good
  // count. With three blanks of which one fails, good drops from 2 to 0 and damaged stays 1.
  if (pass == Code::Testing && IsFlagSet(StateOf(slot).MorePhases)) {
    // A round whose test pass failed recorded nothing: the blanks that
    // passed the test are no copies, and none goes to the output with the
    // copies.
    for (int drive : RoundDrives(slot))
      if (Drives()[drive].UseState == kDriveInUseGood) Drives()[drive].UseState = kDriveInUseFailed;
    good = 0;
  }
  EndRound(slot, good, damaged, running);
}

void EndRound(int slot, int good, int damaged, std::int32_t running) {
  JobRunState& state = StateOf(slot);
  state.GoodCount += good;
  state.DamagedCount += damaged;
  std::string text = JobPrefix(slot) + " " + RoundAndMaster(slot) + " Beëindigd - " +
                     FormatText("%1 goede schijf/schijven", good);
  if (damaged > 0) text += ", " + FormatText("%1 beschadigde schijf/schijven", damaged);
  LogJobEvent(slot, damaged == 0 ? 108 : 208, text);
  if (JobExecutionHooks().logSave) JobExecutionHooks().logSave();
  SetJobListStatus(slot, "", FormatText("Ronde %1 wordt beëindigd", state.Round));
  ShowJobProgressText(slot, 0, "Bezig met wachten totdat station is ontladen...");
  // Relies on the drive states EndPass left, so those must be final by now.
  const int disposed = DisposeRecordedDiscs(slot, true);
  if (Gone(slot)) return;
  if (disposed == kDisposalFailed) return EndStream(slot, kOutcomeAbortedByUser);
  // An aborted round passes on the engine's own result as the outcome. This test comes after the
  // disposal, so the discs have left the recorders first.
  if (IsFlagSet(StateOf(slot).AbortRequested)) return EndStream(slot, running);
  if (RunOf(slot).masterPosition == kLastRoundPosition) return EndStream(slot, kOutcomeCompleted);
  // Makes NextRound stop at its pause check before it loads anything.
  if (Settings().PauseAfterRound == 1) StateOf(slot).PauseCounter = 1;
  ShowJobProgressText(slot, 0, "");
  // Raised only when another round really follows; the exits above leave it at the last round run.
  ++StateOf(slot).Round;
  StateOf(slot).RunState = Code::NextRound;
  // The next round stops the timer at once; a pause is its own blinking timer.
  SetJobStepTimer(slot, 2000);
}

void WatchPass(int slot) {
  const std::int32_t running = WatchPhase(slot, PhaseLogStyle::Stream);
  // A pass that is still running, or a job closed meanwhile, needs nothing more on this tick.
  if (running == kEngineRunning || Gone(slot)) return;
  EndPass(slot, running);
}

// --- The end ---

void FreeRecorders(int slot) {
  // Covers the job's recorders and not just the round's, since a reading master or an idle
  // recorder may also carry a status.
  for (int drive : JobRecorders(slot)) {
    SetDriveStatus(drive, "");
    Drives()[drive].UseState = kDriveFree;
  }
  if (ProgressBox* bar = StateOf(slot).ProgressBar) DrawProgress(*bar, -1, 0, "");
}

void EndStream(int slot, std::int32_t outcome) {
  if (Gone(slot)) return;
  StopJobTimer(slot);
  JobRunState& state = StateOf(slot);
  // Judged first, because the run state, the log line, the list status and the message to the
  // robot all depend on the result.
  const JobResult result = JudgeStreamOutcome(outcome, state.GoodCount, state.DamagedCount);
  state.RunState = static_cast<Code>(result.runState);
  SignalJobResult(result);
  LogJobEvent(slot, result.event,
              FormatText("Taak %1", slot) + " " + result.text +
                  StreamSummary(RunOf(slot).blanksPerMaster, state.GoodCount, state.DamagedCount));
  DeleteStreamImages(slot);
  // The recorders must be free before the next queued job is started below, as it may want the
  // same drives.
  FreeRecorders(slot);
  RefreshJobCommands(slot, JobCommandsIdle);
  if (JobWindow* window = Jobs().Window(slot)) window->JobEnableDisable(true);
  SetJobListStatus(slot, " ", result.text);
  RefreshEditCommands(slot);
  // The robot hears of the end before the next job of the queue begins on it.
  if (FirstRecorderRobotServed(slot) && Robotics()) {
    Robotics()->Robo_JobBeginsOrEnds(
        RecorderUnits(slot), RecordOf(slot).RecorderCount,
        result.runState == 4 ? kRobotJobAbortedByUser : kRobotJobEnds);
  }
  StartNextQueuedJob(slot);
  if (JobExecutionHooks().logSave) JobExecutionHooks().logSave();
}

// The drive's readiness tells of a disc in it, ready or settling.
bool HoldsDisc(std::int32_t ready) {
  return ready == QZ_READY || ready == QZ_BECOMING_READY || ready == QZ_ASK_AGAIN;
}

}  // namespace

int CheckDiscStream(int slot, int drive, bool wait) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine || !IsDrive(drive)) return kStreamNoDisc;
  // Opened for the length of the check and closed at the end, which is why the loop is left by
  // break and not by return. The queries themselves use the program's handle.
  const std::int32_t own = engine->QzOpenHandle();
  if (!CheckEngineResult(own, slot)) return kStreamNoDisc;
  const std::int32_t unit = Drives()[drive].UnitId;
  const std::int32_t handle = Drives().ProgramHandle;
  // Also the answer when the polls run out: a disc that does not become ready in time is treated
  // as refused, and Scan has the robot replace it.
  int code = kStreamRefused;
  for (int poll = 0; poll < kReadyPolls; ++poll) {
    const bool gaveUp =
        Robotics() && Robotics()->Robo_CheckMoveDisc(unit) == kRobotMoveFailed;
    std::int32_t ready = engine->QzUnitReady(handle, unit);
    // Asked a second time at once before the drive counts as not ready.
    if (ready != QZ_READY) ready = engine->QzUnitReady(handle, unit);
    // The robot answers every unit with "gave up" for a while once one load
    // found the bin empty: a disc loaded before that is still recorded.
    if (gaveUp && !HoldsDisc(ready)) {
      SetDriveStatus(drive, "");
      code = kStreamNoDisc;
      break;
    }
    if (ready == QZ_READY) {
      SetDriveStatus(drive, "Gereed");
      std::int32_t format = 0, discType = 0, tracks = 0, used = 0, free = 0, serial = 0,
                   capacity = 0, media = 0;
      if (engine->QzDiscInfo(handle, unit, 0, &format, &discType, &tracks, &used, &free, &serial,
                             &capacity, &media) != 1) {
        code = kStreamDiscInfoFailed;
      } else if (format != kFormatBlank) {
        SetDriveStatus(drive, "Master");
        // The code describes blank media, so it is cleared for a disc that already holds content.
        StateOf(slot).AtipCode = 0;
        code = kStreamMaster;
      } else if (IsMediaCodeRejected(media)) {
        SetDriveStatus(drive, "Ongeldige OSJ");
        GoEventsHook(1000);
        // The wait let messages run, so the drive index is tested again before it is used.
        if (IsDrive(drive)) SetDriveStatus(drive, "");
        code = kStreamRefused;
      } else {
        SetDriveStatus(drive, "Gereed, Leeg");
        StateOf(slot).AtipCode = media;
        code = kStreamBlank;
      }
      break;
    }
    // Without waiting, a single poll settles the answer.
    if (!wait) {
      code = kStreamNotReady;
      break;
    }
    GoEventsHook(1000);
    // Covers a closed job as well, so callers must ask Gone before they act on the code.
    if (Stopped(slot)) {
      code = kStreamStopped;
      break;
    }
  }
  // Fetched again, because the engine may have gone while messages ran during the polls.
  if (qz::QzEngineClient* again = RecordingEngine()) again->QzCloseHandle(own);
  return code;
}

void TimerStream(int slot) {
  if (Gone(slot)) return;
  // A tick runs one step, which either leaves the timer running or stops it and sets what comes
  // next.
  switch (StateOf(slot).RunState) {
    case Code::Starting:
      return StartStream(slot);
    case Code::NextRound:
      return NextRound(slot);
    case Code::ReadingSource:
      return PollMasterRead(slot);
    case Code::Testing:
    case Code::Recording:
    case Code::Verifying:
      return WatchPass(slot);
    default:
      // A state without a step of its own, such as that of an ended job, needs no further ticks.
      StopJobTimer(slot);
      return;
  }
}

std::string StreamMasterImagePath(int slot) {
  // The slot number in the name keeps the images of jobs running side by side apart: slot 3 gets
  // ~QzJ3St.dcp.
  return AddBackslash(Settings().TempFolder) + FormatText("~QzJ%1St.dcp", slot);
}

// The job goes on while a master's image of hundreds of megabytes is being
// deleted: its name is free at once.
void DeleteStreamImages(int slot) {
  namespace fs = std::filesystem;
  // Removed by its exact name first; the search below adds other files of the slot, such as
  // ~QzJ1St2.dcp for slot 1.
  RemoveInBackground(StreamMasterImagePath(slot));
  // "St" follows the slot, so slot 1 never matches the images of slots 10 to 19.
  const std::regex name("~QzJ" + std::to_string(slot) + "St.*\\.dcp", std::regex::icase);
  // With an error code a temporary folder that cannot be opened yields an empty loop instead of an
  // exception.
  std::error_code error;
  // Collected first and removed afterwards, so the folder is not changed while it is being listed.
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(Settings().TempFolder, error)) {
    if (std::regex_match(entry.path().filename().string(), name) && !entry.is_directory(error))
      found.push_back(entry.path());
  }
  for (const fs::path& path : found) RemoveInBackground(path.string());
}

std::string StreamSummary(const std::vector<std::int32_t>& blanksPerMaster, std::int32_t good,
                          std::int32_t damaged) {
  std::string summary =
      "  <<<<<<< " + FormatText("%1 master(s)", static_cast<std::int32_t>(blanksPerMaster.size()));
  if (!blanksPerMaster.empty()) {
    // The text so far goes in as %1 of the next template. Blanks 3 and 4, 6 good and 1 damaged
    // give "2 master(s) (3+4 lege schijf/schijven volgden) - 6 goede schijf/schijven, 1
    // beschadigde schijf/schijven" between the arrows. Without masters the bracket is left out.
    std::string counts = summary + " (";
    for (std::size_t i = 0; i < blanksPerMaster.size(); ++i)
      counts += (i == 0 ? "" : "+") + std::to_string(blanksPerMaster[i]);
    summary = FormatText("%1 lege schijf/schijven volgden", counts) + ")";
  }
  summary += " - " + FormatText("%1 goede schijf/schijven", good);
  if (damaged > 0) summary += ", " + FormatText("%1 beschadigde schijf/schijven", damaged);
  return summary + " >>>>>>>";
}

JobResult JudgeStreamOutcome(std::int32_t outcome, std::int32_t good, std::int32_t damaged) {
  // Only a completed run is judged by its counts: 5 good and 0 damaged give event 109, 4 good and
  // 1 damaged give 202, no good disc gives 301. For other outcomes the counts play no part.
  if (outcome == kOutcomeCompleted) {
    if (good >= 1 && damaged == 0) return {"Met succes voltooid", 109, 1};
    if (good >= 1) return {"Voltooid, maar met fouten", 202, 2};
    return {"Afgebroken met fouten", 301, 3};
  }
  if (outcome == kOutcomeAbortedByUser) return {"Afgebroken door gebruiker", 201, 4};
  return {"Afgebroken met fouten", 312, 3};
}

std::string StreamJobRefusal(int slot) {
  // An empty answer at the end means the job may start; otherwise the text is the reason to show.
  if (!Robotics() || !RoboticsConnected())
    return "Een stream-taak laat alle schijven door een robot verplaatsen, maar er is geen "
           "robotica geladen.";
  // Here each recorder must be served by a robot, not just the first, because discs are loaded and
  // unloaded at all of them.
  for (int drive : JobRecorders(slot)) {
    if (Drives()[drive].RobotIndex == 0)
      return FormatText(
          "Een stream-taak laat alle schijven door een robot verplaatsen, maar station %1 wordt "
          "niet door een robot bediend.",
          DriveDisplayName(Drives()[drive]));
  }
  return "";
}

// A slot that has not run yet yields an empty record. The reference stays valid and shows the new
// run once StartStream resets the entry.
const StreamProgress& StreamProgressOf(int slot) { return RunOf(slot); }

}  // namespace velto
