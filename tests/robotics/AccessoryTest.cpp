// The auto-loader accessory in the module: its pipes, its frames, the
// expansion of its pseudo-commands, the check after a frame, its error
// handling and the job's start with it, against a fake accessory and a
// fake robot.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>
#include <thread>

#include "EventWait.h"
#include "FakeAccessory.h"
#include "RoboSession.h"
#include "ScriptedAnswers.h"
#include "TestClocks.h"
#include "robotics/Accessory.h"
#include "robotics/AccessoryDialogs.h"
#include "robotics/AccessoryQueue.h"
#include "robotics/Commands.h"
#include "robotics/Module.h"
#include "robotics/Messages.h"
#include "robotics/Queues.h"
#include "robotics/Waits.h"

namespace velto::testing {
namespace {

using robo::kPlus;
using namespace velto::accessory;

// Takes ints so that values above 0x7F can be listed without casts. The string is built byte by
// byte and so keeps zero bytes, which a frame has in its unused places and at which a plain
// literal would end.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

// The accessory's routines alone: the module knows the accessory's device.
class AccessoryIo : public RoboTest {
protected:
  // No session is started here: the two fields are set by hand so that the accessory routines can
  // be called directly and reach the fake by its device path.
  AccessoryIo() {
    robo::M().accessoryPresent = true;
    robo::M().accessory.devicePath = FakeAccessory::kDevicePath;
  }
  FakeAccessory accessory;
};

TEST_F(AccessoryIo, AStatusIsTakenWhenItIsWholeMarkedAndSummed) {
  robo::AccessoryStatus status;
  // The fake spoils its next two blocks, so one call of the reader costs three reads: wrong,
  // wrong, right.
  accessory.Change([](FakeAccessoryState& s) { s.badSums = 2; });
  ASSERT_TRUE(robo::ReadAccessoryStatus(status));
  EXPECT_EQ(accessory.StatusReads(), 3) << "two blocks with a wrong sum are read again";
  EXPECT_EQ(accessory.PipesOpened().size(), 0u) << "reads are counted apart from writes";
}

TEST_F(AccessoryIo, AStableStatusIsTwoNonBusyOnesInARow) {
  struct Case {
    const char* states;
    int reads;
  };
  // One busy status between two idle ones starts the count again.
  for (const Case& c : {Case{"", 2}, Case{"B", 3}, Case{"IBI", 4}, Case{"BBIB", 6}}) {
    accessory.Change([&](FakeAccessoryState& s) { s.nextStates = c.states; });
    // The read counter runs on through all the cases, so each case is measured as a difference.
    const int before = accessory.StatusReads();
    robo::AccessoryStatus status;
    ASSERT_TRUE(robo::QBNTopReadStatus(status)) << c.states;
    EXPECT_EQ(accessory.StatusReads() - before, c.reads) << c.states;
  }
}

TEST_F(AccessoryIo, AFrameIsWrittenWithinThreeTries) {
  const robot::CommandFrame frame = robo::BuildMoveTo('A');
  for (int failures : {0, 2, 3}) {
    // The number of writes still to fail. With 2 the third try gets through; with 3 the tries are
    // used up just as the failures are, and the call reports false.
    accessory.Change([&](FakeAccessoryState& s) { s.failedWrites = failures; });
    const std::size_t before = accessory.PipesOpened().size();
    EXPECT_EQ(robo::QBNTopWriteData(FakeAccessory::kDevicePath, frame.data(), frame.size()), failures < 3);
    const auto opened = accessory.PipesOpened();
    // A failed try closes the matter for its pipe: 0 failures cost one open and 2 cost three,
    // while 3 also cost three because no fourth try is made.
    EXPECT_EQ(opened.size() - before, static_cast<std::size_t>(std::min(failures + 1, 3)))
        << "one open per try";
    EXPECT_EQ(opened.back(), std::string(FakeAccessory::kDevicePath) + "\\PIPE00");
  }
}

TEST_F(AccessoryIo, FramesAreKeptWithTheAccessoryLeadAndWrittenWithTheUnitLead) {
  const auto bytes = [](const robot::CommandFrame& f) { return std::string(f.begin(), f.end()); };
  // The last byte is the low byte of the sum over the frame as it goes out, with lead 0x1B and not
  // the 0xFF kept here: 0x1B + 0x04 + 0x91 + 0x33 + 0x42 = 0x125, so 0x25. The lead can therefore
  // be exchanged on writing without a new sum.
  EXPECT_EQ(bytes(robo::BuildBinToPosition('3', 'B')), Bytes({0xFF, 0x04, 0x91, '3', 'B', 0, 0, 0x25}));
  EXPECT_EQ(bytes(robo::BuildPositionToBin('C', '4')), Bytes({0xFF, 0x04, 0x90, 'C', '4', 0, 0, 0x26}));
  EXPECT_EQ(bytes(robo::BuildMoveTo('A')), Bytes({0xFF, 0x04, 0x81, 0, 'A', 0, 0, 0xE1}));
  // The frame goes in with lead 0xFF and must arrive with 0x1B, every other byte unchanged.
  ASSERT_TRUE(robo::QBNTopWrite(robo::BuildBinToPosition('3', 'B'), true));
  EXPECT_EQ(accessory.Frames().back(), Bytes({0x1B, 0x04, 0x91, '3', 'B', 0, 0, 0x25}));
  // Writing also notes the opcode and both places of the frame; PostCommandProcessAutoLoader later
  // compares the accessory's status with these three.
  EXPECT_EQ(robo::M().accessory.sentOpcode, 0x91);
  EXPECT_EQ(robo::M().accessory.sentFrom, '3');
  EXPECT_EQ(robo::M().accessory.sentTo, 'B');
}

TEST_F(AccessoryIo, AVerifiedWriteIsRepeatedUntilTheStatusShowsItPerformed) {
  int writes = 0;
  accessory.OnCommand([&](FakeAccessoryState& s, const std::uint8_t* frame) {
    // The first two frames are counted and otherwise ignored, so the status does not show the
    // carry and the module has to send it again. The third is performed, and the writing must stop
    // there.
    if (++writes >= 3) FakeAccessory::Perform(s, frame);
  });
  EXPECT_TRUE(robo::QBNTopWriteAndVerify(robo::BuildBinToPosition('2', 'A')));
  EXPECT_EQ(writes, 3);
}

// A held-back process: every look at the clock finds a minute gone.
class HeldBackClock : public SleepDrivenClock {
public:
  // Adds a minute per call to the time the pauses have reached, so two calls in a row already
  // differ by more than a 60 s limit. The counter is mutable because reading the time is const in
  // the base class.
  std::int64_t NowMs() const override { return now.load() + (gone += 60000); }

private:
  mutable std::atomic<std::int64_t> gone{0};
};

// Each bounded wait of the accessory, in a state it never leaves, with the
// nominal time its own pauses reach before it gives up, and the status
// reads and frames it takes meanwhile.
struct GivenUpWait {
  const char* name;
  std::function<void(FakeAccessory&)> arrange;
  // Gives true when the awaited state was reached. KillError's cases get this from the status it
  // was handed, so false means given up in every case.
  std::function<bool()> wait;
  std::int64_t pausedMs;
  int reads;
  std::size_t frames;
};

// The status a caller of KillError holds already: idle, but with an error. It stands for the first
// look, which is why KillError begins with a frame and not with a read.
robo::AccessoryStatus IdleWithError() {
  robo::AccessoryStatus status;
  status.bytes[kStateAt] = kIdle;
  status.bytes[kErrorAt] = kErrorDropped;
  return status;
}

const std::vector<GivenUpWait>& GivenUpWaits() {
  // Looks are counted from the limits. The verify is the least plain: a look pauses 200 + 1000 +
  // 200 = 1400 ms, 42 looks make 58.8 s and are still under 60 s, so a 43rd runs and ends at 60.2
  // s. Its two stable statuses take two reads each, hence 43 * 4 reads, and one frame per look.
  static const std::vector<GivenUpWait> cases = {
      // A read is tried every 10 ms for 30 s.
      {"a read whose sum is always wrong", [](FakeAccessory& a) { a.Change([](FakeAccessoryState& s) { s.badSums = 1 << 30; }); },
       [] {
         // 30000 ms in pauses of 10 ms are 3000 pauses, with one read before the first and one
         // after each: 3001.
         robo::AccessoryStatus status;
         return robo::ReadAccessoryStatus(status);
       },
       30000, 3001, 0},
      // A stable status is looked for every 200 ms for 300 s...
      {"a stable status of a busy accessory", [](FakeAccessory& a) { a.Change([](FakeAccessoryState& s) { s.state = kBusy; }); },
       [] {
         // 300000 ms in pauses of 200 ms are 1500 pauses, and so 1501 reads that all find it busy.
         robo::AccessoryStatus status;
         return robo::QBNTopReadStatus(status);
       },
       300000, 1501, 0},
      // ...and the 30 s each of its reads tries count against those 300 s.
      {"a stable status of a silent accessory", [](FakeAccessory& a) { a.Change([](FakeAccessoryState& s) { s.silent = true; }); },
       [] {
         // A read that fails costs 30000 ms and the pause after it 200 ms. Nine such rounds make
         // 271.8 s, under the limit, so a tenth read is begun; it ends at 301.8 s and no pause
         // follows. Each of the ten takes 3001 tries.
         robo::AccessoryStatus status;
         return robo::QBNTopReadStatus(status);
       },
       9 * 30200 + 30000, 10 * 3001, 0},
      // A look of the verify: a stable status (200 ms), the frame, 1 s, a
      // stable status again (200 ms); at most 60 s.
      {"a verified write the accessory never performs",
       [](FakeAccessory& a) { a.OnCommand([](FakeAccessoryState& s, const std::uint8_t*) { s.lastCommand = kOpMoveTo; }); },
       [] { return robo::QBNTopWriteAndVerify(robo::BuildBinToPosition('2', 'A')); }, 43 * 1400, 43 * 4, 43},
      // The error is cleared every 200 ms for 10 s...
      {"an error that does not clear",
       [](FakeAccessory& a) {
         a.Change([](FakeAccessoryState& s) { s.error = kErrorDropped; });
         // The handler takes the place of the fake's own performing, so the clearing frames are
         // received and counted but the error stays.
         a.OnCommand([](FakeAccessoryState&, const std::uint8_t*) {});
       },
       [] {
         // One round is a frame, a pause of 200 ms and a read, so 10 s hold 50 rounds with 50
         // frames and 50 reads. The status is passed by reference and holds the last read
         // afterwards.
         robo::AccessoryStatus status = IdleWithError();
         robo::KillError(status);
         return status.IdleWithoutError();
       },
       10000, 50, 50},
      // ...and a read that finds no status counts its 30 s.
      {"an error on a silent accessory", [](FakeAccessory& a) { a.Change([](FakeAccessoryState& s) { s.silent = true; }); },
       [] {
         // One round is enough here: the frame, 200 ms, then a read that tries for 30 s. The 30.2
         // s are past the limit of 10 s, so no second frame is sent.
         robo::AccessoryStatus status = IdleWithError();
         robo::KillError(status);
         return status.IdleWithoutError();
       },
       30200, 3001, 1},
  };
  return cases;
}

// A limit counts the module's own pauses, not the clock: on a clock only
// those pauses move each wait gives up at its limit, and on a machine that
// holds the process back it takes the same looks (a deadline would end it
// after the first).
TEST_F(AccessoryIo, EachWaitGivesUpAfterItsLimitInLooksHoweverSlowTheMachine) {
  // Nominal and counted milliseconds must be the same, or the pauses would not add up to pausedMs.
  // The test still runs quickly because its clocks advance on a pause instead of sleeping.
  SetTimeScaleForTesting(1);
  for (const GivenUpWait& c : GivenUpWaits()) {
    for (const bool heldBack : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (heldBack ? ", held back" : ""));
      // A new fake per run starts with its counts at zero and without the arrangement of the run
      // before. It is the one the module reaches while it lives, although the fixture has its own.
      FakeAccessory fresh;
      c.arrange(fresh);
      SleepDrivenClock idle;
      HeldBackClock slow;
      SleepDrivenClock& clock = heldBack ? slow : idle;
      // Declared after both clocks, so that it is taken out again before the clock it points the
      // module to is destroyed.
      ScopedClock installed(clock);
      const std::int64_t start = idle.now;
      EXPECT_FALSE(c.wait());
      // The total is checked on the idle clock alone, since that one does not move while the slow
      // clock is installed. Reads and frames are compared for both, which shows that the slow
      // clock changed nothing.
      if (!heldBack) {
        EXPECT_EQ(idle.now - start, c.pausedMs);
      }
      EXPECT_EQ(fresh.StatusReads(), c.reads);
      EXPECT_EQ(fresh.Frames().size(), c.frames);
    }
  }
}

// A clock that only the module's pauses move, raising a flag once 5 s have gone.
class FlagRaisingClock : public SleepDrivenClock {
public:
  explicit FlagRaisingClock(std::atomic<bool>& flag) : flag_(flag) {}
  void SleepRealMs(std::int64_t ms) override {
    // The base class moves the time first, so the pause that reaches the mark raises the flag
    // itself and the module finds it raised on returning from that pause.
    SleepDrivenClock::SleepRealMs(ms);
    if (now >= kRaisedAt) flag_ = true;
  }
  // The first number has to be the time the base clock starts from, and the 5000 must stay below
  // the shortest limit in the table (10 s), or a wait would give up by itself before the flag is
  // raised.
  static constexpr std::int64_t kRaisedAt = 1'000'000 + 5000;

private:
  std::atomic<bool>& flag_;
};

// End's stop flag ends every wait at once, wherever it waits; a job abort
// ends the worker's waits within the look under way (a verify's second
// of waiting after its frame is the longest).
TEST_F(AccessoryIo, EndAndAJobAbortEndEachWaitAtOnce) {
  SetTimeScaleForTesting(1);
  for (const GivenUpWait& c : GivenUpWaits()) {
    for (const bool end : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (end ? ", End" : ", the job's abort"));
      FakeAccessory fresh;
      c.arrange(fresh);
      // The pass before left its flag raised. With it still set the wait would end before any
      // pause, the clock would stay short of the mark, and the difference checked below would be
      // negative and pass without having tested anything.
      robo::M().stop = false;
      robo::M().jobAborted = false;
      FlagRaisingClock clock(end ? robo::M().stop : robo::M().jobAborted);
      ScopedClock installed(clock);
      // Starts as true so that the check for false fails unless the wait has really run and
      // reported giving up.
      bool waited = true;
      if (end) {
        waited = c.wait();
      } else {
        std::thread worker([&] { waited = c.wait(); });  // the abort ends the worker's waits, not the dialogs'
        worker.join();
      }
      EXPECT_FALSE(waited);
      // The verify shows the difference between the bounds. Its fourth look begins at 4.2 s,
      // writes at 4.4 s and would pause until 5.4 s, so the flag comes in the middle of that
      // second. End must leave at the mark itself, which needs the long pause cut into slices; an
      // abort may let the second run out.
      EXPECT_LE(clock.now - FlagRaisingClock::kRaisedAt, end ? 0 : 1000);
    }
  }
  // The stop flag needs no reset here, because the last pass was the abort's and set it to false
  // at its start.
  robo::M().jobAborted = false;
}

