/*
 * Tests how a disc face is drawn and printed. A fixed face with every kind of layer is drawn into
 * an image and compared with a stored reference picture; the same face is printed to a PDF in a
 * sink folder, turned back into pixels and compared with the drawn one. The comparison measures
 * the share of differing pixels, and a second copy number proves that it notices a changed text.
 * The other tests cover refused and damaged files, print image paths, the conversion from twips to
 * dots, print positions and the test rings.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>

#include <cstdlib>
#include <filesystem>

#include "app/shell/AppSettings.h"
#include "app/tools/DiscFaceData.h"
#include "app/tools/DiscFacePrint.h"
#include "app/tools/DiscFaceRender.h"
#include "platform/win/RawSpooler.h"
#include "tests/support/ScriptedAnswers.h"
#include "tests/support/TempFolder.h"
#include "ToolsTestApp.h"

namespace velto {
namespace {

using testing::ScriptedAnswers;
using testing::TempFolder;

// At 96 dots to the inch a dot is 15 twips, so a disc of 6710 twips is about 447 dots wide and
// fits the page of 700.
constexpr int kDpi = 96;
const char* const kReference = VELTO_TOOLS_FIXTURES "/discface-copy3.png";

class DiscFacePrint : public ::testing::Test {
protected:
  void SetUp() override {
    testing::EnsureApplication();
    ::setenv(win::kPrinterSinkFolderVariable, folder.File("sink").c_str(), 1);
    Settings().PrintPosCrop = "2400,6710,3260,3320";
  }
  // The variable belongs to the whole process and would otherwise send later tests' prints to a
  // folder of this one.
  void TearDown() override { ::unsetenv(win::kPrinterSinkFolderVariable); }

  // Fill, tiled bitmap, a zoomed image and a centred two-line text with a
  // copy and a CSV field.
  std::string FixtureFace() {
    QImage tile(16, 16, QImage::Format_RGB32);
    tile.fill(QColor(250, 230, 120));
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the tile is saved.
    QPainter(&tile).fillRect(0, 0, 8, 8, QColor(60, 160, 60));
    tile.save(QString::fromStdString(folder.File("tile.bmp")));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QPainter(&picture).fillRect(10, 5, 20, 10, QColor(20, 20, 200));
    picture.save(QString::fromStdString(folder.File("picture.png")));
    folder.Write("names.csv", "Name,Place\r\nAnn,Delft\r\nBob,Gouda\r\nCor,Ede\r\n");

    DiscFaceData face;
    face.BackgroundColor = 0x00E0E0E0;
    face.BackgroundBitmap = folder.File("tile.bmp");
    DiscFaceElement& image = face.Image();
    image.State = kElementImage;
    image.ImagePath = folder.File("picture.png");
    // The picture's 40 by 20 pixels at 15 twips each; at 250 percent that gives 1500 by 750, and X
    // is minus half the width to centre it.
    image.NaturalW = 600;
    image.NaturalH = 300;
    image.Zoom = 250;
    image.W = 1500;
    image.H = 750;
    image.X = -750;
    image.Y = -2600;
    DiscFaceElement& text = face.TextBlock();
    text.State = kElementText;
    text.Text = "Kopie {c3,1,1}\r\n{m1,names.csv,1}";
    text.Font = "Liberation Sans,480,700,0,0";
    text.TextColor = 0x000080;
    text.Align = 1;
    text.X = 0;
    text.Y = 1400;
    const std::string path = folder.File("face.qzf");
    EXPECT_TRUE(WriteDiscFaceFile(path, face));
    return path;
  }

  QImage Rendered(const std::string& path, int copy) {
    DiscFaceData face;
    EXPECT_EQ(ReadDiscFaceFile(path, face), DiscFaceRead::Ok);
    QImage page(700, 700, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    DiscFaceRenderOptions options;
    options.copy = copy;
    options.round = 1;
    // The face names names.csv without a folder, so the field is looked up here.
    options.csvFolder = folder.Path();
    DrawDiscFace(painter, face, ParsePrintPosition(Settings().PrintPosCrop), {kDpi, kDpi},
                 options);
    return page;
  }

  // The share of pixels that differ by more than a small amount.
  // Both are first scaled down, so that edges a rasteriser smooths its own
  // way do not count, while a changed text or a moved layer does.
  static double Differing(const QImage& full, const QImage& fullOther) {
    const QImage a = full.scaled(full.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b =
        fullOther.scaled(full.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A page of 700 by 700 is down to 175 by 175 here, or 30625 pixels. One counts when its three
    // channel differences add up to more than 96 of the possible 765.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
        if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                std::abs(p.blue() - q.blue()) > 96)
          ++differing;
      }
    return static_cast<double>(differing) / (a.width() * a.height());
  }

  TempFolder folder;
};

TEST_F(DiscFacePrint, FixtureFaceAtCopyThreeMatchesTheReferencePicture) {
  const QImage page = Rendered(FixtureFace(), 3);
  // With this variable set the reference is overwritten by the page just drawn, so the comparison
  // below then says nothing about a change in the drawing.
  if (std::getenv("VELTODVD_UPDATE_REFERENCE")) page.save(kReference);
  const QImage reference = QImage(kReference).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(reference.size(), page.size());
  // Of the 30625 pixels at most 6 may differ, while the other copy number has to change at least
  // 31.
  EXPECT_LT(Differing(page, reference), 0.0002);
  // A different copy number changes the text: the comparison sees it.
  EXPECT_GT(Differing(Rendered(FixtureFace(), 2), reference), 0.001);
}

TEST_F(DiscFacePrint, PrintedPdfShowsTheSamePicture) {
  const std::string face = FixtureFace();
  // The 3 and the last 1 are the copy and round that Rendered uses, so both pictures carry the
  // same field values. The result is 1 when the face was printed and 0 when it was refused.
  ASSERT_EQ(PrintDiscFace(nullptr, face, 1, 3, 1), 1);
  const std::string pdf = folder.File("sink/discface-0001.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  QProcess raster;
  // Needs pdftoppm on the path. It rasterises at the same resolution as Rendered, so dots can be
  // compared one to one, and -singlefile keeps the page number out of the name page.png.
  raster.start("pdftoppm", {"-r", QString::number(kDpi), "-png", "-singlefile",
                            QString::fromStdString(pdf), QString::fromStdString(folder.File("page"))});
  ASSERT_TRUE(raster.waitForFinished(60000));
  const QImage printed = QImage(QString::fromStdString(folder.File("page.png")))
                             .copy(0, 0, 700, 700)
                             .convertToFormat(QImage::Format_RGB32);
  // The PDF passes through another rasteriser, so the limit is wider than for the reference: at
  // most 39 pixels for the same copy, at least 56 for another.
  EXPECT_LT(Differing(printed, Rendered(face, 3)), 0.0013);
  EXPECT_GT(Differing(printed, Rendered(face, 2)), 0.0018);
}

TEST_F(DiscFacePrint, PicturesThatWillNotLoadLeaveTheirLayerOut) {
  DiscFaceData face;
  face.BackgroundBitmap = folder.Write("broken.bmp", "no picture");
  face.Image().ImagePath = folder.File("missing.png");
  face.Image().W = face.Image().H = 1000;
  face.TextBlock().Text = "x";
  face.TextBlock().Font = kDefaultDiscFaceFont;
  const std::string path = folder.File("face.qzf");
  ASSERT_TRUE(WriteDiscFaceFile(path, face));
  EXPECT_EQ(PrintDiscFace(nullptr, path, 1, 0, 0), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.File("sink/discface-0001.pdf")));
}

TEST_F(DiscFacePrint, RefusedFilesShowTheMessageAndPrintNothing) {
  std::string bytes;
  ASSERT_TRUE(EncodeDiscFace(DiscFaceData{}, bytes));
  bytes[0] = 0;
  const std::string bad = folder.Write("bad.qzf", bytes);
  ScriptedAnswers answers;
  // The messages are queued in the order of the two calls below; an empty path is reported like a
  // damaged file, with nothing between the quotes.
  answers.ExpectMessage("Het bestand '' is ongeldig of beschadigd.", 0)
      .ExpectMessage("Het bestand '" + bad + "' is ongeldig of beschadigd.", 0);
  EXPECT_EQ(PrintDiscFace(nullptr, "", 1, 0, 0), 0);
  EXPECT_EQ(PrintDiscFace(nullptr, bad, 1, 0, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.File("sink/discface-0001.pdf")));
}

TEST_F(DiscFacePrint, DamagedEndSignatureStillPrints) {
  std::string bytes;
  ASSERT_TRUE(EncodeDiscFace(DiscFaceData{}, bytes));
  // Printing checks only the opening signature, so this file prints although the editor would
  // refuse it.
  bytes.back() = 0;
  EXPECT_EQ(PrintDiscFace(nullptr, folder.Write("end.qzf", bytes), 1, 0, 0), 1);
}

TEST_F(DiscFacePrint, PrintImagesAreKnownByTheirExtensionOnly) {
  EXPECT_TRUE(IsPrintImagePath("/a/label.PRN"));
  EXPECT_TRUE(IsPrintImagePath("/a/label.prn"));
  // Only the extension at the very end counts, in either case of letters; a .prn inside a folder
  // name does not.
  EXPECT_FALSE(IsPrintImagePath("/a/old.prn.d/label.qzf"));
  EXPECT_FALSE(IsPrintImagePath("/a/label.prnx"));
}

TEST_F(DiscFacePrint, TwipsBecomeDotsTruncatedAfterRoundingHalvesToEven) {
  // An inch is 1440 twips. The twips are first rounded to a whole number, then multiplied by the
  // resolution, divided by 1440 and cut off towards zero: 1439 * 300 / 1440 is 299.79 and gives
  // 299.
  const DeviceScale s{600, 300};
  EXPECT_EQ(s.X(1440), 600);
  EXPECT_EQ(s.X(3260 - 3355.5), -40);  // -95.5 rounds to -96: -40 dots
  EXPECT_EQ(s.X(2.5), 0);               // 2 twips
  EXPECT_EQ(s.X(3.5), 1);               // 4 twips: 1.66 dots
  EXPECT_EQ(s.Y(1439), 299);
}

TEST_F(DiscFacePrint, PrintPositionTextAndEditionDefault) {
  const PrintPosition p = ParsePrintPosition("2400,6711,3261");
  EXPECT_EQ(p.outer, 6711);
  EXPECT_EQ(p.cx, 3261);
  // A number left out at the end reads as 0, and the text form writes all four again.
  EXPECT_EQ(p.cy, 0);
  EXPECT_EQ(PrintPositionText(p), "2400,6711,3261,0");
  EXPECT_EQ(DefaultPrintPosition("Kesta Publisher").cx, 5760);
  EXPECT_EQ(DefaultPrintPosition("VeltoDVD").cy, 3320);
}

TEST_F(DiscFacePrint, TestRingsPrintAndChangeNoSetting) {
  // The position is handed over as text and the setting is compared afterwards, since printing
  // rings must not store what it was given.
  EXPECT_EQ(PrintTestRings(nullptr, "2400,6710,3260,3320", 0x0000FF, true), 1);
  EXPECT_TRUE(std::filesystem::exists(folder.File("sink/discface-0001.pdf")));
  EXPECT_EQ(Settings().PrintPosCrop, "2400,6710,3260,3320");
}

}  // namespace
}  // namespace velto
