/*
 * Runs the Qz disc, tray and raw-command calls against a simulated bench and compares their
 * answers with exact figures. A test first arranges the bench, through Benchctl command lines or a
 * Change callback on its state, then questions it through handle_. The letters D, E and F on the
 * command lines address units 1001, 1002 and 1003. Disc facts must be read before track facts,
 * because the track call answers from what a disc or image read left on the handle. Tests that
 * check when a state changes stop the clock and step it, while others call WaitUntilReady after
 * putting a disc in.
 */
#include <cstring>
#include <fstream>
#include <sstream>

#include "EngineTestBench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/Faults.h"
#include "platform/bench/SampleDiscs.h"
#include "platform/bench/StateCache.h"
#include "platform/bench/Trays.h"

namespace velto::testing {
namespace {

using DiscCallsTest = EngineTest;

// Trays and settling are watched on a stopped clock that the test moves on,
// so that every state a tray passes through is seen, however slow the machine.
class TrayTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    StopClock();
  }
  int Ready(int unit) { return QzUnitReady(handle_, unit); }
  // Scaled like the bench's own times, so that a step of SettleMs() - 1 and then 1 lands on either
  // side of the moment settling ends.
  static std::int64_t SettleMs() { return ScaledMs(bench::kSettleNominalMs); }
};

// How long the operator lets an emptied tray of a stand-alone recorder wait open.
constexpr double kOperatorWaitNominalMs = 5000;

struct DiscFacts {
  int format, type, tracks, used, free, serial, capacity, media;
};

// Asserts nothing itself, so that tests can also expect error codes; check result before trusting
// the facts. A successful call also leaves on the handle the information that Track needs. The
// result pointer must not be null.
DiscFacts Facts(int handle, int unit, int* result) {
  // Zeroed so that fields a failed call leaves alone hold 0 and not garbage.
  DiscFacts f{};
  *result = QzDiscInfo(handle, unit, 0, &f.format, &f.type, &f.tracks, &f.used, &f.free, &f.serial,
                       &f.capacity, &f.media);
  return f;
}

struct TrackFacts {
  int session, mode, pregap, start, length;
};

// Index counts from 0 and refers to the disc or image last read through this handle. It uses
// EXPECT because ASSERT can't be used in a function that returns a value; after a failure the test
// goes on with whatever was filled in.
TrackFacts Track(int handle, int index) {
  TrackFacts t{};
  EXPECT_EQ(QzTrackInfo(handle, index, &t.session, &t.mode, &t.pregap, &t.start, &t.length), QZ_OK);
  return t;
}

// Runs the tool in-process and drops its output, so only the exit status tells a test whether the
// bench was changed; the callers require 0.
int Benchctl(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  return bench::RunBenchCtl(args, out, err);
}

TEST_F(DiscCallsTest, BlankDiscEndsWithTheEmptyTrack) {
  int result = 0;
  const DiscFacts blank = Facts(handle_, 1002, &result);
  ASSERT_EQ(result, QZ_OK);
  EXPECT_EQ(blank.format, 187);
  EXPECT_EQ(blank.type, bench::kDvdR);
  EXPECT_EQ(blank.tracks, 1);
  EXPECT_EQ(blank.used, 0);
  EXPECT_EQ(blank.free, 2298496);
  EXPECT_EQ(blank.capacity, 2298496);
  const TrackFacts empty = Track(handle_, 0);
  EXPECT_EQ(empty.mode, 69);
  EXPECT_EQ(empty.session, 1);
  EXPECT_EQ(empty.start, 0);
  // With nothing recorded, the empty track starts at 0 and spans the whole free space, here all
  // 2298496 sectors.
  EXPECT_EQ(empty.length, blank.free);
}

TEST_F(DiscCallsTest, ClosedDataDiscHasNoEmptyTrack) {
  int result = 0;
  const DiscFacts closed = Facts(handle_, 1001, &result);
  ASSERT_EQ(result, QZ_OK);
  EXPECT_EQ(closed.format, 209);
  EXPECT_EQ(closed.type, bench::kPressedCd);
  EXPECT_EQ(closed.tracks, 1);
  EXPECT_EQ(closed.used, 9000);
  EXPECT_EQ(closed.free, 0);
  EXPECT_NE(closed.serial, 0);
  EXPECT_EQ(closed.media, 0);
  const TrackFacts data = Track(handle_, 0);
  EXPECT_EQ(data.mode, 1);
  EXPECT_EQ(data.session, 1);
  EXPECT_EQ(data.length, 9000);
  // Valid indexes run from 0 to tracks - 1, so with one track index 1 is the first that is
  // refused.
  EXPECT_EQ(QzTrackInfo(handle_, 1, nullptr, nullptr, nullptr, nullptr, nullptr), QZ_ERR_ARGUMENT);
}

