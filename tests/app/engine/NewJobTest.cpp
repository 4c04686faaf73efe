/*
 * Checks how a new job gets its slot, name, window, starting values and drives. NewJob takes an
 * index into the list of new-job kinds, not a kind code, and returns the slot, or 0 when no job
 * was opened. The fixture registers factories that make fake windows and note the slots they were
 * called for, so the tests can compare slot, record and window. The starting values and the
 * preselection of recorders are also tested on their own, with settings, edition and drive table
 * passed in, before the last test runs them together through NewJob.
 */
#include "app/engine/NewJob.h"

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "app/shell/EditionConfig.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// Starts from this edition's own table and replaces only the given keys, so a test fixes the value
// it is about and leaves the others as they are.
EditionConfig::Table EditionWith(
    std::initializer_list<std::pair<const char*, const char*>> values) {
  EditionConfig::Table table = EditionConfig::ThisEditionTable();
  for (const auto& [key, value] : values) table[key] = value;
  return table;
}

DriveInfo Drive(int host, int target, const char* name, std::int32_t capabilities,
                std::int32_t model, const char* robot = "") {
  DriveInfo drive;
  drive.Host = host;
  drive.Target = target;
  drive.Name = name;
  drive.Capabilities = capabilities;
  drive.Model = model;
  drive.RobotName = robot;
  return drive;
}

constexpr std::int32_t kReaderCaps = 0x101;
constexpr std::int32_t kCdRwCaps = 7;
// Contains all the bits of kCdRwCaps, so a DVD rewriter here has the CD rewriter's capabilities
// too.
constexpr std::int32_t kDvdRwCaps = 0x7F07;

class NewJobTest : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    for (std::int32_t kind = JobKindCopy; kind <= JobKindVideoCd; ++kind) {
      // The fixture keeps ownership in windows_ and hands out a bare pointer, so a window stays
      // valid for the checks made after NewJob returns.
      RegisterJobWindowFactory(kind, [this, kind](int slot) {
        windows_.push_back(std::make_unique<testing::FakeJobWindow>(slot, kind));
        opened_.push_back(slot);
        return windows_.back().get();
      });
    }
    // A kind without a factory, which the test of a job that cannot open relies on.
    RegisterJobWindowFactory(JobKindServer, nullptr);
    Settings().NewJobDrives = 1;
    Settings().MaximizeFirstJob = 0;
  }

  DriveTable drives_;
  // The slots the factories were called with, in the order of opening.
  std::vector<int> opened_;
};

TEST_F(NewJobTest, NamesUntitledJobsByTheRunsCounter) {
  EXPECT_EQ(NewJob(3), 1);
  EXPECT_EQ(NewJob(3), 2);
  // The counter is shared by all kinds: the first audio job, opened after two data jobs, is
  // Naamloos3.
  EXPECT_EQ(NewJob(4), 3);
  EXPECT_EQ(Jobs().RunState(1).JobPath, "Gegevenstaak Naamloos1");
  EXPECT_EQ(Jobs().RunState(2).JobPath, "Gegevenstaak Naamloos2");
  EXPECT_EQ(Jobs().RunState(3).JobPath, "Audiotaak Naamloos3");
  EXPECT_EQ(Jobs().RunState(3).Untitled, FlagOn);
  EXPECT_EQ(Jobs().Record(3).Kind, JobKindAudio);
  EXPECT_EQ(opened_, (std::vector<int>{1, 2, 3}));
  // Slots count from 1 and windows_ from 0, so the window of slot 2 is at index 1.
  EXPECT_EQ(Jobs().Window(2), windows_[1].get());
  EXPECT_EQ(Jobs().OpeningSlot(), 3);
  EXPECT_TRUE(windows_[2]->IsVisible());
}

TEST(UntitledJobName, ForEveryKind) {
  const char* names[] = {"Directe kopieertaak Naamloos7", "Stream-taak Naamloos7",
                         "Beeldtaak Naamloos7",           "Gegevenstaak Naamloos7",
                         "Audiotaak Naamloos7",           "Video CD-taak Naamloos7",
                         "Servertaak Naamloos7"};
  for (int index = 0; index < NewJobKindCount; ++index) {
    EXPECT_EQ(UntitledJobName(index, 7), names[index]);
    // Going from index to kind and back must give the same index, so each kind may stand in the
    // list once.
    EXPECT_EQ(NewJobIndexOfKind(NewJobKinds()[static_cast<std::size_t>(index)].kind), index);
  }
}

TEST_F(NewJobTest, AKindWithoutAWindowLeavesNoJobOpen) {
  // Index 6 is the server job, whose factory is null here; the slot must be given back as well,
  // which the count of open jobs shows.
  EXPECT_EQ(NewJob(6), 0);
  EXPECT_EQ(CountOpenJobs(), 0);
  // The valid indexes run from 0 to 6, so 7 and -1 lie just outside them.
  EXPECT_EQ(NewJob(7), 0);
  EXPECT_EQ(NewJob(-1), 0);
  // The failed attempts used up no slot: the first job that opens still gets slot 1.
  EXPECT_EQ(NewJob(3), 1);
}

