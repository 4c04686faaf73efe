/*
 * Turns a slot's job record and run state into the engine calls that start one recording phase.
 * StartKindPhase branches by job kind; each set-up first has the engine describe a disc, then
 * makes its calls in order and stops at the first result CheckEngineResult refuses. The slot's
 * JobRunState links the steps: it carries the engine and image handles, the PhaseFlags that
 * SetJobDiscFlags adds bits to, and the error texts. For a copy via the hard disk, StartSourceRead
 * has to come first, since it sets the RunImagePath that StartCopyViaImage later writes, and
 * PollSourceRead must have reported Done.
 */
#include "RecordingSetup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "AudioTracks.h"
#include "DataImage.h"
#include "DiscInfo.h"
#include "DriveList.h"
#include "EngineErrorText.h"
#include "JobEngine.h"
#include "JobHooks.h"
#include "JobSlots.h"
#include "VideoCdTracks.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/EngineResult.h"
#include "app/shell/LogEventCodes.h"
#include "app/shell/PathText.h"
#include "app/shell/Progress.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr std::uint32_t kMagenta = 0xFF00FF;  // RGB(255,0,255) as 0x00BBGGRR
constexpr std::int32_t kPaddingBlocks = 150;
constexpr char kReadingText[] = "Bezig met lezen";

// The UPC bit with the ISRC bit above it; the ISRC bit is the sign of a
// 16-bit word, and the engine takes that word sign-extended.
constexpr std::int32_t kReadUpcIsrc = static_cast<std::int32_t>(0xFFFFC000u);

// --- Drives and the engine ---

std::int32_t UnitOfDrive(int drive) { return IsDrive(drive) ? Drives()[drive].UnitId : -1; }

// A reader number that is no listed drive is ignored here and in SetReaderUseState, so callers can
// pass the record's Reader without checking it first.
void SetReaderStatus(int reader, const std::string& text) {
  if (IsDrive(reader)) SetDriveStatus(reader, text);
}
void SetReaderUseState(int reader, std::int32_t useState) {
  if (IsDrive(reader)) Drives()[reader].UseState = useState;
}

// What the disc information call tells the set-up about the disc in a unit.
struct UnitDisc {
  // Starts as a failure, so a description that was not filled in cannot pass CheckEngineResult as
  // a good disc.
  std::int32_t result = QZ_ERR_FAILED;
  std::int32_t format = 0;
  std::int32_t discType = 0;
  std::int32_t tracks = 0;
};

// This is more than a query: readFlags stay with the engine for a following copy. The used, free,
// serial, capacity and media values are required by the call but dropped, as no set-up here needs
// them.
UnitDisc DiscInUnit(qz::QzEngineClient& engine, std::int32_t handle, std::int32_t unit,
                    std::int32_t readFlags) {
  UnitDisc disc;
  std::int32_t used = 0, free = 0, serial = 0, capacity = 0, mediaCode = 0;
  disc.result = engine.QzDiscInfo(handle, unit, readFlags, &disc.format, &disc.discType,
                                  &disc.tracks, &used, &free, &serial, &capacity, &mediaCode);
  return disc;
}

bool IsAudioSourceFormat(std::int32_t format) {
  return format == 161 || format == 162 || format == 164;
}

// No engine loaded: every phase and read is refused as a failed engine call.
bool NoEngine(int slot) { return CheckEngineResult(QZ_ERR_FAILED, slot); }

// The set-ups look at the disc in the first unit alone and take it as standing for the whole
// round. With no units the engine is asked about unit -1.
std::int32_t FirstUnit(const std::vector<std::int32_t>& units) {
  return units.empty() ? -1 : units.front();
}
std::int32_t UnitCount(const std::vector<std::int32_t>& units) {
  return static_cast<std::int32_t>(units.size());
}

// --- Kind set-ups ---

bool StartCopyViaImage(int slot, qz::QzEngineClient& engine, const std::vector<std::int32_t>& units,
                       std::int32_t speed) {
  const JobRunState& state = Jobs().RunState(slot);
  const std::int32_t handle = state.EngineHandle;
  // Only the result counts here: a unit whose disc cannot be described stops the phase before any
  // write is started.
  if (!CheckEngineResult(DiscInUnit(engine, handle, FirstUnit(units), 0).result, slot))
    return false;
  return CheckEngineResult(
      engine.QzWriteImage(handle, UnitCount(units), units.data(), speed, state.PhaseFlags,
                          Settings().CacheBuffers, state.RunImagePath.c_str()),
      slot);
}

