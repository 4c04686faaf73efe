// The two-recorder module with the auto-loader accessory on the default
// bench's robot, through the spooler, the USB stand-in and the engine, as
// the program meets them: the host's moves of a job, the accessory's bins
// as they run empty, its faults cleared by the operator's Pause, and the
// recorders found by their bridge serials.

#include "BenchModule.h"
#include "common/DataFolder.h"
#include "platform/bench/AutoLoader.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/RobotUnit.h"
#include "platform/win/Profile.h"
#include "robotics/Accessory.h"
#include "robotics/AccessoryDialogs.h"
#include "robotics/Messages.h"
#include "robotics/Waits.h"

namespace velto::testing {
namespace {

using bench::kDefaultRobotBottom;
using bench::kDefaultRobotTop;

class BenchAccessoryTest : public BenchModuleTest {
protected:
  void SetUp() override {
    BenchModuleTest::SetUp();
    ASSERT_TRUE(OnRobot([](bench::BenchState& state, bench::Robot& robot) {
      bench::AutoLoaderCommand(state, robot, {"add"}, 1, Clock::Instance().NowMs());
    }));
    // Calibrated and used before: no wizard, no first-use notice.
    SetIni("QBNCalibrated", "1");
    SetIni("QBNWarnedFirstUse", "1");
  }
  void TearDown() override {
    BenchModuleTest::TearDown();
    RunEventsUntil([] { return !robo::AccessoryErrorShown(); });
  }

  static void SetIni(const char* key, const std::string& value) {
    win::WritePrivateProfileString("SETTINGS", key, value.c_str(), DataPath("Media Courier PLUS_CFG.ini"));
  }
  static void Accessory(const std::vector<std::string>& words) {
    OnRobot([&](bench::BenchState& state, bench::Robot& robot) {
      bench::AutoLoaderCommand(state, robot, words, 1, Clock::Instance().NowMs());
    });
  }
  static std::vector<std::string> AccessoryBin(const bench::Robot& robot, int bin) {
    return robot.accessory->bins[static_cast<std::size_t>(bin - 1)];
  }

  // One round of the host: a blank into each recorder, recorded, then out as good.
  static void Round(int copies) {
    std::vector<int> units = {kDefaultRobotTop, kDefaultRobotBottom};
    units.resize(static_cast<std::size_t>(copies));
    for (int unit : units) {
      ASSERT_EQ(QzRobo_PostMoveDisc(unit, 100, 0, 2), 1);
      ASSERT_EQ(WaitForMove(unit), 1);
    }
    QzRobo_JobBeginsOrEnds(nullptr, 0, 4);
    for (int unit : units) {
      ASSERT_EQ(QzRobo_PostMoveDisc(unit, 200, 0, 2), 1);
      ASSERT_EQ(WaitForMove(unit), 1);
    }
  }
};

TEST_F(BenchAccessoryTest, SixtyCopiesComeFromBinsThreeTwoOneThenTheRightBinAndGoOneBinLeft) {
  Accessory({"bin", "3", "add", "20"});
  Accessory({"bin", "2", "add", "20"});
  Accessory({"bin", "1", "add", "10"});
  const bench::Robot before = Robot();
  ASSERT_EQ(Start(), 2);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 60, 1), 3);
  for (int round = 0; round < 30; ++round) {
    Round(2);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 2, 2), 1);

  const bench::Robot after = Robot();
  // Each input bin's discs lie in the bin to its left; the publisher's own in bin '1'.
  const auto sorted = [](std::vector<std::string> discs) {
    std::sort(discs.begin(), discs.end());
    return discs;
  };
  EXPECT_EQ(sorted(AccessoryBin(after, 4)), sorted(AccessoryBin(before, 3)));
  EXPECT_EQ(sorted(AccessoryBin(after, 3)), sorted(AccessoryBin(before, 2)));
  EXPECT_EQ(sorted(AccessoryBin(after, 2)), sorted(AccessoryBin(before, 1)));
  const std::vector<std::string>& right = before.bins.at(bench::kRightBin);
  EXPECT_EQ(sorted(AccessoryBin(after, 1)), sorted({right.begin(), right.begin() + 10}));
  EXPECT_EQ(after.bins.at(bench::kRightBin).size(), right.size() - 10);
  EXPECT_TRUE(after.bins.count(bench::kLeftBin) == 0 || after.bins.at(bench::kLeftBin).empty());
  EXPECT_EQ(robo::M().accessory.inputIndex, robo::kPublisherInput);

  // The next job, a while later, asks to start again from the first bin.
  ASSERT_TRUE(RunEventsUntil([] { return robo::Elapsed(robo::M().accessory.lastJobEndMs, 5001); }));
  answers_.ExpectMessage("begin picking from the Initial QBN-TOP input bin", 0);  // Yes
  OnRobot([](bench::BenchState& state, bench::Robot& robot) {
    bench::AddBlanksToAutoLoaderBin(state, robot, '3', 1);
  });
  const std::string blank = AccessoryBin(Robot(), 3).front();
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 3);
  Round(1);
  EXPECT_EQ(AccessoryBin(Robot(), 4).front(), blank);
}

