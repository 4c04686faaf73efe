// Exported calls: data images, their names, and recording or saving them.

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "DataImage.h"
#include "EngineCalls.h"
#include "IsoNames.h"
#include "Operation.h"
#include "Planner.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DiscIso.h"
#include "platform/bench/DiscLayout.h"
#include "platform/bench/Media.h"
#include "platform/bench/Trays.h"

using velto::qz::DataImage;
using velto::qz::DataImages;
using velto::qz::Engine;
using velto::qz::OperationRequest;
using velto::qz::SourceTrack;
using velto::qz::VolumeTexts;
namespace bench = velto::bench;

namespace {

// Answers for the moment of the call only: the engine's lock is let go on return, so a later step
// that needs the handle has to look it up again under the lock.
bool HandleOpen(int32_t handle) {
  Engine& engine = Engine::Instance();
  std::lock_guard lock(engine.Mutex());
  return engine.Handle(handle) != nullptr;
}

std::int64_t FileTime(int32_t low, int32_t high) {
  // Each half becomes unsigned 32-bit before it is widened; a low half with its top bit set would
  // otherwise spread its sign over the high half. Low -1 and high 0 give 4294967295, not -1; low 0
  // and high 1 give 4294967296.
  return static_cast<std::int64_t>(
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(low)) |
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32));
}

// A scratch file of the image: made now, deleted when the image is closed.
bool MakeScratchFile(const char* path, std::vector<std::string>& made) {
  // No path is a success that lists nothing, so the cleanup has nothing to delete for it.
  if (!path || !*path) return true;
  // A file already at the path is emptied and from then on counts as scratch.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  // Listed only after the open succeeded, so a caller that cleans up never unlinks a path that
  // could not be opened here.
  made.emplace_back(path);
  return true;
}

// A text of an in/out buffer of `size` bytes, which need not end with a NUL.
std::string BufferText(const char* text, int32_t size) {
  if (!text) return std::string();
  // A negative size would turn into a huge limit here, so callers pass a positive one: the save
  // calls refuse textSize <= 0 first, and QzWriteDataImage passes QZ_PATH_SIZE.
  return std::string(text, ::strnlen(text, static_cast<std::size_t>(size)));
}

// The one size holds for each of the four buffers, and the braces fill VolumeTexts by position, so
// the order here must follow its fields.
VolumeTexts Texts(const char* label, const char* publisher, const char* preparer,
                  const char* applicationId, int32_t size) {
  return {BufferText(label, size), BufferText(publisher, size), BufferText(preparer, size),
          BufferText(applicationId, size)};
}

// The medium a whole-disc image of the data is for, where the write mode tells it.
int MediaOf(int32_t writeMode) {
  // The first match wins: a mode with both the Blu-ray and the CD bit gives kBdR. With none of
  // these bits the result is 0, which names no medium.
  if (writeMode & QZ_MODE_BLU_RAY) return bench::kBdR;
  if (writeMode & QZ_MODE_DVD) return bench::kDvdR;
  if (writeMode & (QZ_MODE_CD | QZ_MODE_XA)) return bench::kCdR;
  return 0;
}

// Shared by both save calls, which differ only in `packed`. The handle is not checked here but
// passed on to StartOperation, so a bad file name or image is reported before a bad handle.
int32_t SaveDataImage(int32_t handle, int32_t image, const char* file, int32_t writeMode,
                      const VolumeTexts& texts, bool packed) {
  if (!file || !*file) return QZ_ERR_FILE;
  const std::shared_ptr<DataImage> data = DataImages::Instance().Find(image);
  if (!data) return QZ_ERR_HANDLE;
  OperationRequest request;
  request.kind = OperationRequest::kSaveDataImage;
  request.path = file;
  request.packed = packed;
  request.media = MediaOf(writeMode);
  // The closure outlives this call, so it holds its own share of the image and its own copy of the
  // texts; QzCloseImage or a reused caller buffer cannot pull them away from a running save.
  request.dataImage = [data, writeMode, texts](int start, SourceTrack& track) {
    return data->Make(writeMode, texts, false, start, track);
  };
  return velto::qz::StartOperation(handle, request);
}

}  // namespace

