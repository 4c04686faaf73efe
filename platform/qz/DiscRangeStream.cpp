/*
 * Serves a run of disc sectors as one continuous 2352-byte stream stitched from track files. Each
 * read zeroes the buffer, lays track data over it, blanks the listed sectors and then moves the
 * position on, so gaps need no copying of their own. Reads run forward from the given start.
 */
#include "DiscRangeStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace velto::qz {
namespace {

constexpr int kSectorBytes = 2352;

class DiscRangeStream : public SourceStream {
public:
  DiscRangeStream(std::vector<DiscTrackFile> tracks, int start, std::vector<int> silent)
      : tracks_(std::move(tracks)), next_(start), silent_(std::move(silent)) {}

  bool Read(std::uint8_t* buffer, std::size_t bytes) override {
    std::memset(buffer, 0, bytes);
    const int sectors = static_cast<int>(bytes / kSectorBytes);
    for (int done = 0; done < sectors;) {
      const int lba = next_ + done;
      const DiscTrackFile* file = TrackAt(lba);
      int count = 1;
      if (file) {
        const bench::Track& track = file->track;
        // Stops at the track's end so that one copy stays within one file: with 10 sectors wanted
        // at 100 and a track covering 0 to 103, count is 4. In a gap count stays 1 and the next
        // sector is looked up afresh.
        count = std::min(sectors - done, track.start + track.length - lba);
        ReadTrack(*file, lba, count, buffer + static_cast<std::size_t>(done) * kSectorBytes);
      }
      done += count;
    }
    // Must follow the copying, which would put the data back, and precede the advance, since
    // offsets are relative to the old next_.
    for (const int bad : silent_) {
      if (bad >= next_ && bad < next_ + sectors)
        std::memset(buffer + static_cast<std::size_t>(bad - next_) * kSectorBytes, 0, kSectorBytes);
    }
    next_ += sectors;
    return true;
  }

  bool SourceFailed() const override { return false; }

private:
  const DiscTrackFile* TrackAt(int lba) const {
    for (const DiscTrackFile& file : tracks_) {
      if (lba >= file.track.start && lba < file.track.start + file.track.length) return &file;
    }
    return nullptr;
  }

  // A short track file reads as zeros.
  static void ReadTrack(const DiscTrackFile& file, int lba, int count, std::uint8_t* out) {
    const int size = file.track.sectorSize;
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    if (size == kSectorBytes) {
      const off_t offset = static_cast<off_t>(lba - file.track.start) * size;
      (void)::pread(fd, out, static_cast<std::size_t>(count) * size, offset);
    } else {
      // Sectors are packed tightly in the file but spaced 2352 bytes apart in the buffer, so a
      // 2048-byte one leaves 304 zeros behind it.
      for (int i = 0; i < count; ++i) {
        const off_t offset = static_cast<off_t>(lba - file.track.start + i) * size;
        (void)::pread(fd, out + static_cast<std::size_t>(i) * kSectorBytes, size, offset);
      }
    }
    ::close(fd);
  }

  std::vector<DiscTrackFile> tracks_;
  int next_;
  std::vector<int> silent_;
};

}  // namespace

std::shared_ptr<SourceStream> OpenDiscRange(std::vector<DiscTrackFile> tracks, int start,
                                            std::vector<int> silentSectors) {
  return std::make_shared<DiscRangeStream>(std::move(tracks), start, std::move(silentSectors));
}

}  // namespace velto::qz