TEST_F(DiscCallsTest, AppendableDiscCountsItsEmptyTrackInTheNextSession) {
  ASSERT_EQ(Benchctl({"sample", "appendable-cd", "F"}), 0);
  // A disc just put in has to settle first; until then the disc call answers QZ_ERR_NOT_READY.
  WaitUntilReady(1003);
  int result = 0;
  const DiscFacts open = Facts(handle_, 1003, &result);
  ASSERT_EQ(result, QZ_OK);
  EXPECT_EQ(open.format, 216);
  EXPECT_EQ(open.type, bench::kCdR);
  EXPECT_EQ(open.tracks, 2);
  EXPECT_EQ(open.used, 9000);
  // Used and free add up to the capacity of the medium: 359849 - 9000 leaves 350849.
  EXPECT_EQ(open.free, 359849 - 9000);
  // Three numbers packed into one, eight bits apart with the first highest: 97, 24 and 1 give
  // 6363137.
  EXPECT_EQ(open.media, 97 * 65536 + 24 * 256 + 1);
  const TrackFacts empty = Track(handle_, 1);
  EXPECT_EQ(empty.mode, 69);
  EXPECT_EQ(empty.session, 2);
  EXPECT_EQ(empty.start, 9000);
}

TEST_F(DiscCallsTest, AudioDiscReportsAudioTracks) {
  ASSERT_EQ(Benchctl({"sample", "audio-cd", "D", "--tracks", "600,750"}), 0);
  WaitUntilReady(1001);
  int result = 0;
  const DiscFacts audio = Facts(handle_, 1001, &result);
  ASSERT_EQ(result, QZ_OK);
  EXPECT_EQ(audio.format, 161);
  EXPECT_EQ(audio.tracks, 2);
  const TrackFacts second = Track(handle_, 1);
  EXPECT_EQ(second.mode, 0);
  // The second track starts after the 600 sectors of the first and a gap of 150, at 750. That its
  // length is also 750 comes from the --tracks argument and not from this sum.
  EXPECT_EQ(second.start, 600 + 150);
  EXPECT_EQ(second.length, 750);
}

TEST_F(DiscCallsTest, DiscsThatCannotBeReadGiveTheirCodes) {
  Change([](bench::BenchState& state) {
    state.discs[bench::FindUnit(state, 1002)->tray.disc].damaged = true;
    bench::RemoveDisc(state, *bench::FindUnit(state, 1003));
    bench::FindUnit(state, 1001)->capabilities = 1;  // a CD-only reader
  });
  // Unit 1001 is now limited to CDs, yet the DVD still goes in and settles. Being ready doesn't
  // mean being readable, and waiting keeps QZ_ERR_NOT_READY from standing in for the expected
  // QZ_ERR_WRONG_MEDIA.
  ASSERT_EQ(Benchctl({"sample", "data-dvd", "D", "--sectors", "100"}), 0);
  WaitUntilReady(1001);
  int result = 0;
  Facts(handle_, 1002, &result);
  EXPECT_EQ(result, QZ_ERR_UNREADABLE_DISC);
  Facts(handle_, 1003, &result);
  EXPECT_EQ(result, QZ_ERR_NOT_READY);
  Facts(handle_, 1001, &result);
  EXPECT_EQ(result, QZ_ERR_WRONG_MEDIA);
  EXPECT_EQ(QzDiscInfo(handle_, 999, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr),
            QZ_ERR_NO_UNIT);
}

