// The engine's disc tools: a track saved to a file as the disc holds it,
// rewritable discs erased, an open session closed, each on the bench.

#include <fstream>
#include <sstream>

#include "EngineTestBench.h"
#include "platform/bench/BenchCtl.h"

namespace velto::testing {
namespace {

// The tool runs inside the test process and its text is dropped, so a failed setup step shows only
// in the return value, which callers compare with 0.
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

class DiscToolTest : public EngineTest {
protected:
  DiscToolTest() : EngineTest(0.001) {}

  // One number carries both outcomes: the disc's format, or the error code when the question
  // fails. A comparison with a format such as 187 therefore fails on an unreadable disc too.
  int Format(int unit) {
    int format = 0;
    const int result = QzDiscInfo(handle_, unit, 0, &format, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    return result == QZ_OK ? format : result;
  }
};

TEST_F(DiscToolTest, ASavedTrackHoldsTheSectorsOfTheTrackAsked) {
  // Benchctl names a drive by letter and the engine by unit number: D is 1001, E is 1002 and F is
  // 1003.
  ASSERT_EQ(Benchctl({"sample", "appendable-cd", "F"}), 0);
  WaitUntilReady(1003);
  int tracks = 0;
  ASSERT_EQ(QzDiscInfo(handle_, 1003, 0, nullptr, nullptr, &tracks, nullptr, nullptr, nullptr,
                       nullptr, nullptr),
            QZ_OK);
  int start = 0, length = 0;
  ASSERT_EQ(QzTrackInfo(handle_, 0, nullptr, nullptr, nullptr, &start, &length), QZ_OK);
  const std::string whole = ReadTrack(1003, 0);
  const std::string iso = folder_.File("track.iso");
  // A result of 0 or more means only that the job has started; how it went comes from WaitForEnd.
  ASSERT_GE(QzExtractDataTrack(handle_, 1003, start, length, QZ_SPEED_MAX, iso.c_str(), 0), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_TRUE(ReadFile(iso) == whole);

  // A stretch from inside the track, cut at the track's end.
  ASSERT_GE(QzExtractDataTrack(handle_, 1003, start + 100, length, QZ_SPEED_MAX, iso.c_str(), 0),
            0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  // The request begins 100 sectors in but keeps the full length, so it reaches 100 sectors past
  // the end. The file must hold just the rest, from byte 204,800 on, and nothing of the longer
  // save made before under the same name.
  EXPECT_TRUE(ReadFile(iso) == whole.substr(100 * 2048));

  EXPECT_EQ(QzExtractDataTrack(handle_, 1003, start, length, QZ_SPEED_MAX, "", 0), QZ_ERR_FILE);
  EXPECT_EQ(QzExtractDataTrack(handle_, 1003, 1 << 30, 10, QZ_SPEED_MAX, iso.c_str(), 0),
            QZ_ERR_ARGUMENT);
}

TEST_F(DiscToolTest, AnAbortedSaveLeavesNoFile) {
  // Sector 50 lies within the 9000 asked for, so the save starts well and breaks off partway.
  ASSERT_EQ(Benchctl({"fault", "D", "read-error", "--sector", "50"}), 0);
  const std::string iso = folder_.File("failed.iso");
  ASSERT_GE(QzExtractDataTrack(handle_, 1001, 0, 9000, QZ_SPEED_MAX, iso.c_str(), 0), 0);
  EXPECT_EQ(WaitForEnd(handle_), QZ_ERR_SOURCE_UNREADABLE);
  EXPECT_FALSE(std::ifstream(iso).good());
}

TEST_F(DiscToolTest, ErasingMakesEveryRewritableDiscBlank) {
  for (const char* unit : {"E", "F"})
    ASSERT_EQ(Benchctl({"sample", "appendable-dvd", unit, "--media", "DVD-RW"}), 0);
  WaitUntilReady(1002);
  WaitUntilReady(1003);
  // Neither disc is blank at this point, so the 187 expected from both afterwards must come from
  // the erase.
  const int units[] = {1002, 1003};
  ASSERT_GE(QzErase(handle_, 2, units, QZ_ERASE_QUICK), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  for (int unit : units) {
    EXPECT_EQ(UnitStatus(unit), QZ_OK);
    EXPECT_EQ(Format(unit), 187) << unit;
  }
  // The third mode value is refused by the call itself, before any job starts.
  EXPECT_EQ(QzErase(handle_, 2, units, 3), QZ_ERR_ARGUMENT);
}

TEST_F(DiscToolTest, ADiscThatIsNotRewritableIsRefusedAndKept) {
  ASSERT_EQ(Benchctl({"sample", "appendable-cd", "F"}), 0);
  WaitUntilReady(1003);
  const int before = Format(1003);
  const int units[] = {1003};
  ASSERT_GE(QzErase(handle_, 1, units, QZ_ERASE_FULL), 0);
  WaitForEnd(handle_);
  // The erase is accepted at the start, and the refusal appears afterwards in the status of the
  // unit.
  EXPECT_EQ(UnitStatus(1003), QZ_ERR_NOT_WRITABLE);
  EXPECT_EQ(Format(1003), before);
}

TEST_F(DiscToolTest, ClosingTheOpenSessionClosesTheDisc) {
  ASSERT_EQ(Benchctl({"sample", "appendable-cd", "F"}), 0);
  WaitUntilReady(1003);
  // Read before the close, to show that closing leaves the recorded data as it was.
  const std::string data = ReadTrack(1003, 0);
  ASSERT_GE(QzCloseSession(handle_, 1003, QZ_SPEED_MAX, QZ_FLAG_CLOSE), 0);
  ASSERT_EQ(WaitForEnd(handle_), QZ_OK);
  EXPECT_EQ(UnitStatus(1003), QZ_OK);
  int tracks = 0;
  ASSERT_EQ(QzDiscInfo(handle_, 1003, 0, nullptr, nullptr, &tracks, nullptr, nullptr, nullptr,
                       nullptr, nullptr),
            QZ_OK);
  EXPECT_EQ(tracks, 1) << "no empty track follows a closed disc";
  EXPECT_TRUE(ReadTrack(1003, 0) == data);

  // A closed disc has no session to close.
  ASSERT_GE(QzCloseSession(handle_, 1003, QZ_SPEED_MAX, QZ_FLAG_CLOSE), 0);
  WaitForEnd(handle_);
  // As with the erase, the call starts and the unit's own status carries the refusal.
  EXPECT_EQ(UnitStatus(1003), QZ_ERR_NOT_WRITABLE);
}

TEST_F(DiscToolTest, AWriteErrorFailsTheCloseAndLeavesTheDiscOpen) {
  ASSERT_EQ(Benchctl({"sample", "appendable-cd", "F"}), 0);
  ASSERT_EQ(Benchctl({"fault", "F", "write-error"}), 0);
  WaitUntilReady(1003);
  const int before = Format(1003);
  ASSERT_GE(QzCloseSession(handle_, 1003, QZ_SPEED_MAX, QZ_FLAG_CLOSE), 0);
  WaitForEnd(handle_);
  EXPECT_EQ(UnitStatus(1003), QZ_ERR_DRIVE);
  // The format found before the close must still be there, so the failed close has not changed the
  // disc's state.
  EXPECT_EQ(Format(1003), before);
}

}  // namespace
}  // namespace velto::testing
