// PrepareVcdFiles: the track files of a Video CD and the template patched to describe them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "MpegFixtures.h"
#include "TempFolder.h"
#include "utility/QzSub.h"

namespace {

using velto::testing::PackHeader;
using velto::testing::ReadWholeFile;
using velto::testing::TempFolder;

// A track sector without its first 16 raw bytes: 2352 - 16 = 2336. Of these, 8 are the subheader,
// 2324 data and 4 the tail.
constexpr std::size_t kSector = 2336;
constexpr std::size_t kTemplateBytes = 225 * kSector;

std::string Sector(const std::string& file, std::size_t index) {
  return file.substr(index * kSector, kSector);
}

// Many numbers in the template are stored twice, low byte first and then high byte first; this and
// the next function read the two forms so that both can be checked.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}
std::uint32_t Be32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}
std::string Hex(const std::string& bytes) {
  std::string text;
  // Room for a blank, two digits and the terminator. The loop takes unsigned bytes, so 0xA0 prints
  // as A0 and is not sign-extended.
  char digits[4];
  for (unsigned char c : bytes) {
    std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ", c);
    text += digits;
  }
  return text;
}

// A program stream of whole 2324-byte packs: odd packs carry audio right
// after the pack header, even ones video; every byte tells its place.
std::string PlainStream(int packs, std::size_t extra = 0) {
  std::string stream;
  for (int i = 0; i < packs; ++i) {
    std::string pack = PackHeader(static_cast<std::uint32_t>(i) * 3000);
    // The length is given because the start code begins with zero bytes, which would end a plain C
    // string.
    pack += std::string(i % 2 ? "\0\0\x01\xC0" : "\0\0\x01\xE0", 4);
    while (pack.size() < 2324) pack += static_cast<char>((i * 7 + pack.size()) & 0xFF);
    stream += pack;
  }
  // The extra bytes make an unfinished pack at the end.
  return stream + std::string(extra, '\x77');
}

// A RIFF-CDXA file of raw sectors, every byte different from its neighbours.
std::string RiffFile(int sectors) {
  std::string file = velto::testing::RiffCdxaHeader(static_cast<std::uint32_t>(sectors));
  for (int i = 0; i < sectors; ++i) {
    std::string raw(2352, '\0');
    for (std::size_t j = 0; j < raw.size(); ++j)
      raw[j] = static_cast<char>((i * 13 + j * 5) & 0xFF);
    // A pack start code right behind the 16 bytes of sync and header and the 8 of subheader.
    std::memcpy(&raw[24], "\0\0\x01\xBA", 4);
    file += raw;
  }
  return file;
}

// Both path lists go to the routine in this form, each path ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The fields the routine may change, as byte ranges of the template.
std::vector<std::pair<std::size_t, std::size_t>> PatchedRanges() {
  // In order: the system name, the volume name, the volume size in both byte orders, four dates of
  // 17 bytes and the track count. The loop adds 32 directory records of 60 bytes and 32 track
  // entries of 4 bytes; the last entry ends at 352884.
  std::vector<std::pair<std::size_t, std::size_t>> ranges = {
      {37392, 17}, {37424, 32}, {37464, 8}, {38197, 4 * 17}, {352754, 2}};
  for (int k = 0; k < 32; ++k) {
    ranges.push_back({49160 + 60 * k, 60});
    ranges.push_back({352756 + 4 * k, 4});
  }
  return ranges;
}

class PrepareVcdFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    plain_ = folder_.Write("one.mpg", PlainStream(1000));
    riff_ = folder_.Write("two.dat", RiffFile(500));
    // No byte is zero, so cleared fields and stray writes both show.
    for (std::size_t i = 0; i < image_.size(); ++i) image_[i] = static_cast<char>(0xA0 + i % 7);
  }

  std::int32_t Prepare(const std::vector<std::string>& sources,
                       std::vector<std::string> outputs = {}) {
    // By default T1.tmp is the patched template and T2.tmp onwards are the tracks, so the list of
    // outputs is one longer than that of sources.
    if (outputs.empty()) {
      outputs.push_back(folder_.File("T1.tmp"));
      for (std::size_t i = 0; i < sources.size(); ++i)
        outputs.push_back(folder_.File("T" + std::to_string(i + 2) + ".tmp"));
    }
    // A size above zero means that the first argument is the template itself, which is patched in
    // place.
    return PrepareVcdFiles(image_.data(), static_cast<std::int32_t>(image_.size()),
                           Lines(sources).c_str(), Lines(outputs).c_str());
  }

  bool Exists(const std::string& name) const {
    return ::access(folder_.File(name).c_str(), F_OK) == 0;
  }

  TempFolder folder_;
  std::string plain_;
  std::string riff_;
  std::string image_ = std::string(kTemplateBytes, '\0');
};

TEST_F(PrepareVcdFilesTest, WorkedExample) {
  const std::string original = image_;
  ASSERT_EQ(1, Prepare({plain_, riff_}));

  const std::string track1 = folder_.Read("T2.tmp");
  const std::string track2 = folder_.Read("T3.tmp");
  // 1000 packs, 30 empty sectors before them and 55 after. The second track has the same 85 around
  // its 500 sectors.
  ASSERT_EQ(1085 * kSector, track1.size());
  ASSERT_EQ(585 * kSector, track2.size());

  // The template in memory and the one written are the same patched image.
  EXPECT_EQ(image_, folder_.Read("T1.tmp"));
  // The first track starts 150 sectors after the 225 of the template. The second starts at 375 +
  // 1085 + 150 = 1610.
  EXPECT_EQ(375u, Le32(image_, 49160 + 2));
  EXPECT_EQ(375u, Be32(image_, 49160 + 6));
  EXPECT_EQ(1610u, Le32(image_, 49220 + 2));
  EXPECT_EQ(1610u, Be32(image_, 49220 + 6));
  // 1075 * 2048: the size is counted in 2048-byte sectors, ten fewer than the track file holds.
  // For the second track it is 575 * 2048 = 1177600.
  EXPECT_EQ(2201600u, Le32(image_, 49160 + 10));
  EXPECT_EQ(2201600u, Be32(image_, 49160 + 14));
  EXPECT_EQ(1177600u, Le32(image_, 49220 + 10));
  EXPECT_EQ(1177600u, Be32(image_, 49220 + 14));
  EXPECT_EQ("31 11", Hex(image_.substr(49160 + 50, 2)));
  EXPECT_EQ(1, image_[49160 + 54]);
  EXPECT_EQ(2, image_[49220 + 54]);
  EXPECT_EQ("00 02", Hex(image_.substr(352754, 2)));
  // Track number, then minute, second and frame in decimal digits. At 75 frames a second and with
  // the usual offset of 150, sector 375 becomes 525, or 00:07:00. Sector 1610 becomes 1760, which
  // is 23 * 75 + 35, or 00:23:35.
  EXPECT_EQ("02 00 07 00", Hex(image_.substr(352756, 4)));
  EXPECT_EQ("03 00 23 35", Hex(image_.substr(352760, 4)));
  // 1610 + 585 + 150 = 2345, so the volume size also counts 150 sectors after the last track.
  EXPECT_EQ(2345u, Le32(image_, 37464));
  EXPECT_EQ(2345u, Be32(image_, 37468));
  EXPECT_EQ("CD-RTOS CD-BRIDGE", image_.substr(37392, 17));
  EXPECT_EQ("VideoCD" + std::string(25, ' '), image_.substr(37424, 32));
  // Records and entries of tracks 3 to 32 are cleared.
  EXPECT_EQ(std::string(30 * 60, '\0'), image_.substr(49160 + 2 * 60, 30 * 60));
  EXPECT_EQ(std::string(30 * 4, '\0'), image_.substr(352756 + 2 * 4, 30 * 4));

  // Nothing else of the template changed.
  std::string outside = image_;
  std::string before = original;
  for (const auto& [at, width] : PatchedRanges()) {
    // The fields that may change are blanked in both copies, so any difference left is a write
    // outside them.
    outside.replace(at, width, width, '\0');
    before.replace(at, width, width, '\0');
  }
  EXPECT_TRUE(outside == before);
}