// Describes the source up to twice. The first call, without flags, yields the format; if that
// format calls for read flags, the second call hands them to the engine. With format 161,
// CopyPregaps on and CopyUpcIsrc off, the second call carries QZ_READ_PREGAPS; with a format
// outside the audio ones there is no second call.
bool StartDirectCopy(int slot, qz::QzEngineClient& engine, const std::vector<std::int32_t>& units,
                     std::int32_t speed) {
  const JobRunState& state = Jobs().RunState(slot);
  const std::int32_t handle = state.EngineHandle;
  const std::int32_t reader = UnitOfDrive(Jobs().Record(slot).Reader);
  engine.QzUnitReady(handle, reader);  // wakes the reader; its answer does not matter here
  UnitDisc source = DiscInUnit(engine, handle, reader, 0);
  // After a failed first description the format means nothing, so the flags stay 0, the second
  // call is skipped and the first failure reaches the check below.
  const std::int32_t readFlags = source.result >= 0 ? SourceReadFlags(source.format) : 0;
  // The engine keeps the read flags of the last description for the copy.
  if (readFlags != 0) source = DiscInUnit(engine, handle, reader, readFlags);
  if (!CheckEngineResult(source.result, slot)) return false;
  // Works on a copy, so the skip bit goes into this one call and does not remain in the run
  // state's PhaseFlags.
  std::int32_t flags = state.PhaseFlags;
  if (Settings().ReadErrorMode == 1) flags |= QZ_FLAG_SKIP_READ_ERRORS;
  return CheckEngineResult(engine.QzCopyDisc(handle, reader, UnitCount(units), units.data(), speed,
                                             flags, Settings().CacheBuffers),
                           slot);
}

bool PadTrackImage(int slot) {
  const JobRecord& record = Jobs().Record(slot);
  if (!IsFlagSet(record.PostGapCheck)) return true;
  // Both 0 (zeros already there) and 1 (appended) count as success. That lets the test, record and
  // later rounds each come through here without a non-empty image growing again every time.
  if (AppendZeroPadding(record.ImagePath, JobTrackImageBlockSize(slot)) != -1) return true;
  JobRunState& state = Jobs().RunState(slot);
  state.ErrorText = FormatText("Fout tijdens schrijven naar bestand '%1'.", record.ImagePath);
  LogJobEvent(slot, LogFileWriteError, JobPrefix(slot) + ", " + state.ErrorText);
  return false;
}

// Image and server jobs: a track image or a whole-disc image.
bool StartImageWrite(int slot, qz::QzEngineClient& engine, const std::vector<std::int32_t>& units,
                     std::int32_t speed) {
  const std::int32_t handle = Jobs().RunState(slot).EngineHandle;
  if (!CheckEngineResult(DiscInUnit(engine, handle, FirstUnit(units), 0).result, slot))
    return false;
  const JobRecord& record = Jobs().Record(slot);
  const std::int32_t cache = Settings().CacheBuffers;
  if (IsFlagSet(record.IsTrackImage)) {
    // Padding comes before the engine gets the path, so that the zeros are part of what it
    // records.
    if (!PadTrackImage(slot)) return false;
    SetJobDiscFlags(slot, Jobs().RunState(slot).DiscType);
    const JobRunState& state = Jobs().RunState(slot);
    return CheckEngineResult(
        engine.QzWriteTrackImage(handle, UnitCount(units), units.data(), speed, state.PhaseFlags,
                                 cache, record.ImagePath.c_str()),
        slot);
  }
  // A whole-disc image is sent with PhaseFlags as they stand; the record-type and block-size bits
  // are added for track images only.
  return CheckEngineResult(
      engine.QzWriteImage(handle, UnitCount(units), units.data(), speed,
                          Jobs().RunState(slot).PhaseFlags, cache, record.ImagePath.c_str()),
      slot);
}

// --- Data jobs ---

// Whether a phase of this round has run already, or an earlier round.
bool ImageTreeBuilt(const JobRunState& state) {
  // The run state still has its earlier value while the first phase of a round is being set up. So
  // in round 1 this gives false once, and in round 2 the Round test gives true whatever the state
  // is.
  switch (state.RunState) {
    case JobRunStateCode::Testing:
    case JobRunStateCode::Recording:
    case JobRunStateCode::Verifying:
      return true;
    default:
      return state.Round > 1;
  }
}

// After a wait: false when the job has gone meanwhile; the image made for
// it is then closed, since nobody else knows of it.
bool StillOpen(int slot, DataImageEngine& images, std::int32_t image) {
  if (Jobs().IsOpen(slot)) return true;
  images.CloseImage(image);
  return false;
}

// The engine's answer is either the new image's handle or an error code. It is stored in
// ImageHandle only after the check, so an error code is not kept as a handle. The import and scan
// steps need that handle, which is why this runs first.
bool NewImageTree(int slot, DataImageEngine& images, std::int32_t discType) {
  JobRunState& state = Jobs().RunState(slot);
  state.TempDbPath = DataImageTreePath(slot);
  state.TempCaPath = DataImageCatalogPath(slot);
  const std::int32_t image =
      images.NewDataImage(state.EngineHandle, GetWriteModeFlags(slot, discType),
                          Jobs().Record(slot).CacheThreshold, state.TempDbPath, state.TempCaPath);
  if (!CheckEngineResult(image, slot)) return false;
  state.ImageHandle = image;
  return true;
}