TEST_F(AccessoryIo, DetectionTellsThePublisherTypeUntilTheAccessoryTakesIt) {
  struct Case {
    bool ninetyByteUnit;
    bool takes;
    std::uint8_t type;
    std::size_t frames;
  };
  // The 90-byte unit is told as '1', the other as '2'. The third accessory never takes the type:
  // the frame is sent five times and then given up, yet the accessory still counts as present.
  for (const Case& c : {Case{true, true, '1', 1}, Case{false, true, '2', 1}, Case{false, false, '2', 5}}) {
    FakeAccessory fresh;
    fresh.OnCommand([&](FakeAccessoryState& s, const std::uint8_t* frame) {
      if (c.takes) FakeAccessory::Perform(s, frame);
    });
    robo::DetectAccessory(c.ninetyByteUnit);
    EXPECT_TRUE(robo::AccessoryPresent());
    ASSERT_EQ(fresh.Frames().size(), c.frames);
    // The type is the fourth byte and part of the sum: for '1' it is 0x1B + 4 + 4 + 0x31 = 0x54.
    EXPECT_EQ(fresh.Frames().front(), Bytes({0x1B, 0x04, 0x04, c.type, 0, 0, 0, (0x1B + 4 + 4 + c.type) & 0xFF}));
  }
  // The fresh fakes are gone by now, so the module finds the fixture's own again, which plays an
  // absent device.
  accessory.Change([](FakeAccessoryState& s) { s.present = false; });
  robo::DetectAccessory(false);
  EXPECT_FALSE(robo::AccessoryPresent());
}

