/*
 * Checks how a disc is put into words and how it is read from a drive. The first tests fill a
 * DiscInfo by hand and compare the text DescribeDisc builds from it, together with the helpers for
 * codes, makers and numbers. The last ones let GetDiscInfo ask a fake engine client, whose static
 * functions answer for one blank disc and log their calls. They share the program's settings and
 * drive table, so what they change is put back.
 */
#include "app/engine/DiscInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// Packs the time as one byte each for second and frame with the minute above them: 97, 24, 50
// becomes 97 * 65536 + 24 * 256 + 50 = 6363186.
constexpr std::int32_t AtipCode(int minute, int second, int frame) {
  return minute * 65536 + second * 256 + frame;
}

DiscInfo Disc(std::int32_t format, std::int32_t type, std::int32_t tracks, std::int32_t used,
              std::int32_t free, std::int64_t totalKB) {
  DiscInfo info;
  info.result = 1;
  info.format = format;
  info.discType = type;
  info.trackCount = tracks;
  // Counted tracks start equal to the disc's tracks; it is this number that the text shows, as the
  // open disc below proves with 1 of 2.
  info.countedTracks = tracks;
  info.usedSectors = used;
  info.freeSectors = free;
  info.totalKB = totalKB;
  return info;
}

TEST(DiscDescription, NamesFormatClassAndCode) {
  // The code is written in hexadecimal, 187 as BB and 241 as F1. 177 and 182 would be B1 and B6
  // but show an M in place of the B.
  EXPECT_EQ(DiscFormatCodeText(177), "M1");
  EXPECT_EQ(DiscFormatCodeText(182), "M6");
  EXPECT_EQ(DiscFormatCodeText(187), "BB");
  EXPECT_EQ(DiscFormatCodeText(241), "F1");
  EXPECT_EQ(DiscFormatDescription(165), "Audio Track ineens ");
  EXPECT_EQ(DiscFormatDescription(200), "Andere schijf");
  EXPECT_EQ(DiscClassPrefix(6), "CD ");
  EXPECT_EQ(DiscClassPrefix(79), "DVD ");
  EXPECT_EQ(DiscClassPrefix(89), "DDCD ");
  EXPECT_EQ(DiscClassPrefix(94), "BD-R ");
  EXPECT_EQ(DiscClassPrefix(50), "");
}

TEST(DiscDescription, AnImageFileShowsItsTracksAndUsedSize) {
  const DiscInfo image = Disc(209, 5, 1, 1000, 0, 2000);
  // The third argument puts the size on a line of its own, the fourth adds the used sectors padded
  // to six digits. The size comes from the kilobytes: 2000 / 1024 gives 1,95.
  EXPECT_EQ(DescribeDisc(image, true, true, false),
            "Enkelsessieschijf gegevensmode 1 (CD D1), 1 track(s)\n1,95MB Gebruikt");
  EXPECT_EQ(DescribeDisc(image, true, false, true),
            "Enkelsessieschijf gegevensmode 1 (CD D1), 1 track(s), 1,95MB (001000) Gebruikt");
  const DiscInfo dvd = Disc(243, 8, 2, 5000, 0, 10000);
  EXPECT_EQ(DescribeDisc(dvd, true, false, false),
            "Afgesloten multiborder-DVD (DVD F3), 2 zone(s), 9,77MB Gebruikt");
}

TEST(DiscDescription, ABlankShowsItsFreeSpaceAndMaker) {
  // 359849 sectors at 75 a second are 4797 whole seconds, shown as 79:57. At 2 KB each they are
  // 719698 KB, or 702,83 MB.
  DiscInfo blank = Disc(187, 6, 1, 0, 359849, 0);
  blank.mediaCode = AtipCode(97, 24, 50);
  EXPECT_EQ(DescribeDisc(blank, false, true, false),
            "Lege schijf (CD BB), Wisbaar, 79:57 - 702,83MB Vrij\r\n"
            "Guann Yinn Co.Ltd. (OSJ 972450)");
  // A DVD blank shows no playing time, and without a media code no maker.
  const DiscInfo dvd = Disc(187, 8, 1, 0, 2295100, 0);
  EXPECT_EQ(DescribeDisc(dvd, false, false, false), "Lege schijf (DVD BB), 4.482,62MB Vrij");
}

