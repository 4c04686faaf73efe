#include "app/shell/JobRecord.h"

#include <gtest/gtest.h>
#include <functional>

namespace velto {
namespace {

std::string Encode(const JobRecord& record) {
  std::string bytes;
  EXPECT_TRUE(PutRecord(bytes, JobRecordLayout(), record));
  return bytes;
}

std::uint32_t ReadLe(const std::string& bytes, std::size_t offset, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value =
        (value << 8) | static_cast<std::uint8_t>(bytes.at(offset + static_cast<std::size_t>(i)));
  return value;
}

TEST(JobRecord, AnEmptyRecordIs3594BytesFramedByTheMagic) {
  const std::string bytes = Encode(JobRecord());
  ASSERT_EQ(bytes.size(), EmptyJobRecordBytes);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xCB\xE2\x55\x04", 4));
  EXPECT_EQ(bytes.substr(3590), std::string("\xCB\xE2\x55\x04", 4));
}

struct NumberField {
  const char* name;
  std::size_t offset;
  int width;
  std::function<void(JobRecord&, std::uint32_t)> set;
};

template <class T>
std::function<void(JobRecord&, std::uint32_t)> Set(T JobRecord::*field) {
  return [field](JobRecord& r, std::uint32_t v) { r.*field = static_cast<T>(v); };
}

TEST(JobRecord, NumbersLieAtTheirFileOffsets) {
  const NumberField fields[] = {
      {"Kind", 4, 4, Set(&JobRecord::Kind)},
      {"Reader", 8, 4, Set(&JobRecord::Reader)},
      {"RecorderCount", 12, 4, Set(&JobRecord::RecorderCount)},
      {"Recorders[0]", 16, 4,
       [](JobRecord& r, std::uint32_t v) { r.Recorders[0] = static_cast<int>(v); }},
      {"Recorders[63]", 268, 4,
       [](JobRecord& r, std::uint32_t v) { r.Recorders[63] = static_cast<int>(v); }},
      {"CdRecordType", 272, 4, Set(&JobRecord::CdRecordType)},
      {"CdMode", 276, 4, Set(&JobRecord::CdMode)},
      {"IsTrackImage", 282, 2, Set(&JobRecord::IsTrackImage)},
      {"PostGapCheck", 284, 2, Set(&JobRecord::PostGapCheck)},
      {"CopyViaHardDisk", 286, 2, Set(&JobRecord::CopyViaHardDisk)},
      {"BlockSize", 288, 4, Set(&JobRecord::BlockSize)},
      {"StreamBinMode", 292, 4, Set(&JobRecord::StreamBinMode)},
      {"MultiSession", 296, 4, Set(&JobRecord::MultiSession)},
      {"ReplaceIfNewer", 300, 4, Set(&JobRecord::ReplaceIfNewer)},
      {"CdFileSystem", 304, 4, Set(&JobRecord::CdFileSystem)},
      {"FileDates", 308, 4, Set(&JobRecord::FileDates)},
      {"CacheThreshold", 312, 4, Set(&JobRecord::CacheThreshold)},
      {"PreEmphasis", 332, 2, Set(&JobRecord::PreEmphasis)},
      {"Copies", 334, 4, Set(&JobRecord::Copies)},
      {"WriteSpeed", 338, 4, Set(&JobRecord::WriteSpeed)},
      {"Action", 342, 4, Set(&JobRecord::Action)},
      {"VerifyEvery", 346, 4, Set(&JobRecord::VerifyEvery)},
      {"EntryCount", 352, 4, Set(&JobRecord::EntryCount)},
      {"TrackCount", 358, 4, Set(&JobRecord::TrackCount)},
      {"Tracks[0].TrackKind", 366, 4,
       [](JobRecord& r, std::uint32_t v) { r.Tracks[0].TrackKind = static_cast<int>(v); }},
      {"Tracks[98].SourceStart", 3530 - 32 + 24, 4,
       [](JobRecord& r, std::uint32_t v) { r.Tracks[98].SourceStart = static_cast<int>(v); }},
      {"WindowState", 3534, 4, Set(&JobRecord::WindowState)},
      {"RobotSet", 3538, 4, Set(&JobRecord::RobotSet)},
      {"PrintEnabled", 3542, 4, Set(&JobRecord::PrintEnabled)},
      {"ReadSpeed", 3546, 4, Set(&JobRecord::ReadSpeed)},
      {"Reserved1", 3550, 4,
       [](JobRecord& r, std::uint32_t v) {
         r.Reserved1 = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
       }},
      {"DdcdRecordType", 3554, 4, Set(&JobRecord::DdcdRecordType)},
      {"DdcdFileSystem", 3558, 4, Set(&JobRecord::DdcdFileSystem)},
      {"DvdRecordType", 3562, 4, Set(&JobRecord::DvdRecordType)},
      {"DvdFileSystem", 3566, 4, Set(&JobRecord::DvdFileSystem)},
      {"EndMagic", 3590, 4, Set(&JobRecord::EndMagic)},
  };
  for (const auto& field : fields) {
    const std::uint32_t value = field.width == 2 ? 0xA1B2u : 0xA1B2C3D4u;
    JobRecord record;
    field.set(record, value);
    const std::string bytes = Encode(record);
    ASSERT_EQ(bytes.size(), EmptyJobRecordBytes) << field.name;
    EXPECT_EQ(ReadLe(bytes, field.offset, field.width), value) << field.name;
  }
}

TEST(JobRecord, TextsLieAtTheirFileOffsetsAndGrowTheFileByTheirBytes) {
  const struct {
    const char* name;
    std::size_t offset;
    std::function<std::string&(JobRecord&)> text;
  } texts[] = {
      {"ImagePath", 280, [](JobRecord& r) -> std::string& { return r.ImagePath; }},
      {"VolumeLabel", 316, [](JobRecord& r) -> std::string& { return r.VolumeLabel; }},
      {"ApplicationId", 322, [](JobRecord& r) -> std::string& { return r.ApplicationId; }},
      {"Upc", 330, [](JobRecord& r) -> std::string& { return r.Upc; }},
      {"ServerFolder", 350, [](JobRecord& r) -> std::string& { return r.ServerFolder; }},
      {"EntryList", 356, [](JobRecord& r) -> std::string& { return r.EntryList; }},
      {"Tracks[0].SourcePath", 362,
       [](JobRecord& r) -> std::string& { return r.Tracks[0].SourcePath; }},
      {"DiscCdText", 3530, [](JobRecord& r) -> std::string& { return r.DiscCdText; }},
      {"DiscFacePath", 3532, [](JobRecord& r) -> std::string& { return r.DiscFacePath; }},
      {"ReservedTexts2[0]", 3574, [](JobRecord& r) -> std::string& { return r.ReservedTexts2[0]; }},
      {"ReservedTexts2[7]", 3588, [](JobRecord& r) -> std::string& { return r.ReservedTexts2[7]; }},
  };
  for (const auto& field : texts) {
    JobRecord record;
    field.text(record) = "12345678";
    const std::string bytes = Encode(record);
    EXPECT_EQ(bytes.size(), EmptyJobRecordBytes + 8) << field.name;
    EXPECT_EQ(bytes.substr(field.offset, 10), std::string("\x08\x00", 2) + "12345678")
        << field.name;
  }
  JobRecord record;
  record.VolumeLabel = "caf\xC3\xA9";  // UTF-8: five bytes
  EXPECT_EQ(Encode(record).size(), EmptyJobRecordBytes + 5);
}

TEST(JobRecord, TheTwoHolesAreNotWritten) {
  JobRecord record;
  record.CopyViaHardDisk = 0x1122;
  record.BlockSize = 0x33445566;
  record.PreEmphasis = 0x7788;
  record.Copies = 0x11223344;
  const std::string bytes = Encode(record);
  EXPECT_EQ(bytes.substr(286, 6), std::string("\x22\x11\x66\x55\x44\x33", 6));
  EXPECT_EQ(bytes.substr(332, 6), std::string("\x88\x77\x44\x33\x22\x11", 6));
  EXPECT_EQ(JobRecordLayout().Holes(), 2);
}

TEST(JobRecord, DefaultsResetEverythingButTheFieldsThatAreKept) {
  JobRecord record;
  record.Kind = JobKindAudio;
  record.RecorderCount = 2;
  record.Recorders[0] = 3;
  record.Copies = 50;
  record.VolumeLabel = "x";
  record.WindowState = 2;
  record.Tracks[4].Description = "kept";
  record.ReservedTexts1[1] = "kept";
  record.Reserved2 = {1, 2, 3, 4};
  ApplyJobDefaults(record);
  EXPECT_EQ(record.Kind, JobKindFree);
  EXPECT_EQ(record.Reader, -1);
  EXPECT_EQ(record.RecorderCount, 0);
  EXPECT_EQ(record.Recorders[0], -1);
  EXPECT_EQ(record.Copies, 1);
  EXPECT_EQ(record.WriteSpeed, SpeedMax);
  EXPECT_EQ(record.CopyViaHardDisk, -1);
  EXPECT_EQ(record.CacheThreshold, 16384);
  EXPECT_EQ(record.DvdFileSystem, 5);
  EXPECT_TRUE(record.VolumeLabel.empty());
  EXPECT_EQ(record.WindowState, 2);
  EXPECT_EQ(record.Tracks[4].Description, "kept");
  EXPECT_EQ(record.ReservedTexts1[1], "kept");
  EXPECT_EQ(record.Reserved2[3], 4);
}

TEST(JobRecord, RecognisesTrackImageNames) {
  const struct {
    const char* name;
    bool track;
  } cases[] = {{"/a/b.iso", true}, {"/a/B.IMG", true}, {"x.ima", true}, {"x.Udi", true},
               {"x.image", true},  {"x.dcp", false},   {"iso", false},  {"/a.iso/b", false}};
  for (const auto& c : cases) EXPECT_EQ(IsTrackImageName(c.name), c.track) << c.name;
}

}  // namespace
}  // namespace velto
