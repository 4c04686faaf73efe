#pragma once
// The two command queues the worker works off: GLOBAL (the recorders' and
// bins' moves) and PRN (the moves of a label print, run once GLOBAL is
// exhausted). An entry is a command frame (byte 3 zero), an accessory
// frame (lead 0xFF) or a pseudo-command text of at most 8 characters (byte 3
// nonzero), zero-padded to the entry size. All operations take the module lock.

#include <array>
#include <cstdint>
#include <string>

#include "Family.h"
#include "Frames.h"

namespace velto::robo {

// A taken entry: its first 9 bytes.
using Command = std::array<std::uint8_t, 9>;

enum class QueueId { Global, Prn };

bool IsTextEntry(const std::uint8_t* entry);
bool IsAccessoryEntry(const std::uint8_t* entry);
std::string EntryText(const std::uint8_t* entry);
// Compares a text entry with a name over the name's length (prefix) or with
// its ending NUL too (whole).
bool EntryIs(const std::uint8_t* entry, const char* name);
bool EntryStarts(const std::uint8_t* entry, const char* prefix);

bool QueueAppendGlobal(const void* bytes, std::size_t length);
bool QueueAppendPrn(const void* bytes, std::size_t length);
// Into the PRN queue while the route flag is set, else GLOBAL.
bool QueueAppend(const void* bytes, std::size_t length);
// Inserts at the index, or at the worker's read index when that lies above it.
bool QueueInsertAt(const void* bytes, int index, std::size_t length);
void QueueOverwriteAt(const void* bytes, int index, std::size_t length);

// Conveniences for texts and frames.
bool AppendText(const std::string& text);
bool AppendFrame(std::uint8_t opcode);
bool AppendGlobalText(const std::string& text);
bool AppendPrnText(const std::string& text);
bool AppendGlobalFrame(std::uint8_t opcode);
bool AppendPrnFrame(std::uint8_t opcode);
bool InsertFrameAt(std::uint8_t opcode, int index);
bool InsertTextAt(const std::string& text, int index);
std::string DoneEntry(int row);
// Inserts at the read index of a queue, so the entry is taken next (the
// worker's recoveries).
bool InsertNextEntry(QueueId queue, const void* bytes, std::size_t length);
bool InsertNextFrame(QueueId queue, std::uint8_t opcode);
bool InsertNextText(QueueId queue, const std::string& text);
// Steps the read index of a queue back by one, so the last entry taken is taken again.
void StepBack(QueueId queue);

// Copies the entry at the read index; compacts the queue first when it is
// nearly full, keeping at most ten entries before the read index.
Command QueueTake(int& readIndex, QueueId queue);
// Takes the next entry (GLOBAL while it has one, else PRN); false when both are exhausted.
bool TakeNext(Command& command, QueueId& from);
int QueueCount(QueueId queue);
void ClearQueues();

}  // namespace velto::robo
