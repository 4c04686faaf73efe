/*
 * Decides which drives a job records on and reads from, and carries a change through to the
 * record, the job window, the settings and the drive list. The commands take the selected drives
 * and toggle them in the active job, provided that job is in an editable state. For a recorder the
 * rules of RecorderRefusal are asked first; then the sorted recorder list changes, and the copies,
 * speed list and hard disk option follow from the new list. Functions on a JobRecord alone hold
 * the rules, and those taking a slot apply them to the window as well. Window updates, hooks and
 * messages can run other code, so the slot is checked again before later use.
 */
#include "DriveSelection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

#include "CommandRefresh.h"
#include "DriveList.h"
#include "DriveNames.h"
#include "JobHooks.h"
#include "JobSlots.h"
#include "JobWindow.h"
#include "app/shell/AppSettings.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

constexpr char kStreamNeedsRobot[] =
    "U kunt in deze taak alleen recorders selecteren die worden beheerd met behulp van robotica.";
constexpr char kTooManyRecorders[] =
    "Deze versie van deze toepassing biedt ondersteuning voor gelijktijdig opnemen met %1 "
    "recorders.";
constexpr char kRobotMixing[] =
    "U kunt geen stations die worden beheerd met behulp van robotica combineren met stations "
    "waarbij dit niet het geval is.";
constexpr char kSameModel[] =
    "De CD-recorders die tegelijkertijd werken aan dezelfde taak moeten van hetzelfde type zijn.";
constexpr char kSameModelAndFirmware[] =
    "De CD-recorders die tegelijkertijd werken aan dezelfde taak moeten van hetzelfde type zijn "
    "en moeten dezelfde firmwareversie gebruiken.";
constexpr char kMixingHint[] =
    "U kunt deze beperking aanpassen op het tabblad Geavanceerd van de opties. Doe dit echter "
    "alleen wanneer u precies op de hoogte bent van de eigenschappen van de stations.";
constexpr char kNoRecorder[] = "Geen recorder geselecteerd";
constexpr char kNoReader[] =
    "(Geen leesstation geselecteerd. Selecteer een station aan de linkerkant)";

// Jobs of these two kinds keep their number of copies untouched when recorders come or go.
bool HasCopies(std::int32_t kind) { return kind != JobKindStream && kind != JobKindServer; }

bool IsRobotServed(const DriveInfo& drive) { return drive.RobotIndex != 0; }

// The professional package tells the user where the mixing rule is set.
std::string MixingRefusal(const char* text, const EditionConfig& edition) {
  std::string message = text;
  if (edition.ProfessionalPackage()) message += std::string("\n\n") + kMixingHint;
  return message;
}

// Mixing robot-served and other drives is refused whatever the setting says, which is why it is
// tested first and without the hint about the options. A driveMixing value that is neither of the
// two rules below allows differing models and firmware.
std::optional<std::string> MixingRefusalAgainst(const DriveInfo& first, const DriveInfo& candidate,
                                                std::int32_t driveMixing,
                                                const EditionConfig& edition) {
  if (IsRobotServed(first) != IsRobotServed(candidate)) return std::string(kRobotMixing);
  const bool otherModel = candidate.Model != first.Model;
  if (driveMixing == kMixSameModel && otherModel) return MixingRefusal(kSameModel, edition);
  if (driveMixing == kMixSameModelAndFirmware &&
      (otherModel || candidate.Firmware != first.Firmware))
    return MixingRefusal(kSameModelAndFirmware, edition);
  return std::nullopt;
}

void SetCaption(QLabel* caption, const std::string& text) {
  const QString wanted = QString::fromStdString(text);
  if (caption && caption->text() != wanted) caption->setText(wanted);
}

JobWindow* WindowOf(int slot) { return Jobs().Window(slot); }

void MarkModified(int slot) {
  // The hook takes over the whole task. Without it, only the first change refreshes the caption,
  // since later ones find the flag already set.
  if (const auto& hook = DriveListExecutionHooks().markJobModified) {
    hook(slot);
    return;
  }
  std::int16_t& modified = Jobs().RunState(slot).Modified;
  if (modified != FlagOff) return;
  modified = FlagOn;
  if (JobWindow* window = WindowOf(slot)) window->UpdateJobCaption();
}