TEST(AccessoryFirmware, TheNoticeComparesTheFirstThirdAndFourthCharacters) {
  // The three characters are read as one number, skipping the dot: "1.16" gives 116, below 117,
  // and "2.01b" gives 201 with the letter ignored. "1.1" has no fourth character, so it is no
  // number and brings no notice although it is the older version.
  EXPECT_TRUE(robo::FirmwareBelow("1.16", 117));
  EXPECT_FALSE(robo::FirmwareBelow("1.17", 117));
  EXPECT_FALSE(robo::FirmwareBelow("2.01b", 117));
  EXPECT_TRUE(robo::FirmwareBelow("1.26", 127));
  EXPECT_FALSE(robo::FirmwareBelow("MCP 2.13", 117)) << "not a number: no notice";
  EXPECT_FALSE(robo::FirmwareBelow("1.1", 117));
}

// A module started with the accessory present, calibrated and used before.
class AccessorySession : public RoboSession {
protected:
  void SetUp() override {
    // Must be set before Start, which looks at the firmware: 130 is above both limits of the
    // notice, so no modal dialog holds up the start.
    robot.Change([](FakeRobotState& s) { s.firmware = "1.30.0"; });
    // Without this entry the start would open the calibration dialogs and wait there for an
    // operator; the next one keeps the first-use notice out of the job starts.
    SetIni("QBNCalibrated", "1");
    SetIni("QBNWarnedFirstUse", "1");
    ASSERT_GT(Start(), 0);
    robo::M().settings.useQbnTop = 1;
  }

  // Entries of the GLOBAL queue from an index on, as the log names them.
  static std::vector<std::string> Entries(int from) {
    std::vector<std::string> out;
    const robo::Queue& q = robo::M().global;
    for (int i = from; i < q.count; ++i) {
      const auto* e = q.entries[static_cast<std::size_t>(i)].data();
      // Text has to be ruled out first, since the other two branches read the bytes as a frame. An
      // accessory frame is reduced to opcode, from and to; a publisher frame to the name of its
      // opcode.
      if (robo::IsTextEntry(e)) out.push_back(robo::EntryText(e));
      else if (e[0] == robot::kAccessoryLead) out.push_back(Bytes({e[2], e[3], e[4]}));
      else out.push_back(robo::CommandName(e[2]));
    }
    return out;
  }

  FakeAccessory accessory;
  // The module ends (its worker joined) while the fake accessory is still
  // there, and the error dialog a test left up closes before the next test.
  struct EndsFirst {
    // As the last member this is destroyed first, before the fake accessory above it and before
    // the base class with the fake robot. The events are run afterwards because the dialog closes
    // through the event loop.
    ~EndsFirst() {
      char state[23];
      QzRobo_End(state);
      RunEventsUntil([] { return !robo::AccessoryErrorShown(); });
    }
  } endsFirst;
};

TEST_F(AccessorySession, InitFindsTheAccessoryAndRejectsIntoTheLeftBin) {
  EXPECT_TRUE(robo::AccessoryPresent());
  EXPECT_EQ(Ini("UseQBNTop"), "1") << "written when missing";
  const auto opcodes = robot.Opcodes();
  EXPECT_NE(std::find(opcodes.begin(), opcodes.end(), robot::kOpAccessoryNotice), opcodes.end());
  // Both the frame kept for rejects and the move that places a disc there must name the left bin;
  // changing just one would split the two ways a reject can go.
  EXPECT_EQ(robo::M().rejectFrame[2], robot::kMovePrinterToLeftBin);
  EXPECT_EQ(robo::M().rejectPlaceMove[2], robot::kMoveToLeftBin);
  EXPECT_EQ(accessory.State().publisherType, kPlus ? '2' : '1') << "the DUO answers the 90-byte block";
}

