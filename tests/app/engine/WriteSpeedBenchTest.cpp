// The write speed, the battery check and the reader measurement through
// the engine stand-in on a bench of simulated drives. Where a test needs an
// answer the bench does not give (a disc limit, a battery, a failing read),
// single calls of the loaded client are pointed at scripted ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "TestClocks.h"
#include "app/engine/WriteSpeed.h"
#include "app/shell/EngineStart.h"
#include "common/Clock.h"
#include "platform/bench/DefaultBench.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// What the scripted calls answer and saw.
struct Script {
  std::int32_t discLimit = 0;
  // Starts at -1, as batteryHandle does, so that a test can tell a call that never came from one
  // with a real handle.
  std::int32_t limitHandle = -1;
  std::int32_t batteryResult = QZ_OK;
  BatteryReading battery;
  std::int32_t batteryHandle = -1;
  std::int32_t trackLength = 0;
  int readsBeforeFailure = -1;  // -1: every read succeeds
  int reads = 0;
  int closes = 0;
  // The client's own close, which CountedReadClose passes its calls on to.
  decltype(&::QzReadClose) realReadClose = nullptr;
};
// Global because the client's entries are plain function pointers. SetUp replaces it with a fresh
// one for each test.
Script script;

std::int32_t ScriptedDiscLimit(std::int32_t handle, std::int32_t) {
  script.limitHandle = handle;
  return script.discLimit;
}

std::int32_t ScriptedBattery(std::int32_t handle, std::int32_t, std::int32_t* lowest,
                             std::int32_t* charge, std::int32_t*, std::int32_t* remaining,
                             std::int32_t* source, std::int32_t*, std::int32_t* charging,
                             std::int32_t*) {
  script.batteryHandle = handle;
  *lowest = script.battery.lowestStartSeconds;
  *charge = script.battery.chargePercent;
  *remaining = script.battery.remainingSeconds;
  *source = script.battery.powerSource;
  *charging = script.battery.charging;
  // The values above are filled in whatever this result is, so a test that sets an error shows
  // that the result alone decides.
  return script.batteryResult;
}

std::int32_t ScriptedTrackInfo(std::int32_t, std::int32_t, std::int32_t*, std::int32_t*,
                               std::int32_t*, std::int32_t* start, std::int32_t* length) {
  *start = 0;
  *length = script.trackLength;
  return QZ_OK;
}

// An instant reader.
std::int32_t ScriptedRead(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t count, std::uint8_t*) {
  // With readsBeforeFailure at 40, forty reads succeed and the next one fails. Failed reads are
  // not counted.
  if (script.readsBeforeFailure >= 0 && script.reads >= script.readsBeforeFailure)
    return QZ_ERR_DRIVE;
  ++script.reads;
  // Reports all blocks as read but leaves the buffer untouched.
  return count;
}

std::int32_t CountedReadClose(std::int32_t handle, std::int32_t unit, std::int32_t track,
                              std::int32_t speed) {
  ++script.closes;
  return script.realReadClose(handle, unit, track, speed);
}

using testing::StoppedClock;