TEST_F(PrepareVcdFilesTest, TrackFileOfAPlainStream) {
  ASSERT_EQ(1, Prepare({plain_}));
  const std::string track = folder_.Read("T2.tmp");
  const std::string stream = ReadWholeFile(plain_);
  ASSERT_EQ(1085 * kSector, track.size());
  // An empty sector still has its subheader, written twice; the other 2328 bytes are zero.
  const std::string empty = std::string("\x01\0\x60\0\x01\0\x60\0", 8) + std::string(2328, '\0');
  // The first and last sectors of both empty stretches; the stream lies between them in sectors 30
  // to 1029.
  for (std::size_t s : {0u, 29u, 1030u, 1084u}) EXPECT_EQ(empty, Sector(track, s)) << s;
  for (std::size_t i : {0u, 1u, 2u, 999u}) {
    const std::string sector = Sector(track, 30 + i);
    const bool audio = i % 2 == 1;
    // The subheader follows the content: odd packs carry audio and even ones video, so it has to
    // be chosen anew for each pack.
    EXPECT_EQ(audio ? "01 01 64 7F 01 01 64 7F" : "01 01 62 0F 01 01 62 0F",
              Hex(sector.substr(0, 8)))
        << i;
    // Compared as a truth value, so a failure does not print thousands of raw bytes.
    EXPECT_TRUE(sector.substr(8, 2324) == stream.substr(i * 2324, 2324)) << i;
    EXPECT_EQ(std::string(4, '\0'), sector.substr(2332)) << i;
  }
}

TEST_F(PrepareVcdFilesTest, OnlyWholePiecesOfAStreamAreWritten) {
  const std::string longer = folder_.Write("longer.mpg", PlainStream(1000, 100));
  ASSERT_EQ(1, Prepare({longer}));
  // The 100 bytes at the end are less than a pack of 2324 and are dropped, so the track is as long
  // as without them.
  EXPECT_EQ(1085 * kSector, folder_.Read("T2.tmp").size());
}

TEST_F(PrepareVcdFilesTest, RiffSectorsAreCopiedUnchanged) {
  // A raw sector holding a second pack header stays as it is, and so do those after it.
  std::string file = ReadWholeFile(riff_);
  // Past the 44-byte file header and three raw sectors, 1000 bytes into the part of sector 3 that
  // is copied.
  std::memcpy(&file[44 + 2352 * 3 + 16 + 1000], "\0\0\x01\xBA", 4);
  velto::testing::WriteWholeFile(riff_, file);
  ASSERT_EQ(1, Prepare({riff_}));
  const std::string track = folder_.Read("T2.tmp");
  ASSERT_EQ(585 * kSector, track.size());
  for (std::size_t i = 0; i < 500; ++i)
    ASSERT_TRUE(Sector(track, 30 + i) == file.substr(44 + i * 2352 + 16, kSector)) << i;
}