TEST_F(AccessorySession, PseudoCommandsExpandRightAfterThemselves) {
  struct Case {
    const char* text;
    // Indexes 0, 1 and 2 stand for the bins '3', '2' and '1'. At 3 the bins are used up and the
    // expansion is the publisher's own load command instead of a carry.
    int index;      // the input bin index
    char rowOut;    // the output bin stored for the recorders and the printer
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"_MIN_TD", 0, 0, {"_OPENTD", "UNHOOK_PICKER", Bytes({0x91, '3', 'B'})}},
      {"_MIN_TD", 3, 0, {"INTOREC"}},
      {"_MIN_BD", 1, 0, {"_OPENBD", "_CLOSTD", "UNHOOK_PICKER", Bytes({0x91, '2', 'C'})}},
      {"_MIN_BD", 3, 0, {"INTOBRC"}},
      {"_MIN_PT", 2, 0, {"MOVE_PRINTER_TRAY_OUT", Bytes({0x91, '1', 'A'}), "MOVE_PRINTER_TRAY_IN"}},
      {"_MIN_PT", 3, 0, {"INTOPTR"}},
      {"_TD_OUT", 0, '3', {"_OPENTD", Bytes({0x90, 'B', '3'})}},
      {"_BD_OUT", 0, 0, {"_OPENBD", "_CLOSTD", Bytes({0x90, 'C', '4'})}},  // no bin stored: '4'
      {"_PR_OUT", 0, '2', {Bytes({0x90, 'A', '2'}), "MOVE_PRINTER_TRAY_IN"}},
  };
  // The module takes busy for a running worker and starts none, so the entries stay in the queue
  // for the test to look at.
  robo::M().busy = true;  // no worker
  for (const Case& c : cases) {
    robo::ClearQueues();
    {
      std::lock_guard guard(robo::M().lock);
      robo::M().accessory.inputIndex = c.index;
      // Every row gets the same bin, so the result does not depend on which recorder a
      // pseudo-command means.
      robo::M().accessory.rowOutputBin.fill(c.rowOut);
      robo::M().accessory.printerOutputBin = c.rowOut;
    }
    robo::AppendGlobalText(c.text);
    // A marker behind the pseudo-command. It has to end up after the expansion, which tells
    // inserting right behind the command from appending at the end of the queue.
    robo::AppendGlobalText("DONE:0");
    robo::Command command;
    robo::QueueId from;
    // Takes the pseudo-command from index 0 as the worker would. The expansion goes in at the read
    // position, index 1, which is where the comparison below begins.
    ASSERT_TRUE(robo::TakeNext(command, from));
    EXPECT_FALSE(robo::PreCommandProcessAutoLoader(command, from)) << "a pseudo-command is never sent";
    std::vector<std::string> expected = c.entries;
    expected.push_back("DONE:0");
    EXPECT_EQ(Entries(1), expected) << c.text << " at index " << c.index;
  }
  robo::M().busy = false;
}

TEST_F(AccessorySession, TheCheckAfterAFrameComparesWhatTheAccessoryPerformed) {
  struct Case {
    std::uint8_t sent[3];
    std::uint8_t last, position, from, to;
    int result;
  };
  // A carry has to match in command and both bins. A move has no from and to in the status: the
  // fourth case passes with to left at 0 although 'A' was sent, so what counts there is where the
  // arm stands.
  const Case cases[] = {
      {{0x91, '3', 'B'}, 0x91, 'B', '3', 'B', 0},
      {{0x91, '3', 'B'}, 0x90, 'B', '3', 'B', 1},  // another command
      {{0x91, '3', 'B'}, 0x91, 'B', '2', 'B', 1},  // another bin
      {{0x81, 0, 'A'}, 0x81, 'A', 0, 0, 0},
      {{0x81, 0, 'A'}, 0x81, '2', 0, 0, 1},        // the arm stands elsewhere
  };
  for (const Case& c : cases) {
    robo::M().accessory.sentOpcode = c.sent[0];
    robo::M().accessory.sentFrom = c.sent[1];
    robo::M().accessory.sentTo = c.sent[2];
    robo::AccessoryStatus status;
    status.bytes[kLastCommandAt] = c.last;
    status.bytes[kPositionAt] = c.position;
    status.bytes[kFromAt] = c.from;
    status.bytes[kToAt] = c.to;
    EXPECT_EQ(robo::PostCommandProcessAutoLoader(status), c.result) << int(c.sent[0]) << " " << int(c.last);
  }
}

TEST_F(AccessorySession, ACarryIntoARecorderClosesItsTrayAndNotesTheDiscsBins) {
  const int top = robo::M().currentRow;
  // With index 1 the disc comes from bin '2' and will go back into '3', the bin that was emptied
  // before it. Index 0 has no such bin and uses '4'.
  robo::M().accessory.inputIndex = 1;
  robo::M().accessory.sentOpcode = 0x91;
  robo::M().accessory.sentFrom = '2';
  robo::M().accessory.sentTo = 'B';
  // The position is left unset: the carry is accepted on its command and bins alone.
  robo::AccessoryStatus status;
  status.bytes[kLastCommandAt] = 0x91;
  status.bytes[kFromAt] = '2';
  status.bytes[kToAt] = 'B';
  ASSERT_EQ(robo::PostCommandProcessAutoLoader(status), 0);
  EXPECT_EQ(robo::M().units[static_cast<std::size_t>(top)].trayState, robo::kTrayClosedDisc);
  EXPECT_EQ(robo::M().accessory.rowOutputBin[static_cast<std::size_t>(top)], '3') << "\"4321\"[1]";
  EXPECT_EQ(robo::M().accessory.rowInputBin[static_cast<std::size_t>(top)], '2') << "\"321\"[1]";

  // And out again into its bin: the tray closes empty.
  robo::M().accessory.sentOpcode = 0x90;
  robo::M().accessory.sentFrom = 'B';
  robo::M().accessory.sentTo = '3';
  status.bytes[kLastCommandAt] = 0x90;
  status.bytes[kFromAt] = 'B';
  status.bytes[kToAt] = '3';
  // The first half left the tray closed with a disc. For the unload it has to stand open with one,
  // as it would after the open command that comes before the carry.
  robo::M().units[static_cast<std::size_t>(top)].trayState = robo::kTrayOpenDisc;
  ASSERT_EQ(robo::PostCommandProcessAutoLoader(status), 0);
  EXPECT_EQ(robo::M().units[static_cast<std::size_t>(top)].trayState, robo::kTrayClosedEmpty);
}

TEST_F(AccessorySession, EachErrorOfTheAccessoryHasItsMessage) {
  struct Case {
    char state;
    int error;
    char to;
    bool goesOn;
    int plusMessage, singleMessage;  // 0: none
  };
  // Error 1 is a dropped disc, and its message depends on where the disc was going: printer, upper
  // recorder, lower recorder or a bin. The other errors have one message each. Error 3 is none of
  // the known values, so it stops the carry without a message.
  const Case cases[] = {
      {'I', 0, 'B', true, 0, 0},       {'B', 0, 'B', false, 0, 0},      {'P', 0, 'B', false, 197, 200},
      {'I', 1, 'A', false, 201, 204},  {'I', 1, 'B', false, 209, 205},  {'I', 1, 'C', false, 211, 206},
      {'I', 1, '3', false, 199, 202},  {'I', 2, 'B', false, 212, 188},  {'I', 4, 'B', false, 198, 201},
      {'I', 8, 'B', false, 198, 201},  {'I', 32, 'B', false, 198, 201}, {'I', 64, 'B', false, 200, 203},
      {'I', 3, 'B', false, 0, 0},
  };
  for (const Case& c : cases) {
    // The id keeps the last message. Without the reset the cases that expect none would find the
    // one before them; the last case would still see that of error 64.
    robo::M().accessory.messageId = 0;
    robo::AccessoryStatus status;
    status.bytes[kStateAt] = static_cast<std::uint8_t>(c.state);
    status.bytes[kErrorAt] = static_cast<std::uint8_t>(c.error);
    status.bytes[kToAt] = static_cast<std::uint8_t>(c.to);
    bool goOn = false;
    EXPECT_EQ(robo::CheckAccessoryStatus(status, goOn, robo::QueueId::Global), c.goesOn) << c.state << c.error;
    // Set to true for each of these, though it comes in as false: the caller goes on with its
    // usual check. It is cleared when an empty bin has been replaced and the carry is to run
    // again.
    EXPECT_TRUE(goOn);
    EXPECT_EQ(robo::M().accessory.messageId, kPlus ? c.plusMessage : c.singleMessage) << c.state << c.error;
  }
  // The check itself just asks for the dialog, which appears when the event loop runs. The text is
  // that of error 64, since the last case raised no message of its own.
  EXPECT_TRUE(RunEventsUntil([] { return robo::AccessoryErrorShown(); }));
  EXPECT_EQ(robo::AccessoryErrorText(), robo::MessageText(kPlus ? 200 : 203));
}

