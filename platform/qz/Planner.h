#pragma once
// Starting an operation: checking the handle, the units and the source,
// planning each unit's pass (what it writes or compares, at which rate, and
// where a fault or a full disc ends it), and handing the work to a worker.

#include <functional>
#include <string>
#include <vector>

#include "Engine.h"
#include "Operation.h"

namespace velto::qz {

struct SourceTrack;

struct OperationRequest {
  enum Kind {
    kWriteImage,
    kWriteTrackImage,
    kCopyDisc,
    kSaveDiscImage,
    kWriteDataImage,  // a data image recorded as a new track at the disc's next writable sector
    kSaveDataImage,   // a data image saved to a file
    kExtractTrack,    // sectors of one track of the reader's disc saved to a file as they are
    kErase,           // rewritable discs made blank (speed: 1 quick, 2 full)
    kCloseSession,    // an appendable disc closed
    kWriteTracks,     // a whole disc of tracks (audio, data, mode 2) from their own sources
    kExtractAudio,    // sectors of a disc read into a Wave file
  } kind = kWriteImage;
  std::vector<int> units;
  int reader = 0;
  int speed = 0;
  int flags = 0;
  std::string path;
  // Data images: makes the image's data for a file system that begins at the
  // given sector (the disc's next writable sector, or the start of the track
  // a verify pass compares). It fills the track (its stream, length, kind
  // and, in `start`, the sector the file system was really made for) and
  // returns 1, or the engine's error: -1012 fails the operation as it starts.
  std::function<int(int startSector, SourceTrack& track)> dataImage;
  bool packed = false;  // kSaveDataImage: a whole-disc image (".dcp") holding the one track
  int media = 0;        // kSaveDataImage with `packed`: the disc's media type
  int start = 0;        // kExtractTrack: the first sector and the count to save
  int length = 0;
  // kWriteTracks: the tracks with their sources, starts and pregaps laid
  // out, and the disc's UPC and CD-Text packs.
  std::vector<SourceTrack> tracks;
  std::string upc;
  std::string cdText;
  // kExtractAudio: the reader's sectors start .. start + length - 1; with
  // `silenceBadSectors` a sector that cannot be read is silence.
  bool silenceBadSectors = false;
  // kExtractAudio: an MP3 file at this bit rate (kbit/s) instead of a Wave file.
  int mp3Kbps = 0;
};

// >= 0 started (the operation's number), else the engine's error code.
int StartOperation(int handle, const OperationRequest& request);

}  // namespace velto::qz
