/*
 * Carries a data job's image operations from the job code to the engine client and works out the
 * texts, file names and import track they need. Callers get the operations from
 * JobDataImageEngine, which prefers a test's engine and otherwise wraps the loaded client in one
 * shared adapter. For the in/out strings the adapter fills NUL-ended buffers, makes the call and
 * reads the strings back. The image handle is kept in the job's run state, and CloseJobDataImage
 * takes it out of there and closes it.
 */
#include "DataImage.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "JobHooks.h"
#include "JobSlots.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/AppSettings.h"
#include "app/shell/EditionConfig.h"
#include "app/shell/MessageBox.h"
#include "app/shell/PathText.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

constexpr char kDateTimeLabel[] = "<DATE_TIME>";
constexpr std::int32_t kBlankDiscFormat = 187;
constexpr std::int32_t kRewritableFormat = 248;
constexpr std::int32_t kDvdPlusRw = 79;
constexpr std::int32_t kBdRe = 93;

// Handing out a reference lets SetDataImageEngineForTesting assign through it. The pointer owns
// nothing, so a test's engine must stay alive until it is replaced or taken out with nullptr.
DataImageEngine*& TestEngine() {
  static DataImageEngine* engine = nullptr;
  return engine;
}

// --- Text buffers of the engine calls ---

// A text in a zero-filled buffer of `size` bytes; false when it does not fit
// with its ending NUL.
bool FillBuffer(std::vector<char>& buffer, const std::string& text, std::size_t size) {
  // With size 40, a text of 39 characters fits and one of 40 does not, as its NUL would have no
  // room.
  if (text.size() >= size) return false;
  buffer.assign(size, '\0');
  std::memcpy(buffer.data(), text.data(), text.size());
  return true;
}

// What the engine left in a buffer, up to its first NUL and never past its end.
std::string TakeBack(const std::vector<char>& buffer) {
  const auto end = std::find(buffer.begin(), buffer.end(), '\0');
  return std::string(buffer.begin(), end);
}

// The size every text buffer of a save call gets: the engine's usual size,
// or more when a text needs it.
std::size_t SaveTextSize(std::initializer_list<const std::string*> texts) {
  // The texts share one size because the save call takes a single length for them. A 60-character
  // publisher makes every text buffer 61 bytes.
  std::size_t size = kDataImageTextSize;
  for (const std::string* text : texts) size = std::max(size, text->size() + 1);
  return size;
}

}  // namespace

// --- The operations over the client ---

std::int32_t ClientDataImageEngine::NewDataImage(std::int32_t handle, std::int32_t writeMode,
                                                 std::int32_t cacheThreshold, std::string& treePath,
                                                 std::string& catalogPath) {
  std::vector<char> tree;
  std::vector<char> catalog;
  // Both buffers are filled before the engine is called, so a path that is too long creates no
  // image and leaves both strings as they were.
  if (!FillBuffer(tree, treePath, QZ_PATH_SIZE) || !FillBuffer(catalog, catalogPath, QZ_PATH_SIZE))
    return QZ_ERR_ARGUMENT;
  const std::int32_t image =
      client_->QzNewDataImage(handle, writeMode, cacheThreshold, tree.data(), catalog.data());
  treePath = TakeBack(tree);
  catalogPath = TakeBack(catalog);
  return image;
}

std::int32_t ClientDataImageEngine::ImportSession(std::int32_t handle, std::int32_t image,
                                                  std::int32_t unit, std::int32_t writeMode,
                                                  std::int32_t track) {
  return client_->QzImportSession(handle, image, unit, writeMode, track);
}

std::int32_t ClientDataImageEngine::WriteDataImage(std::int32_t handle,
                                                   const std::vector<std::int32_t>& units,
                                                   std::int32_t speed, std::int32_t flags,
                                                   std::int32_t cache, std::int32_t image,
                                                   std::int32_t writeMode,
                                                   const DataImageTexts& texts) {
  // Unlike a save, the texts go in as constant C strings and nothing is read back.
  return client_->QzWriteDataImage(handle, static_cast<std::int32_t>(units.size()), units.data(),
                                   speed, flags, cache, image, writeMode, texts.volumeLabel.c_str(),
                                   texts.publisher.c_str(), texts.preparer.c_str(),
                                   texts.applicationId.c_str());
}

