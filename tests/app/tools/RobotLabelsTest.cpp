// Disc faces as a robot's printer takes them: print images of the unit's
// format whose picture is the face drawn for the disc and whose ink is what
// that picture takes.

#include <gtest/gtest.h>

#include <QImage>

#include "ToolsTestApp.h"
#include "app/shell/AppSettings.h"
#include "app/tools/DiscFaceData.h"
#include "app/tools/RobotLabels.h"
#include "common/AtomicFile.h"
#include "common/RobotPrintImage.h"
#include "tests/app/engine/ScriptedRobotics.h"
#include "tests/support/TempFolder.h"

namespace velto {
namespace {

using robot::PrnFormat;

// Sets the print position the expected sizes are derived from and gives every test a folder of its
// own for the files it draws.
class RobotLabels : public ::testing::Test {
protected:
  void SetUp() override {
    testing::EnsureApplication();
    Settings().PrintPosCrop = "2400,6710,3260,3320";
    Settings().TempFolder = folder.Path();
  }

  DiscFaceData Face(std::int32_t fill, const std::string& text = {}) {
    DiscFaceData face;
    // The lowest byte is red: 0x000000FF draws as (255, 0, 0).
    face.BackgroundColor = fill;
    if (!text.empty()) {
      face.TextBlock().State = kElementText;
      face.TextBlock().Text = text;
      face.TextBlock().Font = kDefaultDiscFaceFont;
    }
    return face;
  }
  static QImage PictureOf(const std::string& image) {
    // The picture inside a print image is a PNG. When it is absent the check fails without
    // stopping, and the caller gets a null image.
    const auto picture = robot::PrintImagePicture(image);
    EXPECT_TRUE(picture.has_value());
    QImage decoded;
    if (picture) decoded.loadFromData(reinterpret_cast<const uchar*>(picture->data()),
                                      static_cast<int>(picture->size()), "PNG");
    return decoded;
  }

  testing::TempFolder folder;
};

TEST_F(RobotLabels, TheImageTakesTheUnitsFormatAndCartridgesAndCarriesTheMergedText) {
  const DiscFaceData face = Face(0x00FFFFFF, "Serie {c3,1,1}\r\nRonde {r1,1,1}");
  for (const PrnFormat format : {PrnFormat::kTwoRecorder, PrnFormat::kDuo, PrnFormat::kDuoShort}) {
    // Copy 7 and round 2 fill the two codes in the text: three digits make "007", one digit makes
    // "2". The last argument holds the format and the cartridge value read back below.
    const std::string image = DrawRobotPrintImage(face, folder.Path(), 7, 2, {format, 2});
    EXPECT_EQ(robot::PrintImageFormat(image), format);
    const auto ink = robot::ReadPrintInk(image);
    ASSERT_TRUE(ink.has_value());
    EXPECT_EQ(ink->cartridge, 2);
    EXPECT_EQ(ink->colourCapacity, format == PrnFormat::kTwoRecorder ? 0u : 400000000u);
    const auto facts = robot::ReadPictureFacts(*robot::PrintImagePicture(image));
    ASSERT_TRUE(facts.has_value());
    // 6710 is the outer diameter from SetUp, and 1440 twips make an inch. Multiplying first keeps
    // the loss of the whole-number division under one pixel.
    EXPECT_EQ(facts->text, "Serie 007\r\nRonde 2");
    // The printable circle at the label's resolution.
    EXPECT_EQ(facts->width, 6710 * kRobotLabelDpi / 1440);
  }
}

TEST_F(RobotLabels, ThePictureIsTheFaceAsDrawn) {
  const QImage picture = PictureOf(DrawRobotPrintImage(Face(0x000000FF), {}, 1, 1, {}));
  ASSERT_FALSE(picture.isNull());
  const QPoint centre(picture.width() / 2, picture.height() / 2);
  // A quarter of the width is about 1677 twips from the centre, between the hole's radius of 1200
  // and the disc's of 3355.
  EXPECT_EQ(picture.pixelColor(centre + QPoint(picture.width() / 4, 0)), QColor(255, 0, 0)) << "the fill";
  EXPECT_EQ(picture.pixelColor(centre), QColor(Qt::white)) << "the hole";
  EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::white)) << "outside the disc";
}