TEST_F(NewJobTest, MaximisesOnlyTheFirstJobWhenAsked) {
  Settings().MaximizeFirstJob = -1;
  NewJob(3);
  NewJob(3);
  EXPECT_EQ(windows_[0]->WindowState(), WindowMaximized);
  EXPECT_EQ(windows_[1]->WindowState(), WindowNormal);
}

TEST(NewJobValues, StartingValuesPerKind) {
  AppSettings settings;
  settings.NewJobAction = 5;
  settings.NewJobSpeed = 16;
  settings.NewJobVerify = 2;
  settings.NewJobDrives = 9;
  settings.NewVolumeDefault = -1;
  settings.LastServerFolder = "/srv/jobs";
  const struct {
    int index;
    std::int32_t kind, cdRecordType, dvdRecordType, action, multiSession;
    const char* volumeLabel;
    const char* serverFolder;
  } cases[] = {
      {0, JobKindCopy, 2, 3, 5, 0, "", ""},
      {1, JobKindStream, 2, 3, 5, 0, "", ""},
      {2, JobKindImage, 3, 3, 5, 0, "", ""},
      {3, JobKindData, 2, 3, 0, -1, "<DATE_TIME>", ""},
      {4, JobKindAudio, 3, 3, 5, 0, "", ""},
      {5, JobKindVideoCd, 3, 3, 5, 0, "", ""},
      {6, JobKindServer, 2, 3, 5, 0, "", "/srv/jobs"},
  };
  // Left empty, so no recorder can be preselected; every kind then starts with no recorders and
  // still with 1 copy.
  DriveTable drives;
  for (const auto& c : cases) {
    JobRecord record;
    ApplyNewJobValues(c.index, record, settings, Edition(), drives);
    EXPECT_EQ(record.Kind, c.kind) << c.index;
    EXPECT_EQ(record.CdRecordType, c.cdRecordType) << c.index;
    EXPECT_EQ(record.DvdRecordType, c.dvdRecordType) << c.index;
    // The data job starts with action 0 although the setting asks for 5; the other kinds take the
    // setting.
    EXPECT_EQ(record.Action, c.action) << c.index;
    EXPECT_EQ(record.MultiSession, c.multiSession) << c.index;
    EXPECT_EQ(record.VolumeLabel, c.volumeLabel) << c.index;
    EXPECT_EQ(record.ServerFolder, c.serverFolder) << c.index;
    EXPECT_EQ(record.WriteSpeed, 16) << c.index;
    EXPECT_EQ(record.VerifyEvery, 2) << c.index;
    EXPECT_EQ(record.RecorderCount, 0) << c.index;
    EXPECT_EQ(record.Copies, 1) << c.index;
  }
}

TEST(NewJobValues, VerifyingActionsNeedAnEditionThatVerifies) {
  const struct {
    const char* verify;
    std::int32_t action, expected;
  } cases[] = {{"0", 3, 1}, {"0", 4, 1}, {"0", 2, 2}, {"0", 0, 0},
               {"1", 3, 3}, {"1", 4, 4}, {"", 3, 3}};
  for (const auto& c : cases) {
    const EditionConfig edition(EditionWith({{"CONF_VERIFY", c.verify}}));
    AppSettings settings;
    settings.NewJobAction = c.action;
    JobRecord record;
    // Index 4, an audio job, takes its action from the settings. A data job would not do here,
    // since it starts with action 0 even when the setting is 5.
    ApplyNewJobValues(4, record, settings, edition, DriveTable());
    EXPECT_EQ(record.Action, c.expected) << c.verify << " " << c.action;
  }
}

// Drive 0 a reader, 1 a CD rewriter, 2 and 3 DVD rewriters of one model,
// 4 and 5 the recorders of publishing robots, 6 a lone DVD rewriter.
DriveTable SampleDrives() {
  DriveTable drives;
  drives.Add(Drive(0, 0, "LUMIRA DVD-ROM", kReaderCaps, 10), KindDvdRom);
  drives.Add(Drive(0, 1, "CDX RW-52", kCdRwCaps, 20), KindCdRw);
  drives.Add(Drive(1, 0, "OPTIVEX DVR-2216A", kDvdRwCaps, 30), KindDvdRw);
  drives.Add(Drive(1, 1, "OPTIVEX DVR-2216A", kDvdRwCaps, 30), KindDvdRw);
  drives.Add(Drive(7, 0, "OPTIVEX DVR-2216A", kDvdRwCaps, 40, "Publisher 1"), KindDvdRw);
  drives.Add(Drive(7, 1, "OPTIVEX DVR-2216A", kDvdRwCaps, 40, "Duplicator A"), KindDvdRw);
  // The robot name differs from "Publisher" in its capital only. The robot option is expected to
  // return drives 4 and 5 without this one, so the match is case-sensitive.
  drives.Add(Drive(8, 0, "LONE DVR-1", kDvdRwCaps, 50, "publisher"), KindDvdRw);
  return drives;
}

