#pragma once
// The new-job command: a job of one of the seven kinds in a fresh slot, with
// an untitled name, the settings' defaults for new jobs, a preselection of
// recorders (and of the reader for a copy job) and its window.
//
// The job windows are built elsewhere; each kind's window registers a
// factory here (RegisterJobWindowFactory), and CreateJobWindow makes the
// window of a slot for the new-job command and for the job-file opener alike.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/JobRecord.h"

namespace velto {

class JobWindow;

// One entry of the new-job menu (mnuNewJob(index)).
struct NewJobKind {
  std::int32_t kind;         // JobKind
  const char* untitledName;  // first value of the untitled name
  const char* windowName;    // the kind's window
};
constexpr int NewJobKindCount = 7;
const std::array<NewJobKind, NewJobKindCount>& NewJobKinds();
// The menu index of a job kind, -1 for none.
int NewJobIndexOfKind(std::int32_t kind);

// "Gegevenstaak Naamloos3": the kind's name and the run's job counter.
std::string UntitledJobName(int index, int counter);

// The recorders new jobs start with, as drive-table indexes in table order,
// by the settings' NewJobDrives: 0 the recorders of a publishing robot, 1 the
// last recorder used (else the first recorder), 2 all recorders of the first
// model that two recorders share (else as 1), anything else none.
std::vector<int> PreselectRecorders(int newJobDrives, const DriveTable& drives,
                                    const std::string& lastRecorders, const EditionConfig& edition);
// A drive a new job may take as its recorder: a CD recorder, or a DVD
// recorder while the edition records DVDs.
bool QualifiesAsNewJobRecorder(const DriveInfo& drive, const EditionConfig& edition);
// The reader of a new copy job: the drive named lastReader, else the first
// drive; -1 with no drives.
int PreselectReader(const DriveTable& drives, const std::string& lastReader);

// Steps the record of a new job of menu index takes, in order: the settings'
// speed, action and verify frequency; the preselected recorders (and a copy
// job's reader); the kind and its starting values.
void ApplyNewJobValues(int index, JobRecord& record, const AppSettings& settings,
                       const EditionConfig& edition, const DriveTable& drives);

// The window of a job kind, made for the slot.
using JobWindowFactory = std::function<JobWindow*(int slot)>;
void RegisterJobWindowFactory(std::int32_t kind, JobWindowFactory factory);
// Makes the window of the slot's kind with the slot as its opening slot and
// keeps it in the job tables; nullptr when no window is registered for the
// kind or making it failed.
JobWindow* CreateJobWindow(int slot);

// The untitled jobs made in this run; the first new job is number 1.
int UntitledCounter();
void ResetUntitledCounterForTesting();

// The new-job command for menu index 0..6: the new slot, or 0 when none
// could be given or the kind has no window (the slot is then free again).
int NewJob(int index);

}  // namespace velto