std::int32_t ClientDataImageEngine::SaveDataImage(DataImageFile kind, std::int32_t handle,
                                                  std::int32_t image, std::string& file,
                                                  std::int32_t writeMode, DataImageTexts& texts) {
  const std::size_t textSize =
      SaveTextSize({&texts.volumeLabel, &texts.publisher, &texts.preparer, &texts.applicationId});
  if (textSize > QZ_PATH_SIZE) return QZ_ERR_ARGUMENT;
  // The file's buffer takes a whole path, and never less than the texts'
  // size the call is told.
  const std::size_t fileSize = std::max<std::size_t>(QZ_PATH_SIZE, textSize);
  std::vector<char> path, label, publisher, preparer, application;
  if (!FillBuffer(path, file, fileSize) || !FillBuffer(label, texts.volumeLabel, textSize) ||
      !FillBuffer(publisher, texts.publisher, textSize) ||
      !FillBuffer(preparer, texts.preparer, textSize) ||
      !FillBuffer(application, texts.applicationId, textSize))
    return QZ_ERR_ARGUMENT;
  // Both calls take the same arguments, so the kind only decides which function is called.
  const auto save =
      kind == DataImageFile::Track ? client_->QzSaveDataImageTrack : client_->QzSaveDataImageDisc;
  const std::int32_t result =
      save(handle, image, path.data(), writeMode, label.data(), publisher.data(), preparer.data(),
           application.data(), static_cast<std::int32_t>(textSize));
  file = TakeBack(path);
  texts = {TakeBack(label), TakeBack(publisher), TakeBack(preparer), TakeBack(application)};
  return result;
}

std::int32_t ClientDataImageEngine::RunningStatus(std::int32_t handle, std::int32_t abort,
                                                  std::int32_t* done, std::int32_t* total) {
  return client_->QzRunningStatus(handle, abort, done, total);
}

std::int32_t ClientDataImageEngine::CloseImage(std::int32_t image) {
  return client_->QzCloseImage(image);
}

// --- The engine in use ---

DataImageEngine* JobDataImageEngine() {
  // A test's engine comes first, so it is used even while no client is loaded.
  if (DataImageEngine* engine = TestEngine()) return engine;
  qz::QzEngineClient* client = RecordingEngine();
  if (!client) return nullptr;
  static ClientDataImageEngine engine(*client);
  // The static adapter is built once, on the first call that finds a client. Pointing it at the
  // current client each time keeps it from using one that has been replaced since.
  engine.SetClient(*client);
  return &engine;
}

void SetDataImageEngineForTesting(DataImageEngine* engine) { TestEngine() = engine; }

// --- Names and texts ---

std::string DataImageTreePath(int slot) {
  return AddBackslash(Settings().TempFolder) + FormatText("~QzJ%1DB.tmp", slot);
}

std::string DataImageCatalogPath(int slot) {
  return AddBackslash(Settings().TempFolder) + FormatText("~QzJ%1CA.tmp", slot);
}

// The marker must be the whole label; with other text around it, it is an ordinary label. The time
// is taken at each call, so a caller that needs the same label twice must keep the result.
std::string DataVolumeText(const JobRecord& record) {
  return record.VolumeLabel == kDateTimeLabel ? TimestampText() : record.VolumeLabel;
}

std::string DataApplicationId(const JobRecord& record) {
  if (!record.ApplicationId.empty()) return record.ApplicationId;
  return Edition().Title() + " - " + BuildText(RunningProgramVersion());
}

std::int32_t SessionImportTrack(std::int32_t multiSession, std::int32_t discType,
                                std::int32_t format, std::int32_t trackCount) {
  if (multiSession < 0) return kNoImportTrack;
  // A DVD+RW or BD-RE holds one growing session that always starts the disc.
  if ((discType == kDvdPlusRw || discType == kBdRe) && format == kRewritableFormat) return 0;
  // multiSession counts from 1 and the result from 0. With trackCount 3, multiSession 2 gives
  // track 1, while 3 gives none because the disc's last track is left out here too.
  if (multiSession >= 1) return multiSession < trackCount ? multiSession - 1 : kNoImportTrack;
  if (format == kBlankDiscFormat) return kNoImportTrack;
  // The last track of an appendable disc is the empty one the next session
  // goes into; the one before it holds the last session.
  const std::int32_t last = trackCount - 2;
  // Three tracks give track 1. With a single track last is -1, so there is no earlier session to
  // carry on.
  return last >= 0 ? last : kNoImportTrack;
}

void CloseJobDataImage(int slot) {
  if (!Jobs().IsSlot(slot)) return;
  JobRunState& state = Jobs().RunState(slot);
  if (Jobs().Record(slot).Kind != JobKindData || state.ImageHandle == 0) return;
  const std::int32_t image = state.ImageHandle;
  // The handle is cleared before the engine is asked, so a second call for the slot finds nothing
  // to close. It is forgotten even when no engine is loaded.
  state.ImageHandle = 0;
  if (DataImageEngine* engine = JobDataImageEngine()) engine->CloseImage(image);
}

}  // namespace velto
