/*
 * Takes a job from the Start command to its first timer step, or into the queue when another job
 * is active. StartJob runs the checks in order, and each answers with a Check value that decides
 * whether Start goes on, stops, or is rolled back by GiveUpStart. Many checks show prompts or let
 * window messages run, so the slot is tested and its record fetched again after them. Packet
 * writing is suspended once the first checks pass and resumed on refusal or through
 * StartNextQueuedJob. That function also releases the job's drives and starts the next waiting
 * job, so it has to run whenever a started job ends.
 */
#include "JobStart.h"

#include "AudioPrefetch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "CommandRefresh.h"
#include "ConfirmationWindow.h"
#include "DataEstimate.h"
#include "DiscInfo.h"
#include "EngineDiscWatch.h"
#include "JobEngine.h"
#include "JobHooks.h"
#include "JobList.h"
#include "JobSlots.h"
#include "JobWindow.h"
#include "RecordingSetup.h"
#include "Robotics.h"
#include "SpeedCombo.h"
#include "StreamJob.h"
#include "VideoCdTracks.h"
#include "WriteSpeed.h"
#include "app/shell/AppSettings.h"
#include "app/shell/BusyStatus.h"
#include "app/shell/ComboLists.h"
#include "app/shell/DiscWatch.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PacketWritingLock.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// How a check of Start ends: the job stays as it is (Stop), Start is
// abandoned and the job made idle again (GiveUp), or Start goes on.
enum class Check { Stop, GiveUp, GoOn };

// Added to the source's size when a copy goes through a temporary image: a source of 650000 KB
// asks for 682000 KB free.
constexpr std::int32_t kCopyTempReserveKB = 32000;
// Below this much free space a stream job asks before it goes on; the user may still continue.
constexpr std::int32_t kStreamTempNeedKB = 770000;
constexpr std::int32_t kReaderSpeedSectors = 7500;

constexpr char kMissingSources[] =
    "Sommige bestandsgegevens ontbreken of zijn verplaatst. Controleer de uitroeptekens in de "
    "lijst.";
constexpr char kEmptyList[] = "De lijst met taken is leeg.";
constexpr char kRestricted[] =
    "Aan deze functie zijn beperkingen opgelegd.%n%nGa naar het tabblad Beperkingen van de opties "
    "om deze instelling te wijzigen. Als dit tabblad is beveiligd, moet u een wachtwoord opgeven.";
constexpr char kFileNotFound[] = "Het bestand '%1' is niet gevonden.";

void Tell(const std::string& text) { ShowMessage(text, MbIconInformation); }
int Ask(const std::string& text, std::uint32_t buttons) {
  return ShowMessage(text, MbIconQuestion | buttons);
}

JobRecord& RecordOf(int slot) { return Jobs().Record(slot); }
JobRunState& StateOf(int slot) { return Jobs().RunState(slot); }
// Window throws for a slot outside the tables, and a slot may have been dropped during a wait, so
// the number is tested first and a missing slot reads as a job without a window.
JobWindow* WindowOf(int slot) { return Jobs().IsSlot(slot) ? Jobs().Window(slot) : nullptr; }

// The drive-table index of the job's first recorder, -1 when it has none.
int FirstRecorder(const JobRecord& record) {
  return record.RecorderCount > 0 ? record.Recorders[0] : -1;
}

std::int32_t VolumeFreeKB(const std::string& folder) {
  return UtilityLibrary::Instance().VolumeFreeKB(folder);
}

// The copy job's drives in the order they are reserved: reader, recorders.
std::vector<int> ReservedDrives(int slot) {
  const JobRecord& record = RecordOf(slot);
  std::vector<int> drives;
  if (record.Kind == JobKindCopy && IsDrive(record.Reader)) drives.push_back(record.Reader);
  for (int i = 0; i < record.RecorderCount && i < MaxJobRecorders; ++i) {
    if (IsDrive(record.Recorders[i])) drives.push_back(record.Recorders[i]);
  }
  return drives;
}

// The drives are worked out from the record on reserving and again on releasing, so the record's
// reader and recorders must not change while the reservation stands. Callers keep DrivesReserved
// in step with these calls.
void ReserveDrives(int slot, bool reserve) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return;
  for (int drive : ReservedDrives(slot))
    engine->QzReserveUnit(Drives()[drive].UnitId, reserve ? -1 : 0);
}

void ShowRunningJobs(const std::string& text, const char* led) {
  if (JobExecutionHooks().showRunningJobs) JobExecutionHooks().showRunningJobs(text, led);
}

void TickViaHardDisk(int slot) {
  if (JobWindow* window = WindowOf(slot); window && window->chkViaHD()) {
    window->chkViaHD()->setChecked(true);
  }
  // The record is set as well as the check box, so that the choice also holds for a job without a
  // window and the checks that follow can read it at once.
  RecordOf(slot).CopyViaHardDisk = FlagOn;
}

// --- Checks by kind ---

