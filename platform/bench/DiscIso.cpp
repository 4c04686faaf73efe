/*
 * Presents a disc's data tracks to libisofs as one device of 2048-byte blocks addressed by disc
 * sector. NewDiscDataSource hangs a DiscSource on the library's structure; ReadBlock then finds
 * the track that covers an address and reads from its file, opened on first use. The descriptors
 * belong to the DiscSource and are closed when the last reference to the source is dropped. A
 * caller typically takes the session starts, newest first, and gives one to ImportDiscIso as the
 * start block.
 */
#include "DiscIso.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "Bench.h"

namespace velto::bench {
namespace {

// Mode 2 sectors of 2336 bytes carry their 2048 user bytes after an 8-byte subheader.
constexpr int kMode2Subheader = 8;

// `files` is guarded by the mutex, while `tracks` is filled before the source is handed out and
// only read afterwards. Keys are positions in `tracks`, so that vector must not be reordered.
struct DiscSource {
  std::vector<TrackData> tracks;
  std::mutex mutex;
  std::map<std::size_t, int> files;  // track index -> open descriptor

  ~DiscSource() {
    for (const auto& [index, fd] : files) ::close(fd);
  }

  // Opens a track's file once and keeps the descriptor for later blocks. A failed open is not
  // remembered, so the next read of that track tries again.
  int FileOf(std::size_t index) {
    std::lock_guard lock(mutex);
    const auto found = files.find(index);
    if (found != files.end()) return found->second;
    const int fd = ::open(tracks[index].path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) files[index] = fd;
    return fd;
  }
};

DiscSource* SourceOf(IsoDataSource* src) { return static_cast<DiscSource*>(src->data); }

// Opening and closing have nothing to do, as files open on demand and close in the destructor. The
// 1 tells libisofs of success, and the source stays usable after a close.
int OpenSource(IsoDataSource*) { return 1; }
int CloseSource(IsoDataSource*) { return 1; }

int ReadBlock(IsoDataSource* src, uint32_t lba, uint8_t* buffer) {
  DiscSource& disc = *SourceOf(src);
  // The 64-bit type carries over into the offset below. With 2048-byte sectors an int would
  // overflow from sector 1048576 of a track, which a DVD reaches.
  const auto sector = static_cast<std::int64_t>(lba);
  for (std::size_t i = 0; i < disc.tracks.size(); ++i) {
    const Track& track = disc.tracks[i].track;
    if (!HoldsUserData(track) || sector < track.start || sector >= track.start + track.length)
      continue;
    const int fd = disc.FileOf(i);
    if (fd < 0) return static_cast<int>(ISO_DATA_SOURCE_FAILURE);
    // For a track starting at 12000 with 2336-byte sectors, address 12010 lies at 10 * 2336 + 8 =
    // 23368.
    const off_t offset = (sector - track.start) * track.sectorSize +
                         (track.sectorSize == 2336 ? kMode2Subheader : 0);
    std::size_t done = 0;
    // One pread may return less than asked, so the loop goes on until the block is full or nothing
    // more comes.
    while (done < 2048) {
      const ssize_t got = ::pread(fd, buffer + done, 2048 - done, offset + done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    std::memset(buffer + done, 0, 2048 - done);  // a short data file reads as zeros
    return 1;
  }
  return static_cast<int>(ISO_DATA_SOURCE_MISHAP);
}

void FreeSource(IsoDataSource* src) { delete SourceOf(src); }

}  // namespace

std::vector<TrackData> DiscTrackData(const Bench& bench, const Disc& disc) {
  std::vector<TrackData> tracks;
  for (const Track& track : disc.tracks) tracks.push_back({track, bench.TrackPath(disc.id, track)});
  return tracks;
}

// Raw 2352-byte sectors are refused, since ReadBlock knows where the user bytes lie only for these
// two sizes.
bool HoldsUserData(const Track& track) {
  return track.kind != kTrackAudio && track.kind != kTrackEmpty &&
         (track.sectorSize == 2048 || track.sectorSize == 2336);
}

// The map sorts by session number and is walked backwards. Data tracks at 0 and 5000 in session 1
// and at 20000 in session 2 give {20000, 0}. A session without a usable data track adds no entry.
std::vector<int> IsoSessionStarts(const std::vector<TrackData>& tracks) {
  std::map<int, int> firstOfSession;  // session -> first data track's start
  for (const TrackData& data : tracks) {
    if (!HoldsUserData(data.track)) continue;
    const auto found = firstOfSession.find(data.track.session);
    if (found == firstOfSession.end() || data.track.start < found->second)
      firstOfSession[data.track.session] = data.track.start;
  }
  std::vector<int> starts;
  for (auto it = firstOfSession.rbegin(); it != firstOfSession.rend(); ++it)
    starts.push_back(it->second);
  return starts;
}

// Takes the tracks by value, so the source does not depend on the caller's vector. The structure
// comes from calloc and the DiscSource from new, because they are released in different ways:
// FreeSource deletes only the latter.
IsoDataSource* NewDiscDataSource(std::vector<TrackData> tracks) {
  // libisofs frees the structure itself with free() on the last reference.
  auto* src = static_cast<IsoDataSource*>(std::calloc(1, sizeof(IsoDataSource)));
  if (!src) return nullptr;
  src->version = 0;
  src->refcount = 1;
  src->open = OpenSource;
  src->close = CloseSource;
  src->read_block = ReadBlock;
  src->free_data = FreeSource;
  auto* disc = new DiscSource;
  disc->tracks = std::move(tracks);
  src->data = disc;
  return src;
}

int ImportDiscIso(IsoImage* image, const std::vector<TrackData>& tracks, int startBlock) {
  EnsureIsoLibrary();
  IsoDataSource* src = NewDiscDataSource(tracks);
  if (!src) return static_cast<int>(ISO_OUT_OF_MEM);
  IsoReadOpts* opts = nullptr;
  int result = iso_read_opts_new(&opts, 0);
  if (result >= 0) {
    iso_read_opts_set_start_block(opts, static_cast<uint32_t>(startBlock));
    result = iso_image_import(image, src, opts, nullptr);
    iso_read_opts_free(opts);
  }
  // Gives up this function's reference on success and failure alike. If the image holds a
  // reference of its own, the source and its files live on until that is released.
  iso_data_source_unref(src);
  return result;
}

}  // namespace velto::bench