// A new session carries on the files of the disc's last data session (or
// the track MultiSession names); an audio track has none to carry.
bool ImportSession(int slot, qz::QzEngineClient& engine, DataImageEngine& images,
                   const UnitDisc& disc, std::int32_t unit) {
  // Track numbers are zero-based here and shown to the user plus one: track 0 appears as "Track
  // 1".
  const std::int32_t track =
      SessionImportTrack(Jobs().Record(slot).MultiSession, disc.discType, disc.format, disc.tracks);
  if (track == kNoImportTrack) return true;
  const std::int32_t handle = Jobs().RunState(slot).EngineHandle;
  std::int32_t session = 0, mode = 0, pregap = 0, start = 0, length = 0;
  if (!CheckEngineResult(
          engine.QzTrackInfo(handle, track, &session, &mode, &pregap, &start, &length), slot))
    return false;
  // Mode 0 is the audio case. It counts as success, and the tree goes on with the job's own files
  // alone.
  if (mode == 0) return true;
  ShowJobProgressText(
      slot, 0, std::string("Bezig met laden") + " " + FormatText("Track %1", track + 1) + "...");
  // Fetched before the wait, because StillOpen needs the handle to close the image if the job has
  // gone by the time the wait ends.
  const std::int32_t image = Jobs().RunState(slot).ImageHandle;
  GoEventsHook(500);
  if (!StillOpen(slot, images, image)) return false;
  const std::int32_t imported =
      images.ImportSession(handle, image, unit, GetWriteModeFlags(slot, disc.discType), track);
  // A failed import does not go through CheckEngineResult; it gets its own text naming the track,
  // and the phase is refused.
  if (imported >= 0) return true;
  JobRunState& state = Jobs().RunState(slot);
  state.ErrorText = FormatText(
      "Fout tijdens laden van track %1 (track kan onvolledig zijn, geen gegevens bevatten of van "
      "een afwijkend type zijn)",
      track + 1);
  LogJobEvent(slot, LogSourceReadError, JobPrefix(slot) + ", " + state.ErrorText);
  return false;
}

// The scanner adds the job's folders and files to the tree; a walk that
// does not finish ends the job as stopped by the user.
bool AddJobFiles(int slot, DataImageEngine& images) {
  ShowJobProgressText(slot, 0, std::string("Er worden bestanden toegevoegd") + "...");
  const std::int32_t image = Jobs().RunState(slot).ImageHandle;
  GoEventsHook(500);
  if (!StillOpen(slot, images, image)) return false;
  // A walk the user stopped or cancelled ends the job as the user's abort;
  // a walk the engine refused sets its own outcome (none: a failure).
  const std::int32_t held = Jobs().RunState(slot).HeldOutcome;
  Jobs().RunState(slot).HeldOutcome = kOutcomeAbortedByUser;
  const auto& scan = JobExecutionHooks().scanJobFiles;
  // Without a scan hook the walk counts as not finished, the same as a scan that returns false.
  const bool added = scan && scan(slot, 1);
  // Asked a second time because the job can also go away during the scan; the run state must not
  // be touched after that.
  if (!StillOpen(slot, images, image)) return false;
  if (!added) return false;
  Jobs().RunState(slot).HeldOutcome = held;
  return true;
}

// The order matters: the import and the scan both work on the tree made in the first step, and
// files of the earlier session go in ahead of the job's own. Any failing step leaves the later
// ones undone.
bool BuildImageTree(int slot, qz::QzEngineClient& engine, DataImageEngine& images,
                    const UnitDisc& disc, std::int32_t unit) {
  if (!NewImageTree(slot, images, disc.discType)) return false;
  if (!ImportSession(slot, engine, images, disc, unit)) return false;
  if (!AddJobFiles(slot, images)) return false;
  const std::string processing = "Bezig met verwerking";
  ShowJobProgressText(slot, 0, processing + "...");
  LogJobEvent(slot, LogJobProcessing, JobPrefix(slot) + " " + processing);
  // Stored in the run state because later phases skip this function but still hand the text to
  // WriteDataImage.
  Jobs().RunState(slot).VolumeText = DataVolumeText(Jobs().Record(slot));
  return true;
}

// The tree is made once, in the first phase of round 1; every later phase
// and round records that same tree again.
bool StartDataWrite(int slot, qz::QzEngineClient& engine, const std::vector<std::int32_t>& units,
                    std::int32_t speed) {
  DataImageEngine* images = JobDataImageEngine();
  if (!images) return NoEngine(slot);
  const std::int32_t unit = FirstUnit(units);
  // Asked in every phase, also when the tree exists already, since the disc type reported here
  // goes into the write-mode word below.
  const UnitDisc disc = DiscInUnit(engine, Jobs().RunState(slot).EngineHandle, unit, 0);
  if (!CheckEngineResult(disc.result, slot)) return false;
  // The phase flags go by the run state's DiscType, while the write-mode word goes by the type the
  // engine has just reported.
  SetJobDiscFlags(slot, Jobs().RunState(slot).DiscType);
  if (ImageTreeBuilt(Jobs().RunState(slot))) {
    Jobs().RunState(slot).PhaseFlags |= QZ_FLAG_IMAGE_BUILT;
  } else if (!BuildImageTree(slot, engine, *images, disc, unit)) {
    return false;
  }
  const JobRecord& record = Jobs().Record(slot);
  const JobRunState& state = Jobs().RunState(slot);
  const DataImageTexts texts{state.VolumeText, record.Publisher, record.DataPreparer,
                             DataApplicationId(record)};
  return CheckEngineResult(
      images->WriteDataImage(state.EngineHandle, units, speed, state.PhaseFlags,
                             Settings().CacheBuffers, state.ImageHandle,
                             GetWriteModeFlags(slot, disc.discType), texts),
      slot);
}