Check CheckCopyJob(int slot) {
  if (RecordOf(slot).Reader == -1) {
    Tell(
        "U moet een leesstation selecteren als kopieerbron. Houd Shift ingedrukt terwijl u "
        "dubbelklikt op het station waarvan u wilt kopiëren.");
    return Check::Stop;
  }
  if (Settings().RestrictCopy != 0) {
    Tell(FormatText(kRestricted, ""));
    return Check::Stop;
  }
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return Check::Stop;
  // Each pass reads the source disc anew and repeats the checks, because the disc or the temporary
  // folder may have changed behind a prompt. A hard-disk choice made in one pass is kept in the
  // record, so its questions are not asked again in the next.
  for (;;) {
    const int reader = RecordOf(slot).Reader;
    if (!IsDrive(reader)) return Check::Stop;
    const std::int32_t handle = StateOf(slot).EngineHandle;
    const DiscInfo source = GetDiscInfo(*engine, handle, reader, {}, true);
    // A blank disc is refused just like an unreadable one, since there is nothing on it to copy.
    if (source.format == kFormatBlank || source.result != 1) {
      const std::string prompt =
          FormatText("Plaats een geldige schijf die u wilt kopiëren in het station:%n%n%1",
                     DriveDisplayName(Drives()[reader]));
      if (ShowEngineDiscPrompt(handle, reader, prompt, kWatchWritten) != 1) return Check::Stop;
      // The prompt may have let the job be closed, so the slot is tested before the next pass
      // touches its record.
      if (!Jobs().IsOpen(slot)) return Check::Stop;
      continue;
    }
    JobRunState& state = StateOf(slot);
    state.SourceFormat = source.format;
    state.SourceDiscType = source.discType;
    state.SizeSectors = source.usedSectors;
    state.SourceSessions = source.lastTrackValue;
    if (JobWindow* window = WindowOf(slot); window && window->lblReaderStatus())
      window->lblReaderStatus()->setText(QString::fromStdString(source.text));

    JobRecord& record = RecordOf(slot);
    const int first = FirstRecorder(record);
    // Only the first RecorderCount entries are searched; later entries of the array are not part
    // of the job.
    const bool readerRecords =
        std::find(record.Recorders.begin(), record.Recorders.begin() + record.RecorderCount,
                  reader) != record.Recorders.begin() + record.RecorderCount;
    // A drive that both reads and records cannot do so at once, so the source must first go to the
    // hard disk. Answering No ends Start instead of falling back to a direct copy.
    if (readerRecords && !IsFlagSet(record.CopyViaHardDisk)) {
      if (Ask(FormatText("Het leesstation wordt tevens gebruikt als recorder. U moet de optie voor "
                         "het maken van een tijdelijk beeldbestand op de vaste schijf "
                         "inschakelen.%n%Wilt u dit controleren en doorgaan?",
                         ""),
              MbYesNo) != IdYes)
        return Check::Stop;
      if (!Jobs().IsOpen(slot)) return Check::Stop;
      TickViaHardDisk(slot);
    }
    // The flag is read again through the slot because the question above may have just set it; in
    // that case the remaining direct-copy questions are skipped.
    if (IsDrive(first) && !IsFlagSet(RecordOf(slot).CopyViaHardDisk)) {
      const DriveInfo& recorder = Drives()[first];
      const DriveInfo& readerDrive = Drives()[reader];
      const bool protectedRecorder = Settings().BurnProofMode == 1 && recorder.LinkTech != 0;
      // The question comes up only if both drives share a host, the reader is on bus 25 and link
      // protection is not in force, which takes BurnProofMode 1 and a recorder with a nonzero
      // LinkTech. No keeps the direct copy, Cancel ends Start.
      if (recorder.Host == readerDrive.Host && readerDrive.Bus == 25 && !protectedRecorder) {
        const int answer = Ask(
            "U hebt gekozen om van schijf naar schijf te kopiëren tussen twee stations op dezelfde "
            "niet-SCSI-bus. Wilt u kiezen voor een veiligere benadering en een tijdelijk "
            "beeldbestand maken?",
            MbYesNoCancel);
        GoEventsHook(0);
        if (answer == IdCancel || !Jobs().IsOpen(slot)) return Check::Stop;
        if (answer == IdYes) TickViaHardDisk(slot);
      }
    }
    // Five or more full rounds would read the source each time. With 2 recorders, 10 copies bring
    // up the question and 9 do not.
    if (RecordOf(slot).Copies >= 5 * RecordOf(slot).RecorderCount &&
        !IsFlagSet(RecordOf(slot).CopyViaHardDisk)) {
      const int answer = Ask(
          "U hebt ervoor gekozen om in verschillende ronden te lezen van het bronstation. Wilt u "
          "liever gebruik maken van een tijdelijk beeldbestand?",
          MbYesNoCancel);
      GoEventsHook(0);
      if (answer == IdCancel || !Jobs().IsOpen(slot)) return Check::Stop;
      if (answer == IdYes) TickViaHardDisk(slot);
    }
    if (!IsFlagSet(RecordOf(slot).CopyViaHardDisk)) return Check::GoOn;
    const std::int64_t neededKB = source.totalKB + kCopyTempReserveKB;
    // A direct copy has already left above, so this space test concerns temporary images only. If
    // the user does not refuse the offer below, the loop starts over and measures the folder
    // again.
    if (VolumeFreeKB(Settings().TempFolder) >= neededKB) return Check::GoOn;
    if (!OfferTempFolderOptions(neededKB)) return Check::Stop;
    if (!Jobs().IsOpen(slot)) return Check::Stop;
  }
}