TEST(DiscDescription, AWrittenDiscShowsUsedAndFreeSpace) {
  // 45000 sectors at 75 a second make 10:00. The size is taken from the 103359 KB given, as an
  // audio sector holds more than 2 KB; counting 2 KB a sector would give 87,89 MB.
  const DiscInfo audio = Disc(161, 5, 3, 45000, 0, 103359);
  EXPECT_EQ(DescribeDisc(audio, false, false, false),
            "Afgesloten audio-CD (CD A1), 3 track(s), 10:00 - 100,94MB Gebruikt");
  DiscInfo open = Disc(216, 5, 2, 1000, 4500, 2000);
  open.countedTracks = 1;  // the empty track that ends an open disc is no track
  EXPECT_EQ(DescribeDisc(open, false, false, false),
            "Geopende Mode 1-gegevensschijf (multisessie) (CD D8), 1 track(s), 1,95MB Gebruikt, "
            "8,79MB Vrij");
}

TEST(MediaMaker, ByTheAtipCode) {
  EXPECT_EQ(MediaMakerName(0), "");
  // A code without a known maker still shows its digits, while code 0 gives no text at all.
  EXPECT_EQ(MediaMakerName(AtipCode(97, 10, 0)), "(OSJ 971000)");
  EXPECT_EQ(MediaMakerName(AtipCode(97, 27, 0)), "Ricoh Company Limited (OSJ 972700)");
  EXPECT_EQ(MediaMakerName(AtipCode(97, 15, 9)), "TDK Corporation. (OSJ 971509)");
  EXPECT_EQ(MediaMakerName(AtipCode(97, 49, 0)), "TDK Corporation (OSJ 974900)");
}

TEST(MediaCode, SixDigitsAndTheAcceptedList) {
  // The settings are shared by the program and restored in the last line. The checks are EXPECT
  // and not ASSERT, so a failing one does not leave the test before that.
  const AppSettings saved = Settings();
  EXPECT_EQ(MediaCodeText(AtipCode(97, 4, 5)), "970405");
  Settings().AcceptedOsjCodes = "";
  EXPECT_FALSE(IsMediaCodeRejected(AtipCode(97, 24, 0))) << "an empty list takes any blank";
  // The list holds one six-digit code a line, with both line end characters after it.
  Settings().AcceptedOsjCodes = "972701\r\n974600\r\n";
  EXPECT_TRUE(IsMediaCodeRejected(AtipCode(97, 24, 0)));
  EXPECT_FALSE(IsMediaCodeRejected(AtipCode(97, 27, 1)));
  EXPECT_FALSE(IsMediaCodeRejected(AtipCode(97, 46, 0)));
  EXPECT_FALSE(IsMediaCodeRejected(0)) << "a blank without ATIP";
  Settings().AcceptedOsjCodes = "97270\r\n";
  EXPECT_TRUE(IsMediaCodeRejected(AtipCode(97, 27, 0))) << "lines must match whole";
  Settings() = saved;
}

TEST(DiscNumbers, SerialAndSenseSector) {
  // The 32 bits are split into two groups of four hexadecimal digits, with leading zeros kept.
  EXPECT_EQ(FormatDiscSerial(0x00120F00), "0012-0F00");
  EXPECT_EQ(FormatDiscSerial(static_cast<std::int32_t>(0xFFFF0001u)), "FFFF-0001");
  ErrorBytes sense{};
  // Bytes 9 to 11 hold the number with the highest first: 1 * 65536 + 134 * 256 + 160 = 100000.
  sense[9] = 0x01;
  sense[10] = 0x86;
  sense[11] = 0xA0;
  EXPECT_EQ(FormatThreeByteNumber(sense), "100000");
  sense[9] = 0xFF;
  sense[10] = 0xFF;
  sense[11] = 0xFF;
  // The largest value three bytes can hold; reading them as signed would give a negative number.
  EXPECT_EQ(FormatThreeByteNumber(sense), "16777215");
}

