// Video CDs on the bench: mode 2 tracks of 2336-byte sectors laid out after
// gaps of 150 whatever the recording method, the empty sectors that end the
// disc, the Video CD format code, and the disc written out for outside readers.

#include <cstring>
#include <fstream>
#include <sstream>

#include "EngineTestBench.h"
#include "platform/bench/BenchCtl.h"

namespace velto::testing {
namespace {

// The same two units that the benchctl calls address by the letters E and F; the two lists have to
// change together.
const int kRecorders[] = {1002, 1003};
// A raw sector of 2352 bytes is 12 bytes of sync, 4 of header and these 2336, so kRaw - kSector is
// 16.
constexpr std::size_t kSector = 2336;
constexpr std::size_t kRaw = 2352;

// Runs the command in-process and returns its result; output, when given, receives the normal text
// followed by the error text.
int Benchctl(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::ostringstream out, err;
  const int result = bench::RunBenchCtl(args, out, err);
  if (output) *output = out.str() + err.str();
  return result;
}

// Binary mode keeps the bytes unaltered for exact comparison. A file that cannot be opened yields
// an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A file of mode 2 sectors, each telling the file and its number; the
// template's sector 150 begins its data with the Video CD mark when asked.
std::string ModeTwoFile(const TempFolder& folder, const std::string& name, int sectors, char tag,
                        bool videoCdMark = false) {
  std::string data(static_cast<std::size_t>(sectors) * kSector, '\0');
  for (int s = 0; s < sectors; ++s) {
    char* sector = &data[static_cast<std::size_t>(s) * kSector];
    sector[0] = tag;
    // The sector number makes sectors of one file differ, so a shifted or repeated sector shows up
    // in a comparison.
    std::memcpy(sector + 8, &s, sizeof s);
    std::memset(sector + 100, tag, 100);
  }
  // Needs more than 150 sectors. The mark overwrites the number stored at byte 8 of that sector,
  // while the tag bytes stay.
  if (videoCdMark) std::memcpy(&data[150 * kSector + 8], "VIDEO_CD", 8);
  return folder.Write(name, data);
}

// The -1 defaults match none of the expected values, so a field that QzTrackInfo leaves unfilled
// fails its check.
struct TrackFacts {
  int mode = -1, pregap = -1, start = -1, length = -1;
};

// Gives each test blank CD-R media in both recorders and three track files of 225, 1085 and 585
// sectors. Tests record through Record and then inspect the result by unit with Format and Track.
class VideoCdTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    for (const char* unit : {"E", "F"}) ASSERT_EQ(Benchctl({"blank", unit, "--media", "CD-R"}), 0);
    // Blanking changes the media, so both units must report ready before anything is recorded.
    for (int unit : kRecorders) WaitUntilReady(unit);
    template_ = ModeTwoFile(folder_, "T1.tmp", 225, 'A', true);
    first_ = ModeTwoFile(folder_, "T2.tmp", 1085, 'B');
    second_ = ModeTwoFile(folder_, "T3.tmp", 585, 'C');
  }

  // Writes the files in order to both recorders at once, each track with a pregap of 150, and
  // waits for the end. The values -100 and -101 are this helper's own and tell a refused project
  // from a refused track; other results come from the engine.
  int Record(int flags, const std::vector<std::string>& files) {
    if (QzNewVideoCD(handle_, 2, kRecorders, QZ_SPEED_MAX, flags) != QZ_OK) return -100;
    for (const std::string& file : files)
      if (QzAddTrack(handle_, file.c_str(), QZ_TRACK_MODE2, 150, "") <= 0) return -101;
    const int started = QzWriteTracks(handle_, 0);
    if (started < 0) return started;
    return WaitForEnd(handle_);
  }

  // Returns the disc's format code, or 0 if the call does not fill it in.
  int Format(int unit, int* used = nullptr) {
    int format = 0;
    QzDiscInfo(handle_, unit, 0, &format, nullptr, nullptr, used, nullptr, nullptr, nullptr,
               nullptr);
    return format;
  }

  TrackFacts Track(int unit, int index) {
    TrackFacts facts;
    int session = 0;
    // QzTrackInfo takes a handle but no unit, so the disc query has to come first to select whose
    // tracks are read.
    Format(unit);
    QzTrackInfo(handle_, index, &session, &facts.mode, &facts.pregap, &facts.start, &facts.length);
    return facts;
  }

  // Reads the id of the disc in the unit's tray from the bench state; the export command wants
  // this id, not a unit.
  std::string DiscId(int unit) {
    std::string id;
    EXPECT_TRUE(Bench().Update(
        [&](bench::BenchState& state) { id = bench::FindUnit(state, unit)->tray.disc; }));
    return id;
  }

  std::string template_, first_, second_;
};

