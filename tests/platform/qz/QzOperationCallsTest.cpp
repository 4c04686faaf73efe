/*
 * Records, verifies, copies and saves discs through the engine's calls and checks what each unit
 * reports and what its disc then holds. A test prepares the bench with benchctl, starts an
 * operation on handle_, waits for its end and then asks every unit for its own status, since an
 * operation can end well while one of its units has failed. Tests that must look into the middle
 * of a recording stop the clock and move it by hand. The last ones share the bench with other
 * threads, a held lock and benchctl run from a shell.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "EngineTestBench.h"
#include "platform/bench/BenchCtl.h"
#include "platform/bench/DiscLayout.h"
#include "platform/bench/Trays.h"

namespace velto::testing {
namespace {

// In sectors of 2048 bytes, so the image is 6,144,000 bytes long.
constexpr int kImageSectors = 3000;
// The order matters: a call given this array with a count of 1 takes unit 1002 alone.
const int kBothRecorders[] = {1002, 1003};

int Benchctl(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  return bench::RunBenchCtl(args, out, err);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class OperationTest : public EngineTest {
protected:
  // Each test gets an image of its own, so a test may overwrite bytes in it without touching
  // another.
  void SetUp() override {
    EngineTest::SetUp();
    image_ = MakeImage("image.iso", kImageSectors);
  }

  // Starts a pass on both recorders and returns the engine's answer at once: negative when it is
  // refused, 0 or more when it runs. The flags decide whether the pass tests, writes or verifies.
  int Record(int flags, const std::string& image, int speed = QZ_SPEED_MAX) {
    return QzWriteImage(handle_, 2, kBothRecorders, speed, flags, 0, image.c_str());
  }

  int Format(int unit) {
    int format = 0;
    const int result = QzDiscInfo(handle_, unit, 0, &format, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    return result == QZ_OK ? format : result;
  }

  std::string image_;
};

TEST_F(OperationTest, TestRecordAndVerifyPassesOnTwoUnits) {
  // The test pass comes first on the same blanks. The real recording below can succeed only
  // because this pass leaves them blank.
  ASSERT_GE(Record(QZ_FLAG_TEST | QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE, image_), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  for (int unit : kBothRecorders) {
    int done = 0, total = 0;
    // The counts can still be asked for after the pass has ended, which the checks on done in
    // these tests rely on.
    EXPECT_EQ(QzUnitStatus(handle_, unit, &done, &total), QZ_OK);
    EXPECT_EQ(done, kImageSectors);
    EXPECT_EQ(total, kImageSectors);
    EXPECT_EQ(Format(unit), 187) << "a test pass writes nothing";
  }

  ASSERT_GE(Record(QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE, image_), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  const std::string expected = ReadFile(image_);
  for (int unit : kBothRecorders) {
    EXPECT_EQ(UnitStatus(unit), QZ_OK);
    // Free starts at -1 because 0 is the expected answer: a call that left it alone would
    // otherwise pass.
    int format = 0, tracks = 0, used = 0, free = -1;
    ASSERT_EQ(QzDiscInfo(handle_, unit, 0, &format, nullptr, &tracks, &used, &free, nullptr,
                         nullptr, nullptr),
              QZ_OK);
    EXPECT_EQ(format, 241);
    EXPECT_EQ(tracks, 1);
    EXPECT_EQ(used, kImageSectors);
    EXPECT_EQ(free, 0);
    EXPECT_TRUE(ReadTrack(unit, 0) == expected) << "unit " << unit << " reads back different data";
  }

  // The same image goes against the discs just written; a verify pass needs recorded discs, not
  // blanks.
  ASSERT_GE(Record(QZ_FLAG_VERIFY, image_), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  for (int unit : kBothRecorders) EXPECT_EQ(UnitStatus(unit), QZ_OK);
}

// The units of one recording reach its last sector in the same status
// question: a bench that saw one finished and not the other would save (and
// flush) a disc's end once per unit.
TEST_F(OperationTest, UnitsThatEndTogetherEndInTheSameStatusQuestion) {
  StopClock();  // the passes run until the data is there, and no further
  // Whole blocks of the worker (a megabyte each): the last one takes a
  // while to write for each unit in turn.
  ASSERT_GE(Record(QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE, MakeImage("blocks.iso", 4 * 1024)), 0);
  // Counts the status questions, so that a failure tells at which one the units parted.
  int looks = 0;
  for (;;) {
    // Only the first unit is asked, yet the question has to bring both passes up to date. The
    // stored state is read straight after it, before another question could hide a difference.
    ASSERT_NE(QzUnitStatus(handle_, kBothRecorders[0], nullptr, nullptr), QZ_ERR_BENCH);
    int ended = 0;
    ASSERT_TRUE(Bench().Read([&](const bench::BenchState& state) {
      for (int unit : kBothRecorders) {
        const bench::Activity& pass = bench::FindUnit(state, unit)->activity;
        // The sum is 0 while both run and 2 when both are done. A 1 means that one unit was saved
        // as finished without the other, which the assertion below rejects.
        ended += pass.copied >= pass.total ? 1 : 0;
      }
    }));
    ++looks;
    if (ended == 2) break;
    ASSERT_EQ(ended, 0) << "one unit ended without the other, look " << looks;
  }
}

TEST_F(OperationTest, DriveErrorFailsThatUnitAloneWithItsSenseData) {
  ASSERT_EQ(Benchctl({"fault", "E", "write-error", "--sector", "1000"}), 0);
  ASSERT_GE(Record(QZ_FLAG_CLOSE, image_), 0);
  // The operation as a whole ends well although unit 1002 fails, so failures must be looked for
  // unit by unit.
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);

  int done = 0;
  EXPECT_EQ(UnitStatus(1002, &done), QZ_ERR_DRIVE);
  // Sectors 0 to 999 were written, so the count equals the number of the sector that failed.
  EXPECT_EQ(done, 1000);
  std::uint8_t command[QZ_ERROR_BYTES], sense[QZ_ERROR_BYTES];
  ASSERT_EQ(QzLastError(handle_, 1002, command, sense), 1);
  // WRITE(10) carries its sector number in bytes 2 to 5, highest byte first. 1000 is 0x03E8, so
  // byte 4 holds 0x03 and byte 5 holds 0xE8, and the low two bytes are enough here.
  EXPECT_EQ(command[0], 0x2A);
  EXPECT_EQ((command[4] << 8) | command[5], 1000);
  // Sense key 3 is a medium error, and code 0x0C in byte 12 is a write error.
  EXPECT_EQ(sense[2], 0x03);
  EXPECT_EQ(sense[12], 0x0C);
  EXPECT_EQ(QzErrorClass(1002, command, sense), QZ_CLASS_WRITE);
  EXPECT_EQ(Format(1002), QZ_ERR_UNREADABLE_DISC) << "a failed write leaves the disc unreadable";

  EXPECT_EQ(UnitStatus(1003), QZ_OK);
  // The failure next door must not have disturbed this unit's data.
  EXPECT_TRUE(ReadTrack(1003, 0) == ReadFile(image_));

  // The fault struck once; the next blank records well.
  ASSERT_EQ(Benchctl({"blank", "E", "--media", "DVD-R"}), 0);
  // A new disc needs time to settle, and a recording started before that would find the drive not
  // ready.
  WaitUntilReady(1002);
  ASSERT_GE(
      QzWriteImage(handle_, 1, kBothRecorders, QZ_SPEED_MAX, QZ_FLAG_CLOSE, 0, image_.c_str()), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(1002), QZ_OK);
}

TEST_F(OperationTest, FailuresOfOneUnitTable) {
  // The benchctl arguments change drive E alone. Status and done are what unit 1002 must report,
  // while unit 1003 gets the same flags and has to succeed in each row.
  struct Case {
    const char* name;
    std::vector<std::string> benchctl;
    int flags;
    int status;
    int done;
  };
  // Done is the point where the unit stopped: 10 for the underrun at sector 10, 2000 for the blank
  // that ends before the 3000 sectors of the image, and 0 where the disc is refused before the
  // first sector.
  const Case cases[] = {
      {"underrun",
       {"fault", "E", "underrun", "--sector", "10"},
       QZ_FLAG_CLOSE,
       QZ_ERR_UNDERRUN,
       10},
      {"disc too small",
       {"blank", "E", "--media", "DVD-R", "--sectors", "2000"},
       QZ_FLAG_CLOSE,
       QZ_ERR_DRIVE,
       2000},
      {"no disc", {"remove", "E"}, QZ_FLAG_CLOSE, QZ_ERR_NOT_READY, 0},
      {"disc already written",
       {"sample", "data-dvd", "E", "--sectors", "100"},
       QZ_FLAG_TEST,
       QZ_ERR_NOT_WRITABLE,
       0},
      {"CD recorder and a DVD blank",
       {"set", "E", "capabilities=7"},
       QZ_FLAG_TEST,
       QZ_ERR_NOT_WRITABLE,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row before may have recorded the disc in unit 1003 and changed drive E, so every row
    // starts from a reset bench. The reset must come before the row's own change, which it would
    // undo.
    ASSERT_EQ(Benchctl({"reset"}), 0);
    ASSERT_EQ(Benchctl(c.benchctl), 0);
    WaitUntilReady(1003);
    // A drive without a disc does not become ready, so waiting for it would fail the row that
    // removes the disc.
    if (c.status != QZ_ERR_NOT_READY) WaitUntilReady(1002);
    ASSERT_GE(Record(c.flags, image_), 0);
    ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
    // Starts at -1, since three of the rows expect 0.
    int done = -1;
    EXPECT_EQ(UnitStatus(1002, &done), c.status);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(UnitStatus(1003), QZ_OK) << "the other unit goes on";
  }
}

TEST_F(OperationTest, VerifyFindsTheFirstDifferentSector) {
  ASSERT_GE(Record(QZ_FLAG_CLOSE, image_), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  {
    // Opening for reading and writing keeps the contents, where writing alone would empty the
    // file. The block closes the stream, so the byte is in the file before the engine reads it
    // again.
    std::fstream file(image_, std::ios::binary | std::ios::in | std::ios::out);
    // Byte 100 of sector 1234, at offset 2,527,332. One wrong byte must be enough to fail the
    // sector.
    file.seekp(1234 * 2048 + 100);
    file.put('X');
  }
  // Unit 1003 would meet the changed sector 1234 as well, but this fault lies before it. The two
  // units must therefore stop at different places in one pass.
  ASSERT_EQ(Benchctl({"fault", "F", "verify-error", "--sector", "500"}), 0);
  ASSERT_GE(Record(QZ_FLAG_VERIFY, image_), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  const std::pair<int, int> expected[] = {{1002, 1234}, {1003, 500}};
  for (const auto& [unit, sector] : expected) {
    int done = 0;
    EXPECT_EQ(UnitStatus(unit, &done), QZ_ERR_VERIFY);
    EXPECT_EQ(done, sector);
    std::uint8_t command[QZ_ERROR_BYTES], sense[QZ_ERROR_BYTES];
    ASSERT_EQ(QzLastError(handle_, unit, command, sense), 1);
    // The sector stands in three sense bytes, highest first: 1234 is 0x0004D2, so they hold 0x00,
    // 0x04 and 0xD2.
    EXPECT_EQ((sense[9] << 16) | (sense[10] << 8) | sense[11], sector);
  }
  EXPECT_EQ(Format(1002), 241) << "a verify pass changes nothing";
}

TEST_F(OperationTest, UnreadableSourceEndsTheWholeOperation) {
  ASSERT_EQ(Benchctl({"fault", "F", "unreadable-source", "--sector", "700"}), 0);
  ASSERT_GE(Record(QZ_FLAG_CLOSE, image_), 0);
  int done = 0;
  // A source that cannot be read is a failure of the operation, unlike a drive error, which leaves
  // the result at QZ_OK.
  EXPECT_EQ(WaitForEnd(handle_), QZ_ERR_SOURCE_UNREADABLE);
  for (int unit : kBothRecorders) {
    // Neither unit has an error of its own to report: the status is 0 with 700 sectors done. Their
    // discs are spoilt all the same, because the writing broke off.
    EXPECT_EQ(UnitStatus(unit, &done), 0);
    EXPECT_EQ(done, 700);
    EXPECT_EQ(Format(unit), QZ_ERR_UNREADABLE_DISC);
  }
}

TEST_F(OperationTest, ShortPackedImageIsAnUnreadableSource) {
  std::string disc;
  // Change is used here just to look up the name of the disc in the reader, which the pack command
  // takes.
  Change([&](bench::BenchState& state) { disc = bench::FindUnit(state, 1001)->tray.disc; });
  const std::string dcp = folder_.File("sample.dcp");
  ASSERT_EQ(Benchctl({"pack", disc, dcp}), 0);
  // Keeps the first 2048 bytes and 100 sectors after them, 206,848 bytes in all, far too few for
  // the disc that was packed.
  ASSERT_EQ(::truncate(dcp.c_str(), 2048 + 100 * 2048), 0);
  // Both bad images are refused by the call itself, so no blank is spoilt.
  EXPECT_EQ(QzWriteImage(handle_, 2, kBothRecorders, QZ_SPEED_MAX, 0, 0, dcp.c_str()),
            QZ_ERR_BAD_IMAGE);
  EXPECT_EQ(QzWriteImage(handle_, 2, kBothRecorders, QZ_SPEED_MAX, 0, 0, "/no/such.dcp"),
            QZ_ERR_NO_FILE);
}

TEST_F(OperationTest, TrackImageAddsASessionToAnAppendableDisc) {
  ASSERT_EQ(Benchctl({"sample", "appendable-cd", "F"}), 0);
  WaitUntilReady(1003);
  const int unit[] = {1003};
  ASSERT_GE(QzWriteTrackImage(handle_, 1, unit, 16, QZ_FLAG_TRACK_AT_ONCE | QZ_FLAG_LEAVE_OPEN, 0,
                              image_.c_str()),
            0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  int format = 0, tracks = 0, used = 0;
  ASSERT_EQ(QzDiscInfo(handle_, 1003, 0, &format, nullptr, &tracks, &used, nullptr, nullptr,
                       nullptr, nullptr),
            QZ_OK);
  EXPECT_EQ(format, 216);
  // The track that was there, the new one, and the empty track that ends a disc left open.
  EXPECT_EQ(tracks, 3);
  EXPECT_EQ(used, 9000 + kImageSectors);
  int session = 0, mode = 0, start = 0, length = 0;
  // QzTrackInfo has no unit among its arguments: it answers for the disc that QzDiscInfo last read
  // on this handle, so the two calls must stay in this order.
  ASSERT_EQ(QzTrackInfo(handle_, 1, &session, &mode, nullptr, &start, &length), QZ_OK);
  EXPECT_EQ(session, 2);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(start, 9000);
  EXPECT_EQ(length, kImageSectors);
  EXPECT_TRUE(ReadTrack(1003, 1) == ReadFile(image_));

  // The track just added must compare equal to the image; this pass adds nothing to the disc.
  ASSERT_GE(QzWriteTrackImage(handle_, 1, unit, 16, QZ_FLAG_VERIFY, 0, image_.c_str()), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(1003), QZ_OK);

  ASSERT_GE(QzWriteTrackImage(handle_, 1, unit, 16, QZ_FLAG_TRACK_AT_ONCE | QZ_FLAG_CLOSE, 0,
                              image_.c_str()),
            0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  // The earlier pass left the disc open at 216, and closing after this one makes it 211.
  EXPECT_EQ(Format(1003), 211);
}

TEST_F(OperationTest, SavedDiscImageRecordsLikeADirectCopy) {
  const std::string dcp = folder_.File("source.dcp");
  ASSERT_GE(QzSaveDiscImage(handle_, 1001, dcp.c_str(), QZ_SPEED_MAX, 0), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(1001), QZ_OK);
  int format = 0, used = 0;
  ASSERT_EQ(QzImageDiscInfo(handle_, dcp.c_str(), &format, nullptr, nullptr, &used, nullptr,
                            nullptr, nullptr),
            QZ_OK);
  EXPECT_EQ(format, 209);
  EXPECT_EQ(used, 9000);

  // The reader's own track is the common measure. Unit 1002 gets it by way of the saved file and
  // unit 1003 straight from the disc, and both must match it.
  const std::string original = ReadTrack(1001, 0);
  const int first[] = {1002};
  ASSERT_GE(QzWriteImage(handle_, 1, first, QZ_SPEED_MAX, 0, 0, dcp.c_str()), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  const int second[] = {1003};
  ASSERT_GE(QzCopyDisc(handle_, 1001, 1, second, QZ_SPEED_MAX, 0, 0), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(1001), QZ_OK);
  for (int unit : kBothRecorders) {
    EXPECT_EQ(Format(unit), 241);
    EXPECT_TRUE(ReadTrack(unit, 0) == original) << unit;
  }
}

TEST_F(OperationTest, ReadErrorOfTheSourceDiscStopsADirectCopy) {
  // Drive D is the source here, so the fault strikes the reading side of the copy.
  ASSERT_EQ(Benchctl({"fault", "D", "read-error", "--sector", "300"}), 0);
  ASSERT_GE(QzCopyDisc(handle_, 1001, 2, kBothRecorders, QZ_SPEED_MAX, 0, 0), 0);
  EXPECT_EQ(WaitForEnd(handle_), QZ_ERR_SOURCE_UNREADABLE);
  int done = 0;
  // The failure is told twice: the operation reports an unreadable source, and the reader reports
  // the drive error with its sense data. The recorder checked below stays at status 0.
  EXPECT_EQ(UnitStatus(1001, &done), QZ_ERR_DRIVE);
  EXPECT_EQ(done, 300);
  std::uint8_t command[QZ_ERROR_BYTES], sense[QZ_ERROR_BYTES];
  ASSERT_EQ(QzLastError(handle_, 1001, command, sense), 1);
  EXPECT_EQ(QzErrorClass(1001, command, sense), QZ_CLASS_READ);
  EXPECT_EQ(UnitStatus(1002), 0);
}

TEST_F(OperationTest, SavingAnImageNeedsAFolderWithRoom) {
  EXPECT_EQ(
      QzSaveDiscImage(handle_, 1001, folder_.File("no/such/folder/x.dcp").c_str(), QZ_SPEED_MAX, 0),
      QZ_ERR_FILE);
  ASSERT_EQ(Benchctl({"fault", "D", "temp-full", "--sector", "500"}), 0);
  const std::string dcp = folder_.File("full.dcp");
  // The missing folder above is refused at the start. A disk that fills up shows only during the
  // save, so this call starts and WaitForEnd brings the error.
  ASSERT_GE(QzSaveDiscImage(handle_, 1001, dcp.c_str(), QZ_SPEED_MAX, 0), 0);
  EXPECT_EQ(WaitForEnd(handle_), QZ_ERR_FILE);
  EXPECT_GE(UnitStatus(1001), 0) << "the reader itself did not fail";
  EXPECT_FALSE(std::ifstream(dcp).good()) << "the partial image is removed";
}

TEST_F(OperationTest, BusyHandlesAndLockedUnitsRefuseANewOperation) {
  const int other = QzOpenHandle();
  // The lock belongs to another handle, which is what makes unit 1003 busy for handle_.
  ASSERT_EQ(QzLockUnit(other, 1003, -1), QZ_OK);
  EXPECT_EQ(Record(QZ_FLAG_CLOSE, image_), QZ_ERR_UNIT_BUSY);
  QzCloseHandle(other);
  EXPECT_EQ(QzWriteImage(handle_, 0, kBothRecorders, QZ_SPEED_MAX, 0, 0, image_.c_str()),
            QZ_ERR_ARGUMENT);
  // Naming a unit twice is an argument error, while a number that no unit has gets an error of its
  // own.
  const int twice[] = {1002, 1002};
  EXPECT_EQ(QzWriteImage(handle_, 2, twice, QZ_SPEED_MAX, 0, 0, image_.c_str()), QZ_ERR_ARGUMENT);
  const int unknown[] = {1002, 777};
  EXPECT_EQ(QzWriteImage(handle_, 2, unknown, QZ_SPEED_MAX, 0, 0, image_.c_str()), QZ_ERR_NO_UNIT);
  EXPECT_EQ(QzRunningStatus(handle_, 0, nullptr, nullptr), QZ_OK) << "nothing was started";
}

// Recordings on a stopped clock: each runs until the test moves the clock on,
// so it can be watched and stopped in the middle however slow the machine.
class StoppedClockOperationTest : public OperationTest {
protected:
  // The clock stops last, so the shared preparation is over before time stands still.
  void SetUp() override {
    OperationTest::SetUp();
    StopClock();
  }

  // Moves the clock well past the end of any pass of the tests.
  void StepPastTheEnd() { StepClockMs(ScaledMs(3600 * 1000)); }
};

using AbortTest = StoppedClockOperationTest;
using SlowOperationTest = StoppedClockOperationTest;

TEST_F(AbortTest, ProgressFollowsTheClockAndAbortEndsEveryUnit) {
  // 1x DVD: 3000 sectors take 4.4 s nominal after a 2 s lead-in.
  ASSERT_GE(Record(QZ_FLAG_CLOSE, image_, 1), 0);
  EXPECT_EQ(QzRunningStatus(handle_, 0, nullptr, nullptr), QZ_RUNNING);
  // A running pass refuses in three ways: a second recording finds the handle busy, moving the
  // tray finds the unit busy, and asking whether the unit is ready gives QZ_BUSY.
  EXPECT_EQ(Record(QZ_FLAG_CLOSE, image_, 1), QZ_ERR_HANDLE_BUSY);
  EXPECT_EQ(Qz_MoveTray(handle_, 1002, QZ_TRAY_EJECT), QZ_ERR_UNIT_BUSY);
  EXPECT_EQ(QzUnitReady(handle_, 1002), QZ_BUSY);
  // Progress needs both data and time. With all the data there first, a slow machine cannot hold
  // the count below what the clock allows.
  for (int unit : kBothRecorders) WaitForData(unit);

  // From here on the clock alone moves the recording: first the lead-in,
  // then 1x DVD on both units.
  const double sectorsPerMs =
      bench::SectorsPerSecondAt1x(bench::MediaFamily::kDvd) / 1000.0 / TimeScale();
  // Spends the lead-in, in which no sector is written; that is why writingMs starts at 0 after
  // this step.
  StepClockMs(ScaledMs(2000));
  std::int64_t writingMs = 0;
  for (int step = 0; step < 3; ++step) {
    for (int unit : kBothRecorders) {
      int done = -1, total = 0;
      ASSERT_EQ(QzUnitStatus(handle_, unit, &done, &total), QZ_RUNNING) << unit;
      EXPECT_EQ(total, kImageSectors);
      // By the figures above 1x writes roughly 680 sectors a nominal second. The checks thus
      // expect about 0, 680 and 1360 sectors, and the abort comes near 2040 of 3000, well before
      // the end.
      EXPECT_NEAR(done, static_cast<double>(writingMs) * sectorsPerMs, 1.0)
          << "unit " << unit << " after " << writingMs << " ms of writing";
    }
    StepClockMs(ScaledMs(1000));
    // Adds the scaled step and not the nominal one, so the expected count follows the time the
    // engine really saw.
    writingMs += ScaledMs(1000);
  }
  std::ostringstream listing, errors;
  ASSERT_EQ(bench::RunBenchCtl({"list"}, listing, errors), 0);
  EXPECT_NE(listing.str().find("record"), std::string::npos) << listing.str();

  int done = 0, total = 0;
  // A second argument of 1 asks the recording to stop, and this same call already answers
  // QZ_ABORTED with the final counts.
  EXPECT_EQ(QzRunningStatus(handle_, 1, &done, &total), QZ_ABORTED);
  EXPECT_NEAR(done, static_cast<double>(writingMs) * sectorsPerMs, 1.0) << "stopped where it was";
  EXPECT_EQ(total, kImageSectors);
  // A plain question afterwards, with 0, must give the same answer: the abort is remembered.
  EXPECT_EQ(QzRunningStatus(handle_, 0, nullptr, nullptr), QZ_ABORTED);
  StepPastTheEnd();
  for (int unit : kBothRecorders) {
    EXPECT_EQ(UnitStatus(unit), QZ_ABORTED)
        << "the time the recording would have ended changes nothing";
    EXPECT_EQ(Format(unit), QZ_ERR_UNREADABLE_DISC);
  }
}

TEST_F(SlowOperationTest, OtherThreadsUseTheEngineWhileARecordingRuns) {
  // The stopped clock keeps the recording running until the threads are done, so each QZ_RUNNING
  // they expect holds however they are scheduled.
  ASSERT_GE(Record(QZ_FLAG_CLOSE, image_), 0);
  // The threads only count failures, and the test thread checks the sum after joining them. Four
  // threads with five rounds of two calls make 40 answers.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&failures] {
      // Every thread opens its own handle, since handle_ is taken up by the recording.
      const int handle = QzOpenHandle();
      for (int i = 0; i < 5; ++i) {
        if (QzDiscInfo(handle, 1001, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != QZ_OK)
          ++failures;
        if (QzUnitStatus(handle, 1002, nullptr, nullptr) != QZ_RUNNING) ++failures;
      }
      QzCloseHandle(handle);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  StepPastTheEnd();
  EXPECT_EQ(WaitForEnd(handle_), QZ_OK);
  for (int unit : kBothRecorders) EXPECT_EQ(UnitStatus(unit), QZ_OK);
}

// The bench's lock, taken as another process would take it.
class HeldBenchLock {
public:
  explicit HeldBenchLock(const std::string& bench)
      : fd_(::open((bench + "/state.json.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    // Waits until the present holder lets go. An flock lock belongs to the opened file and not to
    // the process, so it also shuts out the engine in this same process, which opens the file for
    // itself.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~HeldBenchLock() {
    // Closing the one descriptor also frees the lock.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  HeldBenchLock(const HeldBenchLock&) = delete;
  HeldBenchLock& operator=(const HeldBenchLock&) = delete;
  bool Held() const { return fd_ >= 0; }

private:
  int fd_;
};

// The first track files of the discs in the bench.
std::vector<std::string> FirstTrackFiles(const std::string& bench) {
  std::vector<std::string> files;
  // With an error code in place of an exception, a folder that is not there gives an empty list,
  // which the polling caller takes as not written yet.
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(bench + "/discs", ignored)) {
    // A reverse search limited to position 0 is a test for the prefix.
    if (entry.is_regular_file() && entry.path().filename().string().rfind("t01-", 0) == 0)
      files.push_back(entry.path().string());
  }
  return files;
}

bool SameBytes(const std::string& a, const std::string& b) {
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  // Compares a mebibyte at a time, so files of 128 MiB need not fit in memory.
  std::vector<char> one(1 << 20), other(1 << 20);
  while (first && second) {
    first.read(one.data(), static_cast<std::streamsize>(one.size()));
    second.read(other.data(), static_cast<std::streamsize>(other.size()));
    // The last block may be short, so the lengths are compared first and then only the bytes
    // really read.
    if (first.gcount() != second.gcount() ||
        !std::equal(one.begin(), one.begin() + first.gcount(), other.begin()))
      return false;
  }
  return !first && !second;
}

TEST_F(SlowOperationTest, TheDataKeepsMovingWhileAnotherProcessHoldsTheBench) {
  // Large enough that writing it takes longer than the pause between two
  // saves of the recording's progress, which wait for the lock.
  constexpr int kLargeImageSectors = 64 * 1024;
  const std::string image = MakeImage("large.iso", kLargeImageSectors);
  const auto whole = static_cast<std::uintmax_t>(kLargeImageSectors) * 2048;
  // Finished means two first-track files, one for each recorder, both at the full 134,217,728
  // bytes. Looking at the files needs no bench lock, which this test holds while it polls.
  const auto written = [&] {
    const std::vector<std::string> files = FirstTrackFiles(folder_.File("bench"));
    std::error_code ignored;
    return files.size() == 2 && std::all_of(files.begin(), files.end(), [&](const auto& file) {
             return std::filesystem::file_size(file, ignored) == whole;
           });
  };
  ASSERT_GE(Record(QZ_FLAG_CLOSE, image), 0);
  {
    // The inner block frees the lock before the clock moves on. WaitForEnd depends on the progress
    // being saved, and that would wait for this lock.
    HeldBenchLock held(folder_.File("bench"));
    ASSERT_TRUE(held.Held());
    // Measured on the real clock, because the bench's own stands still in this test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!written()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the recording's data stopped while the bench was held";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  StepPastTheEnd();
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  for (int unit : kBothRecorders) EXPECT_EQ(UnitStatus(unit), QZ_OK);
  for (const std::string& file : FirstTrackFiles(folder_.File("bench")))
    EXPECT_TRUE(SameBytes(file, image)) << file << " holds the image";
}

std::string ProgramFolder() {
  char path[PATH_MAX];
  // The link's text comes without a closing zero, so its length is passed on to the string. A
  // failed call counts as length 0 and gives an empty path.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string program(path, static_cast<std::size_t>(length > 0 ? length : 0));
  return program.substr(0, program.rfind('/'));
}

// Returns what the command printed on standard output; its exit code is not passed on.
std::string RunShell(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    ::pclose(pipe);
  }
  return output;
}

TEST_F(SlowOperationTest, BenchctlInAShellSeesAndChangesWhatTheEngineSees) {
  // The shell's benchctl reads the same stopped clock ($VELTODVD_FAKE_NOW_FILE).
  const std::string benchctl = ProgramFolder() + "/benchctl --bench " + folder_.File("bench");
  // At 1x on a stopped clock the recording is sure to be running still when the shell lists it.
  ASSERT_GE(Record(QZ_FLAG_CLOSE, image_, 1), 0);
  const std::string listing = RunShell(benchctl + " list");
  EXPECT_NE(listing.find("record"), std::string::npos) << listing;
  EXPECT_NE(listing.find("running"), std::string::npos) << listing;
  // Stopped first, because the commands below change the discs under both recorders.
  EXPECT_EQ(QzRunningStatus(handle_, 1, nullptr, nullptr), QZ_ABORTED);

  // Set before the new blank goes in, yet expected to strike at sector 5 of that blank: a fault
  // stays with the drive when its disc changes.
  RunShell(benchctl + " fault F write-error --sector 5 >/dev/null");
  RunShell(benchctl + " blank E --media DVD-R >/dev/null");
  RunShell(benchctl + " blank F --media DVD-R >/dev/null");
  for (int unit : kBothRecorders) {
    // The first question after a change reports it once, and the next shows the disc settling.
    // Asking twice at the same clock time is what tells the two answers apart.
    EXPECT_EQ(QzUnitReady(handle_, unit), QZ_ASK_AGAIN) << "benchctl put in a new disc";
    EXPECT_EQ(QzUnitReady(handle_, unit), QZ_BECOMING_READY);
  }
  // Settling goes by the bench clock, so with the clock stopped the units turn ready only through
  // this step.
  StepClockMs(ScaledMs(bench::kSettleNominalMs));
  for (int unit : kBothRecorders) EXPECT_EQ(QzUnitReady(handle_, unit), QZ_READY);
  ASSERT_GE(Record(QZ_FLAG_CLOSE, image_), 0);
  StepPastTheEnd();
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(1002), QZ_OK);
  int done = 0;
  EXPECT_EQ(UnitStatus(1003, &done), QZ_ERR_DRIVE);
  EXPECT_EQ(done, 5);
  // The shell must see the same 5 of 3000 sectors that the engine reported.
  const std::string shown = RunShell(benchctl + " show F");
  EXPECT_NE(shown.find("record 5/3000 ended -10"), std::string::npos) << shown;
}

int BatteryCharge(int handle, int unit) {
  std::int32_t charge = -1;
  // Only the charge is asked for, and every other output is null. An error code comes back in its
  // place when the question fails.
  const int result = QzBatteryStatus(handle, unit, nullptr, &charge, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
  return result == QZ_OK ? charge : result;
}

std::vector<int> FaultSectors(const bench::Bench& bench, int unit) {
  std::vector<int> sectors;
  bench.Read([&](const bench::BenchState& state) {
    for (const bench::Fault& fault : bench::FindUnit(state, unit)->faults)
      sectors.push_back(fault.sector);
  });
  // Two processes add faults in an order that differs from run to run, so the list is sorted
  // before it is compared.
  std::sort(sectors.begin(), sectors.end());
  return sectors;
}

TEST_F(SlowOperationTest, BenchctlInALoopAndTheRecordingProcessChangeTheBenchAtOnce) {
  const std::string benchctl = ProgramFolder() + "/benchctl --bench " + folder_.File("bench");
  ASSERT_GE(Record(QZ_FLAG_CLOSE, image_, 1), 0);
  constexpr int kChanges = 25;
  // A shell adds faults to the reader one benchctl at a time while this
  // process, recording, adds its own and locks and frees the reader.
  FILE* loop = ::popen(("for i in $(seq 1 " + std::to_string(kChanges) + "); do " + benchctl +
                        " fault D read-error --sector $i --times 0 >/dev/null || exit 1; done")
                           .c_str(),
                       "r");
  ASSERT_NE(loop, nullptr);
  // The shell's loop is already running beside this one. It uses sectors 1 to 25 and this process
  // 1001 to 1025, so a lost change shows up as a gap and tells whose it was.
  for (int i = 1; i <= kChanges; ++i) {
    Change([i](bench::BenchState& state) {
      bench::FindUnit(state, 1001)->faults.push_back(bench::Fault{"read-error", 1000 + i, 0, false, {}});
    });
    // Odd rounds lock the reader and even rounds free it, so after round 25 it stays locked.
    EXPECT_EQ(QzLockUnit(handle_, 1001, i % 2 == 1 ? -1 : 0), QZ_OK);
    EXPECT_EQ(QzUnitStatus(handle_, 1002, nullptr, nullptr), QZ_RUNNING);
  }
  // Waits for the shell, so all its faults are in before they are counted. The loop exits with 1
  // at the first benchctl that fails, so 0 means that all 25 succeeded.
  ASSERT_EQ(::pclose(loop), 0);
  std::vector<int> expected;
  for (int i = 1; i <= kChanges; ++i) expected.push_back(i);
  for (int i = 1; i <= kChanges; ++i) expected.push_back(1000 + i);
  // All 50 faults must be there; one process saving over the other's change would leave fewer.
  EXPECT_EQ(FaultSectors(Bench(), 1001), expected) << "no change of either process is lost";

  // In turns: each process sees the other's change at its next call.
  for (int i = 1; i <= 4; ++i) {
    RunShell(benchctl + " set D battery.present=1 battery.charge=" + std::to_string(10 * i) +
             " >/dev/null");
    // The charges 10, 20, 30 and 40 differ from round to round, so a value kept from an earlier
    // call would be noticed.
    EXPECT_EQ(BatteryCharge(handle_, 1001), 10 * i);
    const bool locked = i % 2 == 1;
    ASSERT_EQ(QzLockUnit(handle_, 1001, locked ? -1 : 0), QZ_OK);
    const std::string shown = RunShell(benchctl + " show D");
    EXPECT_EQ(shown.find("locked by process") != std::string::npos, locked) << shown;
  }
  StepPastTheEnd();
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  // The faults all sit on the reader, and the image comes from a file, so neither recorder is
  // affected.
  for (int unit : kBothRecorders) EXPECT_EQ(UnitStatus(unit), QZ_OK);
}

}  // namespace
}  // namespace velto::testing