TEST_F(PrepareVcdFilesTest, TheTemplateFileGivesTheSameFigures) {
  const std::string templatePath = VELTO_VCD_TEMPLATE;
  const std::string before = ReadWholeFile(templatePath);
  ASSERT_EQ(kTemplateBytes, before.size());
  std::string path = templatePath;
  const std::string outputs =
      Lines({folder_.File("T1.tmp"), folder_.File("T2.tmp"), folder_.File("T3.tmp")});
  // With size 0 the first argument is read as the path of the template, not as its content.
  ASSERT_EQ(1, PrepareVcdFiles(path.data(), 0, Lines({plain_, riff_}).c_str(), outputs.c_str()));
  EXPECT_EQ(before, ReadWholeFile(templatePath)) << "the template itself is never changed";
  const std::string patched = folder_.Read("T1.tmp");
  ASSERT_EQ(kTemplateBytes, patched.size());
  EXPECT_EQ(375u, Le32(patched, 49160 + 2));
  EXPECT_EQ(1610u, Le32(patched, 49220 + 2));
  EXPECT_EQ("02 00 07 00 03 00 23 35", Hex(patched.substr(352756, 8)));
  EXPECT_EQ(2345u, Be32(patched, 37468));
  EXPECT_EQ("AVSEQ01.DAT;1", patched.substr(49160 + 33, 13));
  EXPECT_EQ("XA", patched.substr(49160 + 52, 2));
}

TEST_F(PrepareVcdFilesTest, TheFirstFailureEndsTheWorkAndTheTemplateIsNotWritten) {
  const std::string text = folder_.Write("notes.txt", "Dit is geen MPEG-bestand.\r\n");
  const std::string original = image_;
  // The hundreds tell the kind of failure and the rest the place in the list: -102 is a second
  // source that cannot be opened, -203 a third that is no MPEG, -302 a second track that cannot be
  // written. Place 0 is the template.
  EXPECT_EQ(-102, Prepare({plain_, folder_.File("missing.mpg")}));
  EXPECT_EQ(1085 * kSector, folder_.Read("T2.tmp").size()) << "track file 1 is complete";
  EXPECT_FALSE(Exists("T1.tmp"));
  // Patching starts only after all tracks are made, so a failure among them leaves the caller's
  // image whole.
  EXPECT_EQ(original, image_) << "nothing was patched";

  EXPECT_EQ(-201, Prepare({text, plain_}));
  EXPECT_EQ(-203, Prepare({plain_, riff_, text}));
  EXPECT_FALSE(Exists("T1.tmp"));
  EXPECT_EQ(-302, Prepare({plain_, riff_}, {folder_.File("T1.tmp"), folder_.File("T2.tmp"),
                                            folder_.File("no-folder/T3.tmp")}));
  // The template is the last to be written, so this failure comes after the track work.
  EXPECT_EQ(-300, Prepare({plain_}, {folder_.File("no-folder/T1.tmp"), folder_.File("T2.tmp")}));
  EXPECT_FALSE(Exists("T1.tmp"));
}

TEST_F(PrepareVcdFilesTest, UnusableTemplatesAndListsChangeNothing) {
  // A template too short to hold its fields.
  image_.resize(352883);
  EXPECT_EQ(-100, Prepare({plain_}));
  EXPECT_FALSE(Exists("T1.tmp"));
  EXPECT_FALSE(Exists("T2.tmp"));
  image_.resize(kTemplateBytes);
  // More sources than the template has room for: refused before anything is written.
  std::vector<std::string> sources(33, plain_);
  // 33 sources are one more than the 32 records; the code names the first source too many.
  EXPECT_EQ(-233, Prepare(sources));
  EXPECT_FALSE(Exists("T2.tmp"));
  // A template file that is missing.
  std::string missing = folder_.File("Vcd.dta");
  // The template is checked before any track is made, so T2.tmp must not appear.
  EXPECT_EQ(-100, PrepareVcdFiles(missing.data(), 0, Lines({plain_}).c_str(),
                                  Lines({folder_.File("T1.tmp"), folder_.File("T2.tmp")}).c_str()));
  EXPECT_FALSE(Exists("T2.tmp"));
}