// --- The source read ---

std::string SectorCountText(std::int32_t sectors) {
  if (JobEngineState().progressShowsTimes)
    return FormatSectorsAsTime(sectors, Settings().ShowSectors != 0);
  return FormatSectorsAsSize(sectors, false, false);
}

void DrawReadProgress(int slot, std::int32_t done, std::int32_t total) {
  ProgressBox* bar = Jobs().RunState(slot).ProgressBar;
  // A slot may have no progress bar; the read is then polled without drawing anything.
  if (!bar) return;
  const std::string text = std::string(kReadingText) + ": " + SectorCountText(done) + " " + "van" +
                           " " + SectorCountText(total);
  DrawProgress(*bar, done, total, text);
}

// For QZ_ERR_DRIVE the details come from the engine's last error on that drive. Any other code is
// shown as its bare number.
std::string SourceDriveErrorText(std::int32_t handle, int reader, std::int32_t unitStatus) {
  if (unitStatus == QZ_ERR_DRIVE) return LastErrorText(handle, reader);
  return std::to_string(unitStatus);
}

// Accepts a null outcome for callers that don't want the code, and returns Failed so that each
// failing path can end in one statement.
SourceReadState FailSourceRead(std::int32_t* outcome, std::int32_t code) {
  if (outcome) *outcome = code;
  return SourceReadState::Failed;
}

// The read has ended (running is the engine's last running status): how it went.
SourceReadState FinishSourceRead(int slot, std::int32_t running, std::int32_t unitStatus,
                                 std::int32_t* outcome) {
  JobRunState& state = Jobs().RunState(slot);
  const int reader = Jobs().Record(slot).Reader;
  // The abort is tested ahead of the error codes, so a read the user stopped ends as aborted
  // whatever status the engine gives for it.
  if (IsFlagSet(state.AbortRequested)) {
    SetReaderStatus(reader, "");
    return FailSourceRead(outcome, kOutcomeAbortedByUser);
  }
  // A drive error takes precedence over the running status for the text, but the outcome handed
  // back is still the running status.
  if (unitStatus < 0) {
    state.ErrorText = SourceDriveErrorText(state.EngineHandle, reader, unitStatus);
    LogJobEvent(slot, LogSourceImageDriveError,
                JobPrefix(slot) + " - " + "Fout" + ": " +
                    FormatText("Stationsfout %1 tijdens het opbouwen van de Disc-Capsule van de "
                               "bronschijf",
                               state.ErrorText));
    return FailSourceRead(outcome, running);
  }
  // Stands before the general failure below so that a file error gets the text about lacking space
  // in the temporary folder; other negative codes end without a text from here.
  if (running == QZ_ERR_FILE) {
    state.ErrorText =
        "Er is onvoldoende ruimte beschikbaar in de tijdelijke map voor de Disc-Capsule van de "
        "bron";
    LogJobEvent(slot, LogCopyNoTempSpace, JobPrefix(slot) + ", " + state.ErrorText);
    SetReaderStatus(reader, "");
    return FailSourceRead(outcome, QZ_ERR_FILE);
  }
  if (running < 0) {
    SetReaderStatus(reader, "");
    return FailSourceRead(outcome, running);
  }
  SetReaderUseState(reader, kDriveFree);
  GoEventsHook(100);
  // The reader number is taken from the record again after the wait instead of reusing the value
  // from before it.
  SetReaderStatus(Jobs().Record(slot).Reader, "");
  return SourceReadState::Done;
}

// --- Write-mode words ---

std::int32_t CdWriteMode(const JobRecord& record) {
  // Applies to a CdFileSystem outside 0 to 4.
  std::int32_t mode = 1036;
  switch (record.CdFileSystem) {
    case 0:
      mode = 1;
      break;
    case 1:
      mode = 1024;
      break;
    case 2:
      mode = 2;
      break;
    case 3:
      mode = 1028;
      break;
    case 4:
      mode = 9;
      break;
    default:
      break;
  }
  // None of the modes above contains bit 0x100, so adding it acts like setting the bit.
  // CdFileSystem 3 with CdMode 2 gives 1028 + 256 = 1284, the value DdcdWriteMode uses for its
  // remaining cases.
  if (record.CdMode == 2) mode += 0x100;
  return mode;
}

std::int32_t DvdWriteMode(const JobRecord& record) { return record.DvdFileSystem == 4 ? 9 : 1036; }

