/*
 * Checks the robot's command queues and the worker that drains them. The QueueTest cases work on
 * the stored entries directly, with no worker running, and set the read index by hand where one
 * would have moved it. The WorkerTest cases start a session on the fake robot, then either hand
 * one command to PreCommandProcess or run the real worker. Such a run has a fixed order: append
 * the entries and a closing DONE:0, mark unit 0 as queued, start the worker, wait for unit 1004.
 * The pace tests do the same on a clock that only waits move, so elapsed times can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "EventWait.h"
#include "RoboSession.h"
#include "ScriptedAnswers.h"
#include "TestClocks.h"
#include "robotics/Commands.h"
#include "robotics/Frames.h"
#include "robotics/Module.h"
#include "robotics/Moves.h"
#include "robotics/Queues.h"
#include "robotics/Worker.h"

namespace velto::testing {
namespace {

using robo::kPlus;
using robo::kQueueEntrySize;

// The index counts from the start of the storage, not from the read index, so an entry's index
// falls when older ones are dropped.
std::string TextAt(int index) { return robo::EntryText(robo::M().global.entries[index].data()); }

class QueueTest : public RoboTest {};

// The limit is inclusive: kQueueEntrySize bytes fit, one more is refused. The array has the extra
// byte so that the oversized calls still describe real memory.
TEST_F(QueueTest, AnEntryOneByteTooBigIsRefusedAndAbortsTheJob) {
  ScriptedAnswers answers;
  answers.ExpectMessage("GLOBAL Command TOO BIG!", 0);
  answers.ExpectMessage("PRN Command TOO BIG!", 0);
  std::uint8_t entry[kQueueEntrySize + 1] = {0x1B, 0x04, 0x80};
  EXPECT_TRUE(robo::QueueAppendGlobal(entry, kQueueEntrySize));
  EXPECT_FALSE(robo::M().jobAborted);
  EXPECT_FALSE(robo::QueueAppendGlobal(entry, kQueueEntrySize + 1));
  EXPECT_TRUE(robo::M().jobAborted);
  EXPECT_EQ(robo::QueueCount(robo::QueueId::Global), 1);
  EXPECT_FALSE(robo::QueueAppendPrn(entry, kQueueEntrySize + 1));
}

// PAUS0 to PAUS99 fill the queue. Nothing has been read yet, so there are no old entries to drop
// and the next append has to fail.
TEST_F(QueueTest, TheHundredAndFirstAppendOverflowsAndStoresNothing) {
  ScriptedAnswers answers;
  answers.ExpectMessage("Fatal GLOBAL Queue overflow!", 0);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(robo::AppendGlobalText("PAUS" + std::to_string(i)));
  EXPECT_FALSE(robo::AppendGlobalText("PAUS100"));
  EXPECT_EQ(robo::QueueCount(robo::QueueId::Global), 100);
  EXPECT_TRUE(robo::M().jobAborted);
}

// With the read index at 50, the first 40 entries go and ten stay before it: 99 - 40 = 59 remain,
// PAUS40 comes to index 0 and PAUS98 to 58. The index becomes 10, which is where PAUS50 now lies,
// so QueueTake returns that entry without stepping past it.
TEST_F(QueueTest, ANearlyFullQueueKeepsTenEntriesBeforeTheReadIndex) {
  for (int i = 0; i < 99; ++i) ASSERT_TRUE(robo::AppendGlobalText("PAUS" + std::to_string(i)));
  int read = 50;
  const robo::Command taken = robo::QueueTake(read, robo::QueueId::Global);
  EXPECT_EQ(read, 10);
  EXPECT_EQ(robo::QueueCount(robo::QueueId::Global), 59);
  EXPECT_EQ(TextAt(0), "PAUS40");
  EXPECT_EQ(TextAt(58), "PAUS98");
  EXPECT_EQ(robo::EntryText(taken.data()), "PAUS50");
}

// A worker that keeps reading while moves are posted, and expanded right
// after the entry it took, never meets a full queue it has read far into.
TEST_F(QueueTest, AQueueReadFarIntoMakesRoomInsteadOfOverflowing) {
  // 98 entries and two appends make 100, so the insertions need room. With the read index at 60,
  // 50 entries are dropped and PAUS60 moves to index 10; the three insertions then push it to 13.
  for (int i = 0; i < 98; ++i) ASSERT_TRUE(robo::AppendGlobalText("PAUS" + std::to_string(i)));
  robo::M().global.read = 60;
  ASSERT_TRUE(robo::AppendGlobalText("DONE:0"));
  ASSERT_TRUE(robo::AppendGlobalText("DONE:1"));
  // Each text goes in at the read index, ahead of the one inserted before it, so the last,
  // _OPENBD, is the next to be taken.
  for (const char* text : {"_OPENTD", "_CLOSTD", "_OPENBD"}) ASSERT_TRUE(robo::InsertNextText(robo::QueueId::Global, text));
  EXPECT_FALSE(robo::M().jobAborted);
  EXPECT_EQ(robo::M().global.read, 10);
  EXPECT_EQ(TextAt(9), "PAUS59") << "ten entries stay before the read index";
  EXPECT_EQ(TextAt(10), "_OPENBD");
  EXPECT_EQ(TextAt(13), "PAUS60");
  EXPECT_EQ(TextAt(robo::QueueCount(robo::QueueId::Global) - 1), "DONE:1");
}

// A read index of 3 means that entry 2 is already taken. Both insertions ask for 2 and land at 3
// instead, the second pushing the first to 4 and the last DONE:0 to 5. At index 2 they would never
// be read.
TEST_F(QueueTest, InsertionsNeverGoBelowTheWorkersReadIndex) {
  for (const char* text : {"INTOREC", "DONE:0", "INTOREC", "DONE:0"}) robo::AppendGlobalText(text);
  robo::M().global.read = 3;
  EXPECT_TRUE(robo::InsertFrameAt(robot::kQuickPick, 2));
  EXPECT_TRUE(robo::InsertFrameAt(robot::kMoveToRecorder, 2));
  EXPECT_EQ(TextAt(2), "INTOREC");
  EXPECT_EQ(robo::M().global.entries[3][2], robot::kMoveToRecorder);
  EXPECT_EQ(robo::M().global.entries[4][2], robot::kQuickPick);
  EXPECT_EQ(TextAt(5), "DONE:0");
}

TEST_F(QueueTest, EntriesAreComparedWholeOrByTheirPrefix) {
  robo::AppendGlobalText("PRINT:");
  robo::AppendGlobalText("DONE:12");
  const auto* print = robo::M().global.entries[0].data();
  const auto* done = robo::M().global.entries[1].data();
  EXPECT_TRUE(robo::EntryIs(print, "PRINT:"));
  EXPECT_FALSE(robo::EntryIs(print, "PRINT"));
  EXPECT_TRUE(robo::EntryStarts(done, "DONE:"));
  EXPECT_FALSE(robo::EntryIs(done, "DONE:"));
}

// Starts a full session for each test. A failed assertion in SetUp keeps the test body from
// running without recorders.
class WorkerTest : public RoboSession {
protected:
  void SetUp() override { ASSERT_GT(Start(), 0); }
  // Queues one move of the first recorder's row, starts the worker and waits for its end.
  int RunMove(std::uint8_t opcode) {
    robo::AppendGlobalFrame(opcode);
    robo::AppendGlobalText("DONE:0");
    // Set before the worker starts: from then on it runs by itself, and a late write here could
    // cover the state it has recorded.
    robo::M().units[0].moveState = robo::kMovesQueued;
    robo::StartWorker();
    return WaitForMove(1004);
  }
  robo::UnitStatus Read() {
    robo::UnitStatus status;
    robo::QueryUnitStatus(printer, status, true);
    return status;
  }
};

// The text is rewritten in place into a frame whose third byte is the opcode: INTOREC gives 0x83
// from the right bin and 0x80 from the left. Byte 7 must hold the sum of the new bytes.
TEST_F(WorkerTest, PseudoCommandsBecomeFramesByTheInputBin) {
  struct Case {
    const char* text;
    int input;
    std::uint8_t frame;
  };
  const Case cases[] = {
      {"INTOREC", robo::kPlaceRightBin, 0x83}, {"INTOREC", robo::kPlaceLeftBin, 0x80},
      {"RECTOUT", robo::kPlaceRightBin, 0x88}, {"RECTOUT", robo::kPlaceLeftBin, 0x87},
      {"INTOOUT", robo::kPlaceRightBin, 0x85}, {"INTOOUT", robo::kPlaceLeftBin, 0x82},
      {"MVTOINP", robo::kPlaceRightBin, 0x90}, {"MVTOINP", robo::kPlaceLeftBin, 0x8D},
      {"INTOPTR", robo::kPlaceRightBin, 0x84}, {"INTOPTR", robo::kPlaceLeftBin, 0x81},
  };
  robo::M().settings.driveDelay = 0;
  for (const Case& c : cases) {
    robo::M().inputBin = c.input;
    // The zeroed buffer ends the text, since the copy below leaves out the terminator.
    robo::Command command{};
    std::memcpy(command.data(), c.text, std::strlen(c.text));
    EXPECT_TRUE(robo::PreCommandProcess(command, Read(), robo::QueueId::Global)) << c.text;
    EXPECT_EQ(command[2], c.frame) << c.text << " from bin " << c.input;
    EXPECT_EQ(robo::FrameSum(command.data()), command[7]);
  }
}

TEST_F(WorkerTest, LoadingARecorderOpensItsTrayFirst) {
  robo::M().inputBin = robo::kPlaceRightBin;
  // The counter is static and may carry moves from earlier on, so only its growth is compared.
  const int before = FakeEngine::trayMoves;
  robo::Command command{};
  std::memcpy(command.data(), "INTOREC", 7);
  robo::PreCommandProcess(command, Read(), robo::QueueId::Global);
  EXPECT_GT(FakeEngine::trayMoves, before);
  EXPECT_EQ(robo::M().units[0].trayState, robo::kTrayOpenEmpty);
}

// From the right bin INTOPTR would normally become 0x84. With the accumulator on that same side,
// the frame for the left bin, 0x81, is expected.
TEST_F(WorkerTest, AccumulatedDiscMakesThePrinterLoadPickFromTheOtherBin) {
  if (!kPlus) GTEST_SKIP() << "no accumulator";
  robo::M().accumulator = true;
  robo::M().accumulatorSide = 1;
  robo::M().inputBin = robo::kPlaceRightBin;
  robo::M().alignmentPending = true;  // no printer check here
  robo::Command command{};
  std::memcpy(command.data(), "INTOPTR", 7);
  robo::PreCommandProcess(command, Read(), robo::QueueId::Global);
  EXPECT_EQ(command[2], 0x81);
}

// Two printed copies a round: the bottom recorder's disc is parked in the
// left bin while the top one's prints, and swapped onto the input bin
// before its own print. The next round's blanks must leave that bin first,
// or a load would take the parked disc for one; the host may post those
// loads long after the print queue comes to the swap.
TEST_F(WorkerTest, AParkedDiscGoesOntoTheInputBinOnlyAfterTheNextRoundsLoads) {
  if (!kPlus) GTEST_SKIP() << "no accumulator";
  SetTimeScaleForTesting(1);  // the clock moves only by the module's own pauses
  SleepDrivenClock clock;
  ScopedClock installed(clock);
  // One real entry, so that a read index of 1 means it was taken and 0 that it waits to be taken
  // again.
  ASSERT_TRUE(robo::AppendPrnText("SWAPACC"));
  const struct {
    const char* what;
    std::function<void(robo::Module&)> state;
    bool swaps;
  } cases[] = {
      {"no load since it was parked", [](robo::Module&) {}, false},
      {"the next round's loads posted", [](robo::Module& m) { m.loadedSinceParking = true; }, true},
      {"the job ended", [](robo::Module& m) { m.jobRunning = false; }, true},
      {"the job aborted", [](robo::Module& m) { m.jobAborted = true; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard guard(robo::M().lock);
      robo::Module& m = robo::M();
      m.accumulator = true;
      m.accumulatorSide = 0;  // the left bin
      m.loadedSinceParking = false;
      m.jobRunning = true;
      m.jobAborted = false;
      // Applied last, over the same starting state, so that each case differs from the first in a
      // single flag.
      c.state(m);
      m.prn.read = 1;  // the worker took the swap
    }
    const std::int64_t start = clock.now;
    robo::Command command{};
    std::memcpy(command.data(), "SWAPACC", 7);
    // False means there is nothing to send now. The swap is then put back by moving the read index
    // from 1 to 0, after a pause that keeps the worker from spinning on it.
    EXPECT_EQ(robo::PreCommandProcess(command, robo::UnitStatus{}, robo::QueueId::Prn), c.swaps);
    if (c.swaps) {
      EXPECT_EQ(command[2], robot::kMoveLeftBinToRightBin);
      EXPECT_EQ(robo::M().prn.read, 1);
    } else {
      EXPECT_EQ(robo::M().prn.read, 0) << "taken again later, after the loads";
      EXPECT_GT(clock.now, start) << "and not at once";
    }
  }
}

// The number counts tenths of a second: PAUS30 is 3000 nominal ms, shortened by the test's time
// scale. A missing number or a zero is only checked for sending nothing.
TEST_F(WorkerTest, PausesWaitTheirTenthsOfASecondAndSendNothing) {
  for (const char* text : {"PAUS30", "PAUS", "PAUS0"}) {
    robo::Command command{};
    std::memcpy(command.data(), text, std::strlen(text));
    const std::int64_t start = Clock::Instance().NowMs();
    EXPECT_FALSE(robo::PreCommandProcess(command, Read(), robo::QueueId::Global));
    if (std::string(text) == "PAUS30") {
      EXPECT_GE(Clock::Instance().NowMs() - start, ScaledMs(3000));
    }
  }
}

TEST_F(WorkerTest, AFrameTheUnitDidNotTakeIsSentAgain) {
  int lost = 1;
  robot.OnCommand([&lost](FakeRobotState& s, std::uint8_t op) {
    // Returning before lastOpcode is set leaves the unit reporting its former opcode, which is how
    // the worker can tell that the frame did not arrive.
    if (op == 0x8B && lost-- > 0) return;  // the driver lost it
    s.lastOpcode = op;
  });
  EXPECT_EQ(RunMove(0x8B), 1);
  const auto ops = robot.Opcodes();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 0x8B), 2);
}

TEST_F(WorkerTest, ACommandHeldWhileTheCartridgeChangeWentOutIsSentAfterIt) {
  ScriptedAnswers answers;
  answers.ExpectMessage("is LOW on ink", 0);
  answers.ExpectMessage("install the new cartridge", 0);
  bool lowSeen = false;
  robot.OnCommand([&lowSeen](FakeRobotState& s, std::uint8_t op) {
    if (op == 0x8B && !lowSeen) {
      lowSeen = true;
      s.error = 0x10;  // the ink ran low before the move was taken
      s.inkLow = 2;
      return;
    }
    if (op == 0x02) s.error = 0;
    s.lastOpcode = op;
  });
  EXPECT_EQ(RunMove(0x8B), 1);
  const auto ops = robot.Opcodes();
  const auto change = std::find(ops.begin(), ops.end(), robot::kChangeCartridge);
  ASSERT_NE(change, ops.end());
  // The search starts at the cartridge change, so the first, untaken 0x8B does not count.
  EXPECT_NE(std::find(change, ops.end(), 0x8B), ops.end()) << "the held move follows the change";
}

// 0x8B is queued before the notice and 0x8A after it, and only the second may reach the robot. The
// kill flag must be down again at the end, or it could hit later entries.
TEST_F(WorkerTest, TheEndOfARecordingDropsOnlyWhatWasQueuedBeforeIt) {
  robo::M().busy = true;  // the worker of the last burst has not ended yet
  robo::AppendGlobalFrame(0x8B);
  robo::M().lastOpcodeSent = 0x83;
  robo::JobBeginsOrEnds(1, 4);
  robo::AppendGlobalFrame(0x8A);  // posted after the notice
  robo::AppendGlobalText("DONE:0");
  robo::M().units[0].moveState = robo::kMovesQueued;
  // No real worker stands behind the flag, so it is lowered by hand before one is started.
  robo::M().busy = false;
  robo::StartWorker();
  EXPECT_EQ(WaitForMove(1004), 1);
  const auto ops = robot.Opcodes();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 0x8B), 0) << "queued before the recording ended";
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 0x8A), 1);
  EXPECT_FALSE(robo::M().killMainQueue);
}

TEST_F(WorkerTest, AMoveCutShortByAnAbortIsNotReportedAsMovingAfterwards) {
  robo::AppendGlobalFrame(0x8B);
  robo::AppendGlobalText("DONE:0");
  robo::M().units[0].moveState = robo::kMovesQueued;
  robo::M().jobAborted = true;
  robo::StartWorker();
  // Waits for the worker itself to end, so that the question below comes after everything it had
  // to do.
  ASSERT_TRUE(RunEventsUntil([] { return !robo::M().busy.load(); }));
  // However late the host asks, the move it posted is over.
  EXPECT_EQ(QzRobo_CheckMoveDisc(1004), 4);
  const auto ops = robot.Opcodes();
  EXPECT_EQ(std::count(ops.begin(), ops.end(), 0x8B), 0) << "an aborted job sends nothing more";
}

// The worker's pace, on a clock that moves on only by the worker's waits.
class WorkerPaceTest : public WorkerTest {
protected:
  // Runs after the base constructor and so replaces its fast scale: nominal and clock milliseconds
  // are the same here.
  WorkerPaceTest() { SetTimeScaleForTesting(1); }
  SleepDrivenClock clock;
  // Declared after the clock it installs, so it is destroyed first and the clock is never in use
  // once gone.
  ScopedClock installed{clock};
};

// A status read that takes the given time on the clock and notes when it ended.
class SlowReads : public robo::RobotChannel {
public:
  SlowReads(FakeRobot& robot, SleepDrivenClock& clock, std::int64_t readMs) : robot_(robot), clock_(clock), readMs_(readMs) {
    robo::SetChannelForTesting(this);
  }
  ~SlowReads() override { robo::SetChannelForTesting(&robot_); }
  std::unique_ptr<robo::RawDocument> StartDocument(const std::string& printer, const std::string& name) override {
    return robot_.StartDocument(printer, name);
  }
  Step PrimeAndRead(const std::string& printer, const std::string& value, void* buffer, std::size_t size,
                    std::size_t* length, unsigned long* error) override {
    clock_.now += readMs_;
    const Step step = robot_.PrimeAndRead(printer, value, buffer, size, length, error);
    std::lock_guard guard(lock_);
    ends_.push_back(clock_.NowMs());
    // The change follows the read, so the sixth answer still says busy and the seventh is the
    // first idle one.
    if (ends_.size() == kBusyReads) robot_.Change([](FakeRobotState& s) { s.state = 'I'; });
    return step;
  }
  std::vector<robo::LocalPrinter> LocalPrinters() override { return robot_.LocalPrinters(); }
  std::string DriverDirectory() override { return robot_.DriverDirectory(); }
  std::vector<std::int64_t> Ends() {
    std::lock_guard guard(lock_);
    return ends_;
  }

  // The robot is busy until this read, then idle.
  static constexpr std::size_t kBusyReads = 6;

private:
  FakeRobot& robot_;
  SleepDrivenClock& clock_;
  const std::int64_t readMs_;
  std::mutex lock_;
  std::vector<std::int64_t> ends_;
};

// Only pauses and sent frames take time. The last case adds up to 500 + 0 + 0 + 500 = 1000 ms.
TEST_F(WorkerPaceTest, EntriesThatMoveNothingCostNoCycleOfTheirOwn) {
  struct Case {
    std::vector<const char*> texts;  // "" stands for the frame 0x8B
    std::int64_t nominalMs;
  };
  const Case cases[] = {
      {{"PAUS0", "PAUS0", "PAUS0", "DONE:0"}, 0},
      {{"PAUS5", "DONE:0"}, 500},  // the pause's own wait
      {{"", "DONE:0"}, 500},       // a sent frame: the unit has its half second
      {{"", "PAUS0", "PAUS0", "", "DONE:0"}, 1000},
  };
  for (const Case& c : cases) {
    for (const char* text : c.texts) {
      if (*text) robo::AppendGlobalText(text);
      else robo::AppendGlobalFrame(0x8B);
    }
    robo::M().units[0].moveState = robo::kMovesQueued;
    const std::int64_t start = clock.NowMs();
    robo::StartWorker();
    ASSERT_EQ(WaitForMove(1004), 1);
    EXPECT_EQ(clock.NowMs() - start, c.nominalMs) << c.texts.size() << " entries, the first " << c.texts[0];
    // The next case must not append entries while this worker is still running.
    ASSERT_TRUE(robo::JoinWorker(clock.NowMs() + 1000));
  }
}

// The wait makes up for the read: 300 ms of reading leave 200 ms to wait. A fixed half second
// after each read would put the ends 800 ms apart.
TEST_F(WorkerPaceTest, AWatchingCycleComesRoundEveryHalfSecondHoweverLongItsReadTakes) {
  robot.Change([](FakeRobotState& s) { s.state = 'B'; });
  SlowReads reads(robot, clock, 300);
  robo::AppendGlobalFrame(0x8B);
  robo::AppendGlobalText("DONE:0");
  robo::M().units[0].moveState = robo::kMovesQueued;
  robo::StartWorker();
  ASSERT_EQ(WaitForMove(1004), 1);
  // The worker still reads through this channel until it ends.
  ASSERT_TRUE(robo::JoinWorker(clock.NowMs() + 1000));
  const std::vector<std::int64_t> ends = reads.Ends();
  // The loop below indexes the first six ends, so they have to exist.
  ASSERT_GE(ends.size(), SlowReads::kBusyReads);
  for (std::size_t i = 1; i < SlowReads::kBusyReads; ++i) EXPECT_EQ(ends[i] - ends[i - 1], 500) << "read " << i;
}

}  // namespace
}  // namespace velto::testing