TEST_F(AccessorySession, ANotPickedStreamLoadAbortsTheJobWithoutAMessage) {
  // In a stream job a disc that was not picked ends the job through the abort flag and leaves a
  // line in the log, where nobody has to answer a dialog.
  robo::M().streamJob = true;
  robo::AccessoryStatus status;
  status.bytes[kStateAt] = 'I';
  status.bytes[kErrorAt] = kErrorNotPicked;
  bool goOn = true;
  EXPECT_FALSE(robo::CheckAccessoryStatus(status, goOn, robo::QueueId::Global));
  EXPECT_TRUE(robo::M().jobAborted);
  EXPECT_EQ(robo::M().accessory.messageId, 0);
  EXPECT_NE(Log().find("Error: Not picked - no warning - Abort"), std::string::npos);
}

// The carry that found its bin empty was taken from GLOBAL index 3.
class EmptyBinTest : public AccessorySession {
protected:
  void SetUp() override {
    AccessorySession::SetUp();
    robo::M().busy = true;
    for (const char* text : {"_MIN_TD", "_OPENTD", "DONE:0"}) robo::AppendGlobalText(text);
    const robot::CommandFrame carry = robo::BuildBinToPosition('3', 'B');
    // Inserted at index 2, the carry pushes the marker to 3, giving _MIN_TD, _OPENTD, carry,
    // DONE:0. The read position of 3 then means that the carry has just been taken and the marker
    // is next.
    robo::QueueInsertAt(carry.data(), 2, carry.size());
    robo::M().global.read = 3;
  }
  // No worker is there to clear the flag, so it is taken back here, before the fixture's members
  // are destroyed and the module is ended.
  void TearDown() override { robo::M().busy = false; }

  // Reports the given bin as empty during a carry to the upper recorder. The flag is preset to
  // true, so that a test can tell whether the check cleared it.
  bool Empty(char bin, bool& goOn) {
    robo::AccessoryStatus status;
    status.bytes[kStateAt] = 'I';
    status.bytes[kErrorAt] = kErrorBinEmpty;
    status.bytes[kFromAt] = static_cast<std::uint8_t>(bin);
    status.bytes[kToAt] = 'B';
    goOn = true;
    return robo::CheckAccessoryStatus(status, goOn, robo::QueueId::Global);
  }
};

TEST_F(EmptyBinTest, TheNextBinServesAndTheFailedCarryRunsAgainFromIt) {
  bool goOn;
  // Bin '3' is the input at index 0, so the module may go on to '2'. True with the flag cleared
  // means handled, but there is no performed carry to check.
  ASSERT_TRUE(Empty('3', goOn));
  EXPECT_FALSE(goOn) << "the failed carry is not checked";
  EXPECT_EQ(robo::M().accessory.inputIndex, 1);
  EXPECT_EQ(robo::M().global.read, 2) << "stepped back onto the carry";
  // The carry is rewritten where it stands, with '2' for '3', and no second one is inserted.
  // Stepping the read position back is what makes the worker send it.
  EXPECT_EQ(Entries(2), (std::vector<std::string>{Bytes({0x91, '2', 'B'}), "DONE:0"}));
  // The accessory must be rid of its error before the carry is sent again.
  EXPECT_EQ(accessory.Opcodes().back(), kOpClearError);
}

TEST_F(EmptyBinTest, TheLastBinEmptyHandsTheLoadToThePublishersInput) {
  // Index 2 is bin '1', the last one, so no further bin can take over.
  robo::M().accessory.inputIndex = 2;
  bool goOn;
  ASSERT_TRUE(Empty('1', goOn));
  EXPECT_FALSE(goOn);
  EXPECT_EQ(robo::M().accessory.inputIndex, robo::kPublisherInput);
  // The publisher's load goes in at the read position, so it is the next to run. The failed carry
  // stays behind at index 2 and is not repeated.
  EXPECT_EQ(Entries(3), (std::vector<std::string>{"INTOREC", "DONE:0"}));
  EXPECT_EQ(robo::M().accessory.printerOutputBin, kPlus ? '1' : 0);
}

TEST_F(EmptyBinTest, AnEmptyBinThatIsNotTheInputIsReported) {
  bool goOn;
  // The input is bin '3' at this point. An empty '2' has no carry to be moved to another bin, so
  // the index stays and the operator is told.
  EXPECT_FALSE(Empty('2', goOn));
  EXPECT_EQ(robo::M().accessory.messageId, kPlus ? 212 : 188);
  EXPECT_EQ(robo::M().accessory.inputIndex, 0);
}

TEST_F(EmptyBinTest, AtTheHeadOfTheQueueTheErrorIsOnlyCleared) {
  // With a read position of 1 the carry would be the very first entry, with no pseudo-command
  // before it. The module then leaves queue and index as they are.
  robo::M().global.read = 1;
  bool goOn;
  EXPECT_TRUE(Empty('3', goOn));
  EXPECT_TRUE(goOn);
  EXPECT_EQ(robo::M().accessory.inputIndex, 0);
}

// What the moves post while the accessory is in use.
class AccessoryPostTest : public AccessorySession {
protected:
  void SetUp() override {
    AccessorySession::SetUp();
    // Keeps the posted entries in the queues, since no worker is started to take them.
    robo::M().busy = true;
  }
  void TearDown() override { robo::M().busy = false; }
  static std::vector<std::string> Prn() {
    std::vector<std::string> out;
    const robo::Queue& q = robo::M().prn;
    // Takes each entry as text without asking, so it suits just those jobs whose printer queue
    // holds no frames.
    for (int i = 0; i < q.count; ++i) out.push_back(robo::EntryText(q.entries[static_cast<std::size_t>(i)].data()));
    return out;
  }
};