extern "C" {

QZ_API int32_t QzNewDataImage(int32_t handle, int32_t writeMode, int32_t cacheThreshold,
                              char* treePath, char* catalogPath) {
  (void)cacheThreshold;  // the tree lives in memory and file contents stay in their files
  // The handle is only checked: the new image is not tied to it and is found later by its own
  // number.
  if (!HandleOpen(handle)) return QZ_ERR_HANDLE;
  std::vector<std::string> scratch;
  // When the second file cannot be made, the first is already on disk and listed, and the loop
  // below removes it.
  if (!MakeScratchFile(treePath, scratch) || !MakeScratchFile(catalogPath, scratch)) {
    for (const std::string& path : scratch) ::unlink(path.c_str());
    return QZ_ERR_FILE;
  }
  // Milliseconds to whole seconds, the unit of the file times that FileTime joins.
  const std::int64_t now = velto::Clock::Instance().NowMs() / 1000;
  auto image = std::make_shared<DataImage>(writeMode, now);
  if (!image->Valid()) {
    for (const std::string& path : scratch) ::unlink(path.c_str());
    return QZ_ERR_FAILED;
  }
  // Handed over only once the image is known to be valid; until then the failure path above still
  // needs the list to delete the files.
  image->SetScratchFiles(std::move(scratch));
  return DataImages::Instance().Add(std::move(image));
}

QZ_API int32_t QzAddFolder(int32_t image, const char* discPath, int32_t attributes, int32_t timeLow,
                           int32_t timeHigh) {
  const std::shared_ptr<DataImage> data = DataImages::Instance().Find(image);
  if (!data) return QZ_ERR_HANDLE;
  if (!discPath) return QZ_ERR_ARGUMENT;
  // Only a null path is caught here; the rules for the path itself are left to AddFolder, whose
  // result goes back unchanged.
  return data->AddFolder(discPath, attributes, FileTime(timeLow, timeHigh));
}

QZ_API int32_t QzAddFile(int32_t image, const char* discPath, const char* sourcePath,
                         int32_t attributes, int32_t size, int32_t timeLow, int32_t timeHigh) {
  // The size is the file's own when it is added, not the one the caller saw.
  (void)size;
  const std::shared_ptr<DataImage> data = DataImages::Instance().Find(image);
  if (!data) return QZ_ERR_HANDLE;
  if (!discPath || !sourcePath) return QZ_ERR_ARGUMENT;
  return data->AddFile(discPath, sourcePath, attributes, FileTime(timeLow, timeHigh));
}

QZ_API int32_t QzAddFile64(int32_t image, const char* discPath, const char* sourcePath,
                           int32_t attributes, int32_t sizeLow, int32_t sizeHigh, int32_t timeLow,
                           int32_t timeHigh, int32_t reserved) {
  (void)sizeLow;
  (void)sizeHigh;
  (void)reserved;
  // Passing 0 loses nothing, since QzAddFile ignores the size; a file of 4 GB or more therefore
  // needs no joining of the two halves.
  return QzAddFile(image, discPath, sourcePath, attributes, 0, timeLow, timeHigh);
}

QZ_API int32_t QzImportSession(int32_t handle, int32_t image, int32_t unit, int32_t writeMode,
                               int32_t track) {
  (void)writeMode;
  Engine& engine = Engine::Instance();
  // Held to the end of the call, so the import itself also runs under the engine's lock.
  std::lock_guard lock(engine.Mutex());
  if (!engine.Handle(handle)) return QZ_ERR_HANDLE;
  const std::shared_ptr<DataImage> data = DataImages::Instance().Find(image);
  if (!data) return QZ_ERR_HANDLE;
  std::vector<bench::TrackData> tracks;
  int start = 0;
  int next = 0;
  // The disc is looked at inside WithUnit, and what the import needs is carried out through
  // `tracks`, `start` and `next`; the pointer to the disc stays inside.
  const int32_t found =
      velto::qz::WithUnit(unit, [&](bench::BenchState& state, bench::Unit& u) -> int32_t {
        if (bench::ReadinessAt(u, velto::Clock::Instance().NowMs()) != bench::kReady)
          return QZ_ERR_NOT_READY;
        const bench::Disc* disc = bench::FindDisc(state, u.tray.disc);
        if (!disc) return QZ_ERR_NOT_READY;
        if (disc->damaged) return QZ_ERR_UNREADABLE_DISC;
        // Tracks count from 0: a disc with two tracks takes 0 and 1, and 2 is refused.
        if (track < 0 || track >= static_cast<int32_t>(disc->tracks.size())) return QZ_ERR_ARGUMENT;
        const bench::Track& chosen = disc->tracks[static_cast<std::size_t>(track)];
        if (!bench::HoldsUserData(chosen)) return QZ_ERR_ARGUMENT;
        // Data is asked for the whole disc, not just the chosen track, because the directory of a
        // later session may point to files recorded in earlier ones.
        tracks = bench::DiscTrackData(bench::Bench(engine.BenchFolder()), *disc);
        start = chosen.start;
        next = bench::UsedSectors(*disc);
        return QZ_OK;
      });
  // Success is 1 and failures are negative, so this test lets only a filled set of values reach
  // Import; after a failure the image is unchanged.
  if (found < 0) return found;
  return data->Import(tracks, start, next);
}

QZ_API int32_t QzWriteDataImage(int32_t handle, int32_t count, const int32_t* units, int32_t speed,
                                int32_t flags, int32_t cache, int32_t image, int32_t writeMode,
                                const char* label, const char* publisher, const char* preparer,
                                const char* applicationId) {
  (void)cache;
  const std::shared_ptr<DataImage> data = DataImages::Instance().Find(image);
  if (!data) return QZ_ERR_HANDLE;
  // Checked before the list is copied, since `count` decides how far the caller's array is read.
  if (count <= 0 || count > 64 || !units) return QZ_ERR_ARGUMENT;
  // Every pass makes the image anew from the one tree, byte for byte the
  // same; QZ_FLAG_IMAGE_BUILT (the tree was built for an earlier pass) asks
  // for nothing more.
  OperationRequest request;
  request.kind = OperationRequest::kWriteDataImage;
  // A copy, so the caller may reuse its array as soon as the call returns.
  request.units.assign(units, units + count);
  request.speed = speed;
  request.flags = flags;
  // These texts come without a size; QZ_PATH_SIZE only caps the search for the ending NUL.
  const VolumeTexts texts = Texts(label, publisher, preparer, applicationId, QZ_PATH_SIZE);
  // Runs when a pass needs the data, not now, and the start sector arrives only then. The captured
  // share keeps the image alive even if it is closed in the meantime.
  request.dataImage = [data, writeMode, texts](int start, SourceTrack& track) {
    return data->Make(writeMode, texts, true, start, track);
  };
  return velto::qz::StartOperation(handle, request);
}

QZ_API int32_t QzSaveDataImageTrack(int32_t handle, int32_t image, char* file, int32_t writeMode,
                                    char* label, char* publisher, char* preparer,
                                    char* applicationId, int32_t textSize) {
  // Must come before Texts, which reads the buffers up to this size.
  if (textSize <= 0) return QZ_ERR_ARGUMENT;
  return SaveDataImage(handle, image, file, writeMode,
                       Texts(label, publisher, preparer, applicationId, textSize), false);
}

// Like QzSaveDataImageTrack, but with `packed` set, so the medium that MediaOf finds in the write
// mode matters here.
QZ_API int32_t QzSaveDataImageDisc(int32_t handle, int32_t image, char* file, int32_t writeMode,
                                   char* label, char* publisher, char* preparer,
                                   char* applicationId, int32_t textSize) {
  if (textSize <= 0) return QZ_ERR_ARGUMENT;
  return SaveDataImage(handle, image, file, writeMode,
                       Texts(label, publisher, preparer, applicationId, textSize), true);
}

QZ_API int32_t QzCheckIsoName(const char* name, int32_t level, int32_t reserved1,
                              int32_t reserved2) {
  (void)reserved1;
  (void)reserved2;
  if (!name) return QZ_ERR_ARGUMENT;
  return velto::qz::CheckIsoName(name, level);
}

QZ_API int32_t QzCloseImage(int32_t image) {
  // Close takes the image out of the process's list; an operation already started still holds its
  // own share and can finish.
  return DataImages::Instance().Close(image) ? QZ_OK : QZ_ERR_HANDLE;
}

}  // extern "C"
