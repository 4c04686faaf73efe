/*
 * Changes a robot's cartridges, ink and cover through benchctl and checks what its status block
 * and counters then say. The fixture works on a copy of the robots in memory: each benchctl call
 * first stores that copy in the bench folder and afterwards loads it back, so both sides see the
 * same robot. Engine messages go to the copy as raw documents, and each access first advances the
 * robot to now_, a time that tests move on by hand. Time therefore passes for the robot only where
 * a test adds to now_.
 */
#include "platform/bench/RobotCartridges.h"

#include <gtest/gtest.h>

#include <sstream>

#include "TempFolder.h"
#include "common/Clock.h"
#include "common/RobotProtocol.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/RobotUnit.h"

namespace velto::bench {
namespace {

using namespace velto::robot;

// The default bench's robot and its cartridges: changed through benchctl as
// the operator does, and driven in memory at explicit times (the stored
// bench would bring it to the clock's now) answering through its status
// block as the module reads it.
class RobotCartridgesTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetTimeScaleForTesting(1);
    ::setenv("VELTODVD_BENCH", folder_.File("bench").c_str(), 1);
    Load();
  }
  void TearDown() override {
    ::unsetenv("VELTODVD_BENCH");
    SetTimeScaleForTesting(-1);
  }

  // Takes over the robots alone; no other part of the stored bench reaches state_.
  void Load() {
    Bench(folder_.File("bench")).Update([&](BenchState& state) { state_.robots = state.robots; });
  }
  void Store() {
    Bench(folder_.File("bench")).Update([&](BenchState& state) { state.robots = state_.robots; });
  }
  // Runs one benchctl command against the robot and returns its exit code, 0 for a change made and
  // 2 for words it refuses. Store must come first, or the command would work on an old robot and
  // Load would then overwrite what the test did in memory. Output and errors end up together in
  // said_, so a failed assertion can print them.
  int Ctl(std::vector<std::string> args) {
    Store();
    std::ostringstream out, err;
    // Every command is aimed at the one robot by name: {"show"} becomes robot, Media Courier PLUS,
    // show.
    args.insert(args.begin(), {"robot", "Media Courier PLUS"});
    const int code = RunBenchCtl(args, out, err);
    said_ = out.str() + err.str();
    Load();
    return code;
  }
  // Acts on the robot at the test's now and gives its state afterwards.
  Robot With(const std::function<void(BenchState&, Robot&, std::int64_t)>& act) {
    Robot& robot = state_.robots.at(0);
    // Whatever was due by now_ is finished before act sees the robot. The result is a copy, so a
    // test must fetch the robot again after each later change.
    AdvanceRobot(state_, robot, now_);
    act(state_, robot, now_);
    return robot;
  }
  Robot TheRobot() {
    return With([](BenchState&, Robot&, std::int64_t) {});
  }
  void Send(const std::string& document) {
    With([&](BenchState& state, Robot& robot, std::int64_t now) { TakeRobotDocument(state, robot, document, now); });
  }
  // A fatal assertion inside the lambda leaves just the lambda, so after a failure the caller gets
  // the zero-filled block and the test goes on.
  RoboStatus Status() {
    RoboStatus status{};
    With([&](BenchState&, Robot& robot, std::int64_t now) {
      const auto value = RobotStatusValue(robot, now);
      ASSERT_TRUE(value && IsValidStatusBlock(*value));
      status = DecodeRoboStatus(*value);
    });
    return status;
  }
  static std::string EngineMessage(std::initializer_list<std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
  }

  velto::testing::TempFolder folder_;
  BenchState state_;
  std::int64_t now_ = 1'000'000;
  std::string said_;
};

// Built from a list of characters because the message holds zero bytes, at which a plain string
// literal would end.
const std::string kCartridgeDataRequest = {'\x1B', '\x04', '\x01', '\x00', '\x08', '\x00', '\x00', '\x28',
                                           '\xA5', '\x00', '\x05', '\x50', '\xE0', '\x81', '\x00', '\xFF'};
// The slot byte picks the cartridge whose flag is cleared: 1 for colour, 2 for black.
std::string AlignedMessage(char slot) {
  return {'\x1B', '\x04', '\x01', '\x00', '\x0E', '\x00', '\x00', '\x2E', '\xA5', '\x00', '\x0B',
          '\x40', '\xE0', '\x81', '\x00', '\x01', '\x00', '\x01', slot,   '\x02', '\x01', '\x00'};
}

