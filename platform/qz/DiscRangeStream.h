#pragma once
// Sectors of a disc in a unit read one after the other as 2352-byte audio
// sectors, whatever tracks and gaps they fall in: an audio track's sectors
// as recorded, a data track's bytes followed by zeros, a gap (or a sector
// the drive could not read, when those are to be silence) as zeros.

#include <memory>
#include <string>
#include <vector>

#include "Operation.h"
#include "platform/bench/BenchModel.h"

namespace velto::qz {

struct DiscTrackFile {
  bench::Track track;
  std::string path;
};

std::shared_ptr<SourceStream> OpenDiscRange(std::vector<DiscTrackFile> tracks, int start,
                                            std::vector<int> silentSectors);

}  // namespace velto::qz