Check CheckStreamJob(int slot) {
  if (const std::string refusal = StreamJobRefusal(slot); !refusal.empty()) {
    Tell(refusal);
    return Check::Stop;
  }
  const std::int32_t free = VolumeFreeKB(Settings().TempFolder);
  // The size of the discs to come is not known here, so low space only brings a warning, with No
  // as the default button. The free space is quoted in the text as the largest image that would
  // fit.
  if (free < kStreamTempNeedKB &&
      Ask(FormatText3("De tijdelijke map '%1' kon niet over voldoende vrije ruimte beschikken "
                      "voor het beeldbestand van een volledige schijf. Als zich een schijf in "
                      "deze stream-taak bevindt waarvan het beeldbestand groter is dat %2, wordt "
                      "de taak afgebroken met een fout.%n%nWilt u doorgaan?",
                      Settings().TempFolder, FormatKB(free), ""),
          MbYesNo | MbDefaultButton2) != IdYes)
    return Check::Stop;
  // No disc is read for a stream job at this point; zeros replace whatever an earlier Start left
  // behind.
  StateOf(slot).SizeSectors = 0;
  StateOf(slot).SourceSessions = 0;
  return Check::GoOn;
}

// A whole-disc image's information into the run state; false when unread.
bool ReadImageSource(int slot) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return false;
  const DiscInfo image = GetDiscInfo(*engine, StateOf(slot).EngineHandle, kImageFileDrive,
                                     RecordOf(slot).ImagePath, false);
  // The run state is written only after a successful read, so a failed one leaves the previous
  // values in place.
  if (image.result != 1) return false;
  JobRunState& state = StateOf(slot);
  state.SizeSectors = image.usedSectors;
  state.SourceSessions = image.lastTrackValue;
  state.SourceFormat = image.format;
  state.SourceDiscType = image.discType;
  return true;
}

Check CheckImageJob(int slot) {
  const JobRecord& record = RecordOf(slot);
  // A track image is measured by its file length alone, while any other image is read through the
  // engine.
  if (IsFlagSet(record.IsTrackImage)) {
    std::error_code error;
    const auto size = std::filesystem::file_size(record.ImagePath, error);
    // The second test turns away a directory or other special file for which a size might still be
    // returned.
    if (error || !std::filesystem::is_regular_file(record.ImagePath, error)) {
      Tell(FormatText(kFileNotFound, record.ImagePath));
      return Check::Stop;
    }
    JobRunState& state = StateOf(slot);
    const auto blockSize = static_cast<std::uintmax_t>(JobTrackImageBlockSize(slot));
    // A partial block at the end is rounded away: at 2352 bytes a block, 23520000 bytes give 10000
    // sectors. The cap keeps a huge file from turning into a negative sector count.
    state.SizeSectors = static_cast<std::int32_t>(
        std::min<std::uintmax_t>(size / blockSize, static_cast<std::uintmax_t>(INT32_MAX)));
    state.SourceSessions = 1;
    state.SourceFormat = 209;
  } else if (!ReadImageSource(slot)) {
    Tell(
        "U moet een Disc-Capsule of ander schijfbeeld selecteren om te kunnen opnemen. Voer een "
        "geldige bestandsnaam in of gebruik de knop Bladeren.");
    return Check::Stop;
  }
  // Reached only by an image that passed its check, so refused names do not enter the recent list.
  PushRecentName(Settings().RecentImages, RecordOf(slot).ImagePath);
  if (JobWindow* window = WindowOf(slot); window && window->ImageFileList()) {
    // Refilling the list can change the text in the box, so what the user sees is saved and put
    // back.
    const QString current = window->ImageFileList()->currentText();
    FillComboFromList(Settings().RecentImages, window->ImageFileList());
    window->ImageFileList()->setEditText(current);
  }
  return Check::GoOn;
}

Check CheckDataJob(int slot) {
  const JobRecord& record = RecordOf(slot);
  if (record.EntryCount == 0) {
    Tell(kEmptyList);
    return Check::Stop;
  }
  const int first = FirstRecorder(record);
  // This record type is refused for two recorder models before the scan, which could take a while
  // and would be wasted.
  if (record.CdRecordType == 4 && IsDrive(first) &&
      (Drives()[first].Model == 2100 || Drives()[first].Model == 2101)) {
    Tell(
        "De geselecteerde recorder biedt geen ondersteuning voor de opnamemethode Schijf ineens, "
        "Niet afgesloten (Sessie ineens). Wijzig het type opname in de Opties van de "
        "gegevenstaak.");
    return Check::Stop;
  }
  JobWindow* window = WindowOf(slot);
  if (!window) return Check::Stop;
  ShowBusyStatus("Mappen en bestanden voor taak worden gescand");
  JobRunState& state = StateOf(slot);
  // Totals and refused names are cleared first so that an earlier scan cannot leak into this one.
  // DataNamesPass later relies on BadNames being empty.
  state.FolderCount = 0;
  state.FileCount = 0;
  state.DataKB = 0;
  state.BadNames.clear();
  const bool ok = window->UpdateEntriesList(RecordOf(slot).EntryList, 0, false);
  window->UpdateEntriesTotal();
  RefreshEditCommands(slot);
  // The busy text is removed before the result is looked at, so a failed scan does not leave it
  // standing.
  ShowBusyStatus("");
  if (!ok) {
    Tell(kMissingSources);
    return Check::Stop;
  }
  // The estimate follows the scan because it should rest on the totals just gathered.
  StateOf(slot).SizeSectors = EstimateDataSectors(slot);
  StateOf(slot).SourceSessions = 1;
  return Check::GoOn;
}

