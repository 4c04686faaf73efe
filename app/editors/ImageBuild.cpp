/*
 * Turns a data job into an image file through the engine, or passes a finished file to the tape
 * writer, as a chain of steps the caller drives by the returned Next value. Build checks the
 * sources and the space, then makes, fills and starts saving the image. Progress polls the save,
 * and Ended turns its final status into the next step, a message and the result. image_ marks an
 * engine image this object still has to close. The job can close while a step runs, so its slot is
 * tested again after calls that may let that happen.
 */
#include "ImageBuild.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/engine/CommandRefresh.h"
#include "app/engine/DataEstimate.h"
#include "app/engine/DataImage.h"
#include "app/engine/JobHooks.h"
#include "app/engine/JobSlots.h"
#include "app/engine/JobWindow.h"
#include "app/engine/RecordingSetup.h"
#include "app/shell/AppSettings.h"
#include "app/shell/BusyStatus.h"
#include "app/shell/EngineResult.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PathText.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/UtilityLibrary.h"
#include "platform/qz/QzEngine.h"

namespace velto {
namespace {

constexpr std::int32_t kLightBlue = 0xFFC080;  // RGB(128,192,255) as 0x00BBGGRR
constexpr char kDone[] = "Bewerking met succes voltooid.";
constexpr char kMissingSources[] =
    "Sommige bestandsgegevens ontbreken of zijn verplaatst. Controleer de uitroeptekens in de "
    "lijst.";
void Tell(const std::string& text) { ShowMessage(text, MbIconInformation); }

// The error is dropped on purpose: the file may never have been written or may already be gone.
// The overload that does not throw matters because the destructor reaches this through Finish.
void RemoveFile(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

// --- Rules ---

std::int32_t ImageMediaTypeCode(int mediaKind) {
  switch (mediaKind) {
    case MediaCd:
      return 5;
    case MediaBd:
      return 94;
    default:
      return 8;
  }
}

std::int32_t ImageMediaMode(int mediaKind) {
  // The mode is chosen from the type code, not from the kind, so the two cannot disagree: MediaBd
  // gives 94 and then QZ_MODE_BLU_RAY, while an unknown kind ends as DVD in both.
  switch (ImageMediaTypeCode(mediaKind)) {
    case 5:
      return QZ_MODE_CD;
    case 94:
      return QZ_MODE_BLU_RAY;
    default:
      return QZ_MODE_DVD;
  }
}

bool IsWholeDiscImageMode(int mode) { return mode == BuildDiscImage || mode == BuildServerImage; }
// The tape modes are 11 and 12 and the plain image modes 1 to 3, so a new mode must be numbered on
// the proper side of 10.
bool IsTapeMode(int mode) { return mode > 10; }

std::string ImageKindText(int mode) {
  return IsWholeDiscImageMode(mode) ? "Disc-Capsule" : "Trackbeeld";
}

std::string ImageProgressText(int mode, std::int32_t done, std::int32_t total) {
  return ImageKindText(mode) + ": " + FormatSectorsAsSize(done, false, false) + " " + "van" + " " +
         FormatSectorsAsSize(total, false, false);
}

std::int64_t ImageSpaceNeededKB(std::int32_t estimateSectors) {
  // A data sector holds 2048 bytes, so 350000 sectors need 700000 KB. Widening before the
  // multiplication keeps a large estimate from overflowing 32 bits.
  return 2 * static_cast<std::int64_t>(estimateSectors);
}

std::string TapeImagePath(int slot) {
  return AddBackslash(Settings().TempFolder) + FormatText("~QzJ%1Cp.dcp", slot);
}

// --- The build ---

ImageBuild::ImageBuild(BuildImageArguments arguments, ImageBuildView view)
    : arguments_(std::move(arguments)), view_(std::move(view)) {
  // A file given by the caller is replaced here in this mode. Finish and WriteTape delete File()
  // under the same mode test, so what they remove is the temporary image and not a file the user
  // chose.
  if (arguments_.mode == TapeFromDataJob) arguments_.file = TapeImagePath(arguments_.slot);
}

// Finish may already have run: by then image_ is -1, and removing a missing file does nothing.
ImageBuild::~ImageBuild() { Finish(); }

ImageBuild::Next ImageBuild::Build() {
  if (!Jobs().IsOpen(arguments_.slot)) return Fail();
  if (!EntriesPresent()) {
    Tell(kMissingSources);
    return Fail();
  }
  // The order matters: each step relies on the one before, and the first failure skips the rest.
  // Fail then closes the image if MakeImage got as far as creating one.
  if (!HasSpace() || !MakeImage() || !FillImage() || !StartSave()) return Fail();
  if (arguments_.mode == BuildDiscImage) PushRecentName(Settings().RecentImages, arguments_.file);
  return Next::Progress;
}

ImageBuild::Next ImageBuild::Progress(bool cancel) {
  DataImageEngine* engine = JobDataImageEngine();
  std::int32_t done = 0;
  std::int32_t total = 0;
  const std::int32_t running =
      engine ? engine->RunningStatus(engineHandle_, cancel ? 1 : 0, &done, &total) : QZ_ERR_FAILED;
  // While nothing has been written yet, the caption set by FillImage stays on the bar.
  if (done > 0) Draw(done, total, ImageProgressText(arguments_.mode, done, total));
  if (running == QZ_RUNNING) return Next::Progress;
  // A status other than QZ_RUNNING is final. The image is closed before Ended shows a message or
  // moves on to the tape.
  CloseImage();
  return Ended(running, total);
}

void ImageBuild::WriteTape(QWidget* window) {
  // Without a writer the tape counts as not written, and the result is 0.
  const bool written =
      arguments_.writeDdpTape && arguments_.writeDdpTape(window, arguments_.tapeUnit, File());
  if (arguments_.mode == TapeFromDataJob) RemoveFile(File());
  result_ = written ? 1 : 0;
  if (written) Tell(kDone);
}

void ImageBuild::Finish() {
  if (image_ >= 0) {
    // A save still running is stopped before its image goes away.
    if (DataImageEngine* engine = JobDataImageEngine())
      engine->RunningStatus(engineHandle_, 1, nullptr, nullptr);
    CloseImage();
  }
  // The temporary file is deleted after the save has been stopped and the image closed, not while
  // the engine is still writing it.
  if (arguments_.mode == TapeFromDataJob) RemoveFile(File());
}

// --- Build steps ---

// The entry list rebuilt from the job's entries, with its totals; false
// when a source is missing.
bool ImageBuild::EntriesPresent() {
  const int slot = arguments_.slot;
  ShowBusyStatus(std::string("Mappen en bestanden voor taak worden gescand") + "...");
  JobRunState& state = Jobs().RunState(slot);
  state.FolderCount = 0;
  state.FileCount = 0;
  state.DataKB = 0;
  bool present = false;
  if (JobWindow* window = Jobs().Window(slot)) {
    present = window->UpdateEntriesList(Jobs().Record(slot).EntryList, 0, false);
    // The window may have closed, or another may have taken the slot, during the update. The
    // pointer is used again only if the slot still holds that same window.
    if (Jobs().IsOpen(slot) && Jobs().Window(slot) == window) window->UpdateEntriesTotal();
  }
  if (Jobs().IsOpen(slot)) RefreshEditCommands(slot);
  ShowBusyStatus("");
  return present && Jobs().IsOpen(slot);
}

bool ImageBuild::HasSpace() {
  const std::int64_t needed = ImageSpaceNeededKB(EstimateDataSectors(arguments_.slot));
  const auto freeKB = [this](const std::string& path) {
    return view_.volumeFreeKB ? view_.volumeFreeKB(path)
                              : UtilityLibrary::Instance().VolumeFreeKB(path);
  };
  // The need is estimated once, but free space is measured again on each pass. With 600000 KB
  // needed and 500000 KB free, a tape job asks for another temporary folder until the image fits
  // or the user declines; the other modes give up at once.
  while (freeKB(File()) < needed) {
    if (arguments_.mode != TapeFromDataJob) {
      Tell(File() + "\r\n\r\n" + "Er is onvoldoende vrije ruimte op het station.");
      return false;
    }
    if (!OfferTempFolderOptions(needed)) return false;
    // The path is derived again because the temporary folder setting may have changed; the next
    // pass then measures the new place.
    arguments_.file = TapeImagePath(arguments_.slot);
    if (view_.showFile) view_.showFile(File());
  }
  return true;
}

bool ImageBuild::MakeImage() {
  const int slot = arguments_.slot;
  JobRunState& state = Jobs().RunState(slot);
  state.TempDbPath = DataImageTreePath(slot);
  state.TempCaPath = DataImageCatalogPath(slot);
  // The handle is kept here so that Progress and Finish can still reach the engine after the job
  // has closed.
  engineHandle_ = state.EngineHandle;
  DataImageEngine* engine = JobDataImageEngine();
  const std::int32_t image = engine ? engine->NewDataImage(engineHandle_, WriteMode(), 0,
                                                           state.TempDbPath, state.TempCaPath)
                                    : QZ_ERR_FAILED;
  // On failure image_ stays -1, so Fail finds nothing to close.
  if (!CheckEngineResult(image, slot)) return false;
  image_ = image;
  Jobs().RunState(slot).ImageHandle = image;
  return true;
}

bool ImageBuild::FillImage() {
  Draw(-1, kLightBlue, "");
  Draw(-1, 0, std::string("Er worden bestanden toegevoegd") + "...");
  GoEventsHook(0);
  const auto& scan = JobExecutionHooks().scanJobFiles;
  // A scan hook that is not set fails the build, since the image would stay empty.
  if (!Jobs().IsOpen(arguments_.slot) || !scan || !scan(arguments_.slot, 1)) return false;
  if (!Jobs().IsOpen(arguments_.slot)) return false;
  Draw(-1, 0, std::string("Bezig met verwerking") + "...");
  GoEventsHook(0);
  return Jobs().IsOpen(arguments_.slot);
}

bool ImageBuild::StartSave() {
  const int slot = arguments_.slot;
  JobRecord& record = Jobs().Record(slot);
  JobRunState& state = Jobs().RunState(slot);
  state.VolumeText = DataVolumeText(record);
  DataImageTexts texts{state.VolumeText, record.Publisher, record.DataPreparer,
                       DataApplicationId(record)};
  // Modes 2 and 3 save the whole disc; a data job bound for tape (12) is saved as a track image.
  const DataImageFile kind =
      IsWholeDiscImageMode(arguments_.mode) ? DataImageFile::Disc : DataImageFile::Track;
  DataImageEngine* engine = JobDataImageEngine();
  // The engine gets a copy it may change. The changed name is taken over only once the save has
  // started, and WriteTape and Finish then work on that name.
  std::string file = File();
  const std::int32_t saving =
      engine ? engine->SaveDataImage(kind, engineHandle_, image_, file, WriteMode(), texts)
             : QZ_ERR_FAILED;
  if (!CheckEngineResult(saving, slot)) return false;
  // The engine hands back the texts as the image carries them.
  arguments_.file = file;
  state.VolumeText = texts.volumeLabel;
  record.Publisher = texts.publisher;
  record.DataPreparer = texts.preparer;
  return true;
}

// --- Ends ---

ImageBuild::Next ImageBuild::Ended(std::int32_t running, std::int32_t total) {
  switch (running) {
    case QZ_OK:
      // The last poll may have stopped short of the total, so the bar is drawn full here.
      Draw(total, total, ImageProgressText(arguments_.mode, total, total));
      GoEventsHook(500);
      // The result is still 0 at this point; WriteTape sets it.
      if (IsTapeMode(arguments_.mode)) return Next::Tape;
      // A server image goes on to its ticket; the caller tells the user.
      if (arguments_.mode != BuildServerImage) Tell(kDone);
      result_ = arguments_.mode;
      return Next::Close;
    case QZ_ABORTED:
      // A cancelled save ends without a message.
      return Fail();
    case QZ_ERR_DVD_LAYOUT:
      Tell(std::string("Gestopt vanwege DVD-indelingsfout VIDEO_TS of AUDIO_TS") + ".");
      return Fail();
    default:
      Tell(FormatText("Fout %1 tijdens opbouwen van beeldbestand.", running));
      return Fail();
  }
}

ImageBuild::Next ImageBuild::Fail() {
  CloseImage();
  result_ = 0;
  return Next::Close;
}

void ImageBuild::CloseImage() {
  if (image_ < 0) return;
  const std::int32_t image = image_;
  // Cleared before the engine call, so a second call finds nothing left to close.
  image_ = -1;
  if (DataImageEngine* engine = JobDataImageEngine()) engine->CloseImage(image);
  // The run state is reset only if it still names this image; a job opened later in the slot keeps
  // its own handle. None is 0 there, but -1 in image_.
  if (Jobs().IsOpen(arguments_.slot) && Jobs().RunState(arguments_.slot).ImageHandle == image)
    Jobs().RunState(arguments_.slot).ImageHandle = 0;
}

void ImageBuild::Draw(int value, std::int32_t total, const std::string& caption) const {
  if (view_.drawProgress) view_.drawProgress(value, total, caption);
}

std::int32_t ImageBuild::WriteMode() const {
  // Making and saving the image both take their mode from here, so they follow the same medium.
  return GetWriteModeFlags(arguments_.slot, ImageMediaTypeCode(arguments_.mediaKind)) |
         ImageMediaMode(arguments_.mediaKind);
}

}  // namespace velto