std::int32_t DdcdWriteMode(const JobRecord& record) {
  switch (record.DdcdFileSystem) {
    case 0:
      return 1;
    case 1:
      return 1024;
    case 2:
      return 2;
    default:
      return 1284;
  }
}

// Picks which of the record's file system choices counts: the CD, DVD or DDCD one, by disc type. A
// type outside these groups gets a fixed word that no record setting changes.
std::int32_t BaseWriteMode(const JobRecord& record, std::int32_t discType) {
  switch (discType) {
    case 4:
    case 5:
    case 6:
      return CdWriteMode(record);
    case 7:
    case 8:
    case 9:
    case 10:
    case 77:
    case 79:
      return DvdWriteMode(record);
    case 88:
    case 89:
    case 90:
      return DdcdWriteMode(record);
    default:
      return 0x800484;
  }
}

// --- File helpers of the padding ---

bool AllZero(const std::vector<char>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == 0; });
}

// The last `span` bytes of the file are zeros: 1; not: 0; unreadable: -1.
int EndsWithZeros(const std::string& path, std::uintmax_t length, std::int64_t span) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return -1;
  // The file must be at least span bytes long, or this unsigned subtraction would wrap round to a
  // huge offset. AppendZeroPadding calls in here only for longer files.
  file.seekg(static_cast<std::streamoff>(length - static_cast<std::uintmax_t>(span)));
  std::vector<char> tail(static_cast<std::size_t>(span));
  // A short read, for instance when the file has shrunk since it was measured, counts as
  // unreadable and not as "no zeros".
  if (!file.read(tail.data(), span)) return -1;
  return AllZero(tail) ? 1 : 0;
}

// Loops because pwrite may take fewer bytes than it was offered. Each turn gives its own offset,
// so the file position plays no part.
bool WriteAllAt(int file, const std::vector<char>& bytes, off_t offset) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::pwrite(file, bytes.data() + written, bytes.size() - written,
                               offset + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written is treated as a failure too; otherwise the loop could go round without
    // progress.
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Appends span zero bytes at the end (length); on any failure the file is cut
// back to its length, so a half-written padding never looks like data.
bool AppendZeros(const std::string& path, std::uintmax_t length, std::int64_t span) {
  // Opened without O_CREAT, so a missing image is an error and no file of bare zeros comes into
  // being.
  const int file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (file < 0) return false;
  const off_t end = static_cast<off_t>(length);
  bool written = WriteAllAt(file, std::vector<char>(static_cast<std::size_t>(span), 0), end);
  if (!written) {
    [[maybe_unused]] const int cut = ::ftruncate(file, end);
  }
  // Some file systems report a write error only on closing, so a failed close also makes the
  // padding a failure.
  if (::close(file) != 0) written = false;
  return written;
}

// Compares count bytes at the offset; count may be at most 8, the size of the buffer. If the file
// ends too early the answer is false and the stream is left in its failed state.
bool HoldsAt(std::ifstream& file, std::streamoff offset, const char* bytes, std::size_t count) {
  std::array<char, 8> found{};
  file.clear();
  file.seekg(offset);
  return file.read(found.data(), static_cast<std::streamsize>(count)) &&
         std::memcmp(found.data(), bytes, count) == 0;
}

}  // namespace

// --- Audio CDs ---

// The engine's kind code of a track: its source's kind, for an ISO track by
// what its file holds, plus pre-emphasis for audio.
std::int32_t AudioTrackKindCode(const JobRecord& record, const TrackEntry& track,
                                const std::string& file) {
  // An ISO track returns here, so pre-emphasis is not added to it. Block size 2336 gives mode 2;
  // both 2048 and 2352 give the plain data code.
  if (track.TrackKind == kTrackIso)
    return TrackImageBlockSize(file) == 2336 ? QZ_TRACK_MODE2 : QZ_TRACK_DATA;
  // The starting value also covers tracks taken from a CD, not just wave files.
  std::int32_t code = QZ_TRACK_WAVE;
  if (track.TrackKind == kTrackMp3) code = QZ_TRACK_MP3;
  if (track.TrackKind == kTrackWma) code = QZ_TRACK_WMA;
  if (IsFlagSet(record.PreEmphasis)) code += QZ_TRACK_PRE_EMPHASIS;
  return code;
}

// No block size is passed as a choice, so the file's contents or length decide; the job's
// BlockSize has no say for an ISO track on an audio disc.
bool PadIsoTrack(int slot, const std::string& file) {
  if (AppendZeroPadding(file, TrackImageBlockSize(file)) != -1) return true;
  JobRunState& state = Jobs().RunState(slot);
  state.ErrorText = FormatText("Fout tijdens schrijven naar bestand '%1'.", file);
  LogJobEvent(slot, LogFileWriteError, JobPrefix(slot) + ", " + state.ErrorText);
  return false;
}

// The first recorder decides for the round. With no recorder the index is -1, which IsDrive
// rejects before the drive table is read.
bool FirstRecorderWritesCdText(const JobRecord& record) {
  const int drive = record.RecorderCount > 0 ? record.Recorders[0] : -1;
  return IsDrive(drive) && Drives()[drive].CdTextLevel == 2;
}