class SpeedsOnTheBench : public testing::JobTablesTest {
protected:
  void SetUp() override {
    JobTablesTest::SetUp();
    script = Script{};
    ::setenv("VELTODVD_BENCH", dataFolder_.Folder().File("bench").c_str(), 1);
    std::string error;
    ASSERT_TRUE(engine.Load(std::string(), &error)) << error;
    // Fixed answers, so that starting the engine does not depend on the keyboard or the system the
    // tests run on.
    EngineStartHost host;
    host.debugMode = true;
    host.letEventsRun = [](int) {};
    host.capsLockHeld = [] { return false; };
    host.osType = [] { return 2000; };
    ASSERT_TRUE(InitEngineAndScanBuses(engine, Drives(), false, host));
    JobExecutionHooks().engine = [this] { return &engine; };
    // Notes each wait instead of waiting, so the pauses cost no time and the tests can look at
    // them afterwards.
    JobExecutionHooks().goEvents = [this](int ms) { waits.push_back(ms); };
    reader = Drives().IndexOfUnit(bench::kDefaultReader);
    recorder = Drives().IndexOfUnit(bench::kDefaultRecorder1);
    ASSERT_GE(reader, 0);
    ASSERT_GE(recorder, 0);
    // Saved before the entry is replaced, or CountedReadClose would call itself.
    script.realReadClose = engine.QzReadClose;
    engine.QzReadClose = CountedReadClose;
    slot = OpenJob(JobKindCopy);
  }
  void TearDown() override {
    // A clock installed by a test is a local of that test and no longer exists here, so the
    // pointer to it is dropped first.
    Clock::Install(nullptr);
    // The hooks hold lambdas that refer to this fixture and must not outlive it.
    JobExecutionHooks() = JobHooks{};
    EndEngine(engine, Drives());
    ::unsetenv("VELTODVD_BENCH");
    JobTablesTest::TearDown();
  }

  int Measure() { return MeasureReaderSpeed(slot, reader, recorder, 7500, &box); }
  int ZeroWaits() const { return static_cast<int>(std::count(waits.begin(), waits.end(), 0)); }

  testing::ScopedDataFolder dataFolder_;
  qz::QzEngineClient engine;
  ProgressBox box;
  std::vector<int> waits;
  int reader = -1;
  int recorder = -1;
  int slot = 0;
};

// The pick is the highest listed speed not above the one asked for: 20 gives 16, and 10 on DVD-R
// gives 8. A request below the list, such as 2, gives the lowest, 4. With 30000 in place of 300000
// as the last argument, even SpeedMax gives 4.
TEST_F(SpeedsOnTheBench, TheWriteSpeedComesFromTheRecordersList) {
  // The recorder writes CD-R at 4, 8, 16, 24, 32, 40 and 48x.
  EXPECT_EQ(PickWriteSpeed(Drives().ProgramHandle, recorder, 5, 20, 300000), 16);
  EXPECT_EQ(PickWriteSpeed(Drives().ProgramHandle, recorder, 5, SpeedMax, 300000), 48);
  EXPECT_EQ(PickWriteSpeed(Drives().ProgramHandle, recorder, 5, 2, 300000), 4);
  EXPECT_EQ(PickWriteSpeed(Drives().ProgramHandle, recorder, 5, SpeedMax, 30000), 4);
  // DVD-R at 1, 2, 4, 8, 12 and 16x.
  EXPECT_EQ(PickWriteSpeed(Drives().ProgramHandle, recorder, 8, 10, 2000000), 8);
}

TEST_F(SpeedsOnTheBench, ARewritableDiscsLimitCapsTheSpeed) {
  engine.QzDiscSpeedLimit = ScriptedDiscLimit;
  script.discLimit = 10;
  // CD-RW at 4, 10, 16 and 24x.
  EXPECT_EQ(PickWriteSpeed(77, recorder, 6, SpeedMax, 300000), 10);
  EXPECT_EQ(script.limitHandle, 77) << "asked through the job's handle";
  EXPECT_EQ(PickWriteSpeed(77, recorder, 6, 24, 300000), 10);
  // A limit of 0 means that the disc sets none, so the list's own highest speed, 24, is chosen.
  script.discLimit = 0;
  EXPECT_EQ(PickWriteSpeed(77, recorder, 6, SpeedMax, 300000), 24);
}

