/*
 * Keeps the numbered slots that jobs live in, hands one out when a job opens and takes it back
 * when the job closes. A slot counts as open purely by its record's Kind, so a slot from
 * AllocateJobSlot stays free, and can be handed out again, until the caller sets a Kind.
 * Allocation takes the lowest free slot before it grows the tables; closing detaches the window
 * before it drops or resets the slot. The counting and drive queries walk the same tables, so they
 * reflect each state change at once.
 */
#include "JobSlots.h"

#include <new>
#include <stdexcept>
#include <string>

#include "JobHooks.h"
#include "JobWindow.h"
#include "app/shell/DriveTable.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"

namespace velto {

struct JobTables::Slot {
  JobRecord record;
  JobRunState runState;
  JobWindow* window = nullptr;
};

JobTables::JobTables() { ResetAll(); }

JobTables::~JobTables() = default;

// Serves the const and the non-const accessors alike: a const vector of unique_ptr still gives
// access to a changeable Slot. Slot 1 is element 0, hence the subtraction.
JobTables::Slot& JobTables::At(int slot) const {
  if (!IsSlot(slot)) {
    throw std::out_of_range("job slot " + std::to_string(slot) + " is not in the tables (1.." +
                            std::to_string(Count()) + ")");
  }
  return *slots_[static_cast<std::size_t>(slot - 1)];
}

JobRecord& JobTables::Record(int slot) { return At(slot).record; }
const JobRecord& JobTables::Record(int slot) const { return At(slot).record; }
JobRunState& JobTables::RunState(int slot) { return At(slot).runState; }
const JobRunState& JobTables::RunState(int slot) const { return At(slot).runState; }
JobWindow* JobTables::Window(int slot) const { return At(slot).window; }
void JobTables::SetWindow(int slot, JobWindow* window) { At(slot).window = window; }

void JobTables::ForgetWindow(const JobWindow* window) {
  for (auto& slot : slots_) {
    if (slot->window == window) slot->window = nullptr;
  }
}

bool JobTables::Grow() {
  if (Count() >= MaxSlots) return false;
  try {
    // The slot is filled completely before it joins the vector, so a failure at any step leaves
    // the tables unchanged. When the vector reallocates, only the pointers move and the Slot
    // objects stay where they are.
    auto slot = std::make_unique<Slot>();
    ApplyJobDefaults(slot->record);
    ClearJobRunState(slot->runState);
    slots_.push_back(std::move(slot));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

void JobTables::DropHighest() {
  if (Count() > StartSlots) slots_.pop_back();
}

void JobTables::CutBackToStart() {
  while (Count() > StartSlots && slots_.back()->record.Kind == JobKindFree) slots_.pop_back();
}

void JobTables::ResetAll() {
  slots_.clear();
  while (Count() < StartSlots) Grow();
  openingSlot_ = 0;
}

JobTables& Jobs() {
  static JobTables tables;
  return tables;
}

void ResetJobSlot(int slot) {
  ApplyJobDefaults(Jobs().Record(slot));
  ClearJobRunState(Jobs().RunState(slot));
}

namespace {

int FirstFreeSlot() {
  for (int slot = 1; slot <= Jobs().Count(); ++slot) {
    if (!Jobs().IsOpen(slot)) return slot;
  }
  return 0;
}

void ShowTooManyJobs() {
  ShowMessage(FormatText3("Te veel taken. U kunt maximaal %1 taken hebben wanneer u met Windows "
                          "NT/2000 werkt en maximaal %2 taken wanneer u met Windows 95/98 werkt.",
                          JobTables::MaxSlots, JobTables::MaxSlots9x, ""),
              MbIconInformation);
}

// With no job left the main window goes back to its idle look.
void AfterLastJobClosed() {
  const JobHooks& hooks = JobExecutionHooks();
  RefreshJobCommandsHook(-1, JobCommandsIdle);
  if (hooks.refreshEditCommands) hooks.refreshEditCommands(-1);
  if (hooks.refreshDriveCommands) hooks.refreshDriveCommands();
  if (hooks.updateDriveIcons) hooks.updateDriveIcons(-1);
  if (!WizardIsActive() && hooks.showIdleLogo) hooks.showIdleLogo();
  GoEventsHook(0);
}

}  // namespace

int AllocateJobSlot() {
  // Open jobs are counted here, not table length: tables of 32 slots may still hold free ones that
  // can be reused.
  if (CountOpenJobs() >= JobTables::MaxSlots) {
    ShowTooManyJobs();
    return 0;
  }
  int slot = FirstFreeSlot();
  if (slot == 0) {
    if (!Jobs().Grow()) {
      ShowMessage(
          "Sorry, er kan nu geen andere taak worden gemaakt. Wacht enkele seconden en "
          "probeer het opnieuw.",
          MbIconInformation);
      return 0;
    }
    // Grow appends at the end, so the new slot's number equals the new length.
    slot = Jobs().Count();
  }
  ResetJobSlot(slot);
  return slot;
}

void CloseJobSlot(int slot) {
  // The window is detached while the slot still exists; after DropHighest the same number could
  // lie outside the tables and throw.
  if (JobWindow* window = Jobs().Window(slot)) window->SetVisible(false);
  Jobs().SetWindow(slot, nullptr);
  // Only the highest slot can go without renumbering the others. With 6 slots, closing 6 leaves 5,
  // while closing 5 merely resets it and leaves a free slot below 6.
  if (slot == Jobs().Count() && slot > JobTables::StartSlots) {
    Jobs().DropHighest();
  } else {
    ResetJobSlot(slot);
  }
  if (CountOpenJobs() == 0) AfterLastJobClosed();
  if (JobExecutionHooks().refreshOpenJobCount) JobExecutionHooks().refreshOpenJobCount();
}

namespace {

template <typename Counts>
int CountSlots(Counts counts) {
  int count = 0;
  for (int slot = 1; slot <= Jobs().Count(); ++slot) {
    if (Jobs().IsOpen(slot) && counts(Jobs().RunState(slot).RunState)) ++count;
  }
  return count;
}

}  // namespace

int CountOpenJobs() {
  return CountSlots([](JobRunStateCode) { return true; });
}

int CountActiveJobs() { return CountSlots(IsActiveState); }

int CountQueuedJobs() { return CountSlots(IsQueuedState); }

bool DriveUsedByStartedJob(int drive) {
  for (int slot = 1; slot <= Jobs().Count(); ++slot) {
    // Jobs still being edited hold no claim on a drive, so they are passed over.
    if (!Jobs().IsOpen(slot) || IsEditableState(Jobs().RunState(slot).RunState)) continue;
    const JobRecord& job = Jobs().Record(slot);
    if (job.Kind == JobKindCopy && job.Reader == drive) return true;
    for (int i = 0; i < job.RecorderCount && i < MaxJobRecorders; ++i)
      if (job.Recorders[static_cast<std::size_t>(i)] == drive) return true;
  }
  return false;
}

bool RecordingFitsDisc(std::int32_t sizeSectors, std::int32_t freeSectors,
                       const AppSettings& settings) {
  // The sums are made in 64 bits so that free space plus margin cannot overflow. With 359000 free,
  // a margin of 1000 and a size of 360000, mode 0 refuses and mode 1 accepts.
  const std::int64_t size = sizeSectors;
  switch (settings.BlankSizeMode) {
    case 0:
      return std::int64_t{freeSectors} >= size;
    case 1:
      return std::int64_t{freeSectors} + settings.OverburnSectors >= size;
    case 2:
      return std::int64_t{settings.BlankSizeSectors} >= size;
    default:
      return true;
  }
}

bool RecordingFitsDisc(int slot) {
  const JobRunState& state = Jobs().RunState(slot);
  return RecordingFitsDisc(state.SizeSectors, state.FreeSectors, Settings());
}

std::vector<int> RoundDrives(int slot) {
  const JobRunState& state = Jobs().RunState(slot);
  std::vector<int> drives;
  for (int i = 0; i < state.RoundRecorderCount && i < MaxJobRecorders; ++i) {
    if (IsDrive(state.RoundRecorders[i])) drives.push_back(state.RoundRecorders[i]);
  }
  return drives;
}

}  // namespace velto