TEST_F(BenchAccessoryTest, ADropIntoTheTopRecorderIsShownUntilTheOperatorPressesPause) {
  Accessory({"bin", "3", "add", "2"});
  Accessory({"fault", "dropped"});
  ASSERT_EQ(Start(), 2);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 3);
  ASSERT_EQ(QzRobo_PostMoveDisc(kDefaultRobotTop, 100, 0, 2), 1);
  ASSERT_TRUE(RunEventsUntil([] { return robo::AccessoryErrorShown(); }));
  EXPECT_EQ(robo::AccessoryErrorText(), robo::MessageText(209));
  EXPECT_EQ(QzRobo_CheckMoveDisc(kDefaultRobotTop), 2);
  Accessory({"pause"});
  EXPECT_EQ(WaitForMove(kDefaultRobotTop), 1);
  EXPECT_TRUE(RunEventsUntil([] { return !robo::AccessoryErrorShown(); }));
  bench::Bench().Update([](bench::BenchState& state) {
    EXPECT_FALSE(bench::FindUnit(state, kDefaultRobotTop)->tray.disc.empty()) << "the disc lies in the recorder";
  });
}

TEST_F(BenchAccessoryTest, ANotPickedStreamLoadEndsTheJobSilently) {
  Accessory({"bin", "3", "add", "2"});
  Accessory({"fault", "not-picked"});
  ASSERT_EQ(Start(), 2);
  ASSERT_EQ(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 3);
  ASSERT_EQ(QzRobo_PostMoveDisc(kDefaultRobotTop, 101, 0, 2), 1);
  EXPECT_EQ(WaitForMove(kDefaultRobotTop), 4);
  EXPECT_FALSE(robo::AccessoryErrorShown());
  EXPECT_EQ(answers_.Asked(), 0);
}

TEST_F(BenchAccessoryTest, RecordersWithoutSerialsAreFoundByTheirBridgeSerials) {
  ASSERT_TRUE(bench::Bench().Update([](bench::BenchState& state) {
    for (int unit : {kDefaultRobotTop, kDefaultRobotBottom}) bench::FindUnit(state, unit)->serialNumber.clear();
  }));
  SetIni("Drive1BridgeSerial", "VB00001004");
  SetIni("Drive2BridgeSerial", "VB00001005");
  ASSERT_EQ(Start(), 2) << "no drive selection dialog";
  EXPECT_STREQ(map_, "1004,1,Publisher Drive Top (G:),17\r\n1005,1,Publisher Drive Bottom (H:),17\r\n");
  EXPECT_TRUE(robo::M().units[0].serial.empty());
}

}  // namespace
}  // namespace velto::testing