TEST_F(SpeedsOnTheBench, TheBatteryIsReadThroughTheProgramsHandle) {
  engine.QzBatteryStatus = ScriptedBattery;
  script.battery.lowestStartSeconds = 300;
  script.battery.remainingSeconds = 3600;
  script.battery.powerSource = 2;
  EXPECT_EQ(CheckDriveBattery(recorder, 1200), kBatteryNone) << "a drive without battery";
  EXPECT_EQ(script.batteryHandle, -1) << "not even asked";
  Drives()[recorder].Battery = 1;
  EXPECT_EQ(CheckDriveBattery(recorder, 1200), kBatteryEnough);
  EXPECT_EQ(script.batteryHandle, Drives().ProgramHandle);
  // 3595 is less than the 3600 seconds remaining and is still too weak, so the job's time alone is
  // not what has to fit.
  EXPECT_EQ(CheckDriveBattery(recorder, 3595), kBatteryTooWeak);
  // The power source is judged before the time: the 3595 that was too weak a moment ago now gives
  // kBatteryNotInUse.
  script.battery.powerSource = 1;
  EXPECT_EQ(CheckDriveBattery(recorder, 3595), kBatteryNotInUse);
  script.batteryResult = QZ_ERR_NOT_SUPPORTED;
  EXPECT_EQ(CheckDriveBattery(recorder, 3595), kBatteryNone);
}

TEST_F(SpeedsOnTheBench, AFastReaderFeedsTheRecordersSpeedForItsRate) {
  // The bench reader reads a CD at 48x, in blocks paced to whole
  // milliseconds: a rate of about 42x, so 24x is the highest speed it feeds.
  // A loaded machine only slows the reading down, never speeds it up; the
  // arithmetic itself is checked without a clock in WriteSpeedTest.
  const int speed = Measure();
  // Only bounds are checked, because the real clock makes the exact speed depend on the machine's
  // load.
  EXPECT_GT(speed, 0);
  EXPECT_LE(speed, 24);
  EXPECT_EQ(script.closes, 1);
  EXPECT_GT(ZeroWaits(), 469) << "messages run after every block";
  EXPECT_EQ(waits.back(), 1500) << "the result stays in view";
}

TEST_F(SpeedsOnTheBench, AReadErrorIsToldAndClosesTheReading) {
  engine.QzReadBlocks = ScriptedRead;
  script.readsBeforeFailure = 40;  // past the spin-up, in the timed reading
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Fout tijdens lezen van schijf.", 1);
  EXPECT_EQ(Measure(), kReaderReadError);
  EXPECT_EQ(script.closes, 1);
}

TEST_F(SpeedsOnTheBench, StoppingTheJobEndsTheMeasurement) {
  engine.QzReadBlocks = ScriptedRead;
  // Takes the place of the fixture's hook, so waits stays empty here. The stop is set while events
  // run between two blocks, and the count of exactly 100 below shows that no further block is
  // read.
  JobExecutionHooks().goEvents = [this](int) {
    if (script.reads == 100) Jobs().RunState(slot).AbortRequested = FlagOn;
  };
  EXPECT_EQ(Measure(), kReaderAborted);
  EXPECT_EQ(script.reads, 100);
  EXPECT_EQ(script.closes, 1);
}

TEST_F(SpeedsOnTheBench, ATrackWithNothingToReadIsTooSlowAndClosed) {
  engine.QzTrackInfo = ScriptedTrackInfo;
  engine.QzReadBlocks = ScriptedRead;
  for (const std::int32_t length : {0, 10, 16}) {
    script.trackLength = length;
    // Set back for each length, so that every pass must close its own reading. reads is left
    // alone, as it has to stay 0 throughout.
    script.closes = 0;
    EXPECT_EQ(Measure(), kReaderTooSlow) << length;
    EXPECT_EQ(script.reads, 0) << "nothing read backwards";
    EXPECT_EQ(script.closes, 1);
  }
}

TEST_F(SpeedsOnTheBench, AReadingTimedAtNoTimeAtAllCountsAsOneMillisecond) {
  engine.QzReadBlocks = ScriptedRead;
  // Start and end of the timed reading fall on the same instant, and an elapsed time of 0 could
  // not serve as the divisor of a rate.
  StoppedClock stopped;
  Clock::Install(&stopped);
  EXPECT_EQ(Measure(), 24);
  EXPECT_EQ(script.closes, 1);
}

}  // namespace
}  // namespace velto