// Audio and Video CD: the track list's size, -1 when a source is missing.
Check ReadTrackListSize(int slot) {
  JobWindow* window = WindowOf(slot);
  // A job without a window has no list to update and is treated like one with a missing source.
  const std::int32_t size = window ? window->UpdateTrackList(1, 99) : -1;
  StateOf(slot).SizeSectors = size;
  StateOf(slot).SourceSessions = 1;
  if (size == -1) {
    Tell(kMissingSources);
    // GiveUp is needed here, not Stop: an audio job may already have had its controls disabled for
    // fetching tracks, and GiveUpStart enables them again.
    return Check::GiveUp;
  }
  return Check::GoOn;
}

Check CheckAudioJob(int slot) {
  const JobRecord& record = RecordOf(slot);
  if (record.TrackCount == 0) {
    Tell(kEmptyList);
    return Check::Stop;
  }
  if (Settings().RestrictCompilation != 0) {
    Tell(FormatText(kRestricted, ""));
    return Check::Stop;
  }
  bool fromAudioCd = false;
  for (int i = 0; i < record.TrackCount && i < MaxJobTracks; ++i) {
    // One track of this kind is enough to make the whole job fetch tracks before its sizes are
    // read.
    if (record.Tracks[i].TrackKind == 91) fromAudioCd = true;
  }
  if (fromAudioCd) {
    // Fetching may take long and let messages run, so the job shows as running and its controls
    // are locked. Pause is switched off separately because the running state may have enabled it.
    RefreshJobCommands(slot, JobCommandsRunning);
    if (JobWindow* window = WindowOf(slot)) {
      if (QAction* pause = window->JobButton(RunButton::Pause)) pause->setEnabled(false);
      window->JobEnableDisable(false);
    }
    if (WizardIsActive() && JobExecutionHooks().wizardEnableDisable)
      JobExecutionHooks().wizardEnableDisable(false);
    // The hook answers -1 for success, as the wrapper in InstallJobEngineHooks does. Without a
    // hook the tracks cannot be fetched, which ends Start in the same way as a failure.
    if (!JobExecutionHooks().prefetchAudioTracks ||
        JobExecutionHooks().prefetchAudioTracks(slot) != -1)
      return Check::GiveUp;
  }
  return ReadTrackListSize(slot);
}

// The space the track files and the patched template take, and the conversion's reserve.
std::int64_t VideoCdTempNeedKB(int slot) {
  const JobRecord& record = RecordOf(slot);
  std::error_code error;
  std::int64_t bytes =
      static_cast<std::int64_t>(std::filesystem::file_size(VideoCdTemplatePath(), error));
  // On an error file_size returns the largest unsigned value, so the result is replaced by 0;
  // CheckVideoCdJob reports a missing template itself.
  if (error) bytes = 0;
  // Each length is widened before multiplying so that long tracks do not overflow. A track of
  // 10000 sectors takes 23360000 bytes, or 22812 KB after the division, on top of the reserve.
  for (int i = 0; i < record.TrackCount && i < kMaxVideoCdTracks; ++i)
    bytes += static_cast<std::int64_t>(record.Tracks[static_cast<std::size_t>(i)].Length) * 2336;
  return kVideoCdTempReserveKB + bytes / 1024;
}

Check CheckVideoCdJob(int slot) {
  if (RecordOf(slot).TrackCount == 0) {
    Tell(kEmptyList);
    return Check::Stop;
  }
  if (const Check sized = ReadTrackListSize(slot); sized != Check::GoOn) return sized;
  // Repeats until the temporary folder has room or the user refuses the offer. The need is
  // computed afresh on each pass because the offer may let the job change.
  for (;;) {
    const std::int64_t neededKB = VideoCdTempNeedKB(slot);
    if (VolumeFreeKB(Settings().TempFolder) >= neededKB) break;
    if (!OfferTempFolderOptions(neededKB)) return Check::Stop;
    if (!Jobs().IsOpen(slot)) return Check::Stop;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(VideoCdTemplatePath(), error)) {
    Tell(
        FormatText("Fout tijdens openen van het bestand '%1'. Probeer de toepassing opnieuw te "
                   "installeren.",
                   VideoCdTemplatePath()));
    return Check::Stop;
  }
  // The conversion lets window messages run: the job's commands and window
  // stay disabled meanwhile, so that nothing starts or changes the job.
  RefreshJobCommands(slot, JobCommandsRunning);
  if (JobWindow* window = WindowOf(slot)) window->JobEnableDisable(false);
  const std::int32_t result = ConvertVideoCdFiles(slot);
  // The job may have been closed during the conversion, so this test comes before anything touches
  // its window or commands.
  if (!Jobs().IsOpen(slot)) return Check::Stop;
  // The controls are released even after success, because later checks may still ask questions or
  // stop. StartNow and QueueJob lock them again.
  RefreshJobCommands(slot, JobCommandsIdle);
  if (JobWindow* window = WindowOf(slot)) window->JobEnableDisable(true);
  if (result == 1) return Check::GoOn;
  Tell(FormatText("Fout %1 tijdens converteren van bestanden.", result));
  return Check::GiveUp;
}

Check CheckServerJob(int slot) {
  if (ReadImageSource(slot)) return Check::GoOn;
  Tell(FormatText("Het bestand '%1' is ongeldig of beschadigd.", RecordOf(slot).ImagePath));
  return Check::GiveUp;
}

