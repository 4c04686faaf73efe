#pragma once
// Building a job's drive set in the drive list: the selected drives are added
// to or removed from the active job's recorders, or made its reader (copy
// jobs), under the rules that keep the recorders of one job compatible, and
// the job window's captions that count them.
//
// The rules are plain functions over the drive table, the job record, the
// settings' drive mixing and the edition, so each refusal can be checked case
// by case; ToggleJobRecorder and ToggleJobReader carry them out on the job
// tables, the job window and the drive list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/JobRecord.h"

class QLabel;

namespace velto {

class JobTables;

// The offsets a drive's picture number takes for its part in the jobs.
constexpr int kRoleNone = 0;
constexpr int kRoleActiveReader = 10;
constexpr int kRoleActiveRecorder = 20;
constexpr int kRoleActiveReaderAndRecorder = 30;
constexpr int kRoleOtherReader = 40;
constexpr int kRoleOtherRecorder = 50;
constexpr int kRoleOtherReaderAndRecorder = 60;

// The drive's part in the open jobs, looked at slot by slot: what it is for
// the active job outweighs what it is for another job, except that the
// reader of the active job that an earlier job already reads from keeps
// that mark. activeSlot -1: no job is active.
int DriveRoleOffset(const JobTables& jobs, int activeSlot, int drive);

// DriveMixing values: which recorders may work on one job together.
constexpr std::int32_t kMixAnyDrives = 0;
constexpr std::int32_t kMixSameModel = 1;
constexpr std::int32_t kMixSameModelAndFirmware = 2;

// The recorders a record names: its first RecorderCount entries, never more
// than the record holds (a damaged job file may claim more).
int RecordedRecorderCount(const JobRecord& job);
// The drive's place among the job's recorders; -1 when it is none of them.
int RecorderPosition(const JobRecord& job, int drive);
// The most recorders one job may have: the edition's CONF_MAXDRIVES, within
// what a job record can hold.
int RecorderLimit(const EditionConfig& edition);

// The message that refuses the drive as a further recorder of the job, or
// nothing when it may be added. Checked in order: a stream job takes only
// robot-served drives; then, once the job has recorders, the edition's
// recorder limit, no mixing of robot-served and other drives, and the
// settings' drive mixing against the job's first recorder.
std::optional<std::string> RecorderRefusal(const JobRecord& job, int drive,
                                           const DriveTable& drives, std::int32_t driveMixing,
                                           const EditionConfig& edition);

// Removes the recorder at the position; the later ones move up and the
// freed last place becomes -1.
void RemoveRecorderAt(JobRecord& job, int position);
// Adds the drive so that the recorders stay in drive-table order. The caller
// has checked the limit; a full record is left as it is (false).
bool InsertRecorder(JobRecord& job, int drive);
// The copies a job shows after its recorders changed: copies follow the
// recorders while they were equal (stream and server jobs have no copies).
// Nothing when the copies stay as they are.
std::optional<std::int32_t> CopiesAfterRecorderRemoved(const JobRecord& job);
std::optional<std::int32_t> CopiesAfterRecorderAdded(const JobRecord& job);

// "2 recorder(s)", or "Geen recorder geselecteerd".
std::string RecorderCountCaption(const JobRecord& job);
// The reader's address and name (a robot-served reader by its robot name),
// or "(Geen leesstation geselecteerd. Selecteer een station aan de
// linkerkant)" when the job has none.
std::string ReaderCaption(const JobRecord& job, const DriveTable& drives);

// The captions of a job window; a caption is written only when it changes,
// since the copy window reads the reader's disc again on every change.
void ShowRecorderCount(int slot, QLabel* caption);
void ShowReaderCaption(int slot, QLabel* caption);

// The Drive menu's recorder command: the drives selected in the drive list
// are added to or removed from the active job's recorders. A refused drive
// shows its message and ends the command; the drives handled before it stay.
void ToggleJobRecorder();
// The same for the job in the slot and the drives given, in list order.
void ToggleRecordersOfJob(int slot, const std::vector<int>& drives);

// The Drive menu's reader command: the first selected drive becomes, or
// stops being, the active copy job's reader.
void ToggleJobReader();
// The same for the job in the slot and the drive given.
void ToggleReaderOfJob(int slot, int drive);

}  // namespace velto