TEST_F(RobotLabels, InkFollowsThePictureAndTheCartridges) {
  QImage black(100, 100, QImage::Format_RGB32);
  black.fill(Qt::black);
  QImage red(100, 100, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  QImage white(100, 100, QImage::Format_RGB32);
  white.fill(Qt::white);
  // A square picture is 4/π of its disc: full coverage gives that much more.
  const double square = kFullCoverageInk * 4 / M_PI;
  // Allows one percent plus one unit, so rounding does not fail the test even where little ink is
  // expected.
  auto near = [&](std::uint32_t use, double expected) { return std::abs(use - expected) <= expected * 0.01 + 1; };
  // The second argument selects cartridges: 1 is colour, 2 is black, 3 is both. In the result,
  // entries 0 to 2 are the colour inks and entry 3 is black.
  const auto blackBoth = PictureInk(black, 3);
  EXPECT_TRUE(near(blackBoth[3], square)) << blackBoth[3];
  EXPECT_EQ(blackBoth[0] + blackBoth[1] + blackBoth[2], 0u);
  // Colour alone mixes black from its three inks.
  const auto blackColour = PictureInk(black, 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(blackColour[i], square)) << i;
  EXPECT_EQ(blackColour[3], 0u);
  // Red is yellow and magenta; black alone prints it grey.
  const auto redBoth = PictureInk(red, 3);
  EXPECT_TRUE(near(redBoth[0], square) && near(redBoth[1], square));
  EXPECT_EQ(redBoth[2] + redBoth[3], 0u);
  const auto redBlack = PictureInk(red, 2);
  // Red weighs 0.299 in the grey value, so printing it in black takes the remaining 0.701 of full
  // coverage.
  EXPECT_TRUE(near(redBlack[3], square * (1 - 0.299))) << redBlack[3];
  EXPECT_EQ(PictureInk(white, 3), (std::array<std::uint32_t, 4>{}));
}

TEST_F(RobotLabels, OnlyDiscFacesAreDrawnAndEachPrintGetsAFileOfItsOwn) {
  const std::string face = folder.File("face.qzf");
  ASSERT_TRUE(WriteDiscFaceFile(face, Face(0x00FFFFFF, "Kopie {c2,1,1}")));
  // A finished print image and a .std file are not disc faces, so RobotPrintFile returns their
  // paths unchanged. The extension alone does not decide: a .qzf file with other contents is
  // refused too.
  const std::string ready = folder.Write("ready.prn", robot::MakePrintImage(PrnFormat::kTwoRecorder, {}));
  const std::string stdFile = folder.Write("label.std", "x");
  EXPECT_TRUE(IsRobotDiscFace(face));
  EXPECT_FALSE(IsRobotDiscFace(ready));
  EXPECT_FALSE(IsRobotDiscFace(stdFile));
  EXPECT_FALSE(IsRobotDiscFace(folder.Write("other.qzf", "not a disc face")));

  testing::ScriptedRobotics robotics;
  EXPECT_EQ(RobotPrintFile(ready, 1, 1, &robotics), ready);
  EXPECT_EQ(RobotPrintFile(stdFile, 1, 1, &robotics), stdFile);
  const std::string first = RobotPrintFile(face, 1, 1, &robotics);
  const std::string second = RobotPrintFile(face, 2, 1, &robotics);
  // Both files are read only after the second was made, so a shared name would have replaced the
  // first copy's text.
  ASSERT_NE(first, second);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(first, bytes));
  EXPECT_EQ(robot::ReadPictureFacts(*robot::PrintImagePicture(bytes))->text, "Kopie 01");
  ASSERT_TRUE(ReadWholeFile(second, bytes));
  EXPECT_EQ(robot::ReadPictureFacts(*robot::PrintImagePicture(bytes))->text, "Kopie 02");
}

TEST_F(RobotLabels, ASavedPrintImageHoldsTheTextAsTyped) {
  const std::string target = folder.File("face.prn");
  // The .qzf file is never written in this test, so the picture must come from the face passed in.
  // Its code stays unmerged, ready for a copy number later.
  ASSERT_TRUE(SavePrintImage(folder.File("face.qzf"), Face(0x00FFFFFF, "Kopie {c2,1,1}"), target, nullptr));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(target, bytes));
  EXPECT_EQ(robot::ReadPictureFacts(*robot::PrintImagePicture(bytes))->text, "Kopie {c2,1,1}");
}

}  // namespace
}  // namespace velto
