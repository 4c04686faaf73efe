#pragma once
// A server job turns the program into a recording server fed through a
// shared folder (ServerTicket.h). Go puts it into standby (run state 27),
// where its window's timer looks into the folder every 5 seconds; a ticket
// found loads the image, the copies and the disc face into the job and
// starts it; the job end deletes the submission and goes back to standby.
// Stop in standby makes the job idle again.

namespace velto {

// Go on a server job: the checks of its recorders and its folder (each
// refusal told to the user), then standby.
void GoServerJob(int slot);
// Standby, polling the folder every 5 seconds.
void EnterServerStandby(int slot);
// Stop in standby: idle, the window's controls enabled again.
void LeaveServerStandby(int slot);
// The job waits for a ticket: in run state 27, and not a job paused after
// a round (which shares that state and resumes its rounds).
bool ServerWaitsForTicket(int slot);
// One look into the server folder (the server window's timer in standby).
void PollServerFolder(int slot);
// After the job end of a server job: the submission's files are deleted
// and the job waits for the next ticket.
void ReturnToStandby(int slot);

}  // namespace velto
