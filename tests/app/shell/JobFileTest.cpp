#include "app/shell/JobFile.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <vector>

#include "TempFolder.h"
#include "app/shell/FileRepairLog.h"
#include "common/AtomicFile.h"

namespace velto {
namespace {

JobRecord SampleJob() {
  JobRecord job;
  job.Kind = JobKindAudio;
  job.RecorderCount = 2;
  job.Recorders[0] = 1;
  job.Recorders[1] = 4;
  job.Copies = 25;
  job.VolumeLabel = "<DATE_TIME>";
  job.TrackCount = 2;
  job.Tracks[0].SourcePath = "/muziek/één.wav";
  job.Tracks[0].TrackKind = TrackKindWave;
  job.Tracks[1].SourcePath = "Track 3 van schijfnummer:12345";
  job.Tracks[1].TrackKind = TrackKindCdAudio;
  job.Reserved1 = {9, 9, 9, 9};
  return job;
}

std::string Encode(const JobRecord& record) {
  std::string bytes;
  EXPECT_TRUE(PutRecord(bytes, JobRecordLayout(), record));
  return bytes;
}

class JobFileTest : public ::testing::Test {
protected:
  void TearDown() override { SetWriteFunctionForTesting(nullptr); }
  testing::TempFolder folder;
};

TEST_F(JobFileTest, SavesAndReopensByteForByte) {
  const std::string path = folder.File("job.qzj");
  ASSERT_TRUE(WriteJobFile(path, SampleJob()));
  JobRecord back;
  ASSERT_TRUE(ReadJobFile(path, back));
  EXPECT_EQ(Encode(back), folder.Read("job.qzj"));
  EXPECT_EQ(back.Tracks[0].SourcePath, "/muziek/één.wav");
}

TEST_F(JobFileTest, ALegacyDataKindOpensAsDataAndIsSavedAsData) {
  JobRecord job = SampleJob();
  job.Kind = JobKindLegacyData;
  const std::string path = folder.Write("old.qzj", Encode(job));
  JobRecord back;
  ASSERT_TRUE(ReadJobFile(path, back));
  EXPECT_EQ(back.Kind, JobKindData);
  ASSERT_TRUE(WriteJobFile(path, back));
  EXPECT_EQ(folder.Read("old.qzj").substr(4, 4), std::string("\x04\0\0\0", 4));
}

TEST_F(JobFileTest, RefusesFilesNoJobCanHaveAndLeavesTheRecordAlone) {
  const struct {
    const char* what;
    std::function<void(JobRecord&)> damage;
  } cases[] = {
      {"first magic", [](JobRecord& r) { r.Magic = 0x0455E2CC; }},
      {"last magic", [](JobRecord& r) { r.EndMagic = 0; }},
      {"kind 0", [](JobRecord& r) { r.Kind = 0; }},
      {"kind 9", [](JobRecord& r) { r.Kind = 9; }},
      {"negative kind", [](JobRecord& r) { r.Kind = -1; }},
      {"65 recorders", [](JobRecord& r) { r.RecorderCount = 65; }},
      {"negative recorders", [](JobRecord& r) { r.RecorderCount = -1; }},
      {"100 tracks", [](JobRecord& r) { r.TrackCount = 100; }},
      {"negative tracks", [](JobRecord& r) { r.TrackCount = -3; }},
  };
  for (const auto& c : cases) {
    JobRecord bad = SampleJob();
    c.damage(bad);
    const std::string path = folder.Write("bad.qzj", Encode(bad));
    JobRecord target;
    target.Copies = 777;
    EXPECT_FALSE(ReadJobFile(path, target)) << c.what;
    EXPECT_EQ(target.Copies, 777) << c.what;
  }
  JobRecord target;
  EXPECT_FALSE(ReadJobFile(folder.File("missing.qzj"), target));
  EXPECT_EQ(InvalidJobFileMessage("/x/a.qzj"), "Het bestand '/x/a.qzj' is ongeldig of beschadigd.");
}

TEST_F(JobFileTest, EveryTruncationIsRefused) {
  const std::string bytes = Encode(SampleJob());
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const std::string path = folder.Write("cut.qzj", bytes.substr(0, length));
    JobRecord target;
    ASSERT_FALSE(ReadJobFile(path, target)) << "cut at " << length;
  }
}

TEST_F(JobFileTest, WindowsTextsOpenAsWindows1252) {
  JobRecord job = SampleJob();
  job.VolumeLabel = "caf\xE9";  // as a Windows machine wrote it
  const std::string path = folder.Write("win.qzj", Encode(job));
  JobRecord back;
  ASSERT_TRUE(ReadJobFile(path, back));
  EXPECT_EQ(back.VolumeLabel, "caf\xC3\xA9");
}

TEST_F(JobFileTest, NamesOfFilesComeBackAsTheSameBytes) {
  JobRecord job = SampleJob();
  job.Kind = JobKindData;
  // A file named in Windows-1252 on disk, beside one named in UTF-8: the
  // entry list as a whole is no UTF-8, and must not be converted.
  job.EntryList = "/caf\xE9.txt|/data/caf\xE9.txt|\r\n/\xC3\xA9t\xC3\xA9/*.*|/data/\xC3\xA9t\xC3\xA9/*.*|\r\n";
  job.ImagePath = "/images/\x80.iso";
  job.DiscFacePath = "/faces/\xE9.qzf";
  job.ServerFolder = "/server/\xE9/";
  job.Tracks[0].SourcePath = "/muziek/\xE9\xE9n.wav";
  const std::string path = folder.Write("names.qzj", Encode(job));
  JobRecord back;
  ASSERT_TRUE(ReadJobFile(path, back));
  EXPECT_EQ(back.EntryList, job.EntryList);
  EXPECT_EQ(back.ImagePath, job.ImagePath);
  EXPECT_EQ(back.DiscFacePath, job.DiscFacePath);
  EXPECT_EQ(back.ServerFolder, job.ServerFolder);
  EXPECT_EQ(back.Tracks[0].SourcePath, job.Tracks[0].SourcePath);
  ASSERT_TRUE(WriteJobFile(path, back));
  EXPECT_EQ(folder.Read("names.qzj"), Encode(job));
}

TEST_F(JobFileTest, ATextThatGrowsPastTheLimitIsCutSoTheJobCanBeSavedAgain) {
  std::vector<std::string> logged;
  SetFileRepairLog([&](const std::string& text) { logged.push_back(text); });
  JobRecord job = SampleJob();
  job.DiscCdText = std::string(30000, '\x80');  // each one becomes the three bytes of the euro sign
  job.VolumeLabel = "caf\xE9";
  const std::string path = folder.Write("long.qzj", Encode(job));
  JobRecord back;
  ASSERT_TRUE(ReadJobFile(path, back));
  SetFileRepairLog(nullptr);
  EXPECT_EQ(back.DiscCdText.size(), 65535u);
  EXPECT_EQ(back.DiscCdText.substr(0, 3), "\xE2\x82\xAC");
  EXPECT_EQ(back.VolumeLabel, "caf\xC3\xA9");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], TextsCutLogText(path, 1));
  EXPECT_NE(logged[0].find(path), std::string::npos);
  ASSERT_TRUE(WriteJobFile(path, back));
  JobRecord again;
  ASSERT_TRUE(ReadJobFile(path, again));
  EXPECT_EQ(again.DiscCdText, back.DiscCdText);
}