TEST(NewJobDrives, PreselectRecordersByTheOption) {
  const DriveTable drives = SampleDrives();
  const EditionConfig dvd(EditionWith({{"CONF_DVDR", "1"}}));
  const EditionConfig noDvd(EditionWith({{"CONF_DVDR", "0"}}));
  const EditionConfig otherDvd(EditionWith({{"CONF_DVDR", "2"}}));
  // Drives 2 and 3 have the same name and model, so the expected {3} also shows that the display
  // name tells them apart.
  const std::string named3 = DriveDisplayName(drives[3]);
  const struct {
    int option;
    std::string lastRecorders;
    const EditionConfig* edition;
    std::vector<int> expected;
  } cases[] = {
      {0, "", &dvd, {4, 5}},                 // the robots' recorders ("Publisher*", "Duplicator*")
      {1, named3, &dvd, {3}},                // the last recorder used
      {1, "Host:9 ID:9 - GONE", &dvd, {1}},  // gone: the first recorder
      {2, "", &dvd, {2, 3}},                 // the first model two recorders share
      {2, "", &noDvd, {1}},                  // no DVD: no pair, the rule of one recorder
      {3, named3, &dvd, {}},
      {-1, named3, &dvd, {}},
  };
  for (const auto& c : cases) {
    // Drives 4 and 5 share a model as well, but option 2 stops at the first pair, 2 and 3. Option
    // 1 passes over drive 0, which only reads, and falls back to drive 1. Options outside 0 to 2
    // select nothing, even with a last recorder that is present.
    EXPECT_EQ(PreselectRecorders(c.option, drives, c.lastRecorders, *c.edition), c.expected)
        << c.option << " " << c.lastRecorders;
  }

  // A DVD recorder is the first recorder only while the edition records DVDs as "1".
  DriveTable dvdOnly;
  dvdOnly.Add(Drive(0, 0, "READER", kReaderCaps, 10), KindDvdRom);
  dvdOnly.Add(Drive(1, 0, "DVR", kDvdRwCaps, 30), KindDvdRw);
  EXPECT_EQ(PreselectRecorders(1, dvdOnly, "", dvd), std::vector<int>{1});
  EXPECT_TRUE(PreselectRecorders(1, dvdOnly, "", noDvd).empty());
  // The value "2" does not count as recording DVDs here, so a test for anything but "0" would be
  // wrong.
  EXPECT_TRUE(PreselectRecorders(1, dvdOnly, "", otherDvd).empty());
  // With a single recorder there is no pair, and option 2 falls back to the rule of one recorder.
  EXPECT_TRUE(PreselectRecorders(2, dvdOnly, "", dvd) == std::vector<int>{1});
}

TEST_F(NewJobTest, ANewJobTakesThePreselectedDrives) {
  Drives() = SampleDrives();
  // NewJob is given no edition and uses the current one; the pair of DVD rewriters is only found
  // while CONF_DVDR is "1".
  ScopedEditionForTesting dvd(EditionWith({{"CONF_DVDR", "1"}}));

  Settings().NewJobDrives = 2;
  Settings().LastReader = DriveDisplayName(Drives()[2]);
  const int copy = NewJob(0);
  JobRecord& record = Jobs().Record(copy);
  EXPECT_EQ(record.RecorderCount, 2);
  // One copy for each preselected recorder, but never fewer than 1, as the job without recorders
  // below shows.
  EXPECT_EQ(record.Copies, 2);
  EXPECT_EQ(record.Recorders[0], 2);
  EXPECT_EQ(record.Recorders[1], 3);
  // Places after the last recorder hold -1, because 0 is a valid drive index.
  EXPECT_EQ(record.Recorders[2], -1);
  // Drive 2 is now both the reader and the first recorder, which is what switches the copy to the
  // hard disk.
  EXPECT_EQ(record.Reader, 2);
  EXPECT_EQ(record.CopyViaHardDisk, -1);  // the reader also records: via the hard disk

  // A reader not present any more: the first drive of the table.
  Settings().NewJobDrives = 1;
  Settings().LastReader = "Host:5 ID:5 - GONE";
  EXPECT_EQ(Jobs().Record(NewJob(0)).Reader, 0);

  // Without robotics the robot option finds no recorder, and picks no reader.
  Drives() = DriveTable();
  Drives().Add(Drive(0, 1, "CDX RW-52", kCdRwCaps, 20), KindCdRw);
  Settings().NewJobDrives = 0;
  const JobRecord& plain = Jobs().Record(NewJob(0));
  EXPECT_EQ(plain.RecorderCount, 0);
  EXPECT_EQ(plain.Copies, 1);
  // The fallback to the first drive does not apply here, although the table holds a drive and the
  // last reader is still the one that is gone.
  EXPECT_EQ(plain.Reader, -1);
  // Other kinds never get a reader.
  Settings().NewJobDrives = 1;
  // A copy job with this same option would get a reader; the data job keeps -1.
  EXPECT_EQ(Jobs().Record(NewJob(3)).Reader, -1);
}

}  // namespace
}  // namespace velto
