#pragma once
// The run-time state of one job slot: what the job is doing, its counters
// and the values its run has worked out. It is never stored; a job file
// holds the JobRecord alone.

#include <QPointer>

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/JobRecord.h"
#include "app/shell/Progress.h"

namespace velto {

// The values of JobRunState::RunState. The codes are ordered: below 10 the
// job can be edited and started, 10 is queued, above 10 it runs. The final
// codes 1 to 4 stay until the job is started again.
enum class JobRunStateCode : std::int32_t {
  Idle = 0,
  Succeeded = 1,
  DoneWithErrors = 2,
  AbortedWithErrors = 3,
  AbortedByUser = 4,
  Queued = 10,
  Starting = 11,
  NextRound = 12,
  ReadingSource = 13,
  RoundStart = 21,
  WaitingForDiscs = 22,
  Unloading = 23,
  PrinterBusy = 24,
  PausedOrStandby = 27,
  Testing = 31,
  Recording = 32,
  Verifying = 33,
};

inline bool IsQueuedState(JobRunStateCode code) { return code == JobRunStateCode::Queued; }
inline bool IsActiveState(JobRunStateCode code) { return code > JobRunStateCode::Queued; }
inline bool IsEditableState(JobRunStateCode code) { return code < JobRunStateCode::Queued; }

// The job list's words for a final state or the queue ("Met succes
// voltooid", "In wachtrij", "Actief"); "" for the codes of a running step.
std::string RunStateText(JobRunStateCode code);

struct JobRunState {
  std::string JobPath;  // the job file, or the untitled name while Untitled
  std::int16_t Untitled = 0;
  std::int16_t Modified = 0;
  std::int32_t EngineHandle = 0;
  std::int32_t ImageHandle = 0;
  JobRunStateCode RunState = JobRunStateCode::Idle;
  // 0 not paused; Pause sets 1 and the engine counts it up while it blinks.
  std::int32_t PauseCounter = 0;
  std::int16_t AbortRequested = 0;
  // Start extracts the job's tracks of audio CDs before the job runs; Stop
  // reaches that extraction too.
  bool Prefetching = false;
  std::int32_t RoundRecorderCount = 0;
  std::array<std::int32_t, MaxJobRecorders> RoundRecorders{};
  std::int32_t PhaseFlags = 0;
  std::string PhaseText;
  std::int16_t MorePhases = 0;
  std::int32_t Speed = 0;
  std::string RunImagePath;
  std::string VolumeText;
  std::int32_t AtipCode = 0;
  std::int32_t DiscType = 0;
  std::int32_t SizeSectors = 0;
  std::int32_t SourceSessions = 0;
  std::int32_t EstimateSeconds = 0;
  std::int32_t SourceFormat = 0;
  std::int32_t SourceDiscType = 0;
  std::int32_t FreeSectors = 0;
  std::int32_t WritableStart = 0;
  std::int32_t CopiesLeft = 0;
  std::int32_t Round = 0;
  std::int32_t MasterCount = 0;
  std::int32_t GoodCount = 0;
  std::int32_t DamagedCount = 0;
  std::string ErrorText;
  std::string BadNames;
  std::int32_t PrintCounter = 0;
  std::int32_t PrintRound = 0;
  std::int32_t PrintBatch = 0;
  std::int32_t FolderCount = 0;
  std::int32_t FileCount = 0;
  std::int32_t DataKB = 0;
  std::string TempDbPath;
  std::string TempCaPath;
  // The picture box the engine draws the run's progress in: the job
  // window's pgrPlus, or the wizard's while the wizard runs the job. Empty
  // once that window is gone.
  QPointer<ProgressBox> ProgressBar;
  std::int32_t StartTick = 0;
  // The outcome the job ends with when a step ends it without naming one:
  // the engine's last running status of the phase, or what a set-up step
  // set (kNoOutcome: none).
  std::int32_t HeldOutcome = 0;
  // The robotics interface asked for its 12-second wait before the next
  // round starts. Kept per job, so one job's begin never delays another's.
  bool RobotBeginWait = false;
  // The job waits in run state 27 because it pauses after a round, not as a
  // server job's standby: its timer resumes its rounds.
  bool PausedAfterRound = false;
  // The job holds the engine reservation of its drives (queued or running).
  // Only a job that took them gives them back.
  bool DrivesReserved = false;
  // Where a disposal of recorded discs stands while it waits for the
  // printer: the position in RoundRecorders and the discs sent towards the
  // printer in this round.
  std::int32_t DisposalIndex = 0;
  std::int32_t DisposalPrinterCount = 0;
  // Recorders (drive-table indexes) holding a disc that a round of this run
  // only tested before it ended: still blank, so it stays for the next
  // round that uses the recorder and is never filed as a copy.
  std::vector<int> TestedBlanks;
};

// The job ends with no outcome set: judged "Afgebroken met fouten".
constexpr std::int32_t kNoOutcome = INT32_MIN;
// The job ran to an end; its counts decide the result.
constexpr std::int32_t kOutcomeCompleted = 1;
// The user stopped the job.
constexpr std::int32_t kOutcomeAbortedByUser = 81;

// Clears the fields a fresh slot starts without; the values a run works out
// for itself are kept until the next run sets them.
void ClearJobRunState(JobRunState& state);

// AbortRequested and the other 16-bit flags hold -1 for true.
constexpr std::int16_t FlagOn = -1;
constexpr std::int16_t FlagOff = 0;
inline bool IsFlagSet(std::int16_t flag) { return flag != 0; }

}  // namespace velto