TEST_F(RobotCartridgesTest, TheOperatorsCartridgeChangesShowInTheStatusBlock) {
  struct Case {
    std::vector<std::string> words;
    std::uint8_t colourHolder, blackHolder;
    int cartridgeCode;
  };
  const std::vector<Case> cases = {
      {{"colour", "none"}, kHolderNone, kHolderBlack, 2},
      {{"black", "invalid"}, kHolderColour, kHolderInvalid, 1},
      {{"black", "pigment"}, kHolderColour, kHolderPigmentBlack, 3},
      {{"colour", "swap"}, kHolderBlack, kHolderBlack, 2},
      {{"black", "swap"}, kHolderColour, kHolderColour, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1]);
    std::vector<std::string> args = {"cartridge"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    // The robot keeps its cartridges from case to case, so both holders get a new one before the
    // case makes its own change.
    ASSERT_EQ(Ctl({"cartridge", "colour", "new"}), 0) << said_;
    ASSERT_EQ(Ctl({"cartridge", "black", "new"}), 0) << said_;
    ASSERT_EQ(Ctl(args), 0) << said_;
    // Set by hand in place of the data request that the next test sends, after which the status
    // reports the same value.
    With([](BenchState&, Robot& robot, std::int64_t) { robot.engineFirmware = 1; });
    const RoboStatus status = Status();
    // From kRsAlignment on come the colour holder, the black holder, their two flags for needing
    // alignment, and from offset 4 the alignment values.
    EXPECT_EQ(status[kRsAlignment], c.colourHolder);
    EXPECT_EQ(status[kRsAlignment + 1], c.blackHolder);
    EXPECT_EQ(status[kRsCartridge], c.cartridgeCode);
  }
  // Refused words: pigment exists for the black holder but not for colour, green is no cartridge,
  // and 300 is out of range for an ink level.
  EXPECT_EQ(Ctl({"cartridge", "colour", "pigment"}), 2);
  EXPECT_EQ(Ctl({"cartridge", "green", "new"}), 2);
  EXPECT_EQ(Ctl({"ink", "black", "300"}), 2);
}

TEST_F(RobotCartridgesTest, ANewCartridgeNeedsAligningHasUnusedInkAndIsReadAgainWhenAsked) {
  ASSERT_EQ(Ctl({"ink", "colour", "92"}), 0) << said_;
  ASSERT_EQ(Ctl({"ink", "black", "50"}), 0) << said_;
  Robot robot = TheRobot();
  // One colour setting shows alike in counters 0 and 2, while black has counter 3 to itself. The
  // counters grow with use, so a new cartridge puts them back to 0.
  EXPECT_EQ(robot.counters[0], 586960000u);
  EXPECT_EQ(robot.counters[2], 586960000u);
  EXPECT_EQ(robot.counters[3], 200000000u);

  ASSERT_EQ(Ctl({"cover", "open"}), 0);
  ASSERT_EQ(Ctl({"cartridge", "colour", "new"}), 0) << said_;
  ASSERT_EQ(Ctl({"cover", "close"}), 0);
  robot = TheRobot();
  EXPECT_EQ(robot.counters[0], 0u);
  EXPECT_EQ(robot.counters[3], 200000000u) << "the black cartridge stays";
  EXPECT_EQ(Status()[kRsEngineFirmware], 0) << "after the cover was open the engine reads the cartridges first";
  Send(kCartridgeDataRequest);
  const RoboStatus status = Status();
  EXPECT_EQ(status[kRsEngineFirmware], 1);
  EXPECT_EQ(status[kRsAlignment + 2], 1) << "colour needs aligning";
  EXPECT_EQ(status[kRsAlignment + 3], 0);
  // Its slot's values are the engine's unaligned ones until the page is printed.
  EXPECT_EQ(status[kRsAlignment + 4 + 3], kUnalignedValues[3]);
  EXPECT_EQ(status[kRsAlignment + 4 + 4], kUnalignedValues[4]);
}

TEST_F(RobotCartridgesTest, TheAlignmentPageSetsTheValuesAndTheAlignedMessagesClearTheFlags) {
  ASSERT_EQ(Ctl({"cartridge", "colour", "new"}), 0);
  ASSERT_EQ(Ctl({"cartridge", "black", "new"}), 0);
  Send(kCartridgeDataRequest);
  Send(AlignmentPageDocument());
  // rfind with position 0 can match at the very start alone, so this tests that the label begins
  // with these words.
  EXPECT_EQ(TheRobot().printLabel.rfind("alignment page", 0), 0u);
  // Moves past the longest print time, so the page is finished and its values are in the status
  // block.
  now_ += static_cast<std::int64_t>(kRobotPrintLongestMs);
  RoboStatus status = Status();
  for (std::size_t i = 0; i < kAlignedValues.size(); ++i)
    EXPECT_EQ(status[kRsAlignment + 4 + i], kAlignedValues[i]) << "value " << i;
  EXPECT_EQ(status[kRsAlignment + 2], 1) << "the flags stay until the module says the page was good";
  Send(AlignedMessage('\x01'));
  EXPECT_FALSE(TheRobot().colourAlignNeeded);
  EXPECT_TRUE(TheRobot().blackAlignNeeded);
  Send(AlignedMessage('\x02'));
  EXPECT_FALSE(TheRobot().blackAlignNeeded);
}

TEST_F(RobotCartridgesTest, TheCarriageGoesToTheChangePlaceAndPenEmptyIsReported) {
  Send(EngineMessage({0x1B, 0x04, 0x95, 0, 0, 0, 0, 0xB4}));
  now_ += 10000;
  EXPECT_TRUE(TheRobot().carriageAtChange);
  // No black ink has been counted, so the error seen below comes from the message sent next and
  // not from the counter.
  EXPECT_EQ(TheRobot().counters[3], 0u);
  Send(EngineMessage({0x1B, 0x04, 0x02, 0, 0, 0, 0, 0x21}));
  EXPECT_EQ(Status()[kRsError] & kRobotErrorInkLow, kRobotErrorInkLow) << "a cartridge is empty";
  ASSERT_EQ(Ctl({"cartridge", "black", "new"}), 0);
  EXPECT_EQ(TheRobot().error & kRobotErrorInkLow, 0) << "a new cartridge clears it";
  ASSERT_EQ(Ctl({"show"}), 0);
  EXPECT_NE(said_.find("black needs aligning"), std::string::npos) << said_;
}

}  // namespace
}  // namespace velto::bench
