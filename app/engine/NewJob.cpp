/*
 * Creates a new job from a menu index: takes a free slot, fills its record from the settings, the
 * edition and the drive table, and has the factory registered for the job kind build the window.
 * The record must be filled before the window is made, because CreateJobWindow picks the factory
 * by the record's kind. A job whose window can't be made gives its slot back. The factory map and
 * the untitled counter live here for the whole run; the open jobs themselves are kept in the job
 * tables.
 */
#include "NewJob.h"

#include <algorithm>
#include <map>

#include "JobHooks.h"
#include "JobSlots.h"
#include "JobWindow.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/WildcardMatch.h"

namespace velto {
namespace {

constexpr int kNewJobsRobot = 0;
constexpr int kNewJobsLastRecorder = 1;
constexpr int kNewJobsSameModel = 2;

// The volume label that stands for the mastering time.
constexpr char kDateTimeLabel[] = "<DATE_TIME>";
constexpr std::int32_t kActionTestAndRecord = 1;
constexpr std::int32_t kActionVerifyOnly = 5;
constexpr std::int32_t kActionTest = 0;
constexpr std::int32_t kDiscAtOnceClosed = 3;

// Shared by all job kinds: a data job followed by an audio job gives "Gegevenstaak Naamloos1" and
// "Audiotaak Naamloos2".
int untitledCounter = 0;

// The map is created on first use, so a factory can be registered even during static
// initialization of another source file.
std::map<std::int32_t, JobWindowFactory>& Factories() {
  static std::map<std::int32_t, JobWindowFactory> factories;
  return factories;
}

bool IsRobotRecorder(const DriveInfo& drive) {
  return MatchesWildcard(drive.RobotName, "Publisher*", kCaseSensitive) ||
         MatchesWildcard(drive.RobotName, "Duplicator*", kCaseSensitive);
}

// Gives the lowest index when several drives share the display name, and -1 when none has it.
int DriveNamed(const DriveTable& drives, const std::string& displayName) {
  for (int index = 0; index < drives.DriveCount(); ++index) {
    if (DriveDisplayName(drives[index]) == displayName) return index;
  }
  return -1;
}

// Goes by the robot's name alone; the drive's write capabilities are not consulted.
std::vector<int> RobotRecorders(const DriveTable& drives) {
  std::vector<int> chosen;
  for (int index = 0; index < drives.DriveCount(); ++index) {
    if (IsRobotRecorder(drives[index])) chosen.push_back(index);
  }
  return chosen;
}

std::vector<int> LastOrFirstRecorder(const DriveTable& drives, const std::string& lastRecorders,
                                     const EditionConfig& edition) {
  const int named = DriveNamed(drives, lastRecorders);
  // The drive used last is taken by its name alone. Only the fallback below asks whether a drive
  // qualifies.
  if (named >= 0) return {named};
  for (int index = 0; index < drives.DriveCount(); ++index) {
    if (QualifiesAsNewJobRecorder(drives[index], edition)) return {index};
  }
  return {};
}

// The recorders of the first model that at least two recorders share. Only
// recorders start or join a group, as the option promises "all similar
// recorders" and the rule of one recorder accepts CD recorders as well.
std::vector<int> SameModelRecorders(const DriveTable& drives, const EditionConfig& edition) {
  // With qualifying drives of models A, B, A, B the pass from index 0 collects {0, 2} and returns
  // it; model B is never tried. With A, B, C each group keeps one member and the result is empty,
  // which PreselectRecorders turns into the single-recorder choice.
  for (int first = 0; first < drives.DriveCount(); ++first) {
    if (!QualifiesAsNewJobRecorder(drives[first], edition)) continue;
    std::vector<int> group{first};
    for (int later = first + 1; later < drives.DriveCount(); ++later) {
      if (drives[later].Model == drives[first].Model &&
          QualifiesAsNewJobRecorder(drives[later], edition)) {
        group.push_back(later);
      }
    }
    if (group.size() > 1) return group;
  }
  return {};
}

// Keeps at most MaxJobRecorders drives, in the given order, and sets unused places to -1. Three
// recorders give a count and copies of 3; an empty list gives count 0 and one copy.
void SetRecorders(JobRecord& record, const std::vector<int>& recorders) {
  const int count = std::min(static_cast<int>(recorders.size()), MaxJobRecorders);
  record.Recorders.fill(-1);
  std::copy_n(recorders.begin(), count, record.Recorders.begin());
  record.RecorderCount = count;
  // A job makes at least one disc, also when no recorder is chosen yet.
  record.Copies = std::max(count, 1);
}

// Must run after the settings' action is in the record, because the data case may replace it.
void ApplyKindStartingValues(int index, JobRecord& record, const AppSettings& settings) {
  record.Kind = NewJobKinds()[static_cast<std::size_t>(index)].kind;
  switch (record.Kind) {
    case JobKindImage:
      record.CdRecordType = kDiscAtOnceClosed;
      record.DvdRecordType = kDiscAtOnceClosed;
      break;
    case JobKindData:
      record.VolumeLabel = kDateTimeLabel;
      record.MultiSession = settings.NewVolumeDefault;
      // Verifying alone needs a recorded disc, which a new data job has not made.
      if (record.Action == kActionVerifyOnly) record.Action = kActionTest;
      break;
    case JobKindAudio:
    case JobKindVideoCd:
      record.CdRecordType = kDiscAtOnceClosed;
      break;
    case JobKindServer:
      record.ServerFolder = settings.LastServerFolder;
      break;
    default:
      break;
  }
}

}  // namespace

// A row's position is its menu index, so reordering rows changes which job a menu index creates.
// NewJobIndexOfKind is the reverse lookup.
const std::array<NewJobKind, NewJobKindCount>& NewJobKinds() {
  static const std::array<NewJobKind, NewJobKindCount> kinds = {{
      {JobKindCopy, "Directe kopieertaak", "frmJobCopy"},
      {JobKindStream, "Stream-taak", "frmJobStream"},
      {JobKindImage, "Beeldtaak", "frmJobImage"},
      {JobKindData, "Gegevenstaak", "frmJobData"},
      {JobKindAudio, "Audiotaak", "frmJobAudio"},
      {JobKindVideoCd, "Video CD-taak", "frmJobVideo"},
      {JobKindServer, "Servertaak", "frmJobServer"},
  }};
  return kinds;
}

int NewJobIndexOfKind(std::int32_t kind) {
  for (int index = 0; index < NewJobKindCount; ++index) {
    if (NewJobKinds()[static_cast<std::size_t>(index)].kind == kind) return index;
  }
  return -1;
}

// An index outside the table throws std::out_of_range through at(). The template has no third
// placeholder, so the last value is empty.
std::string UntitledJobName(int index, int counter) {
  return FormatText3("%1 Naamloos%2",
                     NewJobKinds().at(static_cast<std::size_t>(index)).untitledName, counter, "");
}

bool QualifiesAsNewJobRecorder(const DriveInfo& drive, const EditionConfig& edition) {
  // The DVD capability decides first: a drive that writes both DVDs and CDs is judged by the
  // edition alone, and its CD capability doesn't count.
  if ((drive.Capabilities & kCapsDvdWrite) == 0) return (drive.Capabilities & kCapsCdWrite) != 0;
  return edition.Is("CONF_DVDR", "1");
}

std::vector<int> PreselectRecorders(int newJobDrives, const DriveTable& drives,
                                    const std::string& lastRecorders,
                                    const EditionConfig& edition) {
  switch (newJobDrives) {
    case kNewJobsRobot:
      // No fallback here: without a robot's recorder the job starts with none.
      return RobotRecorders(drives);
    case kNewJobsLastRecorder:
      return LastOrFirstRecorder(drives, lastRecorders, edition);
    case kNewJobsSameModel: {
      std::vector<int> group = SameModelRecorders(drives, edition);
      return group.empty() ? LastOrFirstRecorder(drives, lastRecorders, edition) : group;
    }
    default:
      return {};
  }
}

int PreselectReader(const DriveTable& drives, const std::string& lastReader) {
  const int named = DriveNamed(drives, lastReader);
  if (named >= 0) return named;
  return drives.DriveCount() > 0 ? 0 : -1;
}

void ApplyNewJobValues(int index, JobRecord& record, const AppSettings& settings,
                       const EditionConfig& edition, const DriveTable& drives) {
  record.WriteSpeed = settings.NewJobSpeed;
  record.Action = settings.NewJobAction;
  // Actions above 2 need an edition that offers verifying. A setting of 5 becomes 1 without it;
  // with it, 5 stays for now, and ApplyKindStartingValues turns it into 0 for a data job.
  if (record.Action > 2 && !edition.OffersVerify()) record.Action = kActionTestAndRecord;
  record.VerifyEvery = settings.NewJobVerify;
  SetRecorders(record,
               PreselectRecorders(settings.NewJobDrives, drives, settings.LastRecorders, edition));
  const bool picksReader =
      settings.NewJobDrives == kNewJobsLastRecorder || settings.NewJobDrives == kNewJobsSameModel;
  // The kind comes from the menu table because record.Kind is only set by ApplyKindStartingValues
  // below. With the other drive settings the reader stays as the record had it.
  if (NewJobKinds()[static_cast<std::size_t>(index)].kind == JobKindCopy && picksReader) {
    record.Reader = PreselectReader(drives, settings.LastReader);
  }
  ApplyKindStartingValues(index, record, settings);
}

// Registering a kind again replaces its earlier factory. An empty function counts as no factory in
// CreateJobWindow.
void RegisterJobWindowFactory(std::int32_t kind, JobWindowFactory factory) {
  Factories()[kind] = std::move(factory);
}

JobWindow* CreateJobWindow(int slot) {
  const auto factory = Factories().find(Jobs().Record(slot).Kind);
  if (factory == Factories().end() || !factory->second) return nullptr;
  // Set before the factory runs, so the slot is already known as the opening one while the window
  // is being built.
  Jobs().SetOpeningSlot(slot);
  JobWindow* window = factory->second(slot);
  // Making the window may have let messages run; the slot is asked afresh.
  if (window && Jobs().IsSlot(slot)) Jobs().SetWindow(slot, window);
  return window;
}

int UntitledCounter() { return untitledCounter; }

void ResetUntitledCounterForTesting() { untitledCounter = 0; }

int NewJob(int index) {
  if (index < 0 || index >= NewJobKindCount) return 0;
  GoEventsHook(0);
  const int slot = AllocateJobSlot();
  // Slot 0 stands for no slot, which lets 0 serve as the failure result of this function too.
  if (slot == 0) return 0;
  Jobs().SetOpeningSlot(slot);
  ++untitledCounter;
  Jobs().RunState(slot).Untitled = FlagOn;
  ApplyNewJobValues(index, Jobs().Record(slot), Settings(), Edition(), Drives());
  Jobs().RunState(slot).JobPath = UntitledJobName(index, untitledCounter);

  JobWindow* window = CreateJobWindow(slot);
  if (!window) {
    // Frees the slot, but the untitled counter keeps its new value, so the next job's number skips
    // one.
    CloseJobSlot(slot);
    return 0;
  }
  if (CountOpenJobs() == 1 && IsFlagSet(Settings().MaximizeFirstJob)) {
    // The state is set before the window is made visible, so it first appears maximized.
    window->SetWindowState(WindowMaximized);
  }
  window->SetVisible(true);
  // The hook may be unset, so it is tested before the call. It runs only once the job has its
  // window.
  if (JobExecutionHooks().refreshOpenJobCount) JobExecutionHooks().refreshOpenJobCount();
  return slot;
}

}  // namespace velto
