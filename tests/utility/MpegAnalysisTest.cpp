// AnalyzeMpeg: which files can become Video CD tracks, and what it measures.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>

#include "MpegFixtures.h"
#include "TempFolder.h"
#include "utility/QzSub.h"

namespace {

using velto::testing::PackHeader;
using velto::testing::RiffCdxaHeader;
using velto::testing::SequenceHeader;
using velto::testing::TempFolder;

// Put in every output before a call. A field that still holds it afterwards was not written, which
// a zero could not show.
constexpr std::int32_t kUntouched = 0x5A5A5A5A;

// Gathers the return value and the outputs of one call. The result starts at 0 because Analyze
// always assigns it.
struct Analysis {
  std::int32_t result = 0;
  std::int32_t isVideoCd = kUntouched;
  std::int32_t width = kUntouched;
  std::int32_t height = kUntouched;
  std::int32_t aspect = kUntouched;
  std::int32_t frameRate = kUntouched;
  std::int32_t bitRate = kUntouched;
  std::int32_t duration = kUntouched;
  std::int32_t sectors = kUntouched;
};

Analysis Analyze(const std::string& path) {
  Analysis a;
  a.result = AnalyzeMpeg(path.c_str(), &a.isVideoCd, &a.width, &a.height, &a.aspect, &a.frameRate,
                         &a.bitRate, &a.duration, &a.sectors);
  return a;
}

// Writes the bytes at the start and makes the file `size` bytes long (the
// rest a hole that reads as zeros).
std::string SparseFile(const TempFolder& folder, const std::string& name, const std::string& start,
                       std::int64_t size) {
  const std::string path = folder.Write(name, start);
  // truncate also shortens, so a size below the length of the start bytes would cut them off.
  EXPECT_EQ(0, ::truncate(path.c_str(), static_cast<off_t>(size)));
  return path;
}

// The arguments are width, height, aspect code, frame rate code and bits per second. In MPEG, rate
// code 4 is 29.97 frames a second, 3 is 25 and 1 is 23.976.
const std::string kNtscHeader = SequenceHeader(352, 240, 12, 4, 1150000);

// A raw sector as a Video CD holds it, with the data given.
std::string RawSector(const std::string& data) {
  // The length is given because the text begins with a NUL and would otherwise be empty. With the
  // 8 bytes that follow, the data starts at offset 24.
  std::string sector("\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\x02\0\x02", 16);
  sector += std::string("\x01\x01\x62\x0F\x01\x01\x62\x0F", 8);
  sector += data;
  // Pads to a whole raw sector; data longer than 2328 bytes would be cut here.
  sector.resize(2352, '\0');
  return sector;
}

// One stream layout and everything expected of it. The start bytes are extended with zeros to the
// full size, so large files need little storage.
struct EdgeCase {
  const char* name;
  std::string start;  // the file's first bytes
  std::int64_t size;  // the whole file, zeros after the start
  std::int32_t result;
  std::int32_t isVideoCd;
  std::int32_t width, height, frameRate;  // kUntouched: not written
  std::int32_t duration;
  std::int32_t sectors;
};

// Prints the name alone, as the start bytes would fill the test output.
void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class AnalyzeMpegEdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(AnalyzeMpegEdgeCases, ReportsWhatTheFileHolds) {
  const EdgeCase& c = GetParam();
  TempFolder folder;
  const Analysis a = Analyze(SparseFile(folder, "stream.mpg", c.start, c.size));
  EXPECT_EQ(c.result, a.result);
  EXPECT_EQ(c.isVideoCd, a.isVideoCd);
  EXPECT_EQ(c.width, a.width);
  EXPECT_EQ(c.height, a.height);
  EXPECT_EQ(c.frameRate, a.frameRate);
  EXPECT_EQ(c.duration, a.duration);
  EXPECT_EQ(c.sectors, a.sectors);
}

// Builds a stream with one clock at its beginning and another 5000 bytes before its end, so the
// time between them is known. The size must exceed 5000 by more than the length of the first
// headers, or the resize would cut them.
std::string ClocksFile(std::uint32_t first, std::uint32_t last, std::int64_t size) {
  std::string bytes = PackHeader(first) + kNtscHeader;
  bytes.resize(static_cast<std::size_t>(size) - 5000, '\0');
  bytes += PackHeader(last);
  bytes.resize(static_cast<std::size_t>(size), '\0');
  return bytes;
}

// Sectors are the size divided by 2324, rounded down, plus 85: 23,240,000 bytes give 10,000 + 85.
// The RIFF row is 44 bytes plus 10,000 raw sectors of 2352 and gives the same count. Clocks tick
// 90,000 times a second, so 90,000 to 5,490,000 is 60 seconds; a stream with one clock has
// duration -1. The wrapped row starts 90,000 ticks before 2^32 and ends 90,000 after it, which
// makes 2 seconds. Refused streams can still have their picture size reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyzeMpegEdgeCases,
    ::testing::Values(
        EdgeCase{"PlainVideoCdStream", PackHeader(0) + kNtscHeader, 23240000, 1, 1, 352, 240, 4, -1,
                 10085},
        EdgeCase{"RiffCdxaTrack", RiffCdxaHeader(10000) + RawSector(PackHeader(0) + kNtscHeader),
                 23520044, 1, 1, 352, 240, 4, -1, 10085},
        EdgeCase{"ElementaryVideoStream", kNtscHeader + PackHeader(0), 100000, 0, 0, kUntouched,
                 kUntouched, kUntouched, kUntouched, kUntouched},
        EdgeCase{"PalJustBelowTheLimit", PackHeader(0) + SequenceHeader(352, 288, 12, 3, 1151600),
                 100000, 1, 1, 352, 288, 3, -1, 43 + 85},
        EdgeCase{"PalAtTheLimit", PackHeader(0) + SequenceHeader(352, 288, 12, 3, 1152000), 100000,
                 0, 0, 352, 288, 3, -1, 43 + 85},
        EdgeCase{"NtscSizeAtPalRate", PackHeader(0) + SequenceHeader(352, 240, 12, 3, 1150000),
                 100000, 0, 0, 352, 240, 3, -1, 43 + 85},
        EdgeCase{"ShortFile", PackHeader(0) + kNtscHeader, 7007, 1, 1, 352, 240, 4, -1, 3 + 85},
        EdgeCase{"OneMinuteOfClocks", ClocksFile(90000, 5490000, 40000), 40000, 1, 1, 352, 240, 4,
                 60, 17 + 85},
        // A clock that restarted (a stream joined from two) is no measure of the time.
        EdgeCase{"ClockWentBackwards", ClocksFile(5490000, 90000, 40000), 40000, 1, 1, 352, 240, 4,
                 -1, 17 + 85},
        // A clock that passed 2^32 still measures the time between.
        EdgeCase{"ClockWrappedRound", ClocksFile(0xFFFFFFFFu - 89999u, 90000, 40000), 40000, 1, 1,
                 352, 240, 4, 2, 17 + 85},
        EdgeCase{"NoHeadersAtAll", std::string(20000, '\x11'), 20000, 0, 0, kUntouched, kUntouched,
                 kUntouched, -1, 8 + 85}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST(AnalyzeMpeg, AFileThatCannotBeOpenedIsMinusOneAndNoOutputIsWritten) {
  TempFolder folder;
  const Analysis a = Analyze(folder.File("missing.mpg"));
  EXPECT_EQ(-1, a.result);
  // Every output must still hold the start value, so a caller's own defaults survive a file that
  // cannot be opened.
  for (std::int32_t value :
       {a.isVideoCd, a.width, a.height, a.aspect, a.frameRate, a.bitRate, a.duration, a.sectors})
    EXPECT_EQ(kUntouched, value);
  // A folder counts as a file that cannot be opened, and null outputs are accepted on this path
  // too.
  EXPECT_EQ(-1, AnalyzeMpeg(folder.Path().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr));
}

TEST(AnalyzeMpeg, NullOutputsAreSkipped) {
  TempFolder folder;
  const std::string path = SparseFile(folder, "s.mpg", PackHeader(0) + kNtscHeader, 50000);
  EXPECT_EQ(1, AnalyzeMpeg(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr));
  std::int32_t sectors = 0;
  EXPECT_EQ(1, AnalyzeMpeg(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, &sectors));
  // 50000 / 2324 is 21, so 106 sectors. One output is filled while the others are null.
  EXPECT_EQ(50000 / 2324 + 85, sectors);
}

// The first header fails with its 480 by 480 picture and the search goes on. The second is
// accepted and ends it, so the 240 lines and aspect 12 of the third must not replace the reported
// values.
TEST(AnalyzeMpeg, EveryHeaderExaminedIsReportedAndTheFirstAcceptableOneWins) {
  TempFolder folder;
  const std::string start = PackHeader(0) + SequenceHeader(480, 480, 1, 4, 2000000) +
                            std::string(500, '\0') + SequenceHeader(352, 288, 8, 3, 1150000) +
                            SequenceHeader(352, 240, 12, 1, 1150000);
  const Analysis a = Analyze(SparseFile(folder, "s.mpg", start, 100000));
  EXPECT_EQ(1, a.result);
  EXPECT_EQ(288, a.height);
  EXPECT_EQ(8, a.aspect);
  EXPECT_EQ(1150000, a.bitRate);
}

// Headers whose bytes reach past the examined range or the end of the file
// are not read from beyond it.
TEST(AnalyzeMpeg, HeadersCutByTheExaminedRangeAreNotRead) {
  TempFolder folder;
  // A sequence header whose fields lie past the 233,600 examined bytes.
  std::string start = PackHeader(0);
  // Leaves 6 bytes in range: the 4-byte start code and two more. The header can be recognised
  // there, but its fields cannot be read whole.
  start.resize(233600 - 6, '\0');
  start += kNtscHeader;
  Analysis a = Analyze(SparseFile(folder, "range.mpg", start, 300000));
  EXPECT_EQ(0, a.result);
  EXPECT_EQ(kUntouched, a.width);
  // A sequence header cut by the end of the file.
  a = Analyze(folder.Write("cut.mpg", PackHeader(0) + kNtscHeader.substr(0, 9)));
  // The file ends 9 bytes into the header, so its bit rate is missing and no part of it may be
  // reported.
  EXPECT_EQ(0, a.result);
  EXPECT_EQ(kUntouched, a.width);
  // A pack header whose clock is cut by the end of the kind test's 11,680
  // bytes gives no first clock: the next whole one does.
  start.assign(11680 - 6, '\0');
  // Six bytes of this pack header fall inside the range, too few for its clock.
  start += PackHeader(900000);
  start += kNtscHeader;
  start.resize(25000, '\0');
  start += PackHeader(1800000);
  a = Analyze(SparseFile(folder, "clock.mpg", start, 30000));
  // The 20 seconds are the last clock counted from zero. Had the cut clock of 900,000 been taken
  // as the first, the answer would be 10.
  EXPECT_EQ(1800000 / 90000, a.duration);
}

TEST(AnalyzeMpeg, SizesPastFourGibibytesCountWhole) {
  TempFolder folder;
  const std::int64_t fiveGiB = 5LL << 30;
  const Analysis a = Analyze(SparseFile(folder, "big.mpg", PackHeader(0) + kNtscHeader, fiveGiB));
  EXPECT_EQ(1, a.result);
  // The size gives 2,310,115 + 85 sectors. Kept in 32 bits, it would shrink to 1 GiB and give
  // 462,023 + 85.
  EXPECT_EQ(static_cast<std::int32_t>(fiveGiB / 2324 + 85), a.sectors);
}

TEST(AnalyzeMpeg, SectorsStopAtTheLargestNumber) {
  TempFolder folder;
  const std::string path = folder.Write("huge.mpg", PackHeader(0) + kNtscHeader);
  // Calls truncate directly, because SparseFile would report a failure where this test should be
  // skipped. The size makes 2^31 sectors, one more than the signed output holds even before the 85
  // are added.
  if (::truncate(path.c_str(), static_cast<off_t>(2324LL << 31)) != 0)
    GTEST_SKIP() << "the file system holds no file of 5 TB";
  EXPECT_EQ(INT32_MAX, Analyze(path).sectors);
}

// A picture form for a stream that is really encoded and multiplexed, unlike the hand-made headers
// above.
struct GeneratedCase {
  const char* name;
  velto::testing::MpegPicture picture;
  std::int32_t result;
  std::int32_t frameRate;
};

void PrintTo(const GeneratedCase& c, std::ostream* out) { *out << c.name; }

class AnalyzeMpegGenerated : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(AnalyzeMpegGenerated, AcceptsExactlyTheVideoCdForms) {
  const GeneratedCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.File("generated.mpg");
  std::string error;
  // Stops the test here with the writer's message, since nothing below means anything without the
  // file.
  ASSERT_TRUE(velto::testing::WriteVcdStream(path, c.picture, &error)) << error;
  const Analysis a = Analyze(path);
  EXPECT_EQ(c.result, a.result);
  EXPECT_EQ(c.result, a.isVideoCd);
  EXPECT_EQ(c.picture.width, a.width);
  EXPECT_EQ(c.picture.height, a.height);
  EXPECT_EQ(c.frameRate, a.frameRate);
  EXPECT_EQ(1150000, a.bitRate);
  const std::int64_t size = static_cast<std::int64_t>(folder.Read("generated.mpg").size());
  // With whole packs of 2324 bytes the division below leaves no remainder, so the sector count is
  // exact.
  EXPECT_EQ(0, size % 2324) << "the muxer writes whole packs";
  EXPECT_EQ(size / 2324 + 85, a.sectors);
  // The streams are made with 1.5 seconds, and the clocks measure whole seconds between packs, so
  // either neighbour is accepted.
  EXPECT_GE(a.duration, 1);
  EXPECT_LE(a.duration, 2);

  // The same stream as a track read from a Video CD.
  ASSERT_TRUE(velto::testing::WrapAsRiffCdxa(path, folder.File("track.dat")));
  const Analysis riff = Analyze(folder.File("track.dat"));
  EXPECT_EQ(c.result, riff.result);
  // Each raw sector carries one 2324-byte pack, so the wrapped file is larger but has to count the
  // same sectors.
  EXPECT_EQ(a.sectors, riff.sectors);
}

// The last two rows each break one rule: 480 by 480 is no accepted size, and 352 by 288 goes with
// 25 frames a second, not with 30000/1001.
INSTANTIATE_TEST_SUITE_P(
    Pictures, AnalyzeMpegGenerated,
    ::testing::Values(GeneratedCase{"Ntsc", velto::testing::NtscPicture(1.5), 1, 4},
                      GeneratedCase{"Pal", velto::testing::PalPicture(1.5), 1, 3},
                      GeneratedCase{"Film", velto::testing::FilmPicture(1.5), 1, 1},
                      GeneratedCase{"Square480", {480, 480, 30000, 1001, 1.5}, 0, 4},
                      GeneratedCase{"PalSizeAtNtscRate", {352, 288, 30000, 1001, 1.5}, 0, 4}),
    [](const ::testing::TestParamInfo<GeneratedCase>& info) { return info.param.name; });

}  // namespace
