#pragma once
// The job slots. Every open job occupies a slot: a small number from 1 that
// is its identity everywhere (the job window's tag, the job number in the
// activity log, its temporary file names). The slot indexes three parallel
// tables of always the same length: the job's record (JobRecords), its
// run-time state (JobRunStates) and its window (JobWindows). A slot is free
// while its record's Kind is 0.
//
// The tables start with slots 1..4, grow by one slot when a job needs one
// and none is free (up to 32), and lose their highest slot when its job
// closes, never going below 4.
//
// Rule for every caller: address a job by its slot and ask for its record,
// run state or window afresh (Jobs().Record(slot)) after every wait that
// lets window messages run (GoEvents, a message box, a modal dialog). Such a
// wait may run other jobs' timer steps and the user's commands, which can
// close jobs and shrink the tables; a reference or pointer kept across it may
// name a slot that is gone. Growing never moves an existing slot, so a
// reference taken within one step stays good for that step.

#include <cstdint>
#include <memory>
#include <vector>

#include "JobRunState.h"
#include "app/shell/AppSettings.h"
#include "app/shell/JobRecord.h"

namespace velto {

class JobWindow;

class JobTables {
public:
  static constexpr int StartSlots = 4;
  // The limit of the NT family of systems, whose rules the program follows.
  static constexpr int MaxSlots = 32;
  // The smaller limit of the Windows 95 family, still named in the message.
  static constexpr int MaxSlots9x = 16;

  JobTables();  // slots 1..StartSlots, each reset
  ~JobTables();
  JobTables(const JobTables&) = delete;
  JobTables& operator=(const JobTables&) = delete;

  // The highest slot: the length of each table.
  int Count() const { return static_cast<int>(slots_.size()); }
  bool IsSlot(int slot) const { return slot >= 1 && slot <= Count(); }

  // The slot's elements; a slot outside 1..Count() throws std::out_of_range.
  JobRecord& Record(int slot);
  const JobRecord& Record(int slot) const;
  JobRunState& RunState(int slot);
  const JobRunState& RunState(int slot) const;
  // The slot's window; nullptr while it has none.
  JobWindow* Window(int slot) const;
  void SetWindow(int slot, JobWindow* window);
  // Clears every slot that holds the window (it is going away).
  void ForgetWindow(const JobWindow* window);

  bool IsOpen(int slot) const { return IsSlot(slot) && Record(slot).Kind != JobKindFree; }

  // Adds one slot at the end, reset; false when the limit is reached or
  // memory ran out (the tables are then as they were).
  bool Grow();
  // Drops the highest slot when it is above StartSlots.
  void DropHighest();
  // Drops free slots from the top down to StartSlots. A slot in use is
  // never dropped, so no open job loses its slot.
  void CutBackToStart();
  // Back to slots 1..StartSlots, all free: the start of the program.
  void ResetAll();

  // The slot of the job window being created; its window takes it as its tag.
  int OpeningSlot() const { return openingSlot_; }
  void SetOpeningSlot(int slot) { openingSlot_ = slot; }

private:
  struct Slot;
  Slot& At(int slot) const;

  std::vector<std::unique_ptr<Slot>> slots_;
  int openingSlot_ = 0;
};

// The tables of the running program.
JobTables& Jobs();

// Gives the slot's record its defaults and clears the run state's reset
// fields (path, flags, handles, run state, pause, abort, data totals).
void ResetJobSlot(int slot);
// The first free slot, growing the tables when none is free and reset; 0
// when no slot can be given (the user has been told why).
int AllocateJobSlot();
// Called by a job window as it unloads, after it has closed its engine
// handle: hides the window and frees the slot, or drops it when it is the
// highest above 4; when no job is left open the main window is told.
void CloseJobSlot(int slot);

// The drive-table indexes of the recorders taking part in the slot's
// current round, in order; entries that name no drive are left out.
std::vector<int> RoundDrives(int slot);

int CountOpenJobs();    // slots in use
int CountActiveJobs();  // open slots that run (code above Queued)
int CountQueuedJobs();  // open slots in the queue
// A queued or running job reads from the drive (a copy) or records on it.
bool DriveUsedByStartedJob(int drive);

// Whether a recording of sizeSectors fits a blank of freeSectors by the
// settings' BlankSizeMode: 0 the disc's free space, 1 with the overburn
// margin, 2 the fixed blank size, any other mode always. Equality fits.
bool RecordingFitsDisc(std::int32_t sizeSectors, std::int32_t freeSectors,
                       const AppSettings& settings);
// The same for the slot's SizeSectors and FreeSectors and the program's settings.
bool RecordingFitsDisc(int slot);

}  // namespace velto