// The copies field shows the number, and its change stores it in the record.
void SetCopies(int slot, std::int32_t copies) {
  if (JobWindow* window = WindowOf(slot)) {
    if (QLineEdit* field = window->txtCopies()) field->setText(QString::number(copies));
  }
  // Written directly as well, so that the record is right when the job has no window or the window
  // has no copies field.
  Jobs().Record(slot).Copies = copies;
}

// A drive that both reads and records the copy cannot do both at once: the
// copy goes through a temporary image.
void TickViaHardDisk(int slot) {
  if (JobWindow* window = WindowOf(slot)) {
    if (QCheckBox* box = window->chkViaHD(); box && !box->isChecked()) box->setChecked(true);
  }
  Jobs().Record(slot).CopyViaHardDisk = -1;
}

void FillSpeeds(int slot, int drive, std::int32_t speedCode) {
  JobWindow* window = WindowOf(slot);
  QComboBox* speeds = window ? window->cmbSpeed() : nullptr;
  if (!speeds) return;
  const DriveListHooks& hooks = DriveListExecutionHooks();
  // The list is filled before an entry is selected in it, because the speeds offered depend on the
  // drive.
  if (hooks.fillSpeedCombo) hooks.fillSpeedCombo(speeds, drive);
  if (hooks.selectComboSpeed) hooks.selectComboSpeed(speeds, speedCode);
}

// The recorder leaves the list first, as the copies rule compares against the new count. When the
// last one goes, the speed list is filled for no drive.
void RemoveRecorder(int slot, int position) {
  RemoveRecorderAt(Jobs().Record(slot), position);
  if (auto copies = CopiesAfterRecorderRemoved(Jobs().Record(slot))) SetCopies(slot, *copies);
  if (RecordedRecorderCount(Jobs().Record(slot)) == 0) FillSpeeds(slot, -1, SpeedMax);
}

// Returns false, with nothing changed, only when the list is full. The steps after the insertion
// read the new count: the copies rule needs it, and a count of 1 means that this drive determines
// the speeds offered.
bool AddRecorder(int slot, int drive) {
  if (!InsertRecorder(Jobs().Record(slot), drive)) return false;
  if (Jobs().Record(slot).Reader == drive) TickViaHardDisk(slot);
  if (auto copies = CopiesAfterRecorderAdded(Jobs().Record(slot))) SetCopies(slot, *copies);
  if (RecordedRecorderCount(Jobs().Record(slot)) == 1)
    FillSpeeds(slot, drive, Jobs().Record(slot).WriteSpeed);
  Settings().LastRecorders = DriveDisplayName(Drives()[drive]);
  return true;
}

// Recorders and reader change only while the job can be edited.
bool IsEditableJob(int slot) {
  return Jobs().IsOpen(slot) && IsEditableState(Jobs().RunState(slot).RunState);
}

}  // namespace

// Goes through the open jobs in slot order. Recording for the active job overrides what earlier
// slots gave, while among the other jobs the first role found stays. A drive that one job both
// records on and reads from gets the reader's offset added to the recorder's.
int DriveRoleOffset(const JobTables& jobs, int activeSlot, int drive) {
  int offset = kRoleNone;
  for (int slot = 1; slot <= jobs.Count(); ++slot) {
    if (!jobs.IsOpen(slot)) continue;
    const JobRecord& job = jobs.Record(slot);
    const bool active = slot == activeSlot;
    const bool reads = job.Reader == drive;
    const int readerExtra = reads ? kRoleActiveReader : 0;
    if (RecorderPosition(job, drive) >= 0) {
      if (active)
        offset = kRoleActiveRecorder + readerExtra;
      else if (offset == kRoleNone)
        offset = kRoleOtherRecorder + readerExtra;
    }
    if (!reads) continue;
    if (active) {
      if (offset == kRoleNone || offset == kRoleOtherRecorder) offset = kRoleActiveReader;
      break;
    }
    if (offset == kRoleNone) offset = kRoleOtherReader;
  }
  return offset;
}