// The engine collects a disc description in steps: new disc, tracks in playing order, CD text, and
// last QzWriteTracks, which starts the writing. A failure while adding tracks returns before that
// last call.
bool StartAudioWrite(int slot, qz::QzEngineClient& engine, const std::vector<std::int32_t>& units,
                     std::int32_t speed) {
  const std::int32_t handle = Jobs().RunState(slot).EngineHandle;
  if (!CheckEngineResult(DiscInUnit(engine, handle, FirstUnit(units), 0).result, slot))
    return false;
  SetJobDiscFlags(slot, Jobs().RunState(slot).DiscType);
  const JobRecord& record = Jobs().Record(slot);
  if (!CheckEngineResult(
          engine.QzNewAudioDisc(handle, UnitCount(units), units.data(), speed,
                                Jobs().RunState(slot).PhaseFlags, record.Upc.c_str()),
          slot))
    return false;
  // Keeps the index within the Tracks array whatever the record says; a negative count adds no
  // tracks.
  const int count = std::clamp<int>(record.TrackCount, 0, MaxJobTracks);
  for (int i = 0; i < count; ++i) {
    const TrackEntry& track = record.Tracks[static_cast<std::size_t>(i)];
    // Temporary files are numbered from 1, so index 0 reads the file of track 1. That file has to
    // exist before this phase starts.
    const std::string file =
        track.TrackKind == kTrackFromCd ? CdTrackTempPath(slot, i + 1) : track.SourcePath;
    if (track.TrackKind == kTrackIso && IsFlagSet(record.PostGapCheck) && !PadIsoTrack(slot, file))
      return false;
    if (!CheckEngineResult(
            engine.QzAddTrack(handle, file.c_str(), AudioTrackKindCode(record, track, file),
                              PregapInEffect(record, i), track.Isrc.c_str()),
            slot))
      return false;
  }
  CdTextLists lists;
  // Unless the texts were collected and the first recorder has level 2, empty lists are sent. The
  // call below is made either way, and its answer is not checked, so refused CD text does not stop
  // the recording.
  if (CollectCdText(record, lists) != 1 || !FirstRecorderWritesCdText(record)) lists = {};
  engine.QzSetCDText(handle, FirstUnit(units), lists.titles.c_str(), lists.performers.c_str(),
                     lists.composers.c_str());
  return CheckEngineResult(engine.QzWriteTracks(handle, Settings().CacheBuffers), slot);
}

// --- Video CDs ---

// The patched template as track 1, then one track per MPEG file, each a mode
// 2 track of 2336-byte sectors after a pregap of 150.
bool StartVideoCdWrite(int slot, qz::QzEngineClient& engine, const std::vector<std::int32_t>& units,
                       std::int32_t speed) {
  const std::int32_t handle = Jobs().RunState(slot).EngineHandle;
  if (!CheckEngineResult(DiscInUnit(engine, handle, FirstUnit(units), 0).result, slot))
    return false;
  SetJobDiscFlags(slot, Jobs().RunState(slot).DiscType);
  if (!CheckEngineResult(engine.QzNewVideoCD(handle, UnitCount(units), units.data(), speed,
                                             Jobs().RunState(slot).PhaseFlags),
                         slot))
    return false;
  const int tracks = std::clamp<int>(Jobs().Record(slot).TrackCount, 0, kMaxVideoCdTracks);
  // Runs one past the MPEG count because the template takes number 1: with 3 MPEG files, tracks 1
  // to 4 are added and the MPEG files are 2 to 4.
  for (int track = 1; track <= tracks + 1; ++track) {
    const std::string file = VideoCdTrackTempPath(slot, track);
    if (!CheckEngineResult(engine.QzAddTrack(handle, file.c_str(), QZ_TRACK_MODE2, 150, ""), slot))
      return false;
  }
  return CheckEngineResult(engine.QzWriteTracks(handle, Settings().CacheBuffers), slot);
}

// --- Kind set-up ---

bool StartKindPhase(int slot, const std::vector<std::int32_t>& units, std::int32_t speedCode) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return NoEngine(slot);
  const JobRecord& record = Jobs().Record(slot);
  switch (record.Kind) {
    case JobKindCopy:
      if (IsFlagSet(record.CopyViaHardDisk))
        return StartCopyViaImage(slot, *engine, units, speedCode);
      return StartDirectCopy(slot, *engine, units, speedCode);
    case JobKindImage:
    case JobKindServer:
      return StartImageWrite(slot, *engine, units, speedCode);
    case JobKindData:
      return StartDataWrite(slot, *engine, units, speedCode);
    case JobKindAudio:
      return StartAudioWrite(slot, *engine, units, speedCode);
    case JobKindVideoCd:
      return StartVideoCdWrite(slot, *engine, units, speedCode);
    default:
      return CheckEngineResult(QZ_ERR_NOT_SUPPORTED, slot);
  }
}

// --- Source read of a copy via the hard disk ---

