// The explorer's texts and rules: list items, volume names, sizes, file
// names of extraction, speeds, and the rows of the layout print.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

#include "EngineTestSupport.h"
#include "app/tools/DiscLayoutPrint.h"
#include "app/tools/ExplorerTexts.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* const environment = testing::RegisterEngineTestApp();

TEST(ExplorerTexts, ItemsOfADvdBorderAndZone) {
  // The disc type picks the words: type 7 speaks of "Rand" and "Zone", type 5 of "Sessie" and
  // "Audiotrack". Sessions are indented by three spaces and tracks by six, which is what sets the
  // levels apart in the list.
  const DiscTypeWords dvd = WordsOfDiscType(7);
  EXPECT_EQ(dvd.icon, 1);
  EXPECT_EQ(SessionItemText(dvd, 1, false), "   Rand 1");
  EXPECT_EQ(TrackItemText(dvd, 1, kModeData1, "DATA  (2005-03-01 12:30)"),
            "      01 - Zone - DATA  (2005-03-01 12:30)");
  const DiscTypeWords cd = WordsOfDiscType(5);
  EXPECT_EQ(SessionItemText(cd, 2, true), "   Sessie 2, Openen");
  // An empty volume text also drops the dash before it, so no loose " - " is left at the end.
  EXPECT_EQ(TrackItemText(cd, 3, kModeAudio, ""), "      03 - Audiotrack");
  EXPECT_EQ(TrackItemText(cd, 4, kModeData2, ""), "      04 - Mode 2-gegevenstrack XA");
  EXPECT_EQ(WordsOfDiscType(12).icon, 0);
  // A key is the number in two digits followed by T for a track or S for a session, so track 2 and
  // session 2 do not clash. NumberOfKey reads the number back from the front.
  EXPECT_EQ(TrackKey(7), "07T");
  EXPECT_EQ(SessionKey(2), "02S");
  EXPECT_EQ(NumberOfKey("12T"), 12);
}

TEST(ExplorerTexts, VolumeNameAndDateOfAnIsoDescriptor) {
  // The descriptor may start at the first byte of the sector or 8 bytes in, so each check runs at
  // both places.
  for (const int offset : {0, 8}) {
    std::vector<std::uint8_t> sector(2352, 0);
    std::uint8_t* b = sector.data() + offset;
    // These are the fields of an ISO 9660 primary volume descriptor: type 1, the identifier CD001,
    // the volume name in 32 bytes padded with spaces at 40, and the creation date as digits at
    // 813. Seconds and hundredths are in the digits but not in the text.
    b[0] = 1;
    std::memcpy(b + 1, "CD001", 5);
    std::memset(b + 40, ' ', 32);
    std::memcpy(b + 40, "DATA", 4);
    std::memcpy(b + 813, "2005030112300000", 16);
    EXPECT_EQ(IsoVolumeText(sector.data(), sector.size(), offset), "DATA  (2005-03-01 12:30)");
    // A name of zero bytes counts as no name, and the two spaces before the date go with it.
    std::memset(b + 40, 0, 32);
    EXPECT_EQ(IsoVolumeText(sector.data(), sector.size(), offset), "(2005-03-01 12:30)");
    // With the identifier damaged nothing else in the sector is believed, although the date is
    // still there.
    b[1] = 'X';
    EXPECT_EQ(IsoVolumeText(sector.data(), sector.size(), offset), "");
  }
}

