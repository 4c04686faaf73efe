/*
 * Drives the bench's robot through moves, prints, resets, faults, cover changes and a power cycle,
 * and checks its status block together with where each disc ends up. SetUp copies the stored bench
 * into state_ and the tests change that copy, so calling SetUp again gives a fresh bench in the
 * middle of a test. A command is sent at now_ and its outcome shows once Wait has moved now_ on
 * and advanced the robot. Status reads the block without advancing anything, so a look straight
 * after Send finds the robot still busy when the time scale is 1.
 */
#include "platform/bench/RobotUnit.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "common/Clock.h"
#include "common/RobotProtocol.h"
#include "platform/bench/Bench.h"
#include "platform/bench/DefaultBench.h"

namespace velto::bench {
namespace {

using namespace velto::robot;

// The default bench's robot, driven in memory at explicit times.
class RobotUnitTest : public ::testing::Test {
public:
  // This fixture's members are public because the table of failing moves reaches them through a
  // RobotUnitTest reference, which protected members would not allow from a test's derived class.
  // now_ is not put back here, so time runs on across repeated calls.
  void SetUp() override {
    SetTimeScaleForTesting(1);
    ASSERT_TRUE(bench_.Update([&](BenchState& state) { state_ = state; }));
    // Points into the vector inside state_, so it has to be taken again whenever state_ is
    // replaced.
    robot_ = &state_.robots.at(0);
  }

  void Send(std::uint8_t opcode, std::uint8_t p1 = 0) {
    const CommandFrame frame = MakeFrame(opcode, p1);
    TakeRobotDocument(state_, *robot_, std::string(frame.begin(), frame.end()), now_);
  }
  // Sends a move and lets it run to its end.
  void Run(std::uint8_t opcode) {
    Send(opcode);
    Wait(kRobotMoveMs);
  }
  // Advances the robot even for 0 ms, which is how the test at time scale 0 gets a move to end.
  void Wait(double ms) {
    now_ += static_cast<std::int64_t>(ms);
    AdvanceRobot(state_, *robot_, now_);
  }
  // Expects a full block, so it must not be used during a print, when the robot answers with a
  // single byte.
  RoboStatus Status() {
    const auto value = RobotStatusValue(*robot_, now_);
    EXPECT_TRUE(value && IsValidStatusBlock(*value));
    return value ? DecodeRoboStatus(*value) : RoboStatus{};
  }
  Unit& Top() { return *FindUnit(state_, kDefaultRobotTop); }
  // A name that is not there yet gets an empty bin, as map lookup does, so a misspelt name gives
  // an empty bin and no error.
  std::vector<std::string>& Bin(const char* name) { return robot_->bins[name]; }