TEST_F(JobFileTest, AShorterRecordLeavesAFileExactlyItsLength) {
  const std::string path = folder.File("job.qzj");
  JobRecord job = SampleJob();
  job.EntryList = std::string(5000, 'x');
  ASSERT_TRUE(WriteJobFile(path, job));
  job.EntryList.clear();
  ASSERT_TRUE(WriteJobFile(path, job));
  EXPECT_EQ(std::filesystem::file_size(path), Encode(job).size());
}

TEST_F(JobFileTest, AFailedSaveLeavesThePreviousFileIntact) {
  const std::string path = folder.File("job.qzj");
  ASSERT_TRUE(WriteJobFile(path, SampleJob()));
  const std::string before = folder.Read("job.qzj");
  SetWriteFunctionForTesting([](int fd, const void* data, std::size_t length) -> long {
    ::write(fd, data, std::min<std::size_t>(length, 100));
    errno = ENOSPC;
    return -1;
  });
  JobRecord changed = SampleJob();
  changed.Copies = 99;
  std::string error;
  EXPECT_FALSE(WriteJobFile(path, changed, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(folder.Read("job.qzj"), before);
}

TEST_F(JobFileTest, ATextTooLongForTheFormatFailsTheSave) {
  const std::string path = folder.File("big.qzj");
  JobRecord job = SampleJob();
  job.EntryList = std::string(70000, 'x');
  EXPECT_FALSE(WriteJobFile(path, job));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace velto
