#pragma once
// How the worker reads the unit's status: whether it may go on, which
// message the operator sees, and the automatic recoveries (bin switch,
// mispick retry, quick-pick check after a reset, carriage stall).

#include <initializer_list>

#include "Queues.h"
#include "UnitStatus.h"

namespace velto::robo {

// True to go on; check tells the worker to verify the last command.
bool CheckSystemErrors(const UnitStatus& status, bool& check, QueueId from);

void KillError(UnitStatus& status);
// Waits until the unit is idle without error or the limit (nominal ms) passed.
bool WaitIdle(UnitStatus& status, double limitMs);
void MovePrinterTray(char target, UnitStatus& status);
void ResetRobotics();
void AbortJob(const UnitStatus& status);
// After the unit reported last opcode 0: 1 send the current command again,
// 0 go on with the inserted entries.
int ResetRecovery(const UnitStatus& status, QueueId from);
void QuickPickCheck(const UnitStatus& status, QueueId from);

// A 90- or 100-byte unit (one-recorder family: a DUO unit).
bool WideModel();
// Inserts frames so they are taken next, in the given order.
void InsertSequence(QueueId from, std::initializer_list<std::uint8_t> opcodes);

}  // namespace velto::robo
