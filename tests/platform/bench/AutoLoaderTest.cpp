/*
 * Drives the disc-carrying accessory of a bench robot through its operator commands, its wire
 * frames and its USB pipes. Most tests work on a BenchState copied into memory: words or a frame
 * change the accessory at the time now_, Wait moves now_ on and lets the running command finish,
 * and the status block and the bins or tray show the outcome. The last test goes through a bench
 * on disk instead, where a command written to one pipe must show in the status read from another.
 */
#include "platform/bench/AutoLoader.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "common/AccessoryProtocol.h"
#include "common/Clock.h"
#include "platform/bench/Bench.h"
#include "platform/bench/BenchJson.h"
#include "platform/bench/DefaultBench.h"
#include "platform/bench/RobotUnit.h"
#include "platform/bench/StateCache.h"
#include "platform/win/UsbPipes.h"

namespace velto::bench {
namespace {

using namespace velto::accessory;

// The default bench's robot with an accessory, driven in memory at explicit times.
class AutoLoaderTest : public ::testing::Test {
public:
  void SetUp() override {
    SetTimeScaleForTesting(1);
    // The state is copied out once; what the tests do to state_ afterwards does not reach the
    // bench's file.
    ASSERT_TRUE(bench_.Update([&](BenchState& state) { state_ = state; }));
    // Points into state_, so it must be taken after the copy above, and the robots must not be
    // replaced or moved while a test runs.
    robot_ = &state_.robots.at(0);
    // Has to come first: the bin command and Loader() need an accessory to work on.
    Command({"add"});
    Command({"bin", "3", "add", "2"});
  }
  void TearDown() override { SetTimeScaleForTesting(-1); }

  // Throws std::invalid_argument for words it refuses. With times left at 1 a fault strikes one
  // carry, so a carry run again after Pause succeeds.
  std::string Command(const std::vector<std::string>& words, int times = 1) {
    return AutoLoaderCommand(state_, *robot_, words, times, now_);
  }
  // Passes the frame as the raw bytes a pipe would deliver. Time does not move here, so a carry
  // has merely begun when this returns.
  void Send(std::uint8_t opcode, std::uint8_t p1 = 0, std::uint8_t p2 = 0) {
    const robot::CommandFrame frame = robot::WireFrame(MakeFrame(opcode, p1, p2));
    TakeAutoLoaderFrame(state_, *robot_, std::string(frame.begin(), frame.end()), now_);
  }
  // Sends a command and lets it run to its end.
  void Run(std::uint8_t opcode, std::uint8_t p1 = 0, std::uint8_t p2 = 0) {
    Send(opcode, p1, p2);
    Wait(AutoLoaderCommandMs(opcode));
  }
  // The clock moves before the accessory is advanced, so a command due exactly at the new time is
  // finished by this call.
  void Wait(double ms) {
    now_ += static_cast<std::int64_t>(ms);
    AdvanceAutoLoader(state_, *robot_, now_);
  }
  std::string Status() { return AutoLoaderStatus(Loader(), now_); }
  AutoLoader& Loader() { return *robot_->accessory; }
  // Bins are numbered from 1 as on the wire: bin '3' is bins[2].
  std::vector<std::string>& Bin(int bin) { return Loader().bins[std::size_t(bin - 1)]; }
  Unit& Top() { return *FindUnit(state_, kDefaultRobotTop); }

