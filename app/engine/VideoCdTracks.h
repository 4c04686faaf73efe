#pragma once
// The files of a Video CD job: the template beside the program and the
// temporary track files made from it and the job's MPEG files before the
// job starts (track 1 the patched template, 2 onward one per MPEG file), and
// their conversion.

#include <cstdint>
#include <string>

namespace velto {

// A Video CD holds at most this many MPEG tracks.
constexpr int kMaxVideoCdTracks = 32;
// The space the conversion needs in the temporary folder besides the track files.
constexpr std::int64_t kVideoCdTempReserveKB = 32000;

// "Vcd.dta" in the program's folder.
std::string VideoCdTemplatePath();
// Tests: the template is looked for at this path instead while the object lives.
class ScopedVideoCdTemplateForTesting {
public:
  explicit ScopedVideoCdTemplateForTesting(std::string path);
  ~ScopedVideoCdTemplateForTesting();
};
// The temporary file of Video CD track n (1 = the template's track).
std::string VideoCdTrackTempPath(int slot, int track);
// The CR LF lists PrepareVcdFiles takes: the job's MPEG files in track order,
// and the targets, template first.
std::string VideoCdSourceList(int slot);
std::string VideoCdTargetList(int slot);
// The conversion of the job's MPEG files with a busy text meanwhile; 1 done,
// else PrepareVcdFiles's failure code.
std::int32_t ConvertVideoCdFiles(int slot);

}  // namespace velto