Check CheckByKind(int slot) {
  switch (RecordOf(slot).Kind) {
    case JobKindCopy:
      return CheckCopyJob(slot);
    case JobKindStream:
      return CheckStreamJob(slot);
    case JobKindImage:
      return CheckImageJob(slot);
    case JobKindData:
      return CheckDataJob(slot);
    case JobKindAudio:
      return CheckAudioJob(slot);
    case JobKindVideoCd:
      return CheckVideoCdJob(slot);
    case JobKindServer:
      return CheckServerJob(slot);
    // A free slot or an unknown kind ends Start without a message.
    default:
      return Check::Stop;
  }
}

// --- The first recorder's disc ---

// The speed the job window asks for; the job's saved one without a window.
std::int32_t WindowSpeed(int slot) {
  if (JobWindow* window = WindowOf(slot); window && window->cmbSpeed())
    return GetComboSpeedOrFirst(window->cmbSpeed());
  return RecordOf(slot).WriteSpeed;
}

bool FirstDiscCheckApplies(int slot) {
  const JobRecord& record = RecordOf(slot);
  // Outside the wizard and the basic package, Start does not look at the recorder's disc. A copy
  // whose first recorder is also its reader is left out too, because the source disc is still in
  // that drive and would be taken for a wrong one.
  if (!WizardIsActive() && !Edition().BasicPackage()) return false;
  return !(record.Kind == JobKindCopy && FirstRecorder(record) == record.Reader);
}

bool IsUsableForTrackAtOnce(std::int32_t result, std::int32_t format, std::int32_t freeSectors) {
  // An unread disc is never usable, whatever its format field holds.
  if (result <= 0) return false;
  switch (format) {
    case 187:
    case 216:
    case 217:
    case 162:
    case 248:
      return true;
    // This format alone depends on the space left: with 0 free sectors the disc is refused, with 1
    // or more it passes.
    case 213:
      return freeSectors > 0;
    default:
      return false;
  }
}

Check CheckFirstRecorderDisc(int slot) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return Check::GiveUp;
  // Every pass reads the disc again, since the user may have swapped it or the wizard erased it.
  // The loop ends when the disc suits the job, the user refuses or the job has gone.
  for (;;) {
    if (!Jobs().IsOpen(slot)) return Check::Stop;
    const JobRecord& record = RecordOf(slot);
    const int first = FirstRecorder(record);
    if (!IsDrive(first)) return Check::GiveUp;
    const std::int32_t handle = StateOf(slot).EngineHandle;
    const std::int32_t unit = Drives()[first].UnitId;
    std::int32_t format = 0, discType = 0, tracks = 0, used = 0, free = 0, serial = 0, capacity = 0,
                 media = 0;
    engine->QzUnitReady(handle, unit);
    const std::int32_t result = engine->QzDiscInfo(handle, unit, 0, &format, &discType, &tracks,
                                                   &used, &free, &serial, &capacity, &media);
    JobRunState& state = StateOf(slot);
    if (result > 0) {
      // Picked afresh from the asked speed: a refused disc's pick (4x for a
      // disc without free space) must not hold for the blank put in its place.
      state.Speed = PickWriteSpeed(handle, first, discType, WindowSpeed(slot), free);
      state.DiscType = discType;
      // Writing can begin after the used part; a negative count is taken as an empty disc.
      state.WritableStart = std::max(used, 0);
    }
    std::string prompt;
    int mode = kWatchBlank;
    // These two record types can add to a disc that already holds data, so a blank is not required
    // and the prompt waits for any recordable disc.
    if (record.Kind == JobKindData && (record.CdRecordType == 1 || record.CdRecordType == 2)) {
      if (IsUsableForTrackAtOnce(result, format, free)) return Check::GoOn;
      prompt = "Plaats een lege of aanpasbare schijf in de recorder: %n%n%1";
      // The watch mode has to match the prompt, or a disc that can be added to would not satisfy
      // the wait.
      mode = kWatchRecordable;
    } else if (record.Action == 5) {
      // Action 5 verifies rather than records, so it needs the opposite of the other jobs: a disc
      // with something on it.
      if (format != kFormatBlank && result > 0) return Check::GoOn;
      const int answer = ShowEngineDiscPrompt(
          handle, first,
          FormatText("Plaats een geldige schijf die u wilt verifiëren in het station:%n%n%1",
                     DriveDisplayName(Drives()[first])),
          kWatchWritten);
      if (answer != 1) return Check::Stop;
      continue;
    } else if (format == kFormatBlank && result >= 0) {
      // The warning is for audio on a rewritable disc, which many players cannot read. It is left
      // out when Action is 0, and No rolls Start back.
      if (record.Action != 0 && record.Kind == JobKindAudio && discType == 6 &&
          Ask(FormatText("U bent bezig met het maken van een audioschijf op een herschrijfbare "
                         "CD. Houdt u er rekening mee dat veel gewone CD-spelers geen "
                         "CD-RW-schijven kunnen lezen.%n%nDoorgaan?",
                         ""),
              MbYesNo) != IdYes)
        return Check::GiveUp;
      return Check::GoOn;
    } else {
      prompt = "Plaats een lege schijf in de recorder: %n%n%1";
    }
    prompt = FormatText(prompt, DriveDisplayName(Drives()[first]));
    // Only the wizard offers to erase the disc. The default button is No, because erasing destroys
    // what is on it.
    if (WizardIsActive() && (discType == 6 || discType == 89)) {
      const int answer =
          Ask(prompt + "\r\n\r\n" +
                  FormatText("De schijf die nu is geplaatst, is herschrijfbaar. Wilt "
                             "u %1 deze wissen en automatisch doorgaan?",
                             "Versneld"),
              MbYesNo | MbDefaultButton2);
      if (answer != IdYes) return Check::GiveUp;
      // Anything but 1 from the erase hook counts as failure. After success the loop reads the
      // disc again instead of assuming it is now blank.
      if (!JobExecutionHooks().eraseDiscQuickly || JobExecutionHooks().eraseDiscQuickly(first) != 1)
        return Check::GiveUp;
      continue;
    }
    if (ShowEngineDiscPrompt(handle, first, prompt, mode) != 1) return Check::GiveUp;
  }
}

