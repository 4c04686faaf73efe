#pragma once
// The job frame's routines by slot: the modified flag and the caption, the
// last step of loading a job window, and the save question before a job
// window closes. Every job window and the parts that edit a job's record
// from outside its window (the disc-face chooser, the job-file writer) call
// them; they run on the user-interface thread.

namespace velto {

// Sets the slot's Modified flag and shows it in the caption; nothing when it
// is already set. Called after every edit of the record.
void MarkJobModified(int slot);
// Clears the Modified flag and refreshes the caption; nothing when clear.
void ClearJobModified(int slot);
// The window's caption "Taak %1 - path" (" *" while modified) and the text of
// the job's row in the job list.
void UpdateJobCaption(int slot);
// The last step of every job window's loading: a freshly loaded job is
// never modified; the commands, the job-list status and the Window menu
// follow the new window.
void FinishJobWindowSetup(int slot);

// Asked before a job window closes; true cancels the closing. A queued or
// running job is never closed. A modified job is asked about when the user
// closes it (unload mode 0): Cancel keeps it, No closes it unsaved, Yes
// saves it and keeps it open when it is still modified afterwards.
constexpr int kUnloadByUser = 0;
bool QuerySaveJob(int slot, int unloadMode);

inline constexpr char kStopJobFirstMessage[] =
    "U moet de taak stoppen voordat u deze actie kunt uitvoeren.";

}  // namespace velto
