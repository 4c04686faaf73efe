// Jobs run end to end on a bench of simulated drives: the real job windows,
// Start, the job engine on the windows' timers, the engine stand-in and the
// simulated operator who swaps the discs of the manual recorders.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BenchDiscs.h"
#include "JobRunBench.h"
#include "ScriptedAnswers.h"
#include "app/editors/CopyJobWindow.h"
#include "app/editors/ImageJobWindow.h"
#include "app/engine/JobControl.h"
#include "app/engine/JobEngine.h"
#include "app/engine/JobStart.h"
#include "app/shell/EngineStart.h"
#include "app/shell/JobFile.h"
#include "common/AtomicFile.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/Media.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEditorsTestApp();

std::string FileBytes(const std::string& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

class JobsRunOnTheBench : public testing::JobRunBenchTest {
protected:
  // Only the first RecorderCount entries of Recorders are written, so the drives must fit that
  // array. Actions are list indexes: the tests use 2, which records without verifying, and 3,
  // which verifies as well.
  void SetRecorders(JobRecord& record, std::vector<int> drives, int copies, int action) {
    record.RecorderCount = static_cast<std::int32_t>(drives.size());
    for (std::size_t i = 0; i < drives.size(); ++i) record.Recorders[i] = drives[i];
    record.Copies = copies;
    record.Action = action;
    record.VerifyEvery = 0;
  }

  // Random content lets a disc be recognised later by its bytes alone.
  std::string WriteImage(const std::string& name, int sectors) {
    return dataFolder_.Folder().Write(name, testing::RandomImageBytes(sectors));
  }

  // The discs the bench holds anywhere whose data track is the given bytes.
  int DiscsHolding(const std::string& data) { return testing::GoodDiscsHolding(benchFolder_, data); }

  int DamagedDiscs() {
    int count = 0;
    // Update serves here only to walk the discs; the callback changes nothing in the state.
    bench::Bench(benchFolder_).Update([&](bench::BenchState& state) {
      for (const auto& [id, disc] : bench::AllDiscs(state)) count += disc.damaged ? 1 : 0;
    });
    return count;
  }
};

TEST_F(JobsRunOnTheBench, AnImageJobTestsRecordsAndVerifiesThreeCopiesOnTwoRecorders) {
  const std::string image = WriteImage("master.iso", 600);
  auto& window = OpenJob<frmJobImage>(JobKindImage, [&](JobRecord& record) {
    record.ImagePath = image;
    record.IsTrackImage = FlagOn;
    SetRecorders(record, {recorder1_, recorder2_}, 3, 3);
  });
  const std::string savedJob = dataFolder_.Folder().File("saved.vjb");
  ASSERT_TRUE(WriteJobFile(savedJob, Jobs().Record(window.Slot())));
  const std::string before = FileBytes(savedJob);

  StartJob(window.Slot());
  EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::Succeeded);
  EXPECT_NE(ResultText(window).find("Met succes voltooid"), std::string::npos);
  const JobRunState& state = Jobs().RunState(window.Slot());
  EXPECT_EQ(state.GoodCount, 3);
  EXPECT_EQ(state.DamagedCount, 0);
  EXPECT_EQ(state.CopiesLeft, 0);
  // Counted on the bench's discs, so the good count above is checked against what was really
  // written.
  EXPECT_EQ(DiscsHolding(FileBytes(image)), 3);
  for (int code : {105, 106, 107, 109}) EXPECT_TRUE(Logged(window.Slot(), code)) << code;
  EXPECT_FALSE(Logged(window.Slot(), 207));
  // Two rounds (2 + 1 recorders), each tested, recorded and verified.
  const std::vector<int> codes = Codes(window.Slot());
  // Code 107 comes once a round and not once a disc, hence 2 for three copies.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 107), 2);

  // The run changed nothing of the job: saved again, it is the same file.
  const std::string after = dataFolder_.Folder().File("after.vjb");
  ASSERT_TRUE(WriteJobFile(after, Jobs().Record(window.Slot())));
  // Progress such as the copies left is kept in JobRunState, so the record must come out byte for
  // byte the same.
  EXPECT_EQ(FileBytes(after), before);
  JobRecord reopened;
  EXPECT_TRUE(ReadJobFile(savedJob, reopened));
  // Drives are free again and nothing of the job is left in the temporary folder.
  EXPECT_EQ(Drives()[recorder1_].UseState, kDriveFree);
  EXPECT_TRUE(std::filesystem::is_empty(tempFolder_));
}