  velto::testing::TempFolder folder_;
  Bench bench_{folder_.File("bench")};
  BenchState state_;
  Robot* robot_ = nullptr;
  std::int64_t now_ = 1'000'000;
};

TEST_F(RobotUnitTest, ALoadIsBusyUntilItsTimeThenTheDiscLiesInTheOpenTray) {
  // The test opens the tray itself; a load into a closed one fails, as the table of failing moves
  // shows.
  Top().tray.open = true;
  const std::string blank = Bin(kRightBin).front();
  Send(kMoveRightBinToRecorder);
  RoboStatus status = Status();
  EXPECT_EQ(status[kRsStatus], kUnitBusy);
  EXPECT_EQ(status[kRsLastOpcode], kMoveRightBinToRecorder);
  Send(kMoveToLeftBin);  // lost: the robot is busy
  // The lost command is counted but changes nothing: the load still ends in the recorder and its
  // opcode remains the last one.
  EXPECT_EQ(robot_->framesLost, 1);
  Wait(kRobotMoveMs);
  status = Status();
  EXPECT_EQ(status[kRsStatus], kUnitIdle);
  EXPECT_EQ(status[kRsError], 0);
  EXPECT_EQ(Top().tray.disc, blank);
  // The right bin starts with 50 discs and gives up the one at its front, the name kept in blank.
  EXPECT_EQ(Bin(kRightBin).size(), 49u);
  EXPECT_EQ(RoboStatusCounter(status, 5), 1u);  // picks
}

// With the clock at scale 0 a move takes no time: the next look at the
// robot, in the same millisecond, finds the disc where it was going.
TEST_F(RobotUnitTest, AtScaleZeroAMoveHasEndedAtTheNextLook) {
  SetTimeScaleForTesting(0);
  Top().tray.open = true;
  const std::string blank = Bin(kRightBin).front();
  const struct {
    std::uint8_t opcode;
    const char* where;  // of the blank afterwards
  } moves[] = {{kMoveRightBinToRecorder, "tray"}, {kMoveRecorderToLeftBin, "left bin"}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.where);
    Send(move.opcode);
    Wait(0);
    const RoboStatus status = Status();
    EXPECT_EQ(status[kRsStatus], kUnitIdle);
    EXPECT_EQ(status[kRsLastOpcode], move.opcode);
    // Compares two truths, so the blank must be in the tray after the first move and must be gone
    // from it after the second. The next check does the same for the left bin, where a disc
    // arrives at the back.
    EXPECT_EQ(Top().tray.disc == blank, std::string(move.where) == "tray");
    EXPECT_EQ(!Bin(kLeftBin).empty() && Bin(kLeftBin).back() == blank, std::string(move.where) == "left bin");
  }
  EXPECT_EQ(robot_->framesLost, 0);
}

TEST_F(RobotUnitTest, MovesFailForRealCauses) {
  struct Case {
    const char* what;
    std::function<void(RobotUnitTest&)> arrange;
    std::uint8_t opcode;
    int error;
  };
  // Each case arranges a single cause. The tray is opened wherever the recorder takes part and is
  // not itself the cause, since a closed tray would fail the move first or hide the reason.
  const std::vector<Case> cases = {
      {"closed recorder tray", [](RobotUnitTest&) {}, kMoveRightBinToRecorder, kRobotErrorArm},
      {"empty source bin", [](RobotUnitTest& t) { t.Top().tray.open = true; }, kMoveLeftBinToRecorder,
       kRobotErrorInputEmpty},
      {"nothing in the recorder", [](RobotUnitTest& t) { t.Top().tray.open = true; },
       kMoveRecorderToPrinter, kRobotErrorNotPicked},
      {"full output bin",
       [](RobotUnitTest& t) {
         t.Top().tray.open = true;
         t.Top().tray.disc = "x";
         t.Bin(kLeftBin).assign(kBinCapacity, "y");
       },
       kMoveRecorderToLeftBin, kRobotErrorArm},
      {"a disc already in the picker", [](RobotUnitTest& t) { t.robot_->picker = "z"; },
       kMoveRightBinToPrinter, kRobotErrorArm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from a fresh bench, so neither a full bin nor an occupied picker is carried
    // into the next one.
    SetUp();
    c.arrange(*this);
    const std::size_t right = Bin(kRightBin).size();
    Run(c.opcode);
    EXPECT_EQ(Status()[kRsError], c.error);
    // A move that fails for these causes takes nothing from the right bin, even where that bin is
    // its source.
    EXPECT_EQ(Bin(kRightBin).size(), right);
  }
}

TEST_F(RobotUnitTest, InjectedFaultsStrikeAndTheLeftButtonRetriesTheMove) {
  Top().tray.open = true;
  // A fault has a kind, the number of times it strikes and the opcode it waits for, with -1 for
  // any opcode.
  robot_->faults.push_back({"jam", 1, -1});
  Run(kMoveRightBinToRecorder);
  EXPECT_EQ(Status()[kRsError], kRobotErrorCarrier);
  EXPECT_TRUE(Top().tray.disc.empty());
  // The button starts the failed move again with its full duration. The single strike is used up,
  // so this time the disc arrives and the list of faults is empty.
  PressLeftButton(state_, *robot_, now_);
  EXPECT_EQ(Status()[kRsStatus], kUnitBusy);
  Wait(kRobotMoveMs);
  EXPECT_EQ(Status()[kRsError], 0);
  EXPECT_FALSE(Top().tray.disc.empty());
  EXPECT_TRUE(robot_->faults.empty());
}

TEST_F(RobotUnitTest, FaultKindsLeaveTheirErrorBits) {
  const std::pair<const char*, int> cases[] = {
      {"arm", kRobotErrorArm},          {"input-empty", kRobotErrorInputEmpty},
      {"mispick", kRobotErrorNotPicked}, {"picker-drop", kRobotErrorDropped},
      {"tray", kRobotErrorTray},        {"printer-error", kRobotErrorPrinter},
      {"output-full", kRobotErrorArm},
  };
  for (const auto& [kind, error] : cases) {
    SCOPED_TRACE(kind);
    SetUp();
    Top().tray.open = true;
    robot_->faults.push_back({kind, 1, kMoveRightBinToRecorder});
    Run(kMoveToRecorder);  // another opcode: not struck
    EXPECT_EQ(Status()[kRsError], 0);
    // The fault was still waiting after the move before, so it strikes here, at the opcode it was
    // given.
    Run(kMoveRightBinToRecorder);
    EXPECT_EQ(Status()[kRsError], error);
  }
  // A dropped disc has left its bin and lies nowhere a move can reach.
  EXPECT_EQ(Bin(kRightBin).size(), 50u);
  // A drop differs from the other faults in that the disc has already left the bin: 49 remain, and
  // neither the tray nor the picker has the missing one.
  SetUp();
  Top().tray.open = true;
  robot_->faults.push_back({"picker-drop", 1, -1});
  Run(kMoveRightBinToRecorder);
  EXPECT_EQ(Bin(kRightBin).size(), 49u);
  EXPECT_TRUE(Top().tray.disc.empty());
  EXPECT_TRUE(robot_->picker.empty());
}

// The operator places a dropped disc where it was going and presses the
// left button: the move counts as done and nothing is picked again.
TEST_F(RobotUnitTest, TheLeftButtonAfterADropStandsForTheDiscPlacedWhereItWasGoing) {
  Top().tray.open = true;
  Run(kMoveRightBinToRecorder);
  const std::string recorded = Top().tray.disc;
  Run(kMoveRecorderToPrinter);
  // Bound to this opcode so that the blank first gets through the recorder and the printer and the
  // drop happens on the way to the left bin.
  robot_->faults.push_back({"picker-drop", 1, kMovePrinterToLeftBin});
  Run(kMovePrinterToLeftBin);
  EXPECT_EQ(Status()[kRsError], kRobotErrorDropped);
  EXPECT_TRUE(Bin(kLeftBin).empty());
  PressLeftButton(state_, *robot_, now_);
  const RoboStatus status = Status();
  EXPECT_EQ(status[kRsStatus], kUnitIdle);
  EXPECT_EQ(status[kRsError], 0);
  EXPECT_EQ(status[kRsLastOpcode], kMovePrinterToLeftBin);
  EXPECT_EQ(Bin(kLeftBin), std::vector<std::string>{recorded}) << "the recorded disc is not lost";
  // 49 is the count after the first load. A retry that picked again would have needed another disc
  // from somewhere.
  EXPECT_EQ(Bin(kRightBin).size(), 49u) << "no other disc is taken";
  EXPECT_TRUE(robot_->dropped.empty());
}

TEST_F(RobotUnitTest, APrintLabelsTheDiscUsesInkAndMovesTheTrayOut) {
  Top().tray.open = true;
  Run(kMoveRightBinToRecorder);
  const std::string disc = Top().tray.disc;
  Run(kMoveRecorderToPrinter);
  EXPECT_EQ(Status()[kRsPrinterTray], kTrayInDisc);
  // Lies between the 1000 and the 2000 used by the first two inks of the image, so just the second
  // counter passes it; 300 and 40 stay far below.
  robot_->inkWarnLevel = 1500;
  const std::string image = MakePrintImage(PrnFormat::kTwoRecorder, {3, {1000, 2000, 300, 40}});
  TakeRobotDocument(state_, *robot_, image, now_);
  // Asks for the value directly, because Status would fail on this one byte.
  ASSERT_EQ(RobotStatusValue(*robot_, now_)->size(), 1u);  // printing: no status
  Wait(kRobotPrintLongestMs);
  const RoboStatus status = Status();
  EXPECT_EQ(status[kRsPrinterTray], kTrayOut);
  EXPECT_EQ(RoboStatusCounter(status, 0), 1000u);
  EXPECT_EQ(RoboStatusCounter(status, 1), 2000u);
  EXPECT_EQ(RoboStatusCounter(status, 3), 40u);
  EXPECT_EQ(RoboStatusCounter(status, 4), 1u);  // prints
  // The magenta counter passed the warning level: colour low.
  EXPECT_EQ(status[kRsInkLow], 1);
  EXPECT_EQ(status[kRsError], kRobotErrorInkLow);
  EXPECT_FALSE(FindDisc(state_, disc)->label.empty());
  // The acknowledgement clears the error bit although the counter is still above the level.
  Send(kOpInkLowAck, 1);
  EXPECT_EQ(Status()[kRsError], 0);
}

TEST_F(RobotUnitTest, APrinterFaultOutlivesResetsWhileItHasStrikes) {
  // Three strikes give three errors: one at the print and one after each of the first two resets.
  // The third reset finds no strike left and ends with error 0.
  robot_->faults.push_back({"printer-error", 3, -1});
  TakeRobotDocument(state_, *robot_, MakePrintImage(PrnFormat::kTwoRecorder, {}), now_);
  EXPECT_EQ(Status()[kRsError], kRobotErrorPrinter);
  for (int reset = 1; reset <= 3; ++reset) {
    Send(kOpReset);
    // Straight after the command the last opcode already reads 0, before the reset has had its
    // time.
    EXPECT_EQ(Status()[kRsLastOpcode], 0);
    Wait(kRobotResetMs);
    EXPECT_EQ(Status()[kRsError], reset < 3 ? kRobotErrorPrinter : 0) << reset;
  }
}

TEST_F(RobotUnitTest, QuickPickAnswersWhatLiesAtTheArm) {
  Top().tray.open = true;
  Run(kMoveToRecorder);
  Run(kQuickPick);
  EXPECT_EQ(Status()[kRsError], kRobotErrorNotPicked);
  // Puts a disc into the tray by hand and takes it out of the right bin, so that it exists once.
  // The bin is then at 49 and returns to 50 when the picker drops the disc there.
  Top().tray.disc = Bin(kRightBin).front();
  Bin(kRightBin).erase(Bin(kRightBin).begin());
  Run(kQuickPick);
  EXPECT_EQ(Status()[kRsError], 0);
  EXPECT_EQ(Status()[kRsPicker], kPickerHolds);
  Run(kMoveToRightBin);
  Run(kPickDropDisc);
  EXPECT_EQ(Bin(kRightBin).size(), 50u);
  EXPECT_EQ(Status()[kRsPicker], kPickerEmpty);
}

TEST_F(RobotUnitTest, APowerCycleMidLoadLeavesTheDiscInTheRecorder) {
  Top().tray.open = true;
  Send(kMoveRightBinToRecorder);
  Wait(1000);
  // The cut comes 1000 ms after the load began. Unlike a failed move this one counts as carried
  // out: the disc is in the tray and the bin is one short, though the last opcode is back at 0.
  PowerCycleRobot(state_, *robot_, now_);
  const RoboStatus status = Status();
  EXPECT_EQ(status[kRsStatus], kUnitIdle);
  EXPECT_EQ(status[kRsLastOpcode], 0);
  EXPECT_FALSE(Top().tray.disc.empty());
  EXPECT_EQ(Bin(kRightBin).size(), 49u);
}

// The operator opens the cover while the robot carries a blank: the robot
// stops, and carries it on once the cover is shut.
TEST_F(RobotUnitTest, AMoveTheCoverStoppedGoesOnWhenItIsShut) {
  Top().tray.open = true;
  robot_->faults.push_back({"cover-open", 1, kMoveRightBinToRecorder});
  Run(kMoveRightBinToRecorder);
  EXPECT_EQ(Status()[kRsStatus], kUnitCoverOpen);
  EXPECT_TRUE(Top().tray.disc.empty());
  // Shutting the cover restarts the stopped move, which then needs its whole time again. The right
  // bin ends at 49, so the blank was taken once and not a second time.
  SetRobotCover(*robot_, false, now_);
  EXPECT_EQ(Status()[kRsStatus], kUnitBusy);
  Wait(kRobotMoveMs);
  EXPECT_EQ(Status()[kRsStatus], kUnitIdle);
  EXPECT_EQ(Status()[kRsLastOpcode], kMoveRightBinToRecorder);
  EXPECT_FALSE(Top().tray.disc.empty());
  EXPECT_EQ(Bin(kRightBin).size(), 49u);
  // Opened and shut again by hand, the cover starts nothing.
  SetRobotCover(*robot_, true, now_);
  SetRobotCover(*robot_, false, now_);
  EXPECT_EQ(Status()[kRsStatus], kUnitIdle);
}

TEST_F(RobotUnitTest, CoverOpenAndNoStatus) {
  SetRobotCover(*robot_, true, now_);
  EXPECT_EQ(Status()[kRsStatus], kUnitCoverOpen);
  Send(kMoveToRecorder);
  EXPECT_EQ(robot_->framesLost, 1);
  SetRobotCover(*robot_, false, now_);
  // Reading the status is itself what uses up a strike: two reads get no answer and the third gets
  // one.
  robot_->faults.push_back({"no-status", 2, -1});
  EXPECT_FALSE(RobotStatusValue(*robot_, now_).has_value());
  EXPECT_FALSE(RobotStatusValue(*robot_, now_).has_value());
  EXPECT_TRUE(RobotStatusValue(*robot_, now_).has_value());
  robot_->powered = false;
  EXPECT_FALSE(RobotStatusValue(*robot_, now_).has_value());
}

}  // namespace
}  // namespace velto::bench