// Loops over the recorders take their bound from here, so a count in the record below 0 or above
// MaxJobRecorders cannot lead outside the list.
int RecordedRecorderCount(const JobRecord& job) {
  return std::clamp(job.RecorderCount, 0, MaxJobRecorders);
}

int RecorderPosition(const JobRecord& job, int drive) {
  const int count = RecordedRecorderCount(job);
  for (int position = 0; position < count; ++position) {
    if (job.Recorders[position] == drive) return position;
  }
  return -1;
}

// The edition may allow more drives than a job record has room for, so the smaller of the two
// applies.
int RecorderLimit(const EditionConfig& edition) {
  return std::min(edition.MaxDrives(), MaxJobRecorders);
}

// Reads the drive's entry at once, so the caller must have checked that the drive exists. The
// robot rule for stream jobs holds even for the first recorder; otherwise an empty list accepts
// any drive. Later candidates are compared with the first recorder only, as the others had to pass
// the same comparison when they were added here.
std::optional<std::string> RecorderRefusal(const JobRecord& job, int drive,
                                           const DriveTable& drives, std::int32_t driveMixing,
                                           const EditionConfig& edition) {
  const DriveInfo& candidate = drives[drive];
  if (job.Kind == JobKindStream && !IsRobotServed(candidate)) return std::string(kStreamNeedsRobot);
  const int count = RecordedRecorderCount(job);
  if (count == 0) return std::nullopt;
  const int limit = RecorderLimit(edition);
  if (count >= limit) return FormatText(kTooManyRecorders, limit);
  // A first recorder the table no longer has (a job file from another
  // computer) leaves nothing to compare with.
  if (!drives.Has(job.Recorders[0])) return std::nullopt;
  return MixingRefusalAgainst(drives[job.Recorders[0]], candidate, driveMixing, edition);
}

// Closes the gap and marks the freed place with -1: removing position 1 from 1, 3, 5 leaves 1, 5,
// -1 and a count of 2. A position outside the list changes nothing.
void RemoveRecorderAt(JobRecord& job, int position) {
  const int count = RecordedRecorderCount(job);
  if (position < 0 || position >= count) return;
  std::copy(job.Recorders.begin() + position + 1, job.Recorders.begin() + count,
            job.Recorders.begin() + position);
  job.Recorders[count - 1] = -1;
  job.RecorderCount = count - 1;
}

// Keeps the list in ascending order of drive index: adding 3 to 1, 5 gives 1, 3, 5. A drive lower
// than the rest becomes the first recorder, the one RecorderRefusal compares with. Duplicates are
// not looked for; ToggleRecordersOfJob removes a drive already listed instead of adding it.
bool InsertRecorder(JobRecord& job, int drive) {
  const int count = RecordedRecorderCount(job);
  if (count >= MaxJobRecorders) return false;
  int position = 0;
  while (position < count && job.Recorders[position] <= drive) ++position;
  // Copied from the end because the target overlaps the source one place further on; a forward
  // copy would overwrite entries not yet moved.
  std::copy_backward(job.Recorders.begin() + position, job.Recorders.begin() + count,
                     job.Recorders.begin() + count + 1);
  job.Recorders[position] = drive;
  job.RecorderCount = count + 1;
  return true;
}

// Copies follow only if they equalled the number of recorders before the removal. With 3 copies on
// 3 recorders, removing one gives 2; with 5 copies the number stays. Removing the last recorder
// leaves the copies as they are, so they do not fall to 0.
std::optional<std::int32_t> CopiesAfterRecorderRemoved(const JobRecord& job) {
  const int count = RecordedRecorderCount(job);
  if (!HasCopies(job.Kind) || count == 0) return std::nullopt;
  if (std::int64_t{job.Copies} != std::int64_t{count} + 1) return std::nullopt;
  return count;
}

// The counterpart for adding: 2 copies on 2 recorders become 3 with a third. A job with 1 copy
// keeps it when its first recorder is added, because 1 is not 1 + 1.
std::optional<std::int32_t> CopiesAfterRecorderAdded(const JobRecord& job) {
  const int count = RecordedRecorderCount(job);
  if (!HasCopies(job.Kind)) return std::nullopt;
  // Compared in 64 bits so that adding 1 to the largest 32-bit number of copies cannot overflow.
  if (std::int64_t{count} != std::int64_t{job.Copies} + 1) return std::nullopt;
  return count;
}

