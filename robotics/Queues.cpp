/*
 * Keeps pending moves in two fixed-size arrays, each with a count and a read index, guarded by the
 * module lock. Additions pass through Admit, which checks length and room and reports a refusal,
 * and then Store, which shifts later entries and fills the slot. The worker takes entries through
 * TakeNext, which advances the read index without removing anything, so StepBack can offer an
 * entry again. Entries already read leave when Compact runs on a nearly full queue or ClearQueues
 * resets the counters. Some functions take the lock while a caller already holds it, so it has to
 * be recursive.
 */
#include "Queues.h"

#include <algorithm>
#include <cstring>

#include "DebugLog.h"
#include "Messages.h"
#include "Module.h"

namespace velto::robo {
namespace {

Queue& QueueOf(QueueId id) { return id == QueueId::Global ? M().global : M().prn; }

struct QueueNames {
  const char* prefix;
  const char* index;
  int tooBig;
  int overflow;
};

QueueNames NamesOf(QueueId id) {
  if (id == QueueId::Global) return {"Queue_Cmd:", "g_bCmdIndex", 171, 172};
  return {"PRN_Queue:", "g_bPRN_Index", 173, 174};
}

void LogStored(QueueId id, const std::uint8_t* entry, int index) {
  const QueueNames names = NamesOf(id);
  // The text test comes first: an entry that begins with '_' and has a nonzero byte 3 passes both
  // tests and is to be read as text.
  if (IsTextEntry(entry)) {
    Log("%s  %s   (%s=%hu)", names.prefix, EntryText(entry).c_str(), names.index,
        static_cast<unsigned short>(index));
  } else if (IsAccessoryEntry(entry)) {
    Log("%s  %x %x %x %x %x %x %x  (%s=%hu)", names.prefix, 255, entry[1], entry[2], entry[3],
        entry[4], entry[5], entry[6], names.index, static_cast<unsigned short>(index));
  } else {
    Log("%s  ..%s..   (%s=%hu)", names.prefix, CommandName(entry[2]).c_str(), names.index,
        static_cast<unsigned short>(index));
  }
}

// Drops what lies more than ten entries before the read index, so that at
// most those remain for a retry that steps back.
void Compact(Queue& q, int& readIndex) {
  // With read 50 and count 60, from is 40: twenty entries move to the front, count becomes 20 and
  // read 10. Up to read 10 nothing is dropped, so callers still have to check for room afterwards.
  const int from = readIndex < 10 ? 0 : readIndex - 10;
  std::copy(q.entries.begin() + from, q.entries.begin() + q.count, q.entries.begin());
  q.count -= from;
  readIndex -= from;
}

// The size and room checks shared by every way into a queue; the messages
// are shown without the lock held. A queue the worker keeps reading while
// moves are posted (or expanded) is compacted before it would overflow;
// not for an insertion at an index the caller counted.
bool Admit(QueueId id, std::size_t length, bool compact = true) {
  const QueueNames names = NamesOf(id);
  int message = 0;
  {
    std::lock_guard guard(M().lock);
    if (compact && QueueOf(id).count >= kQueueCapacity - 1) Compact(QueueOf(id), QueueOf(id).read);
    // Length is tested before room, so an oversized entry gets its own message even when the queue
    // is full.
    if (length > kQueueEntrySize) message = names.tooBig;
    else if (QueueOf(id).count >= kQueueCapacity) message = names.overflow;
  }
  if (!message) return true;
  M().jobAborted = true;
  ShowRoboMessage(message);
  return false;
}

// Stores an admitted entry; the caller holds the lock.
bool Store(QueueId id, const void* bytes, std::size_t length, int index) {
  Queue& q = QueueOf(id);
  // Admit gave the lock back before this call, so another thread may have taken the last slot
  // since; room is checked again.
  if (q.count >= kQueueCapacity) return false;
  index = std::clamp(index, 0, q.count);
  // Runs from the end downwards so no entry is overwritten before it has been copied up.
  for (int i = q.count; i > index; --i) q.entries[i] = q.entries[i - 1];
  // Clears what the slot held before. A leftover nonzero byte 3 would turn a short entry into a
  // text.
  q.entries[index].fill(0);
  std::memcpy(q.entries[index].data(), bytes, length);
  ++q.count;
  return true;
}

QueueId Routed() {
  std::lock_guard guard(M().lock);
  return M().route ? QueueId::Prn : QueueId::Global;
}

bool Append(QueueId id, const void* bytes, std::size_t length) {
  if (!Admit(id, length)) return false;
  std::lock_guard guard(M().lock);
  const int index = QueueOf(id).count;
  if (!Store(id, bytes, length, index)) return false;
  LogStored(id, QueueOf(id).entries[index].data(), index);
  return true;
}

bool AppendTextTo(QueueId id, const std::string& text) {
  // The ending NUL is stored too: a text of eight characters makes nine bytes, exactly what a
  // Command holds.
  return Append(id, text.c_str(), text.size() + 1);
}

bool AppendFrameTo(QueueId id, std::uint8_t opcode) {
  const Frame frame = MakeFrame(opcode);
  return Append(id, frame.data(), frame.size());
}

}  // namespace

// An accessory frame may carry a parameter in byte 3; its lead 0xFF starts no text.
bool IsTextEntry(const std::uint8_t* entry) { return entry[3] != 0 && entry[0] != robot::kAccessoryLead; }
bool IsAccessoryEntry(const std::uint8_t* entry) { return entry[0] == robot::kAccessoryLead || entry[0] == '_'; }

std::string EntryText(const std::uint8_t* entry) {
  const char* text = reinterpret_cast<const char*>(entry);
  // The length is bounded because an entry that fills its slot has no NUL to stop at.
  return std::string(text, strnlen(text, kQueueEntrySize));
}

bool EntryIs(const std::uint8_t* entry, const char* name) {
  // Nine bytes cover eight characters and the NUL, so "DONE:1" does not match an entry "DONE:12".
  return IsTextEntry(entry) && std::strncmp(reinterpret_cast<const char*>(entry), name, 9) == 0;
}

bool EntryStarts(const std::uint8_t* entry, const char* prefix) {
  return IsTextEntry(entry) &&
         std::strncmp(reinterpret_cast<const char*>(entry), prefix, std::strlen(prefix)) == 0;
}

bool QueueAppendGlobal(const void* bytes, std::size_t length) { return Append(QueueId::Global, bytes, length); }
bool QueueAppendPrn(const void* bytes, std::size_t length) { return Append(QueueId::Prn, bytes, length); }
bool QueueAppend(const void* bytes, std::size_t length) { return Append(Routed(), bytes, length); }

bool QueueInsertAt(const void* bytes, int index, std::size_t length) {
  // The route is read once, so the room check and the store use the same queue even if the flag
  // changes in between.
  const QueueId id = Routed();
  if (!Admit(id, length, false)) return false;
  std::lock_guard guard(M().lock);
  // What the worker has read already is never written again: an insertion
  // below its read index would never be sent.
  index = std::max(index, QueueOf(id).read);
  if (!Store(id, bytes, length, index)) return false;
  // Store has raised the count, so count - 1 is the old count and this clamp finds the very slot
  // Store chose.
  const std::uint8_t* entry = QueueOf(id).entries[std::clamp(index, 0, QueueOf(id).count - 1)].data();
  const QueueNames names = NamesOf(id);
  const std::string shown = IsTextEntry(entry) ? EntryText(entry) : ".." + CommandName(entry[2]) + "..";
  Log("%s CmdAddAt:  %s   (nIndex=%d) (%s=%hu)", id == QueueId::Global ? "Queue" : "PRN_Queue",
      shown.c_str(), index, names.index, static_cast<unsigned short>(QueueOf(id).count));
  return true;
}

// Replaces a slot in place; the count and the read index stay as they are.
void QueueOverwriteAt(const void* bytes, int index, std::size_t length) {
  std::lock_guard guard(M().lock);
  Queue& q = QueueOf(Routed());
  if (index < 0 || index >= kQueueCapacity || length > kQueueEntrySize) return;
  q.entries[index].fill(0);
  std::memcpy(q.entries[index].data(), bytes, length);
}

bool AppendText(const std::string& text) { return AppendTextTo(Routed(), text); }
bool AppendFrame(std::uint8_t opcode) { return AppendFrameTo(Routed(), opcode); }
bool AppendGlobalText(const std::string& text) { return AppendTextTo(QueueId::Global, text); }
bool AppendPrnText(const std::string& text) { return AppendTextTo(QueueId::Prn, text); }
bool AppendGlobalFrame(std::uint8_t opcode) { return AppendFrameTo(QueueId::Global, opcode); }
bool AppendPrnFrame(std::uint8_t opcode) { return AppendFrameTo(QueueId::Prn, opcode); }

bool InsertFrameAt(std::uint8_t opcode, int index) {
  const Frame frame = MakeFrame(opcode);
  return QueueInsertAt(frame.data(), index, frame.size());
}

bool InsertTextAt(const std::string& text, int index) {
  return QueueInsertAt(text.c_str(), index, text.size() + 1);
}

// Row 12 gives "DONE:12". Three digits are the most that fit the eight characters of a text entry.
std::string DoneEntry(int row) { return "DONE:" + std::to_string(row); }

// Does not compare the index with the count; TakeNext does that first. An index outside the array
// yields nine zero bytes.
Command QueueTake(int& readIndex, QueueId id) {
  std::lock_guard guard(M().lock);
  Queue& q = QueueOf(id);
  if (q.count >= kQueueCapacity - 1) Compact(q, readIndex);
  Command command{};
  if (readIndex >= 0 && readIndex < kQueueCapacity)
    std::memcpy(command.data(), q.entries[readIndex].data(), command.size());
  return command;
}

bool TakeNext(Command& command, QueueId& from) {
  std::lock_guard guard(M().lock);
  // GLOBAL is looked at first on each call, so a move added there while PRN is being worked off
  // goes ahead of the remaining PRN entries.
  for (QueueId id : {QueueId::Global, QueueId::Prn}) {
    Queue& q = QueueOf(id);
    if (q.read < q.count) {
      // The read index goes in by reference: if the queue is compacted here, the index moves with
      // its entry before it is advanced.
      command = QueueTake(q.read, id);
      ++q.read;
      from = id;
      return true;
    }
  }
  return false;
}

bool InsertNextEntry(QueueId id, const void* bytes, std::size_t length) {
  if (!Admit(id, length)) return false;
  std::lock_guard guard(M().lock);
  // Fetched only after Admit, whose compaction may have lowered the read index.
  const int index = QueueOf(id).read;
  if (!Store(id, bytes, length, index)) return false;
  const std::uint8_t* entry = QueueOf(id).entries[static_cast<std::size_t>(index)].data();
  std::string shown;
  if (IsTextEntry(entry)) shown = EntryText(entry);
  else if (IsAccessoryEntry(entry)) shown = "QBN " + std::to_string(entry[2]);
  else shown = ".." + CommandName(entry[2]) + "..";
  Log("%s CmdAddAt:  %s   (nIndex=%d) (%s=%hu)", id == QueueId::Global ? "Queue" : "PRN_Queue", shown.c_str(),
      index, NamesOf(id).index, static_cast<unsigned short>(QueueOf(id).count));
  return true;
}

bool InsertNextFrame(QueueId id, std::uint8_t opcode) {
  const Frame frame = MakeFrame(opcode);
  return InsertNextEntry(id, frame.data(), frame.size());
}

bool InsertNextText(QueueId id, const std::string& text) {
  return InsertNextEntry(id, text.c_str(), text.size() + 1);
}

void StepBack(QueueId id) {
  std::lock_guard guard(M().lock);
  Queue& q = QueueOf(id);
  if (q.read > 0) --q.read;
}

int QueueCount(QueueId id) {
  std::lock_guard guard(M().lock);
  return QueueOf(id).count;
}

// Resetting the counters is enough, since Store zero-fills a slot before using it again.
void ClearQueues() {
  std::lock_guard guard(M().lock);
  M().global.count = M().global.read = 0;
  M().prn.count = M().prn.read = 0;
}

}  // namespace velto::robo