std::string CopySourceImagePath(int slot) {
  // The slot number keeps copies running in different slots apart: slot 2 reads into
  // "~QzJ2Cp.dcp".
  return AddBackslash(Settings().TempFolder) + FormatText("~QzJ%1Cp.dcp", slot);
}

std::int32_t SourceReadFlags(std::int32_t sourceFormat) {
  if (!IsAudioSourceFormat(sourceFormat)) return 0;
  std::int32_t flags = 0;
  if (IsFlagSet(Settings().CopyPregaps)) flags += QZ_READ_PREGAPS;
  // This constant is -16384, so the word can be negative; StartDirectCopy therefore tests it
  // against 0 and not for being positive.
  if (IsFlagSet(Settings().CopyUpcIsrc)) flags += kReadUpcIsrc;
  return flags;
}

bool StartSourceRead(int slot) {
  ShowJobProgressText(slot, kMagenta,
                      std::string("Schijfinfo en geometrie worden gelezen") + "...");
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) return NoEngine(slot);
  JobRunState& state = Jobs().RunState(slot);
  const JobRecord& record = Jobs().Record(slot);
  const int reader = record.Reader;
  const std::int32_t unit = UnitOfDrive(reader);
  const std::int32_t handle = state.EngineHandle;
  state.RunImagePath = CopySourceImagePath(slot);

  // Gives the format, which decides the read flags for the description that follows.
  const DiscInfo source = GetDiscInfo(*engine, handle, reader, std::string(), false);
  const std::int32_t readFlags = SourceReadFlags(source.format);
  // Unlike the direct copy, this second description is made even when the flags are 0, and its
  // result decides whether the read may start.
  if (!CheckEngineResult(DiscInUnit(*engine, handle, unit, readFlags).result, slot)) return false;

  SetReaderUseState(reader, kDriveInUseGood);
  // Locks the reader with -1; 0 releases it. From here on each way out needs the release: the
  // failed start below does it, and otherwise PollSourceRead does when the read ends.
  engine->QzLockUnit(handle, unit, -1);
  const std::int32_t flags = Settings().ReadErrorMode == 1 ? QZ_FLAG_SKIP_READ_ERRORS : 0;
  const std::int32_t started =
      engine->QzSaveDiscImage(handle, unit, state.RunImagePath.c_str(), record.ReadSpeed, flags);
  if (!CheckEngineResult(started, slot)) {
    // The engine is asked for again after the failure has been reported, and the release is
    // skipped if it is no longer there.
    if (qz::QzEngineClient* again = RecordingEngine())
      again->QzLockUnit(Jobs().RunState(slot).EngineHandle, unit, 0);
    return false;
  }
  // The timer, the run state and the drive text are set only once the engine has taken the read,
  // so a refused start leaves no ticks behind.
  SetJobTimer(slot, 1000);
  state.RunState = JobRunStateCode::ReadingSource;
  SetReaderStatus(reader, kReadingText);
  return true;
}

SourceReadState PollSourceRead(int slot, std::int32_t* outcome) {
  qz::QzEngineClient* engine = RecordingEngine();
  if (!engine) {
    NoEngine(slot);
    return FailSourceRead(outcome, kOutcomeCompleted);
  }
  const std::int32_t handle = Jobs().RunState(slot).EngineHandle;
  const std::int32_t unit = UnitOfDrive(Jobs().Record(slot).Reader);
  std::int32_t done = 0;
  std::int32_t total = 0;
  // The abort request is passed along with each poll, which is how the user's stop reaches the
  // engine. The read then still has to end by itself before FinishSourceRead sees the request.
  const std::int32_t running =
      engine->QzRunningStatus(handle, Jobs().RunState(slot).AbortRequested, &done, &total);
  DrawReadProgress(slot, done, total);
  if (running == QZ_RUNNING) return SourceReadState::Running;

  // Any status other than QZ_RUNNING ends the read. The counters are reused only as outputs here;
  // the bar has already been drawn with the values from the running status.
  const std::int32_t unitStatus = engine->QzUnitStatus(handle, unit, &done, &total);
  // Undoes the lock from StartSourceRead for good, failed and aborted reads alike, before the
  // result is judged.
  engine->QzLockUnit(handle, unit, 0);
  GoEventsHook(100);
  StopJobTimer(slot);
  return FinishSourceRead(slot, running, unitStatus, outcome);
}

// --- Flag words ---