// Copies below the recorders: make as many as there are recorders?
Check CheckCopiesAndRecorders(int slot) {
  const JobRecord& record = RecordOf(slot);
  // Stream and server jobs are not held to the Copies field.
  if (record.Kind == JobKindStream || record.Kind == JobKindServer) return Check::GoOn;
  if (record.Copies >= record.RecorderCount) return Check::GoOn;
  // With 3 recorders and 2 copies, Yes raises the copies to 3, while No keeps 2 and so uses only
  // the first two recorders.
  const int answer =
      Ask(FormatText3(
              "Er zijn %1 recorders geselecteerd, maar het veld Kopieën is ingesteld op slechts "
              "%2. Wilt u evenveel kopieën maken als er recorders zijn geselecteerd? Als u Nee "
              "kiest, worden alleen de eerste %2 geselecteerde recorders gebruikt.",
              record.RecorderCount, record.Copies, ""),
          MbYesNoCancel);
  if (answer == IdCancel) return Check::GiveUp;
  if (answer == IdYes && Jobs().IsOpen(slot)) {
    RecordOf(slot).Copies = RecordOf(slot).RecorderCount;
    if (JobWindow* window = WindowOf(slot); window && window->txtCopies())
      window->txtCopies()->setText(QString::number(RecordOf(slot).RecorderCount));
  }
  // GoOn is returned even when the job was closed behind the question; StartJob tests the slot
  // right afterwards.
  return Check::GoOn;
}

// A data job's names must all be recordable before it queues or starts;
// the check has shown the user the names it refused.
bool DataNamesPass(int slot) {
  if (RecordOf(slot).Kind != JobKindData) return true;
  // A missing hook counts as a refusal, so no data job starts with unchecked names. The scan may
  // let messages run, hence the test for an open slot before its state is read.
  if (!JobExecutionHooks().scanJobFiles || !JobExecutionHooks().scanJobFiles(slot, 0)) return false;
  return Jobs().IsOpen(slot) && StateOf(slot).BadNames.empty();
}

void EnableWizard(bool enable) {
  if (WizardIsActive() && JobExecutionHooks().wizardEnableDisable)
    JobExecutionHooks().wizardEnableDisable(enable);
}

// The refusal steps: the job is idle again with its controls enabled.
void GiveUpStart(int slot) {
  // With the slot gone there is no state or window left to restore, but packet writing still has
  // to be resumed.
  if (!Jobs().IsOpen(slot)) {
    ResumePacketWriting();
    return;
  }
  EnableWizard(true);
  SetJobListStatus(slot, " ", "");
  // The state must be Idle before the queue is asked to move on; a job still counted as active
  // would keep the next one waiting.
  StateOf(slot).RunState = JobRunStateCode::Idle;
  // This also releases the job's drives and resumes packet writing, which is why neither is done
  // separately here.
  StartNextQueuedJob(slot);
  DeleteJobTempFiles(slot);
  RefreshJobCommands(slot, JobCommandsIdle);
  if (JobWindow* window = WindowOf(slot)) window->JobEnableDisable(true);
}

void QueueJob(int slot) {
  StateOf(slot).RunState = JobRunStateCode::Queued;
  SetJobListStatus(slot, "In wachtrij", " ");
  RefreshJobCommands(slot, JobCommandsQueuedOrPaused);
  if (JobWindow* window = WindowOf(slot)) window->JobEnableDisable(false);
  // A waiting job reserves its drives already, so they stay claimed until its turn comes.
  EnterRunningState(slot);
}

// Measures a direct copy's reader and lowers the speed to what it feeds.
Check CheckReaderSpeed(int slot) {
  const JobRecord& record = RecordOf(slot);
  const int first = FirstRecorder(record);
  // The measurement matters only when the reader feeds the recorder directly. Verifying, copying
  // through the hard disk and recorders of the excluded model skip it.
  if (record.Kind != JobKindCopy || Settings().CheckReadSpeed != 1 || record.Action == 5 ||
      !IsDrive(first) || Drives()[first].Model == kModelSpeedClassesOnly ||
      IsFlagSet(record.CopyViaHardDisk))
    return Check::GoOn;
  const int measured = MeasureReaderSpeed(slot, record.Reader, first, kReaderSpeedSectors,
                                          StateOf(slot).ProgressBar);
  // For -2 Start is given up without a message, while -1 and 0 each tell the user why.
  if (measured == -2) return Check::GiveUp;
  if (measured == -1) {
    Tell(std::string("Fout tijdens lezen van schijf") + ".");
    return Check::GiveUp;
  }
  if (measured == 0) {
    Tell(
        "U kunt niet direct van de bronschijf kopiëren omdat de leessnelheid te laag is. U moet "
        "de optie voor het maken van een tijdelijk beeldbestand op de vaste schijf inschakelen.");
    return Check::GiveUp;
  }
  // The measured speed can only lower the job's speed: asked 16 and measured 12 gives 12, asked 16
  // and measured 24 stays 16.
  if (Jobs().IsOpen(slot) && measured < StateOf(slot).Speed) StateOf(slot).Speed = measured;
  return Check::GoOn;
}

