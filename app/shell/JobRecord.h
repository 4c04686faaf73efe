#pragma once
// The saved content of one job and the unit of a job file (".qzj"): a record
// of fixed shape whose texts make its file length vary. With every text empty
// it takes 3,594 bytes; its first and last 32-bit fields hold JobRecordMagic.

#include <array>
#include <cstdint>
#include <string>

#include "common/RecordCodec.h"

namespace velto {

constexpr std::uint32_t JobRecordMagic = 0x0455E2CB;
constexpr int MaxJobRecorders = 64;
constexpr int MaxJobTracks = 99;
constexpr std::size_t EmptyJobRecordBytes = 3594;

enum JobKind : std::int32_t {
  JobKindFree = 0,
  JobKindCopy = 1,
  JobKindStream = 2,
  JobKindImage = 3,
  JobKindData = 4,
  JobKindAudio = 5,
  JobKindVideoCd = 6,
  JobKindServer = 7,
  // Older files hold 8 for a data job; it is read as JobKindData.
  JobKindLegacyData = 8,
};

// Speed code meaning "as fast as the recorder can".
constexpr std::int32_t SpeedMax = static_cast<std::int32_t>(0x80000000u);

enum TrackKind : std::int32_t {
  TrackKindIso = 11,
  TrackKindWave = 21,
  TrackKindMp3 = 31,
  TrackKindWma = 41,
  TrackKindCdAudio = 91,
};

// One file or track of an audio or Video CD job.
struct TrackEntry {
  std::string SourcePath;
  std::string Description;
  std::int32_t TrackKind = 0;
  std::string Isrc;
  std::int32_t Pregap = 0;
  std::int32_t Length = 0;
  std::string CdText;
  std::int32_t VcdDuration = 0;
  std::int32_t SourceStart = 0;
  std::string SourceDiscId;
  std::string Reserved;
};

struct JobRecord {
  std::uint32_t Magic = JobRecordMagic;
  std::int32_t Kind = JobKindFree;
  std::int32_t Reader = -1;
  std::int32_t RecorderCount = 0;
  std::array<std::int32_t, MaxJobRecorders> Recorders{};
  std::int32_t CdRecordType = 2;
  std::int32_t CdMode = 1;
  std::string ImagePath;
  std::int16_t IsTrackImage = 0;
  std::int16_t PostGapCheck = 0;
  std::int16_t CopyViaHardDisk = -1;
  std::uint32_t BlockSize = 2048;
  std::int32_t StreamBinMode = 0;
  std::int32_t MultiSession = 0;
  std::int32_t ReplaceIfNewer = 1;
  std::int32_t CdFileSystem = 3;
  std::int32_t FileDates = 0;
  std::int32_t CacheThreshold = 16384;
  std::string VolumeLabel;
  std::string Publisher;
  std::string DataPreparer;
  std::string ApplicationId;
  std::array<std::string, 3> ReservedTexts1;
  std::string Upc;
  std::int16_t PreEmphasis = 0;
  std::int32_t Copies = 1;
  std::int32_t WriteSpeed = SpeedMax;
  std::int32_t Action = 0;
  std::int32_t VerifyEvery = 0;
  std::string ServerFolder;
  std::int32_t EntryCount = 0;
  std::string EntryList;
  std::int32_t TrackCount = 0;
  std::array<TrackEntry, MaxJobTracks> Tracks{};
  std::string DiscCdText;
  std::string DiscFacePath;
  std::int32_t WindowState = 0;
  std::int32_t RobotSet = 0;
  std::int32_t PrintEnabled = 0;
  std::int32_t ReadSpeed = SpeedMax;
  std::array<std::uint8_t, 4> Reserved1{};
  std::int32_t DdcdRecordType = 2;
  std::int32_t DdcdFileSystem = 3;
  std::int32_t DvdRecordType = 3;
  std::int32_t DvdFileSystem = 5;
  std::array<std::uint8_t, 4> Reserved2{};
  std::array<std::string, 8> ReservedTexts2;
  std::uint32_t EndMagic = JobRecordMagic;

  JobRecord() { Recorders.fill(-1); }
};

const RecordLayout<TrackEntry>& TrackEntryLayout();
const RecordLayout<JobRecord>& JobRecordLayout();

// Applies the defaults of a fresh job slot: both magics, no kind, no reader,
// no recorders, and every field that has a default. The reserved fields, the
// tracks and the window state keep what the record held.
void ApplyJobDefaults(JobRecord& record);

// True when a file name names a track image rather than a whole-disc image
// (".iso", ".ima", ".img", ".udi" or ".image", in any letter case).
bool IsTrackImageName(const std::string& path);

}  // namespace velto
