#pragma once
// Time on the bench: trays that close by themselves, discs that settle, and
// passes of engine operations that end when the clock and the data say so.

#include <cstdint>

#include "BenchModel.h"

namespace velto::bench {

// The running status of a unit in a pass.
constexpr int kRunning = 80;
constexpr int kAborted = 81;
// A pass the unit refused before writing anything (the disc cannot take it).
constexpr int kRefused = -12;

struct PassProgress {
  int done = 0;
  bool ended = false;
  int status = kRunning;
};

// Where a running pass stands at the given time.
PassProgress ProgressAt(const Activity& activity, std::int64_t nowMs);

// Ends the unit's running pass with a status: a record pass that does not end
// well leaves its disc unreadable (unless it was refused before its first
// sector); one that ends well gives it its new tracks.
void EndPass(BenchState& state, Unit& unit, int status, int done);

// Brings the whole bench to the given time; true when that changed anything.
bool AdvanceToNow(BenchState& state, std::int64_t nowMs);

// True while a process of that id runs (locks and passes of ended processes are void).
bool ProcessAlive(int pid);

// This process's id, asked of the system once (and again in a child after a fork):
// the bench asks it for every unit on every call.
int OwnProcessId();

}  // namespace velto::bench