TEST_F(AccessoryPostTest, LoadsAndUnloadsGoThroughTheAccessory) {
  const int top = robo::M().units[static_cast<std::size_t>(robo::M().currentRow)].unitId;
  ASSERT_EQ(QzRobo_PostMoveDisc(top, 100, 0, 2), 1);
  ASSERT_EQ(QzRobo_PostMoveDisc(top, 200, 0, 2), 1);
  ASSERT_EQ(QzRobo_PostMoveDisc(top, 300, 0, 2), 1);
  ASSERT_EQ(QzRobo_PostMoveDisc(top, 700, 0, 2), 1);
  const std::string done = "DONE:" + std::to_string(robo::M().currentRow);
  // Loading, unloading and taking a print out become pseudo-commands, while the reject (300) keeps
  // the publisher's own move into the left bin. Every move brings its own DONE entry with the row.
  EXPECT_EQ(Entries(0), (std::vector<std::string>{"_MIN_TD", done, "_TD_OUT", done, "MOVE_RECORDER_TO_LEFT_BIN",
                                                  done, "_PR_OUT", done}));
  // Once the accessory's bins are used up, loads are the publisher's again.
  robo::ClearQueues();
  robo::M().accessory.inputIndex = robo::kPublisherInput;
  ASSERT_EQ(QzRobo_PostMoveDisc(top, 100, 0, 2), 1);
  EXPECT_EQ(Entries(0).front(), "INTOREC");
  // Without UseQBNTop the accessory stays out of the job.
  robo::ClearQueues();
  robo::M().accessory.inputIndex = 0;
  robo::M().settings.useQbnTop = 0;
  ASSERT_EQ(QzRobo_PostMoveDisc(top, 100, 0, 2), 1);
  EXPECT_EQ(Entries(0).front(), "INTOREC");
}

TEST_F(AccessoryPostTest, APrintOnABlankTakesItFromTheAccessoryAndPutsItBack) {
  // The label must be a real print image of the format for this publisher, as the post is given
  // its path.
  const std::string label = data.Folder().Write("label.prn", robot::MakePrintImage(
      kPlus ? robot::PrnFormat::kTwoRecorder : robot::PrnFormat::kDuo, robot::PrintInk{3, {1, 2, 3, 4}}));
  std::string file = label;
  char buffer[512];
  // The call takes a writable character buffer, so the path is copied; it has to fit in 512
  // characters with its end mark.
  std::strcpy(buffer, file.c_str());
  const int top = robo::M().units[static_cast<std::size_t>(robo::M().currentRow)].unitId;
  ASSERT_EQ(QzRobo_PostMoveAndPrint(top, 1000, 0, buffer, "", 1), 1);
  EXPECT_EQ(Entries(0).front(), "_MIN_PT");
  const std::vector<std::string> prn = Prn();
  // The way out is queued for the printer, and it must replace the publisher's PRTOOUT: with both,
  // the disc would be taken out twice.
  EXPECT_NE(std::find(prn.begin(), prn.end(), "_PR_OUT"), prn.end());
  EXPECT_EQ(std::find(prn.begin(), prn.end(), "PRTOOUT"), prn.end());
}

// A job with the accessory, the worker running against both fakes.
TEST_F(AccessorySession, ALoadCarriesFromBinThreeAndTheUnloadIntoBinFour) {
  const int row = robo::M().currentRow;
  const int top = robo::M().units[static_cast<std::size_t>(row)].unitId;
  // The start has already sent frames, such as the one with the publisher type, so the job's
  // frames are counted from here.
  const std::size_t before = accessory.Frames().size();
  ASSERT_EQ(QzRobo_PostMoveDisc(top, 100, 0, 2), 1);
  ASSERT_EQ(WaitForMove(top), 1);
  ASSERT_EQ(QzRobo_PostMoveDisc(top, 200, 0, 2), 1);
  ASSERT_EQ(WaitForMove(top), 1);
  const auto frames = accessory.Frames();
  ASSERT_EQ(frames.size() - before, 2u) << Log();
  // Skips lead and length and keeps opcode, from and to. Index 0 feeds from '3' and returns the
  // disc into '4'.
  EXPECT_EQ(frames[before].substr(2, 3), Bytes({0x91, '3', 'B'}));
  EXPECT_EQ(frames[before + 1].substr(2, 3), Bytes({0x90, 'B', '4'}));
  const auto opcodes = robot.Opcodes();
  EXPECT_NE(std::find(opcodes.begin(), opcodes.end(), robot::kUnhookPicker), opcodes.end());
  EXPECT_EQ(robo::M().units[static_cast<std::size_t>(row)].trayState, robo::kTrayClosedEmpty);
  // The log writes the bytes in hexadecimal: '3' is 33 and 'B' is 42.
  EXPECT_NE(Log().find(">>Sent QBN CMD:  91, 33, 42,"), std::string::npos);
}

TEST_F(AccessorySession, ADropIntoTheTopRecorderShowsItsMessageUntilTheAccessoryIsClear) {
  const int top = robo::M().units[static_cast<std::size_t>(robo::M().currentRow)].unitId;
  accessory.OnCommand([](FakeAccessoryState& s, const std::uint8_t* frame) {
    // The carry is performed first, so the status shows the right command and places and the error
    // alone makes the difference.
    FakeAccessory::Perform(s, frame);
    if (frame[2] == kOpBinToPlace) s.error = kErrorDropped;
  });
  ASSERT_EQ(QzRobo_PostMoveDisc(top, 100, 0, 2), 1);
  ASSERT_TRUE(RunEventsUntil([] { return robo::AccessoryErrorShown(); }));
  EXPECT_EQ(robo::AccessoryErrorText(), robo::MessageText(kPlus ? 209 : 205));
  // The move is still under way while the message is up; it is finished, with 1, after the error
  // has gone.
  EXPECT_EQ(QzRobo_CheckMoveDisc(top), 2);
  // The operator places the disc and presses Pause: the accessory is clear.
  accessory.Change([](FakeAccessoryState& s) { s.error = 0; });
  EXPECT_EQ(WaitForMove(top), 1);
  EXPECT_TRUE(RunEventsUntil([] { return !robo::AccessoryErrorShown(); }));
}

