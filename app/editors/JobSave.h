#pragma once
// Saving a job to its file, and under a new name. The job file holds the
// slot's record with its window's state; a save that fails leaves the job
// modified and the file that was there before untouched.

#include <string>

namespace velto {

inline constexpr char kJobFileFilter[] = "Mastering-taak (*.qzj)|*.qzj|Alle bestanden (*.*)|*.*|";
inline constexpr char kSameNameJobMessage[] =
    "Er is reeds een andere taak in de werkruimte met dezelfde naam.";

// Writes the slot's record to its JobPath; true when written (the job is
// then no longer modified). A failure is shown and changes nothing else.
bool SaveJobFile(int slot);
// Asks a new name with the save dialog and saves the job under it; false
// when the dialog was cancelled, another open job has the name, or the
// write failed.
bool SaveJobFileAs(int slot);

// The open job other than the slot whose path is the path (in any letter
// case, common/TextCase.h); 0 when none. Slot 0 looks at every open job.
int OtherJobWithPath(int slot, const std::string& path);

}  // namespace velto