  velto::testing::TempFolder folder_;
  // Built from folder_, which must therefore stay declared before it.
  Bench bench_{folder_.File("bench")};
  BenchState state_;
  Robot* robot_ = nullptr;
  std::int64_t now_ = 1'000'000;
};

TEST_F(AutoLoaderTest, ACarryTakesItsTimeThenTheDiscLiesInTheRecorder) {
  Top().tray.open = true;
  // Copied before the carry, since the disc leaves the bin; the same id must turn up in the tray
  // and later in bin 4.
  const std::string blank = Bin(3).front();
  Send(kOpBinToPlace, '3', 'B');
  std::string status = Status();
  ASSERT_TRUE(IsValidStatus(status));
  EXPECT_EQ(status[kStateAt], kBusy);
  EXPECT_EQ(status[kLastCommandAt], char(kOpBinToPlace));
  EXPECT_EQ(status[kFromAt], '3');
  EXPECT_EQ(status[kToAt], 'B');
  Send(kOpMoveTo, 0, '1');  // lost: the accessory is busy
  // One millisecond short of the end the tray must still be empty; the next Wait(1) lands exactly
  // on it.
  Wait(kAutoLoaderCarryMs - 1);
  EXPECT_TRUE(Top().tray.disc.empty());
  Wait(1);
  status = Status();
  EXPECT_EQ(status[kStateAt], kIdle);
  EXPECT_EQ(status[kErrorAt], 0);
  EXPECT_EQ(status[kPositionAt], 'B');
  EXPECT_EQ(status[kPickerAt], kPickerEmpty);
  EXPECT_EQ(Top().tray.disc, blank);
  EXPECT_EQ(Bin(3).size(), 1u);
  // And out into bin '4'.
  Run(kOpPlaceToBin, 'B', '4');
  EXPECT_TRUE(Top().tray.disc.empty());
  EXPECT_EQ(Bin(4), std::vector<std::string>{blank});
}

TEST_F(AutoLoaderTest, RealCausesGiveTheirErrors) {
  struct Case {
    std::uint8_t opcode, from, to;
    bool trayOpen;
    int error;
  };
  const Case cases[] = {
      {kOpBinToPlace, '2', 'B', true, kErrorBinEmpty},   // nothing in bin '2'
      {kOpBinToPlace, '3', 'B', false, kErrorMovement},  // a closed tray takes nothing
      {kOpPlaceToBin, 'B', '4', true, kErrorNotPicked},  // an empty recorder
      {kOpPlaceToBin, 'A', '4', true, kErrorNotPicked},  // an empty printer
      {kOpMoveTo, 0, 'Z', true, kErrorMovement},
  };
  for (const Case& c : cases) {
    // Each case gets a newly added accessory, so the error of the case before cannot be mistaken
    // for its own.
    Command({"remove"});
    Command({"add"});
    Command({"bin", "3", "add", "1"});
    Top().tray.open = c.trayOpen;
    Top().tray.disc.clear();
    Run(c.opcode, c.from, c.to);
    EXPECT_EQ(Status()[kErrorAt], c.error) << int(c.opcode) << c.from << c.to;
  }
}

TEST_F(AutoLoaderTest, PauseClearsAnErrorAsTheOperatorDoes) {
  struct Case {
    const char* fault;
    int error;
    bool discInTray;  // after Pause
  };
  const Case cases[] = {
      {"dropped", kErrorDropped, true},     // placed where it was going
      {"not-picked", kErrorNotPicked, true},  // the carry runs again
      {"movement", kErrorMovement, true},
      {"bin-empty", kErrorBinEmpty, true},
      {"multiple", kErrorMultiple, true},   // the disc arrived; the extra one is taken off
  };
  for (const Case& c : cases) {
    // The tray is opened and emptied for each case, because the carry before left a disc in it and
    // a closed tray would give a movement error of its own.
    Top().tray.open = true;
    Top().tray.disc.clear();
    Command({"fault", c.fault});
    Run(kOpBinToPlace, '3', 'B');
    ASSERT_EQ(Status()[kErrorAt], c.error) << c.fault;
    Command({"pause"});
    // Some faults make the carry start over after Pause, so a full carry time is allowed before
    // looking.
    Wait(kAutoLoaderCarryMs);
    const std::string status = Status();
    EXPECT_EQ(status[kErrorAt], 0) << c.fault;
    EXPECT_EQ(status[kStateAt], kIdle) << c.fault;
    EXPECT_EQ(status[kLastCommandAt], char(kOpBinToPlace)) << "the carry counts as performed: " << c.fault;
    EXPECT_EQ(!Top().tray.disc.empty(), c.discInTray) << c.fault;
    // Replaces the disc the carry took, so that bin 3 does not run out before the last case.
    Command({"bin", "3", "add", "1"});
  }
}

TEST_F(AutoLoaderTest, APausedAccessoryHoldsItsCommandUntilPauseIsPressedAgain) {
  Top().tray.open = true;
  Command({"fault", "paused"});
  Send(kOpBinToPlace, '3', 'B');
  EXPECT_EQ(Status()[kStateAt], kPaused);
  // A full carry time passes without effect: time spent paused does not count, and the carry needs
  // its whole time again once released.
  Wait(kAutoLoaderCarryMs);
  EXPECT_TRUE(Top().tray.disc.empty());
  Command({"pause"});
  EXPECT_EQ(Status()[kStateAt], kBusy);
  Wait(kAutoLoaderCarryMs);
  EXPECT_FALSE(Top().tray.disc.empty());
  Command({"pause"});
  EXPECT_EQ(Status()[kStateAt], kPaused) << "Pause with nothing wrong pauses";
}

TEST_F(AutoLoaderTest, CalibrationStoresTheArmsPlaceAndTheDefaultsComeBack) {
  Run(kOpMoveTo, 0, 'A');
  // The arm stands at 'A' while the name given is 'B', so the place of 'A' is stored under "B".
  // Storing does not move the arm, which is why the position stays 'A'.
  Run(kOpStore, 0, 'B');
  EXPECT_EQ(Loader().calibration.at("B"), FactoryCalibration().at("A"));
  EXPECT_EQ(Status()[kPositionAt], 'A');
  Run(kOpFactoryDefaults);
  EXPECT_EQ(Loader().calibration, FactoryCalibration());
  Run(kOpPickDrop);  // over the printer, which holds nothing
  EXPECT_EQ(Status()[kErrorAt], kErrorNotPicked);
  // Sent without a Wait: clearing an error and setting the publisher type take effect at once,
  // unlike a carry.
  Send(kOpClearError);
  EXPECT_EQ(Status()[kErrorAt], 0);
  Send(kOpPublisherType, '2');
  EXPECT_EQ(Status()[kPublisherTypeAt], '2');
}

TEST_F(AutoLoaderTest, TheAccessoryIsKeptInTheStateFile) {
  // Three faults are set and a carry is left under way, so the round trip has to keep unfinished
  // work too, not just an accessory at rest.
  Command({"fault", "dropped"}, 3);
  Send(kOpBinToPlace, '3', 'A');
  BenchState read;
  std::string error;
  ASSERT_TRUE(StateFromJson(StateToJson(state_), read, &error)) << error;
  EXPECT_EQ(read.robots.at(0), *robot_);
}

TEST_F(AutoLoaderTest, TheOperatorsCommandsRefuseWhatDoesNotFit) {
  EXPECT_THROW(Command({"bin", "5", "add", "1"}), std::invalid_argument);
  // One more than a bin holds is refused whatever the bin already contains.
  EXPECT_THROW(Command({"bin", "1", "add", std::to_string(kAutoLoaderBinCapacity + 1)}), std::invalid_argument);
  EXPECT_THROW(Command({"fault", "sneeze"}), std::invalid_argument);
  // Still the two discs from SetUp: the refused commands changed nothing in this bin.
  EXPECT_NE(Command({"show"}).find("accessory bin 3: 2 discs"), std::string::npos);
  // From here on Loader() must not be used, as it dereferences the accessory just taken away.
  Command({"remove"});
  EXPECT_FALSE(robot_->accessory);
  EXPECT_THROW(Command({"pause"}), std::invalid_argument);
}

// Through the USB stand-in, on a bench in a folder, as a module meets it.
TEST(UsbPipes, TheAccessoryIsFoundByItsClassAndAnswersOnItsPipes) {
  // Must come before the Bench: neither it nor the pipe calls are given a path, so they meet
  // through the data folder.
  velto::testing::ScopedDataFolder data;
  Bench bench;
  ASSERT_TRUE(bench.Update([](BenchState& state) { state.robots.at(0).accessory = NewAutoLoader(); }));
  const auto devices = win::PresentDeviceInterfaces(win::kAccessoryInterfaceClass);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_TRUE(win::PresentDeviceInterfaces("{53F56308-B6BF-11D0-94F2-00A0C91EFB8B}").empty());
  // The device is right but has no such pipe; the next line tries a device that does not exist.
  EXPECT_EQ(win::OpenPipe(devices[0] + "\\PIPE02"), nullptr);
  EXPECT_EQ(win::OpenPipe("\\\\?\\usb#none\\PIPE00"), nullptr);

  win::PipeHandle command = win::OpenPipe(devices[0] + "\\PIPE00");
  ASSERT_NE(command, nullptr);
  const robot::CommandFrame frame = robot::WireFrame(MakeFrame(kOpPublisherType, '2'));
  std::size_t count = 0;
  EXPECT_TRUE(win::WritePipe(command, frame.data(), frame.size(), &count));
  EXPECT_EQ(count, 8u);
  win::ClosePipe(command);

  // A status read only looks: the bench is not written.
  const FileStamp stamp = StampOf(bench.StatePath());
  // Written in lower case on purpose: pipe names match whatever their case.
  win::PipeHandle status = win::OpenPipe(devices[0] + "\\pipe01");
  ASSERT_NE(status, nullptr);
  // Larger than a status block, so count must come back as the block's real size and not the
  // buffer's.
  char block[128];
  EXPECT_TRUE(win::ReadPipe(status, block, sizeof block, &count));
  win::ClosePipe(status);
  EXPECT_EQ(StampOf(bench.StatePath()), stamp);
  ASSERT_EQ(count, kStatusSize);
  EXPECT_TRUE(IsValidStatus(std::string_view(block, count)));
  // Set by the frame written to PIPE00, which shows that both pipes reach the same accessory.
  EXPECT_EQ(block[kPublisherTypeAt], '2');
}

}  // namespace
}  // namespace velto::bench