// The worker waits for a stable status before the carry while the accessory
// stays busy (up to 300 s); End, or the job's abort, ends that wait at once.
TEST_F(AccessorySession, EndOrAnAbortEndsTheLongWaitForTheAccessory) {
  // The abort comes first because the module goes on after it. End leaves no module for a further
  // pass.
  for (const bool end : {false, true}) {
    // 300 s are 3 s of real time: longer than End waits for its threads.
    SetTimeScaleForTesting(0.01);
    robo::M().jobAborted = false;
    robo::M().stop = false;
    accessory.Change([](FakeAccessoryState& s) {
      s.state = 'I';
      s.nextStates.clear();
    });
    // The accessory answers idle once more (the worker's look before the
    // carry), then stays busy.
    robot.OnCommand([this](FakeRobotState& s, std::uint8_t op) {
      // This handler replaces the fake's own, so it has to note the opcode itself.
      s.lastOpcode = op;
      // In the expansion of the load the unhook is the last entry before the carry, so the
      // accessory turns busy just before the worker needs it.
      if (op == robot::kUnhookPicker)
        accessory.Change([](FakeAccessoryState& a) {
          a.nextStates = "I";
          a.state = 'B';
        });
    });
    const int top = robo::M().units[static_cast<std::size_t>(robo::M().currentRow)].unitId;
    ASSERT_EQ(QzRobo_PostMoveDisc(top, 100, 0, 2), 1);
    // The one idle answer has to be used up first, or the reads counted next could still belong to
    // the look before the carry.
    ASSERT_TRUE(RunEventsUntil([&] { return accessory.State().state == 'B' && accessory.State().nextStates.empty(); }));
    const int reads = accessory.StatusReads();
    // More than two further reads show that the worker is going round in its wait, and is not just
    // in a single look, when it is told to end.
    ASSERT_TRUE(RunEventsUntil([&] { return accessory.StatusReads() > reads + 2; })) << "waiting for a stable status";
    const std::int64_t start = robo::NowMs();
    if (end) {
      char state[23];
      QzRobo_End(state);
    } else {
      QzRobo_JobBeginsOrEnds(nullptr, 1, 3);
      EXPECT_EQ(WaitForMove(top), 4);
      // An abort returns without joining the worker, so its end is waited for here. End needs no
      // such wait.
      ASSERT_TRUE(RunEventsUntil([] { return !robo::M().busy; }));
    }
    EXPECT_FALSE(robo::M().busy) << (end ? "End" : "the abort") << " joined the worker";
    // End waits 15 s for its threads, and never less than a second of real
    // time: a wait that ran on would show past that (the 300 s are 3 s here).
    EXPECT_LT(robo::NowMs() - start, ScaledMs(15000) + 1000)
        << (end ? "End" : "the abort") << " waited for the accessory";
  }
}

TEST_F(AccessorySession, AJobStartAsksForTheInitialBinOnlyAfterAPause) {
  StoppedClock clock;  // "just now" stays now however slowly the machine runs
  ScopedClock installed(clock);
  ScriptedAnswers answers;
  robo::M().accessory.inputIndex = 2;
  robo::M().accessory.lastJobEndMs = robo::NowMs();
  robo::AccessoryJobStartChecks();  // the last job ended just now: nothing asked
  EXPECT_EQ(answers.Asked(), 0);
  // Six seconds, scaled like the module's own times, are enough of a pause for the question. The
  // checks do not change the stored time, so the second call below asks again.
  robo::M().accessory.lastJobEndMs = robo::NowMs() - ScaledMs(6000);
  answers.ExpectMessage("begin picking from the Initial QBN-TOP input bin", 1);  // No
  robo::AccessoryJobStartChecks();
  EXPECT_EQ(robo::M().accessory.inputIndex, 2);
  answers.ExpectMessage("begin picking from the Initial QBN-TOP input bin", 0);  // Yes
  // Yes goes back to index 0, which is bin '3'; No above left the job at the bin it had reached.
  robo::AccessoryJobStartChecks();
  EXPECT_EQ(robo::M().accessory.inputIndex, 0);
}

TEST_F(AccessorySession, AJobStartWithTheCoverOpenTellsTheUnitInsteadOfAsking) {
  // Nothing is scripted, so a question would show up in the count at the end.
  ScriptedAnswers answers;  // no message 167
  robot.Change([](FakeRobotState& s) { s.state = 'C'; });
  robot.OnCommand([](FakeRobotState& s, std::uint8_t op) {
    s.lastOpcode = op;
    // The cover closes on the notice itself. If the job start did not send it, the unit would stay
    // in state 'C'.
    if (op == robot::kOpAccessoryNotice) s.state = 'I';  // the operator closes the cover
  });
  EXPECT_NE(QzRobo_JobBeginsOrEnds(nullptr, 1, 1), 2);
  EXPECT_EQ(answers.Asked(), 0);
}

TEST_F(AccessorySession, TheFirstJobWithTheAccessoryShowsTheNoticeOnce) {
  ScriptedAnswers answers;
  // Overrides the entry the session's SetUp wrote, so this start counts as the first use.
  SetIni("QBNWarnedFirstUse", "0");
  answers.ExpectMessage("The far left bin of the QBN-TOP must be empty.", 0);
  robo::AccessoryJobStartChecks();
  EXPECT_EQ(answers.LastQuestion().title, "Important Notice");
  EXPECT_EQ(Ini("QBNWarnedFirstUse"), "1");
  // The entry is now "1", so the second start must not add to the count of questions.
  robo::AccessoryJobStartChecks();
  EXPECT_EQ(answers.Asked(), 1);
}

// Acts on the modal dialog of that resource once it is the active one.
void OnModal(const std::string& resource, std::function<void(QDialog&)> act) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  // The function starts itself again and so needs a pointer to itself. It holds a weak one, as an
  // owning one would keep it alive for ever; the pending timer holds the owning pointer between
  // two looks.
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [resource, act, clock, weak = std::weak_ptr<std::function<void()>>(poll)] {
    // Gives the innermost modal dialog, so a look made for a nested page passes over the menu that
    // is still open beneath it.
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog && dialog->objectName().toStdString() == resource) {
      // Runs once and ends the polling. The action may open further dialogs and so may not return
      // for a while.
      act(*dialog);
      return;
    }
    // Stops looking when the dialog never comes, so that the timers do not run on into later
    // tests.
    if (clock->elapsed() > kHangLimitMs) return;
    if (auto again = weak.lock()) QTimer::singleShot(1, [again] { (*again)(); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
}

void Click(QDialog& dialog, const char* resource) {
  // Buttons are found by their resource number, which is their object name. A missing one ends
  // just this function, not the test that called it.
  auto* button = dialog.findChild<QPushButton*>(resource);
  ASSERT_NE(button, nullptr) << resource;
  EXPECT_TRUE(button->isVisible()) << resource;
  QTest::mouseClick(button, Qt::LeftButton);
}

// The calibration dialogs as the operator uses them: each button's frames,
// checked against what the accessory received.
class CalibrationTest : public AccessorySession {
protected:
  // Gives the frames since the last call, cut to opcode, from and to, and moves the mark on. Every
  // call thus marks the end of a step.
  std::vector<std::string> NewFrames() {
    const auto frames = accessory.Frames();
    std::vector<std::string> out;
    for (std::size_t i = seen_; i < frames.size(); ++i) out.push_back(frames[i].substr(2, 3));
    seen_ = frames.size();
    return out;
  }
  void SetUp() override {
    AccessorySession::SetUp();
    // Throws away what the start sent, so that the first step begins with the dialog.
    NewFrames();
  }

  ScriptedAnswers answers;
  std::size_t seen_ = 0;
};

TEST_F(CalibrationTest, ThePrinterAndRecorderPositionsAreStoredStepByStep) {
  const std::string menu = kPlus ? "133" : "136";
  const std::string printerPage = kPlus ? "137" : "133";
  const std::string recorderPage = kPlus ? "136" : "134";
  std::vector<std::vector<std::string>> steps;
  OnModal(menu, [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), kPlus ? "Calibrate QBN-TOP" : "Calibrate QBN-TOP ");
    // Prepared before the click further down, since that click does not return until the printer
    // and recorder pages have closed.
    OnModal(printerPage, [&](QDialog& page) {
      // The arm is sent to '2' as the page opens, before a button is pressed.
      steps.push_back(NewFrames());  // on opening
      Click(page, "1203");
      steps.push_back(NewFrames());
      EXPECT_FALSE(page.findChild<QPushButton*>("1203")->isEnabled()) << "each position is calibrated once";
      OnModal(recorderPage, [&](QDialog& recorders) {
        Click(recorders, kPlus ? "1204" : "1206");
        steps.push_back(NewFrames());
        if (kPlus) {
          Click(recorders, "1205");
          steps.push_back(NewFrames());
        }
        answers.ExpectMessage("The calibration sequence is complete.", 0);
        Click(recorders, "1");  // Finish
      });
      // The key presses the default button, which leads on to the recorders; their action was set
      // just above for that reason.
      QTest::keyClick(&page, Qt::Key_Return);  // "Next -->"
    });
    Click(dialog, "1208");
    // Reached when both pages are closed, so this step holds what finishing sent.
    steps.push_back(NewFrames());  // on finishing
    Click(dialog, "1");
  });
  robo::ShowAccessoryCalibration();
  std::vector<std::vector<std::string>> expected = {
      {Bytes({0x81, 0, '2'})},
      {Bytes({0x89, 0, 0}), Bytes({0x81, 0, 'A'}), Bytes({0x82, 0, 'A'})},
      {Bytes({0x81, 0, 'B'}), Bytes({0x82, 0, 'B'})},
  };
  // Just the model with two recorders has a place 'C', which makes five steps there and four
  // otherwise. Opcode 0x89 comes with the first position alone and once more at the end.
  if (kPlus) expected.push_back({Bytes({0x81, 0, 'C'}), Bytes({0x82, 0, 'C'})});
  expected.push_back({Bytes({0x81, 0, '2'}), Bytes({0x89, 0, 0})});
  EXPECT_EQ(steps, expected);
  const auto opcodes = robot.Opcodes();
  EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), robot::kUnhookPicker), kPlus ? 3 : 0)
      << "the publisher's picker is unhooked for the printer and each recorder";
}