// A track image of 2336-byte blocks while the job still says 2048 (its
// default): Start measures it in its own blocks and the disc gets a mode-2
// track of them.
TEST_F(JobsRunOnTheBench, ATrackImageIsMeasuredAndRecordedInTheBlocksItsFileShows) {
  constexpr int kBlocks = 300;
  // 300 blocks of 2336 bytes make 700800 bytes, about 342.2 blocks of 2048, so measuring with the
  // record's own block size could not give 300.
  std::string data(static_cast<std::size_t>(kBlocks) * 2336, '\x5A');
  // Marks block 16 as an ISO 9660 volume descriptor, type 1 followed by CD001, 8 bytes in to leave
  // room for the mode-2 subheader: 16 * 2336 + 8 = 37384. The literal is split because a hex
  // escape takes every hex digit that follows, and would swallow CD001. Six bytes replace six, so
  // the length holds.
  data.replace(16 * 2336 + 8, 6,
               "\x01"
               "CD001");
  const std::string image = dataFolder_.Folder().Write("mode2.img", data);
  auto& window = OpenJob<frmJobImage>(JobKindImage, [&](JobRecord& record) {
    record.ImagePath = image;
    record.IsTrackImage = FlagOn;
    record.BlockSize = 2048;
    SetRecorders(record, {recorder1_}, 1, 2);
  });
  StartJob(window.Slot());
  // Checked before any waiting, since StartJob itself must have set the size.
  EXPECT_EQ(Jobs().RunState(window.Slot()).SizeSectors, kBlocks);
  EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::Succeeded) << ResultText(window);
  std::vector<bench::Track> tracks;
  bench::Bench bench(benchFolder_);
  bench.Update([&](bench::BenchState& state) {
    for (const auto& [id, disc] : bench::AllDiscs(state)) {
      if (!disc.tracks.empty() && FileBytes(bench.TrackPath(id, disc.tracks.front())) == data)
        tracks = disc.tracks;
    }
  });
  // Stops the test if no disc matched, as front() on an empty vector is undefined.
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks.front().sectorSize, 2336);
  EXPECT_EQ(tracks.front().length, kBlocks);
}

TEST_F(JobsRunOnTheBench, CopyJobsCopyTheReadersDiscDirectlyAndThroughTheHardDisk) {
  std::string source;
  ChangeBench([&](bench::BenchState& state) {
    const bench::Unit* reader = bench::FindUnit(state, bench::kDefaultReader);
    const bench::Disc& disc = state.discs.at(reader->tray.disc);
    bench::Bench bench(benchFolder_);
    for (const bench::Track& track : disc.tracks)
      source += FileBytes(bench.TrackPath(reader->tray.disc, track));
  });
  ASSERT_FALSE(source.empty());
  for (const std::int16_t viaHardDisk : {FlagOn, FlagOff}) {
    SCOPED_TRACE(viaHardDisk ? "via the hard disk" : "direct");
    // The second pass may get the same slot, so events of the first must not satisfy its check for
    // code 109.
    events_.clear();
    // Copies from the first pass may still be on the bench, so only the rise of 2 counts, not the
    // total.
    const int before = DiscsHolding(source);
    auto& window = OpenJob<frmJobCopy>(JobKindCopy, [&](JobRecord& record) {
      record.Reader = reader_;
      record.CopyViaHardDisk = viaHardDisk;
      SetRecorders(record, {recorder1_, recorder2_}, 2, 2);
    });
    StartJob(window.Slot());
    EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::Succeeded) << ResultText(window);
    EXPECT_EQ(DiscsHolding(source), before + 2);
    EXPECT_TRUE(Logged(window.Slot(), 109));
    EXPECT_EQ(Drives()[reader_].UseState, kDriveFree);
    EXPECT_TRUE(std::filesystem::is_empty(tempFolder_)) << "the source image is deleted";
    window.Unload();
  }
}

