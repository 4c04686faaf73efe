/*
 * Checks how a recording pass moves with the clock and what its end does to the disc. The first
 * tests call ProgressAt on a hand-built Activity at chosen times, so nothing waits. The
 * EndPassTest cases use a whole BenchState, where ending a pass through AdvanceToNow or EndPass
 * must change the disc as well as the activity.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/bench/Advance.h"

namespace velto::bench {
namespace {

// At rate 2 the data starts at 1100 and 1000 sectors take 500 ms, so closing runs from 1600 to
// 1650. The pid is this process's own, since AdvanceToNow fails a pass whose process is gone.
Activity Pass(double rate, int copied) {
  Activity a;
  a.operation = "1-1";
  a.pid = static_cast<int>(::getpid());
  a.pass = "record";
  a.startMs = 1000;
  a.leadMs = 100;
  a.closeMs = 50;
  a.sectorsPerMs = rate;
  a.total = 1000;
  a.copied = copied;
  a.status = kRunning;
  return a;
}

TEST(AdvanceTest, DoneFollowsTheClockButNotBeyondTheData) {
  const Activity a = Pass(2.0, 600);
  EXPECT_EQ(ProgressAt(a, 1050).done, 0) << "lead-in";
  EXPECT_EQ(ProgressAt(a, 1200).done, 200);
  // The clock alone would give (1500 - 1100) * 2 = 800; the 600 copied cap it.
  EXPECT_EQ(ProgressAt(a, 1500).done, 600) << "the data has come only so far";
  EXPECT_FALSE(ProgressAt(a, 99999).ended);
}

TEST(AdvanceTest, PassEndsAfterItsDataAndClosingTime) {
  const Activity a = Pass(2.0, 1000);
  EXPECT_FALSE(ProgressAt(a, 1600).ended);
  EXPECT_EQ(ProgressAt(a, 1600).done, 1000);
  const PassProgress end = ProgressAt(a, 1650);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.status, 1);
}

TEST(AdvanceTest, FailureEndsThePassWhenTheClockReachesIt) {
  Activity a = Pass(2.0, 400);
  a.failAt = 400;
  a.failCode = -10;
  EXPECT_FALSE(ProgressAt(a, 1250).ended);
  // 400 sectors at 2 per ms from 1100 end at 1300; a failure adds no closing time.
  const PassProgress end = ProgressAt(a, 1300);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.status, -10);
  EXPECT_EQ(end.done, 400);
}

TEST(AdvanceTest, UnboundedRateMovesWithTheDataAlone) {
  const Activity a = Pass(0, 1000);
  // At rate 0 even the lead-in and closing time do not count: the pass ends at its own start.
  EXPECT_TRUE(ProgressAt(a, 1000).ended);
  EXPECT_EQ(ProgressAt(Pass(0, 10), 1000).done, 10);
}

TEST(AdvanceTest, PassTooSlowToEndBeforeAnyClockNeverEnds) {
  for (double rate : {1e-300, 1e-15}) {
    const Activity a = Pass(rate, 1000);
    // At 1e-15 the end lies 1e18 ms away, far past 2^53 (about 9e15), when some 9 sectors are
    // done. At 1e-300 it lies 1e303 ms away, more than an int64 holds.
    const PassProgress late = ProgressAt(a, std::int64_t{1} << 53);
    EXPECT_FALSE(late.ended) << rate;
    EXPECT_LT(late.done, 1000) << rate;
  }
}

class EndPassTest : public ::testing::Test {
protected:
  void SetUp() override {
    Disc disc;
    disc.id = "D1";
    disc.state = DiscState::kBlank;
    disc.capacity = 5000;
    state_.discs["D1"] = disc;
    Unit unit;
    unit.id = 7;
    // Rate 0 with all 1000 sectors copied lets the first AdvanceToNow end the pass.
    unit.activity = Pass(0, 1000);
    unit.activity.disc = "D1";
    Track track;
    track.length = 1000;
    track.file = "t01.dat";
    unit.activity.newTracks = {track};
    unit.activity.newState = DiscState::kAppendable;
    unit.activity.newSerial = 99;
    state_.units.push_back(unit);
  }
  BenchState state_;
};

TEST_F(EndPassTest, RecordingThatEndsWellGivesTheDiscItsTracks) {
  AdvanceToNow(state_, 5000);
  const Disc& disc = state_.discs["D1"];
  EXPECT_EQ(state_.units[0].activity.status, 1);
  EXPECT_EQ(disc.state, DiscState::kAppendable);
  ASSERT_EQ(disc.tracks.size(), 1u);
  EXPECT_EQ(disc.serial, 99u);
}

TEST_F(EndPassTest, AbortedRecordingLeavesTheDiscUnreadable) {
  EndPass(state_, state_.units[0], kAborted, 300);
  EXPECT_TRUE(state_.discs["D1"].damaged);
  EXPECT_TRUE(state_.discs["D1"].tracks.empty());
  EXPECT_EQ(state_.units[0].activity.done, 300);
}

TEST_F(EndPassTest, PassOfAnEndedProcessStopsWhereItWas) {
  Activity& a = state_.units[0].activity;
  a.copied = 200;
  a.pid = 0x7FFFFFF0;  // no such process
  AdvanceToNow(state_, 5000);
  EXPECT_EQ(a.status, -10);
  EXPECT_EQ(a.done, 200);
  EXPECT_TRUE(state_.discs["D1"].damaged);
  EXPECT_TRUE(state_.units[0].hasLastError);
}

}  // namespace
}  // namespace velto::bench