Check ConfirmRecording(int slot) {
  const JobRecord& record = RecordOf(slot);
  if (record.Action == 5 || Settings().ShowConfirmation == 0 || !FirstDiscCheckApplies(slot))
    return Check::GoOn;
  // The estimate is needed by the battery question on the next line, so it is made first.
  StateOf(slot).EstimateSeconds = EstimateRecordTime(slot);
  if (AskAboutBattery(FirstRecorder(record), StateOf(slot).EstimateSeconds) != BatteryAnswer::GoOn)
    return Check::GiveUp;
  // The battery question may have let the job be closed, and the confirmation below reads the
  // slot.
  if (!Jobs().IsOpen(slot)) return Check::GiveUp;
  return ShowSpeedConfirmation(SpeedConfirmationOf(slot), nullptr) == 1 ? Check::GoOn
                                                                        : Check::GiveUp;
}

void StartNow(int slot) {
  if (Settings().RememberLastJob != 0) {
    const JobRecord& record = RecordOf(slot);
    Settings().NewJobSpeed = record.WriteSpeed;
    Settings().NewJobAction = record.Action;
    Settings().NewJobVerify = record.VerifyEvery;
  }
  // Set before anything that can wait, so that a job started meanwhile sees this one as active and
  // joins the queue.
  StateOf(slot).RunState = JobRunStateCode::Starting;
  SetJobListStatus(slot, "Actief", " ");
  RefreshJobCommands(slot, JobCommandsRunning);
  // The names are checked before the drives are reserved, so a refused job has claimed nothing.
  if (!DataNamesPass(slot)) return GiveUpStart(slot);
  if (JobWindow* window = WindowOf(slot)) window->JobEnableDisable(false);
  EnableWizard(false);
  EnterRunningState(slot);
  GoEventsHook(0);
  if (!Jobs().IsOpen(slot)) return;
  // Both a refusal and a closed job lead to GiveUpStart, which tells the two apart itself.
  if (CheckReaderSpeed(slot) != Check::GoOn || !Jobs().IsOpen(slot)) return GiveUpStart(slot);
  if (ConfirmRecording(slot) != Check::GoOn || !Jobs().IsOpen(slot)) return GiveUpStart(slot);
  // The work itself runs from the job's timer, so Start returns here and the window stays
  // responsive.
  SetJobTimer(slot, 1);
}

// Steps 1 to 6 of Start: checks that need nothing undone.
bool PassesFirstChecks(int slot) {
  const JobRecord& record = RecordOf(slot);
  if (record.RecorderCount == 0) {
    Tell(
        "U moet één of meer stations selecteren waarnaar u wilt opnemen. Dubbelklik in de lijst "
        "met stations op de stations waarnaar u wilt opnemen.");
    return false;
  }
  for (int i = 0; i < record.RecorderCount && i < MaxJobRecorders; ++i) {
    const int drive = record.Recorders[i];
    // An open properties dialog for a recorder would compete with the job for the drive, so the
    // user has to close it first.
    if (IsDrive(drive) && Drives()[drive].UseState == kDriveExplorerOpen) {
      Tell(
          "Het dialoogvenster Eigenschappen van Schijfverkenner en stations is geopend voor de "
          "recorder die u hebt geselecteerd in deze taak. U moet dit dialoogvenster sluiten op "
          "de stations waarmee u wilt opnemen.");
      return false;
    }
  }
  // The print settings are checked only with a robot connected; without one a missing label file
  // does not stop the job.
  if (RoboticsConnected() && record.PrintEnabled != 0) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(record.DiscFacePath, error)) {
      Tell(FormatText(kFileNotFound, record.DiscFacePath));
      return false;
    }
    const int first = FirstRecorder(record);
    if (!IsDrive(first) || Drives()[first].PrinterBits == 0) {
      Tell(
          "De optie Afdrukken is ingeschakeld maar de geselecteerde recorders beschikken niet "
          "over een schijfprinter.");
      return false;
    }
    const std::string path = record.DiscFacePath;
    const std::size_t dot = path.rfind('.');
    // The text after the last dot, in lower case, decides: "face.STD" gives "std", and a name
    // without a dot gives an empty extension.
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "std" && JobExecutionHooks().labelProgramRunning &&
        JobExecutionHooks().labelProgramRunning()) {
      Tell("Gelieve Surething af te sluiten alvorens de taak te starten.");
      return false;
    }
  }
  return true;
}

}  // namespace

