#pragma once
// The queue worker: one thread that works the queued entries off against
// the robot's status, one command at a time, and the pre- and post-steps
// that turn pseudo-commands into frames, move the recorder trays and decide
// whether the unit carried the last command out.

#include "Queues.h"
#include "UnitStatus.h"

namespace velto::robo {

// Starts the worker unless one runs (the busy flag).
void StartWorker();
// Starts the worker and waits until it ends: true, or false when the job
// was aborted first.
bool RunQueue();
// Joins the worker, waiting for it until the deadline (a NowMs value); one
// still running then is left to end alone. True when it was joined.
bool JoinWorker(std::int64_t deadlineMs);

// True when the (possibly rewritten) command is to be sent.
bool PreCommandProcess(Command& command, const UnitStatus& status, QueueId from);
// 0 when the last command was carried out, nonzero to send it again.
int PostCommandProcess(const UnitStatus& status, QueueId from);

}  // namespace velto::robo
