#pragma once
// The rules an audio job's tracks follow wherever they are used: the
// CD-Text row of the disc and of each track (title, performer and composer,
// each followed by CR LF), the check of a job's CD-Text and the three lists
// the recorder gets, the pregap a track gets, and the temporary file a track
// of an audio CD is extracted into before the job runs.

#include <cstdint>
#include <string>

namespace velto {

struct JobRecord;

// Track kinds of an audio job.
constexpr std::int32_t kTrackWave = 21;
constexpr std::int32_t kTrackMp3 = 31;
constexpr std::int32_t kTrackWma = 41;
constexpr std::int32_t kTrackFromCd = 91;
constexpr std::int32_t kTrackIso = 11;

struct CdTextFields {
  std::string title, performer, composer;
};

// A row of the three texts; line breaks inside a text become blanks, so a
// row always holds three lines.
std::string PackCDText(const std::string& title, const std::string& performer,
                       const std::string& composer);
CdTextFields UnpackCDText(const std::string& row);

struct CdTextLists {
  std::string titles, performers, composers;  // CR LF lists, the disc first
};
// 0 the job has no CD-Text, -1 incomplete (the disc's title or performer,
// or a track's title missing), 1 complete with the lists filled.
int CollectCdText(const JobRecord& record, CdTextLists& lists);

// The pregap track `index` (from 0) is recorded with: 150 for track 1, for
// track 2 after an ISO track and for every track at once, else its own.
std::int32_t PregapInEffect(const JobRecord& record, int index);

// The temporary file a track (from 1) of an audio CD is extracted into.
std::string CdTrackTempPath(int slot, int track);

}  // namespace velto