void StartJob(int slot) {
  if (!Jobs().IsOpen(slot)) return;
  // The robot is asked only while no job is active, so that the question cannot disturb a running
  // one.
  if (CountActiveJobs() == 0 && Robotics() &&
      Robotics()->Robo_Services(1, 300) == kRobotDriveNotResponding) {
    OfferRescan(slot);
    return;
  }
  if (!Jobs().IsOpen(slot)) return;
  SetJobListStatus(slot, "", " ");
  JobRunState& state = StateOf(slot);
  // An abort asked for in an earlier run would otherwise end this one at once.
  state.AbortRequested = FlagOff;
  if (JobWindow* window = WindowOf(slot)) state.ProgressBar = JobProgressBox(slot, window->pgrPlus());
  // A plain return is enough here, because packet writing has not been suspended yet.
  if (!PassesFirstChecks(slot)) return;
  // From here on every way out has to end the suspension. A refusal does so at once, while a
  // queued or running job keeps it until StartNextQueuedJob is called for it.
  if (!SuspendPacketWriting()) return;

  // Set for every job first, because the disc check that refines the speed does not apply to all
  // of them.
  state.Speed = WindowSpeed(slot);
  Check check = CheckByKind(slot);
  // The source is checked before the recorder's disc, so the user is not asked for a blank for a
  // job that cannot start anyway.
  if (check == Check::GoOn && FirstDiscCheckApplies(slot)) check = CheckFirstRecorderDisc(slot);
  if (check == Check::GoOn) check = CheckCopiesAndRecorders(slot);
  if (check == Check::Stop || !Jobs().IsOpen(slot)) {
    ResumePacketWriting();
    return;
  }
  if (check == Check::GiveUp) return GiveUpStart(slot);

  // This job is not marked as starting yet, so the count covers the others. A server job does not
  // queue and starts beside them.
  if (RecordOf(slot).Kind != JobKindServer && CountActiveJobs() > 0) {
    if (!DataNamesPass(slot)) return GiveUpStart(slot);
    QueueJob(slot);
    return;
  }
  StartNow(slot);
}

std::string RunningJobsText() {
  const int active = CountActiveJobs();
  const int queued = CountQueuedJobs();
  if (active == 0 && queued == 0) return "";
  // The active part is always written, even as 0, once either count is above zero. One active and
  // two queued jobs give "1 taak/taken actief, 2 taak/taken in wachtrij".
  std::string text = FormatText("%1 taak/taken actief", active);
  if (queued != 0) text += ", " + FormatText("%1 taak/taken in wachtrij", queued);
  return text;
}

void EnterRunningState(int slot) {
  // A queued job comes through here twice, on joining the queue and on starting; the flag makes
  // sure its drives are reserved once.
  if (!StateOf(slot).DrivesReserved) {
    ReserveDrives(slot, true);
    StateOf(slot).DrivesReserved = true;
  }
  ShowRunningJobs(RunningJobsText(), "btbRunning");
}

void StartNextQueuedJob(int slot) {
  // The slot may already have been dropped with its job, so it is tested before its state is read.
  // The flag is cleared so that a second call releases nothing.
  if (Jobs().IsSlot(slot) && StateOf(slot).DrivesReserved) {
    ReserveDrives(slot, false);
    StateOf(slot).DrivesReserved = false;
  }
  ResumePacketWriting();
  if (CountActiveJobs() == 0 && CountQueuedJobs() == 0) {
    ShowRunningJobs("", "btbIdle");
    return;
  }
  ShowRunningJobs(RunningJobsText(), "btbRunning");
  // Nothing is waiting, or another job is still active and will move the queue on when it ends.
  if (CountQueuedJobs() == 0 || CountActiveJobs() != 0) return;
  GoEventsHook(3000);
  // The wait let other jobs run: a job started meanwhile keeps the queue
  // waiting for its own end.
  if (CountActiveJobs() != 0) return;
  const int next = NextQueuedJob();
  if (next == 0) return;
  if (JobWindow* window = WindowOf(next)) window->GiveFocus();
  // The second wait can change things again, so the chosen job is tested once more: it may have
  // been closed, taken out of the queue or overtaken by another start.
  GoEventsHook(500);
  if (!Jobs().IsOpen(next) || StateOf(next).RunState != JobRunStateCode::Queued ||
      CountActiveJobs() != 0)
    return;
  // The checks of StartJob are not repeated, because the job passed them before it was queued.
  StateOf(next).RunState = JobRunStateCode::Starting;
  SetJobListStatus(next, "Actief", " ");
  RefreshJobCommands(next, JobCommandsRunning);
  JobWindow* window = WindowOf(next);
  if (window) {
    window->JobEnableDisable(false);
    // The progress box is fetched again, so the job does not use one kept from the time it was
    // queued.
    StateOf(next).ProgressBar = JobProgressBox(next, window->pgrPlus());
  }
  EnterRunningState(next);
  SetJobTimer(next, 1);
}

void OfferRescan(int) {
  // With no job open there is nothing to close, and the rescan follows without a question.
  if (CountOpenJobs() != 0) {
    if (Ask("A drive in this job is not responding, you need to close all jobs and rescan the "
            "bus.  Do you want to close them now? '#m107'",
            MbYesNo) != IdYes)
      return;
    if (!JobExecutionHooks().closeAllJobs || !JobExecutionHooks().closeAllJobs()) return;
    // Success from the hook is not taken as proof: the rescan goes ahead only when no open job is
    // left that could still refer to a drive.
    if (CountOpenJobs() != 0) return;
  }
  if (JobExecutionHooks().rescanBuses) JobExecutionHooks().rescanBuses();
}

// Has to run before the hooks are used, since other code starts jobs through them and
// CheckAudioJob gives up when the prefetch hook is empty.
void InstallJobEngineHooks() {
  JobHooks& hooks = JobExecutionHooks();
  hooks.startJob = StartJob;
  hooks.startNextQueuedJob = StartNextQueuedJob;
  // Turns the bool into the -1 for success that CheckAudioJob compares with.
  hooks.prefetchAudioTracks = [](int slot) { return PrefetchAudioTracks(slot) ? -1 : 0; };
}

}  // namespace velto