// A module's first start with the accessory.
class FirstStartTest : public RoboSession {
protected:
  ScriptedAnswers answers;
  FakeAccessory accessory;
};

TEST_F(FirstStartTest, TheFirstStartWithTheAccessoryWalksThroughItsCalibration) {
  robot.Change([](FakeRobotState& s) { s.firmware = "1.30.0"; });
  // The closing message is expected although both pages are left with their second button, so
  // cancelling skips positions but not the end of the sequence.
  answers.ExpectMessage("The calibration sequence is complete.", 0);
  // Set before Start, because the calibration runs inside it and Start does not return before the
  // dialogs are closed.
  OnModal(kPlus ? "137" : "133", [](QDialog& printer) {
    OnModal(kPlus ? "136" : "134", [](QDialog& recorders) { Click(recorders, "2"); });
    Click(printer, "2");  // Cancel goes on to the recorders, as "Next -->" does
  });
  ASSERT_GT(Start(), 0);
  // Written after a cancelled calibration too, so the next start does not walk through it again.
  EXPECT_EQ(Ini("QBNCalibrated"), "1");
  EXPECT_EQ(Ini("UseQBNTop"), "1");
}

TEST_F(FirstStartTest, OldFirmwareShowsTheNotice) {
  SetIni("QBNCalibrated", "1");
  // One below the limit for either model: 116 against 117 and 126 against 127.
  robot.Change([](FakeRobotState& s) { s.firmware = kPlus ? "1.16.0" : "1.26.0"; });
  // Without this flag a start that shows no notice would pass, as the checks in the action would
  // never run.
  bool shown = false;
  OnModal(kPlus ? "138" : "137", [&](QDialog& notice) {
    shown = true;
    EXPECT_NE(notice.findChild<QPushButton*>("1208"), nullptr) << "Get Firmware Update";
    Click(notice, "1");
  });
  ASSERT_GT(Start(), 0);
  EXPECT_TRUE(shown);
}

TEST_F(CalibrationTest, TheMenusOtherEntriesAskFirstAndSendTheirCommands) {
  struct Case {
    const char* button;
    const char* question;
    std::vector<std::string> frames;
  };
  const std::vector<Case> cases = {
      {"1206", "EXACTLY 1 disc in each of the four bins", {Bytes({0x0A, 0, 0})}},
      {"1209", "reset all the calibration values", {Bytes({0x0B, 0, 0}), Bytes({0x05, 0, 0})}},
  };
  for (const Case& c : cases) {
    // The same question is scripted twice and answered in that order: the first click meets the
    // refusal, the second the consent.
    answers.ExpectMessage(c.question, 1);  // Cancel: nothing sent
    answers.ExpectMessage(c.question, 0);
    // Restoring the defaults ends with a message of its own, and that comes after the consent
    // only, so it is scripted once and last.
    if (std::string(c.button) == "1209") answers.ExpectMessage("Factory Defaults Restored.", 0);
    OnModal(kPlus ? "133" : "136", [&](QDialog& menu) {
      Click(menu, c.button);
      // Checked between the two clicks; this also moves the mark, so the next comparison sees the
      // second click's frames alone.
      EXPECT_TRUE(NewFrames().empty()) << c.button;
      Click(menu, c.button);
      EXPECT_EQ(NewFrames(), c.frames) << c.button;
      Click(menu, "1");
    });
    robo::ShowAccessoryCalibration();
  }
}

TEST_F(CalibrationTest, EachBinIsCalibratedAfterTheNote) {
  // The note comes before the page with the bins opens, the second message when it is finished;
  // the order here is the order they appear in.
  answers.ExpectMessage("only perform a bin calibration", 0);
  answers.ExpectMessage("The bin calibration is complete.", 0);
  std::vector<std::vector<std::string>> steps;
  OnModal(kPlus ? "133" : "136", [&](QDialog& menu) {
    OnModal("135", [&](QDialog& bins) {
      steps.push_back(NewFrames());
      // The four buttons stand for the bins '1' to '4' in this order, and each must send the arm
      // to its own bin before the 0x82 for it.
      for (const char* button : {"1205", "1206", "1207", "1208"}) {
        Click(bins, button);
        steps.push_back(NewFrames());
      }
      Click(bins, "1");
    });
    Click(menu, "1207");
    steps.push_back(NewFrames());
    Click(menu, "1");
  });
  robo::ShowAccessoryCalibration();
  // Six steps: opening, four bins, finishing. As with the printer page, 0x89 goes before the first
  // position and after the last return to '2', not between the bins.
  const std::vector<std::vector<std::string>> expected = {
      {Bytes({0x81, 0, '2'})},
      {Bytes({0x89, 0, 0}), Bytes({0x81, 0, '1'}), Bytes({0x82, 0, '1'})},
      {Bytes({0x81, 0, '2'}), Bytes({0x82, 0, '2'})},
      {Bytes({0x81, 0, '3'}), Bytes({0x82, 0, '3'})},
      {Bytes({0x81, 0, '4'}), Bytes({0x82, 0, '4'})},
      {Bytes({0x81, 0, '2'}), Bytes({0x89, 0, 0})},
  };
  EXPECT_EQ(steps, expected);
}

}  // namespace
}  // namespace velto::testing
