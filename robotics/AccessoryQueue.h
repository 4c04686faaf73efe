#pragma once
// The accessory's part of the queue worker: its nine pseudo-commands
// ("_MIN_TD" and the others), which expand into accessory frames (lead
// 0xFF), publisher frames and tray steps; the check after an accessory
// frame; and the accessory's error handling at each poll, which also moves
// the input on to the next bin when one runs empty.

#include <string>

#include "Accessory.h"
#include "Queues.h"

namespace velto::robo {

// The entries a move posts while the accessory is in use: a load
// ("INTOREC", "INTOBRC", "INTOPTR") becomes its accessory form while the
// accessory still has an input bin; an output ("PRTOOUT") always does.
// Other texts, and every text without the accessory, stay as they are.
std::string AccessoryLoadEntry(const std::string& load);
std::string AccessoryOutputEntry(const std::string& output);
// The unload of a recorder into its accessory output bin ("_TD_OUT",
// "_BD_OUT"); empty without the accessory in use.
std::string AccessoryUnloadEntry(bool top);

// Expands a pseudo-command into the entries that follow it (false: nothing
// to send), or passes an accessory frame on to be sent (true).
bool PreCommandProcessAutoLoader(Command& command, QueueId from);
// After an accessory frame was sent: 0 it was performed (and its follow-up
// done), 1 not as sent.
int PostCommandProcessAutoLoader(const AccessoryStatus& status);
// The accessory's error handling at a poll: true to go on. goOn false tells
// the worker not to check the last command (the queue was stepped back).
bool CheckAccessoryStatus(const AccessoryStatus& status, bool& goOn, QueueId from);

// After a publisher load into a recorder row: the accessory bins of its disc.
void RecordAccessoryBins(int row);
// After the publisher moved a recorder's disc into the printer.
void PrinterTakesRowDisc(int row);

// Sends an accessory entry (remembered as the last accessory frame sent).
void SendAccessoryFrame(const Command& command);

}  // namespace velto::robo