void SetJobDiscFlags(int slot, std::int32_t discType) {
  const JobRecord& record = Jobs().Record(slot);
  constexpr std::int32_t kNoRecordType = -1;
  // Stays at -1 for disc types the switch does not list, among them 4, 7 and 90, which
  // BaseWriteMode does know.
  std::int32_t recordType = kNoRecordType;
  switch (discType) {
    case 5:
    case 6:
      recordType = record.CdRecordType;
      break;
    case 88:
    case 89:
      recordType = record.DdcdRecordType;
      break;
    case 8:
    case 9:
    case 10:
    case 77:
    case 79:
    case 93:
    case 94:
      recordType = record.DvdRecordType;
      break;
    default:
      break;
  }
  // Without a record type the disc is written at once and left open.
  const bool known = recordType != kNoRecordType;
  // Record types 0 and 2 give track at once and left open, 1 track at once and closed, 3 disc at
  // once and closed, and 4 or more disc at once and left open.
  std::int32_t flags = known && recordType < 3 ? QZ_FLAG_TRACK_AT_ONCE : QZ_FLAG_DISC_AT_ONCE;
  flags |= known && (recordType == 1 || recordType == 3) ? QZ_FLAG_CLOSE : QZ_FLAG_LEAVE_OPEN;
  // For a track image the file's own block size outweighs the record's. A size of 2048 sets no
  // bit.
  const std::int32_t blockSize = IsFlagSet(record.IsTrackImage)
                                     ? JobTrackImageBlockSize(slot)
                                     : static_cast<std::int32_t>(record.BlockSize);
  if (blockSize == 2336) flags |= QZ_FLAG_BLOCK_2336;
  if (blockSize == 2352) flags |= QZ_FLAG_BLOCK_2352;
  // Bits are added and none are cleared, so a repeat with the same settings changes nothing, but
  // bits from an earlier, different disc type would remain.
  Jobs().RunState(slot).PhaseFlags |= flags;
}

// No base word contains the bits added here, so the sums do not carry. Disc type 8 with
// DvdFileSystem 4 starts at 9; with ReplaceIfNewer, StopUnreadable and HandleVideoTs all on, the
// result is 0x10209.
std::int32_t GetWriteModeFlags(int slot, std::int32_t discType) {
  const JobRecord& record = Jobs().Record(slot);
  std::int32_t mode = BaseWriteMode(record, discType);
  if (record.ReplaceIfNewer != 0) mode += 0x200;
  if (IsFlagSet(Settings().StopUnreadable)) mode += 0x10000;
  // Works the other way round from the two above: the bit is added when the setting is off.
  if (!IsFlagSet(Settings().HandleVideoTs)) mode += 0x20000;
  return mode;
}

// --- Track image files ---

int AppendZeroPadding(const std::string& path, std::int32_t blockSize) {
  if (blockSize <= 0) return -1;
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(path, error);
  if (error) return -1;
  // At 2048 bytes a block this is 307200 bytes, at 2336 it is 350400 and at 2352 it is 352800.
  const std::int64_t span = static_cast<std::int64_t>(kPaddingBlocks) * blockSize;
  // A file no longer than the padding itself is not examined and gets the zeros in any case, even
  // if it holds nothing but zeros.
  if (length > static_cast<std::uintmax_t>(span)) {
    const int zeros = EndsWithZeros(path, length, span);
    if (zeros < 0) return -1;
    if (zeros == 1) return 0;
  }
  return AppendZeros(path, length, span) ? 1 : -1;
}

std::int32_t TrackImageBlockSize(const std::string& path, std::int32_t chosen) {
  // Where the first volume descriptor (sector 16) shows its identifier, by
  // block size: a mode-2 block carries an 8-byte subheader before its user
  // data, a raw block 12 sync and 4 header bytes more (mode 1 or mode 2).
  struct Place {
    std::int32_t blockSize;
    std::streamoff offset;
  };
  // Keep the offsets in ascending order. Once a read runs past the end, the stream stays failed
  // and the test in the loop skips all remaining places, which is right only because they lie no
  // earlier in the file.
  static constexpr Place kPlaces[] = {
      {2048, 16 * 2048}, {2336, 16 * 2336 + 8}, {2352, 16 * 2352 + 16}, {2352, 16 * 2352 + 24}};
  // ISO 9660 (also the bridge of UDF) and a UDF volume without one.
  static constexpr const char* kIdentifiers[] = {"CD001", "BEA01"};
  constexpr std::size_t kIdentifierLength = 5;
  std::ifstream file(path, std::ios::binary);
  for (const Place& place : kPlaces) {
    for (const char* identifier : kIdentifiers) {
      // The extra 1 steps over the descriptor's type byte, which precedes the identifier: with
      // 2048-byte blocks the text is looked for at byte 32769. A match overrides the chosen size.
      if (file && HoldsAt(file, place.offset + 1, identifier, kIdentifierLength))
        return place.blockSize;
    }
  }
  if (chosen == 2048 || chosen == 2336 || chosen == 2352) return chosen;
  std::error_code error;
  const std::uintmax_t length = std::filesystem::file_size(path, error);
  // A length of 233600 is 100 blocks of 2336 and no multiple of 2048, so it gives 2336. A length
  // of 149504 fits both (64 or 73 blocks) and gives 2048, as do an empty file and one that cannot
  // be measured. The length alone does not lead to 2352.
  if (!error && length % 2336 == 0 && length % 2048 != 0) return 2336;
  return 2048;
}

std::int32_t JobTrackImageBlockSize(int slot) {
  const JobRecord& record = Jobs().Record(slot);
  // The file is opened and examined on each call, so the answer follows the file's present
  // contents.
  return TrackImageBlockSize(record.ImagePath, static_cast<std::int32_t>(record.BlockSize));
}

}  // namespace velto
