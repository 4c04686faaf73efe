#pragma once
// The ISO 9660 file system of a data disc on the bench, read the way a drive
// reads it: sector by address across the disc's data tracks, 2048 user bytes
// each. The engine imports a disc's last session through it, and the mount
// folders show a disc's files through it.

#include <string>
#include <vector>

#include "BenchModel.h"
#include "IsoLibrary.h"

namespace velto::bench {

class Bench;

struct TrackData {
  Track track;
  std::string path;  // the track's sector data
};

// The tracks of a disc with the paths of their data files.
std::vector<TrackData> DiscTrackData(const Bench& bench, const Disc& disc);

// True for a track whose sectors hold 2048 user bytes a file system can use.
bool HoldsUserData(const Track& track);

// Where a file system of the disc can begin, newest session first: the first
// data track of every session.
std::vector<int> IsoSessionStarts(const std::vector<TrackData>& tracks);

// A libisofs data source reading the disc's sectors by address; a sector of
// no data track cannot be read. The caller owns the one reference.
IsoDataSource* NewDiscDataSource(std::vector<TrackData> tracks);

// Reads the file system that begins at `startBlock` into `image`, replacing
// its tree. libisofs's result (negative: no readable file system there).
int ImportDiscIso(IsoImage* image, const std::vector<TrackData>& tracks, int startBlock);

}  // namespace velto::bench
