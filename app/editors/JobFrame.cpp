/*
 * Keeps a slot's Modified flag, its caption and its job-list row in step, and decides whether a
 * job window may close. Edits go through MarkJobModified and saves through ClearJobModified, and
 * both refresh the caption only when the flag really changes. QuerySaveJob reads the same flag and
 * hands a Yes to the save routines.
 */
#include "JobFrame.h"

#include "JobFrameRules.h"
#include "JobSave.h"
#include "app/engine/CommandRefresh.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobList.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"

namespace velto {

void MarkJobModified(int slot) {
  if (!Jobs().IsSlot(slot) || IsFlagSet(Jobs().RunState(slot).Modified)) return;
  Jobs().RunState(slot).Modified = FlagOn;
  UpdateJobCaption(slot);
}

void ClearJobModified(int slot) {
  if (!Jobs().IsSlot(slot) || !IsFlagSet(Jobs().RunState(slot).Modified)) return;
  Jobs().RunState(slot).Modified = FlagOff;
  UpdateJobCaption(slot);
}

void UpdateJobCaption(int slot) {
  if (!Jobs().IsSlot(slot)) return;
  if (JobWindow* window = Jobs().Window(slot)) {
    window->UpdateJobCaption();
  } else {
    // A slot can have its row in the job list without a window, so the row is then updated
    // directly.
    JobListOrder().SetText(slot, JobListText(slot, Jobs().RunState(slot).JobPath));
  }
}

void FinishJobWindowSetup(int slot) {
  // Loading fills the controls through their change handlers, which mark the job modified, so the
  // flag is cleared after all of them have run.
  ClearJobModified(slot);
  if (JobExecutionHooks().refreshEditCommands) JobExecutionHooks().refreshEditCommands(slot);
  SetJobListStatus(slot, " ", "");
  RefreshJobCommandsHook(slot, JobCommandsIdle);
  EnableWindowCommands();
}

namespace {

// True means the closing is cancelled: the slot is still open and still modified, as after a
// cancelled dialog or a failed write.
bool SaveChanges(int slot) {
  if (IsFlagSet(Jobs().RunState(slot).Untitled)) {
    SaveJobFileAs(slot);
  } else {
    SaveJobFile(slot);
  }
  // The save dialog may have let messages run; the slot is asked afresh.
  return !Jobs().IsOpen(slot) || IsFlagSet(Jobs().RunState(slot).Modified);
}

}  // namespace

bool QuerySaveJob(int slot, int unloadMode) {
  if (!Jobs().IsOpen(slot)) return false;
  if (!IsEditableState(Jobs().RunState(slot).RunState)) {
    ShowMessage(kStopJobFirstMessage, MbIconInformation);
    return true;
  }
  if (unloadMode != kUnloadByUser || !IsFlagSet(Jobs().RunState(slot).Modified)) return false;
  const int answer = ShowMessage(FormatText("Het bestand '%1' is gewijzigd. Wilt u het opslaan?",
                                            Jobs().RunState(slot).JobPath),
                                 MbYesNoCancel | MbIconQuestion);
  if (!Jobs().IsOpen(slot)) return false;
  if (answer == IdYes) return SaveChanges(slot);
  // Anything but Yes or No, such as Cancel, keeps the window open.
  return answer != IdNo;
}

}  // namespace velto
