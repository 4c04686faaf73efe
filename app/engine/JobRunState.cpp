/*
 * Gives the Dutch words for a job's run state and resets a slot's state to idle.
 */
#include "JobRunState.h"

namespace velto {

std::string RunStateText(JobRunStateCode code) {
  switch (code) {
    case JobRunStateCode::Succeeded:
      return "Met succes voltooid";
    case JobRunStateCode::DoneWithErrors:
      return "Voltooid, maar met fouten";
    case JobRunStateCode::AbortedWithErrors:
      return "Afgebroken met fouten";
    case JobRunStateCode::AbortedByUser:
      return "Afgebroken door gebruiker";
    case JobRunStateCode::Queued:
      return "In wachtrij";
    case JobRunStateCode::Starting:
      return "Actief";
    // Idle and the running steps after Starting have no words here.
    default:
      return "";
  }
}

void ClearJobRunState(JobRunState& state) {
  state.JobPath.clear();
  state.Untitled = FlagOff;
  state.Modified = FlagOff;
  state.EngineHandle = 0;
  state.ImageHandle = 0;
  state.RunState = JobRunStateCode::Idle;
  state.PauseCounter = 0;
  state.AbortRequested = FlagOff;
  state.FolderCount = 0;
  state.FileCount = 0;
  state.DataKB = 0;
  // This only drops the mark and gives no reservation back, so drives still held must be released
  // before the state is cleared.
  state.DrivesReserved = false;
  state.RobotBeginWait = false;
  state.TestedBlanks.clear();
}

}  // namespace velto
