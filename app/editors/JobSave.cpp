/*
 * Writes an open job's record to its file, and lets the user pick a new name first where one is
 * wanted. SaveJobFileAs settles the path, stores it in the slot's run state and then calls
 * SaveJobFile, which reads its target from there and clears the Modified flag only after a
 * successful write. Dialogs may let messages run, so the slot is checked again after them.
 */
#include "JobSave.h"

#include "JobFrame.h"
#include "JobWindowHost.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobWindow.h"
#include "app/shell/JobFile.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextFields.h"
#include "app/shell/UtilityLibrary.h"
#include "common/TextCase.h"

namespace velto {
namespace {

constexpr std::int32_t kSaveAskingBeforeOverwrite = 5;

// Null when the slot has no window; the dialog then gets no owner.
QWidget* DialogOwner(int slot) {
  JobWindow* window = Jobs().Window(slot);
  return window ? window->Widget() : nullptr;
}

}  // namespace

// Slots count from 1 and the lowest matching one is returned, so 0 is free to mean that no other
// job has the path.
int OtherJobWithPath(int slot, const std::string& path) {
  for (int other = 1; other <= Jobs().Count(); ++other) {
    if (other != slot && Jobs().IsOpen(other) && EqualsIgnoringCase(Jobs().RunState(other).JobPath, path))
      return other;
  }
  return 0;
}

bool SaveJobFile(int slot) {
  if (!Jobs().IsOpen(slot)) return false;
  JobRecord& record = Jobs().Record(slot);
  // The window's state is copied into the record at the moment of saving, so the file holds the
  // state as it is now.
  if (JobWindow* window = Jobs().Window(slot)) record.WindowState = window->WindowState();
  // The record is written beside the old file and put in its place, so a
  // failed write leaves the last good save where it was.
  const std::string path = Jobs().RunState(slot).JobPath;
  if (!WriteJobFile(path, record)) {
    ShowMessage(JobFileWriteFailedMessage(path), MbIconInformation);
    return false;
  }
  ClearJobModified(slot);
  return true;
}

bool SaveJobFileAs(int slot) {
  if (!Jobs().IsOpen(slot)) return false;
  GoEventsHook(0);
  if (!Jobs().IsOpen(slot)) return false;
  std::string file = Jobs().RunState(slot).JobPath;
  const std::int32_t chosen = UtilityLibrary::Instance().GetFilenameForOpenOrSave(
      DialogOwner(slot), kSaveAskingBeforeOverwrite, "", kJobFileFilter, file);
  // The dialog let messages run: the job may have been closed meanwhile.
  if (chosen == 0 || !Jobs().IsOpen(slot)) return false;
  const std::string path = StripAtNull(file);
  if (path.empty()) return false;
  AddRecentJob(path);
  if (frmMain* main = JobWindowServices().main) main->UpdateRecentJobsMenu();
  // The clash is looked for before JobPath changes, so a refused name leaves the job with its old
  // path and Untitled flag.
  if (OtherJobWithPath(slot, path) != 0) {
    ShowMessage(kSameNameJobMessage, MbIconInformation);
    return false;
  }
  // The new path must be in place before SaveJobFile runs, because that writes to JobPath. It
  // stays in place when the write fails.
  Jobs().RunState(slot).JobPath = path;
  Jobs().RunState(slot).Untitled = FlagOff;
  UpdateJobCaption(slot);
  return SaveJobFile(slot);
}

}  // namespace velto
