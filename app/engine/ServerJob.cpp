/*
 * Runs a job that is fed from a folder. GoServerJob checks the recorders and the folder, then
 * EnterServerStandby arms the timer, and PollServerFolder takes at most one ticket per look. A
 * taken ticket is kept under its job slot, copied into the job record and started through the
 * startJob hook. ReturnToStandby later deletes that submission's files and arms the timer again.
 * Standby shares its run state with a job paused after a round, so PausedAfterRound must be false
 * for polling to work.
 */
#include "ServerJob.h"

#include <QLabel>

#include <map>

#include "CommandRefresh.h"
#include "JobEngine.h"
#include "JobHooks.h"
#include "JobList.h"
#include "JobSlots.h"
#include "JobWindow.h"
#include "ServerTicket.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineResult.h"
#include "app/shell/LogEventCodes.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"

namespace velto {
namespace {

constexpr int kPollMs = 5000;
// Bit 0 of a recorder's PrinterBits: a disc printer serves it.
constexpr std::int32_t kHasDiscPrinter = 1;

// The submission each server job took, deleted when its job ends.
std::map<int, TakenTicket>& TakenSubmissions() {
  // Each entry also holds imageHeld, which keeps the image's inode in use during the job;
  // DeleteSubmission relies on this to tell the taken image from a newer file of the same name.
  static std::map<int, TakenTicket> taken;
  return taken;
}

void ShowGoStatus(int slot, const char* text) {
  if (JobWindow* window = Jobs().Window(slot); window && window->lblGoStatus())
    window->lblGoStatus()->setText(text);
}

bool FirstRecorderPrints(const JobRecord& record) {
  const int first = record.RecorderCount > 0 ? record.Recorders[0] : -1;
  return IsDrive(first) && (Drives()[first].PrinterBits & kHasDiscPrinter) != 0;
}

void LoadTicketIntoJob(int slot, const TakenTicket& taken) {
  JobRecord& record = Jobs().Record(slot);
  record.ImagePath = taken.image;
  record.Copies = taken.copies;
  // Both branches set PrintEnabled because the record is reused: a ticket without a disc face must
  // not print because the previous one did.
  if (!taken.discFace.empty() && FirstRecorderPrints(record)) {
    record.PrintEnabled = -1;
    record.DiscFacePath = taken.discFace;
  } else {
    record.PrintEnabled = 0;
  }
}

void StartTicketJob(int slot, const TakenTicket& taken) {
  // Stopped before anything else, so that no further poll takes a second ticket while this one is
  // being started.
  StopJobTimer(slot);
  // Stored before the start, so that ReturnToStandby finds the entry however early the job ends.
  TakenSubmissions()[slot] = taken;
  LoadTicketIntoJob(slot, taken);
  if (JobExecutionHooks().startJob) JobExecutionHooks().startJob(slot);
  if (!Jobs().IsOpen(slot)) return;
  // A job Start refused has told the user why; the server goes on waiting.
  if (IsEditableState(Jobs().RunState(slot).RunState)) {
    // Only the entry goes; the submission's files stay in the folder. The ticket was already
    // renamed, for example from JJRJ001.go to JJRJ001.gr, so the next poll does not pick it up
    // again.
    TakenSubmissions().erase(slot);
    LogJobEvent(slot, LogServerTicketRefused,
                JobPrefix(slot) + " - Fout: " +
                    FormatText("De taak van '%1' kon niet worden gestart", taken.ticket));
    EnterServerStandby(slot);
  }
}

void Tell(const char* text) { ShowMessage(text, MbIconInformation); }

}  // namespace

void GoServerJob(int slot) {
  if (!Jobs().IsOpen(slot) || !IsEditableState(Jobs().RunState(slot).RunState)) return;
  const JobRecord& record = Jobs().Record(slot);
  if (record.RecorderCount == 0) {
    return Tell(
        "U moet één of meer stations selecteren waarnaar u wilt opnemen. Dubbelklik in de lijst "
        "met stations op de stations waarnaar u wilt opnemen.");
  }
  for (int i = 0; i < record.RecorderCount && i < MaxJobRecorders; ++i) {
    const int drive = record.Recorders[static_cast<std::size_t>(i)];
    if (IsDrive(drive) && Drives()[drive].UseState == kDriveExplorerOpen) {
      return Tell(
          "Het dialoogvenster Eigenschappen van Schijfverkenner en stations is geopend voor de "
          "recorder die u hebt geselecteerd in deze taak. U moet dit dialoogvenster sluiten op "
          "de stations waarmee u wilt opnemen.");
    }
  }
  if (record.ServerFolder.empty() ||
      !UtilityLibrary::Instance().IsFolderWritable(record.ServerFolder)) {
    return Tell("U moet een geldige servermap selecteren voordat u deze taak activeert.");
  }
  EnterServerStandby(slot);
}

void EnterServerStandby(int slot) {
  if (!Jobs().IsOpen(slot)) return;
  if (JobWindow* window = Jobs().Window(slot)) window->JobEnableDisable(false);
  SetJobListStatus(slot, "Standby", " ");
  RefreshJobCommands(slot, JobCommandsQueuedOrPaused);
  ShowGoStatus(slot, "Standby");
  JobRunState& state = Jobs().RunState(slot);
  state.RunState = JobRunStateCode::PausedOrStandby;
  // A value left true by an earlier pause would make ServerWaitsForTicket answer false, and every
  // poll would return without looking.
  state.PausedAfterRound = false;
  SetJobTimer(slot, kPollMs);
}

void LeaveServerStandby(int slot) {
  if (!Jobs().IsOpen(slot)) return;
  // With the state no longer standby, a poll that still arrives does nothing.
  Jobs().RunState(slot).RunState = JobRunStateCode::Idle;
  StopJobTimer(slot);
  SetJobListStatus(slot, " ", " ");
  RefreshJobCommands(slot, JobCommandsIdle);
  ShowGoStatus(slot, " ");
  if (JobWindow* window = Jobs().Window(slot)) window->JobEnableDisable(true);
}

bool ServerWaitsForTicket(int slot) {
  if (!Jobs().IsOpen(slot) || Jobs().Record(slot).Kind != JobKindServer) return false;
  const JobRunState& state = Jobs().RunState(slot);
  return state.RunState == JobRunStateCode::PausedOrStandby && !state.PausedAfterRound;
}

void PollServerFolder(int slot) {
  if (!ServerWaitsForTicket(slot)) return;
  const TakenTicket taken = TakeFirstTicket(Jobs().Record(slot).ServerFolder);
  switch (taken.outcome) {
    case TakenTicket::Outcome::Taken:
      return StartTicketJob(slot, taken);
    case TakenTicket::Outcome::Refused:
      LogJobEvent(slot, LogServerTicketRefused,
                  JobPrefix(slot) + " - Fout: " +
                      FormatText("Het bestand '%1' is ongeldig of beschadigd.", taken.ticket) +
                      " (" + taken.reason + ")");
      return;
    case TakenTicket::Outcome::Unreadable:
      // Reported once; the poll passes the ticket over while it stays.
      ShowMessage(FormatText("Het bestand '%1' is ongeldig of beschadigd.", taken.ticket),
                  MbIconInformation);
      return;
    // Covers an empty folder and a ticket without its image; TakeFirstTicket has already tried to
    // delete the latter, so nothing is reported.
    default:
      return;
  }
}

void ReturnToStandby(int slot) {
  if (const auto taken = TakenSubmissions().find(slot); taken != TakenSubmissions().end()) {
    // Must precede the erase, which destroys the entry passed here and its hold on the image.
    // Without an entry, no file is touched and the job just goes back to waiting.
    DeleteSubmission(Jobs().Record(slot).ServerFolder, taken->second);
    TakenSubmissions().erase(taken);
  }
  EnterServerStandby(slot);
}

}  // namespace velto