std::string RecorderCountCaption(const JobRecord& job) {
  const int count = RecordedRecorderCount(job);
  return count > 0 ? FormatText("%1 recorder(s)", count) : std::string(kNoRecorder);
}

std::string ReaderCaption(const JobRecord& job, const DriveTable& drives) {
  if (!drives.Has(job.Reader)) return kNoReader;
  const DriveInfo& reader = drives[job.Reader];
  if (!IsRobotServed(reader)) return DriveAddressLetterText(reader) + " - " + reader.Name;
  std::string robot = reader.RobotName;
  // Cuts trailing blanks. For a name of blanks alone the search gives npos, which plus 1 is 0, so
  // the whole name is erased.
  robot.erase(robot.find_last_not_of(' ') + 1);
  return robot + " - " + reader.Name;
}

void ShowRecorderCount(int slot, QLabel* caption) {
  if (Jobs().IsSlot(slot)) SetCaption(caption, RecorderCountCaption(Jobs().Record(slot)));
}

void ShowReaderCaption(int slot, QLabel* caption) {
  if (Jobs().IsSlot(slot)) SetCaption(caption, ReaderCaption(Jobs().Record(slot), Drives()));
}

void ToggleJobRecorder() {
  if (CountOpenJobs() == 0) return;
  ToggleRecordersOfJob(ActiveJob(), SelectedDrives());
}

void ToggleRecordersOfJob(int slot, const std::vector<int>& drives) {
  if (!IsEditableJob(slot)) return;
  for (int drive : drives) {
    // Changing the previous drive may have run a hook or a field's handler, so the job is checked
    // again before its record is used.
    if (!Jobs().IsOpen(slot)) return;
    if (!IsDrive(drive)) continue;
    const int position = RecorderPosition(Jobs().Record(slot), drive);
    if (position >= 0) {
      RemoveRecorder(slot, position);
    } else {
      const auto refusal =
          RecorderRefusal(Jobs().Record(slot), drive, Drives(), Settings().DriveMixing, Edition());
      if (refusal) {
        ShowMessage(*refusal, MbIconInformation);
        // A refusal ends the whole command, but drives toggled before it keep their change. The
        // caption and pictures are therefore still refreshed after the loop.
        break;
      }
      if (!AddRecorder(slot, drive)) break;
    }
    MarkModified(slot);
  }
  // The message box let other work run: the job may be gone.
  if (!Jobs().IsOpen(slot)) return;
  if (JobWindow* window = WindowOf(slot)) ShowRecorderCount(slot, window->lblDriveString());
  UpdateDriveIcons(slot);
}

void ToggleJobReader() {
  if (CountOpenJobs() == 0) return;
  const std::vector<int> drives = SelectedDrives();
  // A job has one reader, so only the first selected drive in list order counts.
  if (!drives.empty()) ToggleReaderOfJob(ActiveJob(), drives.front());
}

// Works for copy jobs only. Choosing the current reader again clears it to -1; choosing another
// drive replaces it without asking.
void ToggleReaderOfJob(int slot, int drive) {
  if (!IsEditableJob(slot) || Jobs().Record(slot).Kind != JobKindCopy) return;
  if (!IsDrive(drive)) return;
  JobRecord& job = Jobs().Record(slot);
  if (job.Reader == drive) {
    job.Reader = -1;
  } else {
    job.Reader = drive;
    if (RecorderPosition(job, drive) >= 0) TickViaHardDisk(slot);
  }
  Settings().LastReader = DriveDisplayName(Drives()[drive]);
  MarkModified(slot);
  UpdateDriveIcons(slot);
  // The job can be closed during this call, so the slot and its window are looked up afresh
  // afterwards and the reference job is not used again.
  GoEventsHook(0);
  if (!Jobs().IsOpen(slot)) return;
  JobWindow* window = WindowOf(slot);
  if (!window) return;
  ShowReaderCaption(slot, window->lblReader());
  if (QLabel* status = window->lblStatus()) status->clear();
}

}  // namespace velto