// An engine client whose disc calls answer for one blank DVD-R; it counts
// the calls it gets.
struct BlankDvdEngine {
  // The client takes plain function pointers, which carry no object, so the log has to be static.
  // Client() empties it for the next test.
  static inline std::vector<std::string> calls;

  static std::int32_t UnitReady(std::int32_t, std::int32_t) {
    calls.push_back("QzUnitReady");
    return QZ_READY;
  }
  static std::int32_t DiscInfo(std::int32_t, std::int32_t, std::int32_t, std::int32_t* format,
                               std::int32_t* type, std::int32_t* tracks, std::int32_t* used,
                               std::int32_t* free, std::int32_t*, std::int32_t*, std::int32_t*) {
    calls.push_back("QzDiscInfo");
    *format = 187;
    *type = 8;
    *tracks = 1;
    *used = -1;
    *free = 2295100;
    return QZ_OK;
  }
  static std::int32_t TrackInfo(std::int32_t, std::int32_t, std::int32_t*, std::int32_t* kind,
                                std::int32_t*, std::int32_t*, std::int32_t*) {
    calls.push_back("QzTrackInfo");
    // The caller may leave this pointer null when it does not want the kind.
    if (kind) *kind = 69;
    return QZ_OK;
  }
  static qz::QzEngineClient Client() {
    calls.clear();
    qz::QzEngineClient client;
    client.QzUnitReady = &UnitReady;
    client.QzDiscInfo = &DiscInfo;
    client.QzTrackInfo = &TrackInfo;
    return client;
  }
};

class GetDiscInfoTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Describing a blank disc writes its capacity into the settings, so they are saved here and
    // put back after the test.
    saved_ = Settings();
    Drives().Clear();
    DriveInfo drive;
    drive.UnitId = 42;
    Drives().Add(drive, KindDvdRw);
  }
  void TearDown() override {
    Drives().Clear();
    Settings() = saved_;
  }

private:
  AppSettings saved_;
};

TEST_F(GetDiscInfoTest, ADriveInUseIsBusyWithoutAskingTheEngine) {
  qz::QzEngineClient engine = BlankDvdEngine::Client();
  for (const std::int32_t state : {kDriveInUseGood, kDriveInUseFailed}) {
    Drives()[0].UseState = state;
    const DiscInfo info = GetDiscInfo(engine, 3, 0, std::string(), false);
    EXPECT_EQ(info.result, -2);
    EXPECT_EQ(info.text, " (Bezet)");
  }
  EXPECT_TRUE(BlankDvdEngine::calls.empty());
  Drives()[0].UseState = kDriveExplorerOpen;  // the explorer shares the drive
  EXPECT_EQ(GetDiscInfo(engine, 3, 0, std::string(), false).result, QZ_OK);
}

TEST_F(GetDiscInfoTest, ABlankDvdIsDescribedAndItsCapacityRemembered) {
  qz::QzEngineClient engine = BlankDvdEngine::Client();
  // Four different values, so that the check below shows which entry was replaced and that the
  // other three were left alone.
  Settings().LastBlankCapacities = {1, 2, 3, 4};
  const DiscInfo info = GetDiscInfo(engine, 3, 0, std::string(), false);
  ASSERT_EQ(info.result, QZ_OK);
  EXPECT_EQ(info.usedSectors, 0) << "a negative count is none";
  EXPECT_EQ(info.countedTracks, 0) << "the empty track of a blank is no track";
  EXPECT_EQ(info.text, "Lege schijf (DVD BB), 4.482,62MB Vrij");
  EXPECT_EQ(Settings().LastBlankCapacities, (std::array<std::int32_t, 4>{1, 2, 2295100, 4}));
  EXPECT_EQ(BlankDvdEngine::calls.front(), "QzUnitReady");
}

}  // namespace
}  // namespace velto