TEST_F(DiscCallsTest, TrackInfoNeedsDiscInformationFirst) {
  // Disc information belongs to a handle, so a new one has none, whatever handle_ has read.
  const int fresh = QzOpenHandle();
  EXPECT_EQ(QzTrackInfo(fresh, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
            QZ_ERR_NO_DISC_INFO);
  QzCloseHandle(fresh);
}

TEST_F(DiscCallsTest, PlainImageReadsAsOneClosedDataTrack) {
  const std::string iso = MakeImage("plain.iso", 1000, 5);
  // Free starts at -1 so that the later check for 0 proves the call wrote it.
  int format = 0, type = 0, tracks = 0, used = 0, free = -1;
  ASSERT_EQ(QzImageDiscInfo(handle_, iso.c_str(), &format, &type, &tracks, &used, &free, nullptr,
                            nullptr),
            QZ_OK);
  EXPECT_EQ(format, 209);
  EXPECT_EQ(type, bench::kPressedCd);
  EXPECT_EQ(tracks, 1);
  // The odd 5 beyond 1000 whole sectors takes up a sector of its own, which makes 1001.
  EXPECT_EQ(used, 1001);
  EXPECT_EQ(free, 0);
  // Reading an image prepares the handle for track calls just as reading a disc in a unit does.
  EXPECT_EQ(Track(handle_, 0).length, 1001);
}

TEST_F(DiscCallsTest, PackedDiscImageReadsAsTheDiscItWasMadeFrom) {
  const std::string dcp = folder_.File("copy.dcp");
  std::string disc;
  // The pack command wants the disc's name, which is looked up in the bench state through the unit
  // that holds it.
  Change([&](bench::BenchState& state) { disc = bench::FindUnit(state, 1001)->tray.disc; });
  ASSERT_EQ(Benchctl({"pack", disc, dcp}), 0);
  int format = 0, type = 0, tracks = 0, used = 0, serial = 0;
  ASSERT_EQ(QzImageDiscInfo(handle_, dcp.c_str(), &format, &type, &tracks, &used, nullptr, &serial,
                            nullptr),
            QZ_OK);
  EXPECT_EQ(format, 209);
  EXPECT_EQ(type, bench::kPressedCd);
  EXPECT_EQ(tracks, 1);
  EXPECT_EQ(used, 9000);
  EXPECT_NE(serial, 0);
}

TEST_F(DiscCallsTest, MissingOrDamagedImagesAreRefused) {
  EXPECT_EQ(QzImageDiscInfo(handle_, folder_.File("none.dcp").c_str(), nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr),
            QZ_ERR_NO_FILE);
  EXPECT_EQ(
      QzImageDiscInfo(handle_, "", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      QZ_ERR_NO_FILE);
  // The explicit length 16 is needed because the text contains zero bytes; without it the string
  // would end after nine characters. The file has the opening mark of a packed image and almost
  // nothing behind it.
  const std::string damaged =
      folder_.Write("bad.dcp", std::string("VELTODCP\1\0\0\0\xFF\xFF\0\0", 16));
  EXPECT_EQ(QzImageDiscInfo(handle_, damaged.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            QZ_ERR_BAD_IMAGE);
}

TEST_F(TrayTest, DiscPutInSettlesBeforeItReadsReady) {
  ASSERT_EQ(Benchctl({"blank", "F", "--media", "CD-R"}), 0);
  // Asking uses up the notice of the change, so the order of these two calls matters: the first
  // gets QZ_ASK_AGAIN and the second the real state.
  EXPECT_EQ(Ready(1003), QZ_ASK_AGAIN) << "once, after the change of medium";
  EXPECT_EQ(Ready(1003), QZ_BECOMING_READY);
  int result = 0;
  Facts(handle_, 1003, &result);
  EXPECT_EQ(result, QZ_ERR_NOT_READY);
  // One millisecond short of the settling time the unit is still not ready, and at exactly that
  // time it is. The polls in between don't start the count again.
  StepClockMs(SettleMs() - 1);
  EXPECT_EQ(Ready(1003), QZ_BECOMING_READY);
  StepClockMs(1);
  EXPECT_EQ(Ready(1003), QZ_READY);
  EXPECT_EQ(Facts(handle_, 1003, &result).type, bench::kCdR);
  EXPECT_EQ(result, QZ_OK);
}

TEST_F(TrayTest, OperatorReplacesTheDiscOfAnOpenedTray) {
  std::string before;
  // The name is taken before the eject, since the operator swaps the disc while the tray is out.
  Change([&](bench::BenchState& state) { before = bench::FindUnit(state, 1002)->tray.disc; });
  ASSERT_EQ(Qz_MoveTray(handle_, 1002, QZ_TRAY_EJECT), QZ_OK);
  // Opening and closing each leave a notice of their own, so a QZ_ASK_AGAIN comes first after
  // either move.
  EXPECT_EQ(Ready(1002), QZ_ASK_AGAIN);
  EXPECT_EQ(Ready(1002), QZ_UNIT_TRAY_OPEN);
  ASSERT_EQ(Qz_MoveTray(handle_, 1002, QZ_TRAY_CLOSE), QZ_OK);
  EXPECT_EQ(Ready(1002), QZ_ASK_AGAIN);
  EXPECT_EQ(Ready(1002), QZ_BECOMING_READY) << "the new disc settles";
  StepClockMs(SettleMs());
  EXPECT_EQ(Ready(1002), QZ_READY);
  bench::Unit unit;
  // Copies the unit out, so that it can be examined after the callback has returned. The old disc
  // must end up on the unit's pile and not be lost.
  Change([&](bench::BenchState& state) { unit = *bench::FindUnit(state, 1002); });
  EXPECT_NE(unit.tray.disc, before);
  ASSERT_EQ(unit.pile.size(), 1u);
  EXPECT_EQ(unit.pile[0], before);
}

TEST_F(TrayTest, OperatorClosesALoadedTrayByHimself) {
  ASSERT_EQ(Qz_MoveTray(handle_, 1002, QZ_TRAY_OPEN), QZ_OK);
  EXPECT_EQ(Ready(1002), QZ_ASK_AGAIN);
  EXPECT_EQ(Ready(1002), QZ_UNIT_TRAY_OPEN);
  StepClockMs(ScaledMs(kOperatorWaitNominalMs) - 1);
  EXPECT_EQ(Ready(1002), QZ_UNIT_TRAY_OPEN) << "he waits before he closes it";
  StepClockMs(1);
  EXPECT_EQ(Ready(1002), QZ_ASK_AGAIN) << "he put a blank in and closed the tray";
  EXPECT_EQ(Ready(1002), QZ_BECOMING_READY);
  // Settling counts from the moment the operator closes the tray, so a full settling time has to
  // pass after his wait.
  StepClockMs(SettleMs());
  EXPECT_EQ(Ready(1002), QZ_READY);
  int result = 0;
  EXPECT_EQ(Facts(handle_, 1002, &result).format, 187);
}

// A tray call that moves nothing (a check, the removal allowed before an
// open) only looks at the bench; a move writes it.
TEST_F(TrayTest, OnlyATrayThatMovesWritesTheBench) {
  // The rows run in order on one unit and build on each other: the first check meets a closed
  // tray, the second an open one. With the clock stopped, the operator's wait can't run out and
  // close the tray between calls.
  const struct {
    int mode;
    bool written;
  } calls[] = {{QZ_TRAY_CHECK, false}, {QZ_TRAY_ALLOW_REMOVAL, false}, {QZ_TRAY_OPEN, true},
               {QZ_TRAY_CHECK, false}, {QZ_TRAY_CLOSE, true}};
  for (const auto& call : calls) {
    // Taken anew before each call, so that a write by an earlier row isn't counted against this
    // one.
    const bench::FileStamp stamp = bench::StampOf(Bench().StatePath());
    EXPECT_EQ(Qz_MoveTray(handle_, 1002, call.mode), QZ_OK) << call.mode;
    EXPECT_EQ(!(bench::StampOf(Bench().StatePath()) == stamp), call.written) << call.mode;
  }
}

TEST_F(TrayTest, ReaderKeepsItsDiscWhenTheTrayOpensAndCloses) {
  ASSERT_EQ(Qz_MoveTray(handle_, 1001, QZ_TRAY_EJECT), QZ_OK);
  StepClockMs(ScaledMs(kOperatorWaitNominalMs) * 10);
  EXPECT_EQ(Ready(1001), QZ_ASK_AGAIN);
  EXPECT_EQ(Ready(1001), QZ_UNIT_TRAY_OPEN) << "nobody closes a reader's tray";
  ASSERT_EQ(Qz_MoveTray(handle_, 1001, QZ_TRAY_CLOSE), QZ_OK);
  StepClockMs(SettleMs());
  // Settling is already over at this first poll, so QZ_BECOMING_READY is never seen, but the
  // change of medium is still announced before QZ_READY.
  EXPECT_EQ(Ready(1001), QZ_ASK_AGAIN);
  EXPECT_EQ(Ready(1001), QZ_READY);
  int result = 0;
  EXPECT_EQ(Facts(handle_, 1001, &result).format, 209);
  EXPECT_EQ(result, QZ_OK);
}

TEST_F(DiscCallsTest, TrayThatRefusesGivesADriveError) {
  ASSERT_EQ(Benchctl({"fault", "E", "tray"}), 0);
  EXPECT_EQ(Qz_MoveTray(handle_, 1002, QZ_TRAY_EJECT), QZ_ERR_DRIVE);
  // A check moves nothing, so the fault doesn't touch it. Its success also leaves the stored error
  // in place, and QzLastError below still returns the failed eject.
  EXPECT_EQ(Qz_MoveTray(handle_, 1002, QZ_TRAY_CHECK), QZ_OK);
  std::uint8_t command[QZ_ERROR_BYTES], sense[QZ_ERROR_BYTES];
  ASSERT_EQ(QzLastError(handle_, 1002, command, sense), 1);
  EXPECT_EQ(command[0], 0x1B);
  EXPECT_EQ(sense[2], 0x04);
  EXPECT_EQ(QzErrorClass(1002, command, sense), QZ_CLASS_SERVO);
  ASSERT_EQ(Benchctl({"clear-faults", "E"}), 0);
  EXPECT_EQ(Qz_MoveTray(handle_, 1002, QZ_TRAY_EJECT), QZ_OK);
}

TEST_F(DiscCallsTest, UnitThatNeverGetsReady) {
  // This fixture leaves the clock running, so it is stopped here to let a thousand settling times
  // pass at once.
  StopClock();
  ASSERT_EQ(Benchctl({"fault", "F", "not-ready"}), 0);
  EXPECT_EQ(QzUnitReady(handle_, 1003), QZ_BECOMING_READY);
  StepClockMs(ScaledMs(bench::kSettleNominalMs) * 1000);
  EXPECT_EQ(QzUnitReady(handle_, 1003), QZ_BECOMING_READY);
  int result = 0;
  Facts(handle_, 1003, &result);
  EXPECT_EQ(result, QZ_ERR_NOT_READY);
}

TEST_F(DiscCallsTest, DvdManufacturerIdAndSerialNumberAnswerRawCommands) {
  // The reply length stands in the command as well, in bytes 8 and 9: 0x40 is the 64 passed to
  // QzSendCommand.
  const std::uint8_t readDvdStructure[12] = {0xAD, 0, 0, 0, 0, 0, 0, 0x0E, 0, 0x40, 0, 0};
  std::uint8_t data[100];
  ASSERT_EQ(QzSendCommand(handle_, 1002, 12, readDvdStructure, 64, data, 1, 10000), QZ_OK);
  // The id lies in two pieces of six characters, at bytes 21 to 26 and 29 to 34, with two other
  // bytes between them. Explicit lengths are used so that no terminating zero is needed.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 21), 6) +
                std::string(reinterpret_cast<char*>(data + 29), 6),
            "VELTOMR16A01");
  // The same command fails on unit 1001, which holds a pressed CD.
  EXPECT_EQ(QzSendCommand(handle_, 1001, 12, readDvdStructure, 64, data, 1, 10000), QZ_ERR_DRIVE);

  // Bytes 2 and 3 name the feature asked for and come back in bytes 8 and 9 of the reply. Here the
  // length is in bytes 7 and 8: 0x64 is 100, the full size of data.
  const std::uint8_t getConfiguration[10] = {0x46, 0, 0x01, 0x08, 0, 0, 0, 0, 0x64, 0};
  ASSERT_EQ(QzSendCommand(handle_, 1003, 10, getConfiguration, 100, data, 1, 2), QZ_OK);
  EXPECT_EQ(data[8], 0x01);
  EXPECT_EQ(data[9], 0x08);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 12), 10), "VLT1003A7Q");

  const std::uint8_t unknown[6] = {0xEE, 0, 0, 0, 0, 0};
  EXPECT_EQ(QzSendCommand(handle_, 1003, 6, unknown, 0, nullptr, 0, 100), QZ_ERR_DRIVE);
  std::uint8_t command[QZ_ERROR_BYTES], sense[QZ_ERROR_BYTES];
  ASSERT_EQ(QzLastError(handle_, 1003, command, sense), 1);
  // The stored command is the one that failed, so its first byte is the 0xEE just sent. Errors are
  // asked for by unit, here 1003.
  EXPECT_EQ(command[0], 0xEE);
  EXPECT_EQ(sense[12], 0x20);
  EXPECT_EQ(QzErrorClass(1003, command, sense), QZ_CLASS_NOT_SUPPORTED);
}

}  // namespace
}  // namespace velto::testing
