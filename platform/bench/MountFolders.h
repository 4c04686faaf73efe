#pragma once
// The mount folders: for every unit with a drive letter, "mount/<LETTER>/" in
// the bench folder holds the files of the data disc in its tray, the way the
// drive letter's root shows them. The bench keeps them filled: after a change
// of the state, a folder whose unit now holds another disc (or none, or its
// disc was recorded on since) is replaced by the files of the disc's newest
// ISO 9660 session (for a disc that begins with audio: one "TrackNN.cda" per
// audio track, as the drive letter's root shows an audio CD), or emptied. A marker beside each
// folder names the disc it shows, so each disc is shown once and not on every change. A data
// disc's files are links to the store of shown files (MountFileStore.h), so the copies of one
// master share their files' data and leave it behind when they leave the tray.

#include <string>
#include <vector>

#include "BenchModel.h"

namespace velto::bench {

class Bench;

// The folder of a drive letter, with a trailing "/".
std::string MountFolder(const std::string& benchFolder, char letter);

// What one unit's mount folder should show: the disc, named by its id and
// the data files of its tracks, or "-" for nothing.
struct MountWish {
  char letter = ' ';
  std::string key;

  bool operator==(const MountWish&) const = default;
};

std::vector<MountWish> MountWishes(const BenchState& state);

// Brings every mount folder to its wish. A folder that must change is made
// under its own lock from the state as saved then, so two processes that
// saw the state at different moments still leave the newest disc there.
void KeepMountFolders(const Bench& bench, const std::vector<MountWish>& wishes);

}  // namespace velto::bench