TEST_F(PrepareVcdFilesTest, OutputsReplaceOlderFilesWhole) {
  // Both old files are longer than the new ones, so leftover bytes would show in the sizes.
  folder_.Write("T2.tmp", std::string(2000 * kSector, '\x55'));
  folder_.Write("T1.tmp", std::string(kTemplateBytes * 2, '\x55'));
  ASSERT_EQ(1, Prepare({riff_}));
  EXPECT_EQ(585 * kSector, folder_.Read("T2.tmp").size());
  EXPECT_EQ(kTemplateBytes, folder_.Read("T1.tmp").size());
}

// Dates: the file's last change in local time with the offset then in force;
// the descriptor made and changed now, never expiring and valid at once.
class VcdDatesTest : public PrepareVcdFilesTest, public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    // The base fixture has to run first, as it writes the sources and fills the image.
    PrepareVcdFilesTest::SetUp();
    const char* zone = std::getenv("TZ");
    hadZone_ = zone != nullptr;
    // Copied, since the next line replaces the value that the pointer refers to.
    if (zone) zone_ = zone;
    ::setenv("TZ", "Europe/Amsterdam", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadZone_)
      ::setenv("TZ", zone_.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  bool hadZone_ = false;
  std::string zone_;
};

TEST_P(VcdDatesTest, RecordDateIsTheLastChangeWithTheOffsetInForce) {
  // GetParam: a moment in UTC; Amsterdam is an hour ahead in winter, two in summer.
  struct std::tm utc {};
  strptime(GetParam(), "%Y-%m-%d %H:%M:%S", &utc);
  // timegm reads the fields as UTC; mktime would apply the Amsterdam zone set by the fixture.
  const std::time_t moment = timegm(&utc);
  const struct timeval times[2] = {{moment, 0}, {moment, 0}};
  ASSERT_EQ(0, ::utimes(plain_.c_str(), times));
  ASSERT_EQ(1, Prepare({plain_}));
  std::tm local{};
  localtime_r(&moment, &local);
  // Seven bytes in the record: years since 1900, month from 1, day, hour, minute, second and the
  // offset from UTC.
  const std::string date = image_.substr(49160 + 18, 7);
  EXPECT_EQ(local.tm_year, date[0]);
  EXPECT_EQ(local.tm_mon + 1, date[1]);
  EXPECT_EQ(local.tm_mday, date[2]);
  EXPECT_EQ(local.tm_hour, date[3]);
  EXPECT_EQ(local.tm_min, date[4]);
  EXPECT_EQ(local.tm_sec, date[5]);
  // The offset is stored in quarters of an hour: 3600 / 900 = 4 in winter and 7200 / 900 = 8 in
  // summer.
  EXPECT_EQ(local.tm_gmtoff / 900, static_cast<std::int8_t>(date[6]));
  EXPECT_EQ(local.tm_isdst ? 8 : 4, date[6]);

  std::tm now{};
  const std::time_t clock = std::time(nullptr);
  localtime_r(&clock, &now);
  // Sixteen digits from the year down to hundredths of a second, then the offset byte. Here the
  // offset is that of today, which may differ from the one in the file's record.
  const std::string created = image_.substr(38197, 17);
  EXPECT_EQ(std::to_string(now.tm_year + 1900), created.substr(0, 4));
  EXPECT_EQ(now.tm_gmtoff / 900, static_cast<std::int8_t>(created[16]));
  EXPECT_EQ(created.substr(0, 8), image_.substr(38214, 8)) << "modified the same day";
  // A date left open is sixteen zero digits followed by a zero byte, not seventeen of either.
  const std::string unspecified = std::string(16, '0') + '\0';
  EXPECT_EQ(unspecified, image_.substr(38231, 17)) << "no expiry";
  EXPECT_EQ(unspecified, image_.substr(38248, 17)) << "valid at once";
}

// One moment on each side of the clock change: 11:20:30 local time in January and 12:20:30 in
// July.
INSTANTIATE_TEST_SUITE_P(Seasons, VcdDatesTest,
                         ::testing::Values("2024-01-15 10:20:30", "2024-07-15 10:20:30"));

}  // namespace
