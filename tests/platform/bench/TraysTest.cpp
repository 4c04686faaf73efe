/*
 * Checks when a recorder is ready and what the simulated operator does with its tray. The times
 * are plain numbers of milliseconds handed to each call, so no clock has to run. Opening, closing
 * and inserting change the bench state, while ReadinessAt answers for a given moment.
 */
#include <gtest/gtest.h>

#include "common/Clock.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/Trays.h"

namespace velto::bench {
namespace {

// Holds one recorder with a DVD-R inserted at time 0, an operator who swaps discs, and a stack of
// a single CD-R.
class TraysTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetTimeScaleForTesting(1);
    Unit unit;
    unit.id = 1;
    unit.operatorMode = "swap";
    unit.stack.blankMedia = kCdR;
    unit.stack.blankCount = 1;
    unit.autoCloseMs = 5000;
    state_.units.push_back(unit);
    InsertDisc(state_, Recorder(), AddBlank(state_, kDvdR), 0);
  }
  void TearDown() override { SetTimeScaleForTesting(-1); }
  Unit& Recorder() { return state_.units[0]; }
  BenchState state_;
};

TEST_F(TraysTest, DiscSettlesBeforeTheUnitIsReady) {
  // A disc needs 3000 ms to settle, and the last of them counts as settled.
  EXPECT_EQ(ReadinessAt(Recorder(), 2999), kBecomingReady);
  EXPECT_EQ(ReadinessAt(Recorder(), 3000), kReady);
  EXPECT_TRUE(Recorder().tray.attention);
}

TEST_F(TraysTest, OperatorTakesTheDiscAndRefillsFromTheStack) {
  const std::string first = Recorder().tray.disc;
  OpenTray(state_, Recorder(), 10000);
  EXPECT_TRUE(Recorder().tray.disc.empty());
  EXPECT_EQ(Recorder().pile, std::vector<std::string>{first});
  // The look at 20000 does not shut the tray, though the operator's 5000 ms have passed by then;
  // closing takes a call of its own.
  EXPECT_EQ(ReadinessAt(Recorder(), 20000), kTrayOpen);
  CloseTray(state_, Recorder(), 11000);
  ASSERT_FALSE(Recorder().tray.disc.empty());
  EXPECT_EQ(state_.discs[Recorder().tray.disc].mediaType, kCdR);
  EXPECT_EQ(Recorder().stack.blankCount, 0);
  EXPECT_EQ(ReadinessAt(Recorder(), 14000), kReady);

  OpenTray(state_, Recorder(), 20000);
  CloseTray(state_, Recorder(), 21000);
  EXPECT_TRUE(Recorder().tray.disc.empty()) << "the stack is used up";
  EXPECT_EQ(ReadinessAt(Recorder(), 30000), kTrayEmpty);
}

TEST_F(TraysTest, OperatorClosesALoadedTrayAfterHisTime) {
  OpenTray(state_, Recorder(), 10000);
  // Opened at 10000 with 5000 ms to wait, the tray is due at 15000, so one millisecond earlier it
  // stays open.
  CloseTrayWhenOperatorDoes(state_, Recorder(), 14999);
  EXPECT_TRUE(Recorder().tray.open);
  CloseTrayWhenOperatorDoes(state_, Recorder(), 15000);
  EXPECT_FALSE(Recorder().tray.open);
  EXPECT_EQ(ReadinessAt(Recorder(), 18000), kReady) << "settling counts from the closing";
}

TEST_F(TraysTest, WithoutOperatorTheDiscStaysInTheTray) {
  Recorder().operatorMode = "none";
  const std::string disc = Recorder().tray.disc;
  OpenTray(state_, Recorder(), 10000);
  // With no operator the waiting time never shuts the tray, and the disc goes back in with it.
  CloseTrayWhenOperatorDoes(state_, Recorder(), 99999);
  EXPECT_TRUE(Recorder().tray.open);
  CloseTray(state_, Recorder(), 100000);
  EXPECT_EQ(Recorder().tray.disc, disc);
}

TEST_F(TraysTest, InsertingMovesTheOldDiscToTheShelf) {
  const std::string old = Recorder().tray.disc;
  const std::string fresh = AddBlank(state_, kCdRw);
  InsertDisc(state_, Recorder(), fresh, 0);
  EXPECT_EQ(Recorder().tray.disc, fresh);
  EXPECT_EQ(DiscLocation(state_, old), "shelf");
  EXPECT_EQ(DiscLocation(state_, fresh), "tray #1");
  // Removing hands back the disc's name and leaves the tray empty.
  EXPECT_EQ(RemoveDisc(state_, Recorder()), fresh);
  EXPECT_EQ(ReadinessAt(Recorder(), 99999), kTrayEmpty);
}

}  // namespace
}  // namespace velto::bench