TEST(ExplorerTexts, SizesAndNamesOfExtractedTracks) {
  // The size of a sector depends on the mode: audio has 2352 bytes, so 64 * 2352 / 1024 = 147.
  // Mode 1 has 2048, so 100 sectors make 200 KB, and mode 2 is taken as 2336, so 32 make 73.
  EXPECT_EQ(ExtractedKB(kModeAudio, 64), 147);
  EXPECT_EQ(ExtractedKB(kModeData1, 100), 200);
  EXPECT_EQ(ExtractedKB(kModeData2, 32), 73);
  struct Case {
    const char* name;
    int type;
    const char* expected;
  };
  // Type 0 asks for .wav and types 1 to 3 for .mp3. Only these two extensions are exchanged,
  // whatever their case; another one such as .ogg is left as typed, and an empty name stays empty
  // instead of becoming a bare extension.
  const Case cases[] = {
      {"Song.wav", 3, "Song.mp3"}, {"Song.mp3", 0, "Song.wav"}, {"Song.WAV", 1, "Song.mp3"},
      {"Song", 0, "Song.wav"},     {"Song", 2, "Song.mp3"},     {"Song.ogg", 2, "Song.ogg"},
      {"", 2, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NameForExtractType(c.name, c.type), c.expected) << c.name;
  EXPECT_EQ(ExtractExtension(kModeAudio, 0), ".wav");
  EXPECT_EQ(ExtractExtension(kModeAudio, 2), ".mp3");
  EXPECT_EQ(ExtractExtension(kModeData2, 0), ".iso");
  // Only the last part of the path counts, so the dot in the folder u.v is no extension.
  EXPECT_FALSE(NameHasExtension("/home/u.v/Mix"));
  EXPECT_TRUE(NameHasExtension("/home/u/Mix.wav"));
}

TEST(ExplorerTexts, SpeedNeverDividesByZero) {
  // The factor compares sectors with playing time at 75 a second: 7500 sectors last 100 s, and
  // read in 10 s that is 10x. For 15 sectors, 200 ms of sound in 1 ms gives 200x.
  EXPECT_EQ(SpeedText(SpeedFactor(7500, 10000)), "10.0x");
  EXPECT_EQ(SpeedText(SpeedFactor(15, 0)), "200.0x");  // 0 ms counts as 1 ms
  EXPECT_EQ(SpeedText(SpeedFactor(0, 0)), "0.0x");
}

TEST(LayoutPrint, RowsLoseTheirIndentAndLongTextsAreCut) {
  EXPECT_EQ(PrintedRowText("   Sessie 1"), "Sessie 1");
  EXPECT_EQ(PrintedRowText("      01 - Zone"), " 01 - Zone");
  // The cut text is 32 characters long with its three dots counted in.
  EXPECT_EQ(PrintedRowText("      02 - Mode 1-gegevenstrack - VELTO_SAMPLE"),
            " 02 - Mode 1-gegevenstrack - ...");
}

TEST(LayoutPrint, AFrameOrEightCropMarks) {
  // One pixel stands for one twip. The frame ends at 1000 + 6792 = 7792 and the marks reach 250
  // further, to 8042, so 9000 leaves room for both.
  QImage picture(9000, 9000, QImage::Format_RGB32);
  for (const int mode : {kPrintLayoutFrame, kPrintCropMarks}) {
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    DrawPrintFrame(painter, mode, 1000, 1000, 6792);
    painter.end();
    // The middle of the top edge is drawn only by the frame; a crop mark
    // lies 250 to 75 twips left of the corner on the top line.
    const auto drawn = [&](int x, int y) { return picture.pixel(x, y) != QColor(Qt::white).rgb(); };
    EXPECT_EQ(drawn(1000 + 3396, 1000), mode == kPrintLayoutFrame) << mode;
    EXPECT_EQ(drawn(1000 - 100, 1000), mode == kPrintCropMarks) << mode;
    // This point lies 100 twips right of the bottom right corner, so the marks are checked at the
    // opposite corner as well.
    EXPECT_EQ(drawn(1000 + 6792 + 100, 1000 + 6792), mode == kPrintCropMarks) << mode;
  }
}

TEST(LayoutPrint, APdfOfATwoSessionDiscHoldsItsTable) {
  QTemporaryDir folder;
  const QString pdf = folder.filePath("layout.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  DiscLayout layout;
  layout.title = "VeltoDVD";
  layout.driveLine = "Station: DVD-RW - Optivex DVR-2216A 2.05";
  layout.description = "Geopende Mode 1-gegevensschijf (multisessie) (CD D8)\n2 track(s)";
  layout.heads = {"Schijf, sessies en tracks", "Starten", "Duur"};
  layout.rows = {{"   Sessie 1", " ", " "},
                 {"      01 - Mode 1-gegevenstrack - VELTO_SAMPLE", "0:00.00", "17,58MB"},
                 {"   Sessie 2, Openen", " ", " "},
                 {"      02 - Mode 1-gegevenstrack", "2:02.00", "5,86MB"}};
  // Enough rows to go on in the lower block and on a second page.
  for (int i = 3; i < 90; ++i)
    layout.rows.push_back({"      " + std::to_string(i) + " - Audiotrack", "1:00.00", "0:30.00"});
  ASSERT_TRUE(PrintDiscLayoutTo(printer, layout, kPrintCropMarks));
  // The text is read back with pdftotext, which must be installed; -layout keeps the columns side
  // by side and the last dash sends the text to standard output.
  QProcess text;
  text.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(60000));
  const std::string printed = text.readAllStandardOutput().toStdString();
  // Row 89 is the last one added, so finding it shows that the table went on to its end across the
  // blocks and pages.
  for (const char* expected :
       {"VeltoDVD", "D8", "Afdruk schijfgeometrie", "Optivex DVR-2216A", "Sessie 1",
        "01 - Mode 1-gegevenstrack - ...", "Sessie 2, Openen", "5,86MB", "89 - Audiotrack"})
    EXPECT_NE(printed.find(expected), std::string::npos) << expected << "\n" << printed;
  QProcess info;
  info.start("pdfinfo", {pdf});
  ASSERT_TRUE(info.waitForFinished(60000));
  const std::string pages = info.readAllStandardOutput().toStdString();
  // The line break is part of the search, so that 20 or more pages would not pass for 2.
  EXPECT_NE(pages.find("Pages:           2\n"), std::string::npos) << pages;
}

}  // namespace
}  // namespace velto
