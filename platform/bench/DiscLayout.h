#pragma once
// What a disc looks like to the engine: its format code, its tracks as
// reported (a blank or appendable disc ends with the empty track of kind 69),
// and its used and free sectors.

#include <vector>

#include "BenchModel.h"

namespace velto::bench {

// Format codes of the first output of the disc information.
constexpr int kFormatBlank = 187;
// A closed Video CD: a mode 2 first track whose file system holds "VIDEO_CD".
constexpr int kFormatVideoCd = 180;

int FormatCode(const Disc& disc);
// The written tracks followed, on a blank or appendable disc, by the empty track.
std::vector<Track> ReportedTracks(const Disc& disc);
int SessionCount(const Disc& disc);
// The sector after the last written track: where the next track starts.
int UsedSectors(const Disc& disc);
int FreeSectors(const Disc& disc);
bool IsAudioFormat(int format);

}  // namespace velto::bench