TEST_F(JobsRunOnTheBench, AWriteErrorOnOneRecorderDamagesOneDiscAndEndsWithErrors) {
  ChangeBench([](bench::BenchState& state) {
    bench::Fault fault;
    fault.kind = "write-error";
    // Sector 100 lies inside the 400-sector image, so recorder 2 fails partway while recorder 1
    // completes its copy.
    fault.sector = 100;
    bench::FindUnit(state, bench::kDefaultRecorder2)->faults.push_back(fault);
  });
  const std::string image = WriteImage("master.iso", 400);
  auto& window = OpenJob<frmJobImage>(JobKindImage, [&](JobRecord& record) {
    record.ImagePath = image;
    record.IsTrackImage = FlagOn;
    SetRecorders(record, {recorder1_, recorder2_}, 2, 2);
  });
  StartJob(window.Slot());
  EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::DoneWithErrors);
  EXPECT_NE(ResultText(window).find("Voltooid, maar met fouten"), std::string::npos);
  EXPECT_TRUE(Logged(window.Slot(), 202));
  EXPECT_TRUE(Logged(window.Slot(), 305)) << "the recorder's failure is logged";
  // Two copies were asked for and one failed: the job ends with one good disc and does not make up
  // for the lost one.
  EXPECT_EQ(Jobs().RunState(window.Slot()).GoodCount, 1);
  EXPECT_EQ(Jobs().RunState(window.Slot()).DamagedCount, 1);
  EXPECT_EQ(DamagedDiscs(), 1);
  EXPECT_NE(Jobs().RunState(window.Slot()).ErrorText.find("Fout -10 in sector"), std::string::npos);
}

TEST_F(JobsRunOnTheBench, StopEndsTheJobAsAbortedByTheUser) {
  const std::string image = WriteImage("master.iso", 200);
  auto& window = OpenJob<frmJobImage>(JobKindImage, [&](JobRecord& record) {
    record.ImagePath = image;
    record.IsTrackImage = FlagOn;
    SetRecorders(record, {recorder1_}, 1, 2);
  });
  StartJob(window.Slot());
  // StopJob follows at once, without a wait in between; the aborted state is then awaited, since
  // the run may end only when the timers next fire.
  StopJob(window.Slot());
  EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::AbortedByUser);
  EXPECT_NE(ResultText(window).find("Afgebroken door gebruiker"), std::string::npos);
  EXPECT_TRUE(Logged(window.Slot(), 201));
  EXPECT_EQ(Drives()[recorder1_].UseState, kDriveFree);
}

TEST_F(JobsRunOnTheBench, ASecondJobWaitsInTheQueueAndStartsAfterTheFirst) {
  const std::string image = WriteImage("master.iso", 300);
  auto& first = OpenJob<frmJobImage>(JobKindImage, [&](JobRecord& record) {
    record.ImagePath = image;
    record.IsTrackImage = FlagOn;
    SetRecorders(record, {recorder1_}, 1, 2);
  });
  auto& second = OpenJob<frmJobImage>(JobKindImage, [&](JobRecord& record) {
    record.ImagePath = image;
    record.IsTrackImage = FlagOn;
    SetRecorders(record, {recorder2_}, 1, 2);
  });
  StartJob(first.Slot());
  StartJob(second.Slot());
  // The second job uses another recorder and still waits, so it is the running job that holds it
  // back and not a shared drive.
  EXPECT_EQ(Jobs().RunState(second.Slot()).RunState, JobRunStateCode::Queued);
  EXPECT_EQ(RunningJobsText(), "1 taak/taken actief, 1 taak/taken in wachtrij");
  EXPECT_EQ(RunUntilEnded(first.Slot()), JobRunStateCode::Succeeded);
  // The wait for the first job also serves the second window's timers, so the second may already
  // be running or done by now.
  EXPECT_EQ(RunUntilEnded(second.Slot()), JobRunStateCode::Succeeded);
  EXPECT_EQ(RunningJobsText(), "");
  EXPECT_EQ(DiscsHolding(FileBytes(image)), 2);
}

TEST_F(JobsRunOnTheBench, AWrittenDiscIsRefusedAndTheOperatorsBlankTakenInstead) {
  ChangeBench([](bench::BenchState& state) {
    bench::Unit* recorder = bench::FindUnit(state, bench::kDefaultRecorder1);
    bench::Disc& disc = state.discs.at(recorder->tray.disc);
    bench::Track track;
    track.length = 1000;
    track.file = "written.bin";
    // One recorded track is enough to turn the disc in the tray into a written one, which the job
    // must not use.
    disc.tracks.push_back(track);
  });
  const std::string image = WriteImage("master.iso", 300);
  auto& window = OpenJob<frmJobImage>(JobKindImage, [&](JobRecord& record) {
    record.ImagePath = image;
    record.IsTrackImage = FlagOn;
    SetRecorders(record, {recorder1_}, 1, 2);
  });
  StartJob(window.Slot());
  // Success depends on the simulated operator, who puts a blank in place of the refused disc while
  // the timers run.
  EXPECT_EQ(RunUntilEnded(window.Slot()), JobRunStateCode::Succeeded) << ResultText(window);
  EXPECT_EQ(DiscsHolding(FileBytes(image)), 1);
}

}  // namespace
}  // namespace velto