TEST_F(VideoCdTest, TracksFollowEachOtherAfterGapsWhateverTheMethod) {
  for (const int method : {QZ_FLAG_DISC_AT_ONCE, QZ_FLAG_TRACK_AT_ONCE}) {
    SCOPED_TRACE(method);
    // The second pass needs fresh discs, as the first one closed those it wrote.
    for (const char* unit : {"E", "F"}) ASSERT_EQ(Benchctl({"blank", unit, "--media", "CD-R"}), 0);
    for (int unit : kRecorders) WaitUntilReady(unit);
    ASSERT_EQ(Record(method | QZ_FLAG_CLOSE, {template_, first_, second_}), QZ_OK);
    for (const int unit : kRecorders) {
      int used = 0;
      EXPECT_EQ(Format(unit, &used), 180);
      EXPECT_EQ(used, 2345) << "the volume size the template's file system gives";
      const TrackFacts facts[] = {Track(unit, 0), Track(unit, 1), Track(unit, 2)};
      // Each start is the previous start plus its length plus the gap: 0 + 225 + 150 = 375, and
      // 375 + 1085 + 150 = 1610. The last track counts 150 closing sectors as its own, so it ends
      // at 1610 + 735 = 2345, the used size above.
      const int starts[] = {0, 375, 1610};
      const int lengths[] = {225, 1085, 585 + 150};
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(facts[i].mode, 2) << i;
        EXPECT_EQ(facts[i].pregap, 150) << i;
        EXPECT_EQ(facts[i].start, starts[i]) << i;
        EXPECT_EQ(facts[i].length, lengths[i]) << i;
      }
    }
  }
  // Each track reads back as its file, sector by sector of 2336 bytes; the
  // last one ends with the empty sectors that close the disc.
  EXPECT_TRUE(ReadTrack(kRecorders[1], 0, kSector) == ReadFile(template_));
  EXPECT_TRUE(ReadTrack(kRecorders[1], 1, kSector) == ReadFile(first_));
  EXPECT_TRUE(ReadTrack(kRecorders[1], 2, kSector) ==
              ReadFile(second_) + std::string(150 * kSector, '\0'));
}

TEST_F(VideoCdTest, OnlyAClosedDiscWithTheMarkIsAVideoCd) {
  const std::string plain = ModeTwoFile(folder_, "plain.tmp", 225, 'P');
  ASSERT_EQ(Record(QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE, {plain, first_}), QZ_OK);
  // Closed but without the mark, the disc reports 213 rather than the 180 of a Video CD.
  EXPECT_EQ(Format(kRecorders[0]), 213);
  for (const char* unit : {"E", "F"}) ASSERT_EQ(Benchctl({"blank", unit, "--media", "CD-R"}), 0);
  for (int unit : kRecorders) WaitUntilReady(unit);
  ASSERT_EQ(Record(QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_LEAVE_OPEN, {template_, first_}), QZ_OK);
  // Here the mark is present but the disc stays open, which gives 217; neither condition is enough
  // alone.
  EXPECT_EQ(Format(kRecorders[0]), 217);
}

TEST_F(VideoCdTest, ExportWritesEverySectorRawWithACueSheet) {
  ASSERT_EQ(Record(QZ_FLAG_DISC_AT_ONCE | QZ_FLAG_CLOSE, {template_, first_, second_}), QZ_OK);
  const std::string cue = folder_.File("disc.cue");
  std::string output;
  ASSERT_EQ(Benchctl({"export", DiscId(kRecorders[0]), cue}, &output), 0) << output;
  // Times are minute:second:frame at 75 frames a second, counted from the start of the image.
  // Track 3's gap begins at 375 + 1085 = 1460, or 19 seconds and 35 frames, and its data at 1610,
  // or 21:35. Track 1 has no INDEX 00 because the image starts at sector 0, after its pregap.
  EXPECT_EQ(ReadFile(cue),
            "FILE \"disc.bin\" BINARY\n"
            "  TRACK 01 MODE2/2352\n"
            "    INDEX 01 00:00:00\n"
            "  TRACK 02 MODE2/2352\n"
            "    INDEX 00 00:03:00\n"
            "    INDEX 01 00:05:00\n"
            "  TRACK 03 MODE2/2352\n"
            "    INDEX 00 00:19:35\n"
            "    INDEX 01 00:21:35\n");
  const std::string bin = ReadFile(folder_.File("disc.bin"));
  ASSERT_EQ(bin.size(), 2345 * kRaw);
  // The explicit length is needed because the pattern begins and ends with a zero byte.
  const std::string sync("\0\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0", 12);
  // Samples from both ends of the disc, a gap and the track edges. The header time is the sector
  // number plus 150: sector 1610 + 584 = 2194 becomes 2344, which is 31 seconds and 19 frames,
  // written in BCD as 0x31 0x19.
  struct Sector {
    int lba;
    std::string header;  // minute, second, frame (BCD, two seconds in) and mode
    std::string data;
  } sectors[] = {
      {0, std::string("\x00\x02\x00\x02", 4), ReadFile(template_).substr(0, kSector)},
      {300, std::string("\x00\x06\x00\x02", 4), std::string(kSector, '\0')},  // a pregap
      {375, std::string("\x00\x07\x00\x02", 4), ReadFile(first_).substr(0, kSector)},
      {1610 + 584, std::string("\x00\x31\x19\x02", 4), ReadFile(second_).substr(584 * kSector)},
      {2344, std::string("\x00\x33\x19\x02", 4), std::string(kSector, '\0')},  // the post-gap
  };
  for (const Sector& s : sectors) {
    // The image holds gaps as well as tracks, so a sector's number times 2352 is its offset.
    const std::string raw = bin.substr(static_cast<std::size_t>(s.lba) * kRaw, kRaw);
    EXPECT_EQ(raw.substr(0, 12), sync) << s.lba;
    EXPECT_EQ(raw.substr(12, 4), s.header) << s.lba;
    EXPECT_TRUE(raw.substr(16) == s.data) << s.lba;
  }
  // An unknown disc id must make the command report failure.
  EXPECT_NE(Benchctl({"export", "no-such-disc", cue}), 0);
}

}  // namespace
}  // namespace velto::testing
