/*
 * Tests the disc face editor at two levels: the document on its own, and the whole window worked
 * with simulated clicks and keys. Answers to message boxes and file dialogs are queued before the
 * call that asks for them. The window tests write a face file, open it in the editor, find the
 * controls by object name and compare the document, and in one case the saved file, with what the
 * input should have done. They end by closing the window and running its pending deletion, so that
 * no editor is left open for the next test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "ToolsTestApp.h"
#include "app/shell/AppSettings.h"
#include "app/tools/DiscFaceEditor.h"
#include "app/tools/DiscFacePreview.h"
#include "common/AtomicFile.h"
#include "common/RobotPrintImage.h"
#include "tests/support/ScriptedAnswers.h"
#include "tests/support/TempFolder.h"

namespace velto {
namespace {

using testing::ScriptedAnswers;
using testing::TempFolder;

// gtest builds a new fixture for each test, so the folder is fresh every time. The settings
// outlive a test, which is why SetUp writes the ones used here again.
class DiscFaceEditing : public ::testing::Test {
protected:
  void SetUp() override {
    testing::EnsureApplication();
    Settings().PrintPosCrop = "2400,6710,3260,3320";
    Settings().RecentDiscFaces = {};
    Settings().TempFolder = folder.Path();
    // 200 by 100 pixels at 15 twips to the pixel give the natural size of 3000 by 1500 that the
    // tests expect.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(QString::fromStdString(folder.File("picture.png")));
  }
  // A face whose image is the picture at its natural size of 3000 by 1500.
  DiscFaceData FaceWithPicture() {
    DiscFaceData face;
    face.Image().State = kElementImage;
    face.Image().ImagePath = folder.File("picture.png");
    face.Image().NaturalW = face.Image().W = 3000;
    face.Image().NaturalH = face.Image().H = 1500;
    face.Image().Zoom = 100;
    return face;
  }
  TempFolder folder;
};

TEST_F(DiscFaceEditing, ChoosingFittingAndClampingTheImage) {
  DiscFaceDocument document;
  ASSERT_TRUE(document.ChooseImage(folder.File("picture.png")));
  const DiscFaceElement& image = document.Face().Image();
  EXPECT_EQ(image.State, kElementImage);
  EXPECT_EQ(image.NaturalW, 3000);
  EXPECT_EQ(image.X, -3000);
  EXPECT_EQ(image.Zoom, 100);
  document.FitImage(true, 6710);
  // Fitting to 6710 makes the image 30 twips wider than that: 6740 / 3000 is a zoom of 224.6667
  // percent. X is minus half of 6710, not minus half of the new width.
  EXPECT_NEAR(image.Zoom, 224.6667, 0.001);
  EXPECT_NEAR(image.W, 6740, 0.01);
  EXPECT_EQ(image.X, -3355);
  // Positions are held within 32000 twips either way, and the zoom below at 4000 percent.
  document.MoveImage(50000, -50000);
  EXPECT_EQ(image.X, 32000);
  EXPECT_EQ(image.Y, -32000);
  document.ZoomImage(5000);
  EXPECT_EQ(image.Zoom, 4000);
  // A picture that cannot be loaded hides the image but keeps its path.
  ScriptedAnswers answers;
  answers.ExpectMessage("Het beeldbestand", 0);
  EXPECT_FALSE(document.ChooseImage(folder.Write("broken.png", "no")));
  EXPECT_EQ(image.State, 0);
  EXPECT_EQ(image.ImagePath, folder.File("picture.png"));
}

TEST_F(DiscFaceEditing, FitWithAPictureWithoutSizeDoesNothing) {
  DiscFaceDocument document;
  document.ResetImage();  // no image: every size 0, zoom 100
  EXPECT_EQ(document.Face().Image().Zoom, 100);
  // A fit derives its zoom by dividing by the natural size, which is 0 here, so both directions
  // have to leave the image as it is.
  document.FitImage(true, 6710);
  document.FitImage(false, 6710);
  EXPECT_EQ(document.Face().Image().Zoom, 100);
  EXPECT_EQ(document.Face().Image().X, 0);
}

TEST_F(DiscFaceEditing, TypingCreatesTheTextAndEmptyingItKeepsItsFont) {
  DiscFaceDocument document;
  document.SetText("A");
  const DiscFaceElement& text = document.Face().TextBlock();
  EXPECT_EQ(text.State, kElementText);
  EXPECT_EQ(text.X, -2000);
  EXPECT_EQ(text.W, 4000);
  EXPECT_EQ(text.Font, kDefaultDiscFaceFont);
  document.SetTextFont("Liberation Serif,300,700,0,0", 0xFF);
  // The emptied text keeps its font in the record, yet the next text typed starts again from the
  // default font and colour 0, so the font set above does not come back.
  document.SetText("");
  EXPECT_EQ(text.State, 0);
  EXPECT_EQ(text.Font, "Liberation Serif,300,700,0,0");
  document.SetText("B");
  EXPECT_EQ(text.Font, kDefaultDiscFaceFont);
  EXPECT_EQ(text.TextColor, 0);
}

TEST_F(DiscFaceEditing, NewAsksToSaveAndCancelKeepsEverything) {
  DiscFaceDocument document;
  document.SetText("keep");
  ScriptedAnswers answers;
  answers.ExpectMessage("Het bestand 'Naamloos' is gewijzigd. Wilt u het opslaan?", 2);  // Cancel
  EXPECT_FALSE(document.New());
  EXPECT_EQ(document.Face().TextBlock().Text, "keep");
  EXPECT_TRUE(document.Modified());
}

TEST_F(DiscFaceEditing, OpenRefusesADamagedFileAndKeepsWhatItHeld) {
  DiscFaceDocument document;
  document.SetText("held");
  std::string bytes;
  ASSERT_TRUE(EncodeDiscFace(DiscFaceData{}, bytes));
  // One byte less breaks the closing signature, which the editor's read checks; printing checks
  // only the opening one.
  bytes.resize(bytes.size() - 1);
  const std::string cut = folder.Write("cut.qzf", bytes);
  ScriptedAnswers answers;
  answers.ExpectMessage("Het bestand '" + cut + "' is ongeldig of beschadigd.", 0);
  EXPECT_FALSE(document.Open(cut));
  EXPECT_EQ(document.Face().TextBlock().Text, "held");
  // A refused path must not enter the list of recent files, which SetUp emptied.
  EXPECT_TRUE(Settings().RecentDiscFaces[0].empty());
}

TEST_F(DiscFaceEditing, SaveAsAPrintImageWritesTheRobotsPictureAndKeepsTheDiscFace) {
  const std::string path = folder.File("face.qzf");
  DiscFaceDocument document;
  document.SetText("Kopie {c1,1,1}");
  ScriptedAnswers answers;
  answers.ExpectPath(QuestionKind::SaveFile, path);
  ASSERT_TRUE(document.SaveAs());
  document.SetText("Nu gewijzigd");
  // The .prn extension turns this save into an export: path and modified flag stay as they were,
  // so the new text still counts as unsaved in face.qzf.
  const std::string image = folder.File("face.prn");
  answers.ExpectPath(QuestionKind::SaveFile, image);
  ASSERT_TRUE(document.SaveAs());
  EXPECT_EQ(document.Path(), path) << "a print image is a copy, not the disc face's file";
  EXPECT_TRUE(document.Modified());
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(image, bytes));
  const auto picture = robot::PrintImagePicture(bytes);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(robot::ReadPictureFacts(*picture)->text, "Nu gewijzigd");
  EXPECT_NE(answers.LastQuestion().filter.find("Afdrukbeeld (*.prn)|*.prn|"), std::string::npos);
}

// A user designs a face in the editor with the mouse and keyboard: types a
// text, picks its alignment, drags the image and the text, and saves.
TEST_F(DiscFaceEditing, TheZoomBarsUpperArrowZoomsIn) {
  const DiscFaceData start = FaceWithPicture();
  const std::string path = folder.File("zoom.qzf");
  ASSERT_TRUE(WriteDiscFaceFile(path, start));
  auto* editor = new frmDiscFaceEditor(nullptr, path);
  editor->show();
  auto* bar = editor->findChild<QScrollBar*>("scbZ");
  ASSERT_TRUE(bar->isEnabled());
  // The upper arrow of a vertical scroll bar normally lowers its value, so the editor has to turn
  // the direction round. One click is one percent: 100 to 101 here, then two clicks on the lower
  // arrow to 99.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 2));
  EXPECT_EQ(editor->Document().Face().Image().Zoom, 101);
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
  EXPECT_EQ(editor->Document().Face().Image().Zoom, 99);
  // Saved before closing so that no change is left to ask about; this test queues no answer.
  QTest::mouseClick(editor->findChild<QWidget*>("btbSave"), Qt::LeftButton);
  editor->close();
  // Closing leaves the deletion as a posted event, and no event loop runs here to deliver it. The
  // editor pointer is not valid after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DiscFaceEditing, UserMovesImageAndTextWithTheMouseAndSaves) {
  DiscFaceData start = FaceWithPicture();
  start.Image().X = -1500;
  start.Image().Y = -3000;
  const std::string path = folder.File("face.qzf");
  ASSERT_TRUE(WriteDiscFaceFile(path, start));

  auto* editor = new frmDiscFaceEditor(nullptr, path);
  editor->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
  EXPECT_EQ(OpenDiscFaceEditor(), editor);
  EXPECT_EQ(editor->windowTitle().toStdString(), path + " - Disc Face-editor");

  auto* text = editor->findChild<QPlainTextEdit*>("txtText");
  text->setFocus();
  QTest::keyClicks(text, "Kopie ");
  // The field menu inserts the copy counter at the caret.
  editor->Action("mnuEditTextFieldEntry(1)")->trigger();
  EXPECT_EQ(editor->Document().Face().TextBlock().Text, "Kopie {cLen,Start,Inc}");
  auto* align = editor->findChild<QComboBox*>("cmbTextAlign");
  ASSERT_TRUE(align->isEnabled());
  align->setFocus();
  QTest::keyClick(align, Qt::Key_Down);
  EXPECT_EQ(editor->Document().Face().TextBlock().Align, 1);

  DiscFacePreview* preview = editor->Preview();
  // Turns twips measured from the disc's centre into a pixel of the preview: the centre is added
  // first, then the sum is scaled. With a centre of 3260,3320 the point 0,-2250 is 3260,1070 in
  // twips from the corner.
  const auto pixel = [&](double x, double y) {
    const DeviceScale s = preview->Scale();
    const PrintPosition p = preview->Position();
    return QPoint(s.X(p.cx + x), s.Y(p.cy + y));
  };
  // Drag the image 600 twips right and 300 down from inside it.
  const QPoint imageGrip = pixel(0, -2250);
  ASSERT_EQ(preview->ElementAt(imageGrip), kDiscFaceImageSlot);
  QTest::mousePress(preview, Qt::LeftButton, {}, imageGrip);
  QTest::mouseMove(preview, pixel(600, -1950));
  QTest::mouseRelease(preview, Qt::LeftButton, {}, pixel(600, -1950));
  // Both ends of the drag are rounded to whole pixels, hence the tolerance of 40 twips around
  // -1500 + 600 and -3000 + 300.
  EXPECT_NEAR(editor->Document().Face().Image().X, -900, 40);
  EXPECT_NEAR(editor->Document().Face().Image().Y, -2700, 40);
  EXPECT_EQ(editor->findChild<QLineEdit*>("txtX")->text().toInt(),
            std::lround(editor->Document().Face().Image().X));

  // Drag the centred text down by 1000 twips.
  const QPoint textGrip = pixel(-2000, -1900);
  ASSERT_EQ(preview->ElementAt(textGrip), kDiscFaceTextSlot);
  QTest::mousePress(preview, Qt::LeftButton, {}, textGrip);
  QTest::mouseMove(preview, pixel(-2000, -900));
  QTest::mouseRelease(preview, Qt::LeftButton, {}, pixel(-2000, -900));
  EXPECT_NEAR(editor->Document().Face().TextBlock().Y, -1000, 40);
  EXPECT_TRUE(editor->Document().Modified());

  QTest::mouseClick(editor->findChild<QWidget*>("btbSave"), Qt::LeftButton);
  EXPECT_FALSE(editor->Document().Modified());
  DiscFaceData saved;
  ASSERT_EQ(ReadDiscFaceFile(path, saved), DiscFaceRead::Ok);
  EXPECT_EQ(saved, editor->Document().Face());
  EXPECT_NEAR(saved.Image().X, -900, 40);
  EXPECT_NEAR(saved.TextBlock().Y, -1000, 40);
  EXPECT_EQ(saved.TextBlock().Align, 1);
  editor->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(OpenDiscFaceEditor(), nullptr);
}

}  // namespace
}  // namespace velto
