/*
 * Checks the texts a disc is described with, in Dutch wording and number format. Most cases build
 * a DiscInfo through one helper, adjust a field where needed and compare the whole sentence
 * DescribeDisc returns. The smaller functions for format code, disc class and media maker are also
 * checked on their own, since their results turn up inside that sentence.
 */
#include "app/editors/DiscInfo.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Packs a time code one byte per part, so 97:24:50 becomes 6363186 and reads back as "972450" in
// the maker text.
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
  // Both track counts start equal; a case where they differ has to overwrite countedTracks
  // afterwards.
  info.countedTracks = tracks;
  info.usedSectors = used;
  info.freeSectors = free;
  info.totalKB = totalKB;
  return info;
}

TEST(DiscDescription, NamesFormatClassAndCode) {
  // The code text is the number in hexadecimal, so 187 gives "BB", but 177 and 182 (hex B1 and B6)
  // read "M1" and "M6".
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
  EXPECT_EQ(DescribeDisc(image, true, true, false),
            "Enkelsessieschijf gegevensmode 1 (CD D1), 1 track(s)\n1,95MB Gebruikt");
  EXPECT_EQ(DescribeDisc(image, true, false, true),
            "Enkelsessieschijf gegevensmode 1 (CD D1), 1 track(s), 1,95MB (001000) Gebruikt");
  const DiscInfo dvd = Disc(243, 8, 2, 5000, 0, 10000);
  EXPECT_EQ(DescribeDisc(dvd, true, false, false),
            "Afgesloten multiborder-DVD (DVD F3), 2 zone(s), 9,77MB Gebruikt");
}

TEST(DiscDescription, ABlankShowsItsFreeSpaceAndMaker) {
  // 359849 sectors at 75 a second are 4797 whole seconds, hence 79:57; at 2 KB each they make
  // 719698 KB, or 702,83MB.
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
  // 45000 sectors last 600 seconds, shown as 10:00, and with no free sectors the "Vrij" part is
  // left out.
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
  // A code without a known maker still shows its digits.
  EXPECT_EQ(MediaMakerName(AtipCode(97, 10, 0)), "(OSJ 971000)");
  EXPECT_EQ(MediaMakerName(AtipCode(97, 27, 0)), "Ricoh Company Limited (OSJ 972700)");
  EXPECT_EQ(MediaMakerName(AtipCode(97, 15, 9)), "TDK Corporation. (OSJ 971509)");
  EXPECT_EQ(MediaMakerName(AtipCode(97, 49, 0)), "TDK Corporation (OSJ 974900)");
}

}  // namespace
}  // namespace velto
