/*
 * Drives the print position window with simulated mouse and key input and checks the circle
 * geometry, the painted pixels, the test print and what reaches the settings. The fixture fixes
 * the resolution first and makes the dialog on first use, so a test must change the settings
 * before its first call that touches the window. Tests that type or click open the window first,
 * because a box takes over its text when Tab moves the focus away. The parameterised suite at the
 * end pairs one user action with one closing button and compares the stored string and frame mode.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ToolsTestApp.h"
#include "app/shell/AppSettings.h"
#include "app/tools/DiscLayoutPrint.h"
#include "app/tools/PrintPositionDialog.h"
#include "app/tools/PrintPositionPreview.h"
#include "platform/win/RawSpooler.h"
#include "tests/support/TempFolder.h"

namespace velto {
namespace {

using testing::TempFolder;

// The first dark pixel from the left on the middle row of the picture, at
// or after from.
std::optional<int> DarkFrom(const QImage& picture, int from) {
  // On the middle row a centred circle reaches furthest left, so the first dark pixel there gives
  // its edge directly, without any curve to correct for.
  const int y = picture.height() / 2;
  // Stopping at half the width keeps the right-hand edges out, so a circle is counted once;
  // nullopt means nothing dark is left in that half.
  for (int x = from; x < picture.width() / 2; ++x)
    if (qGray(picture.pixel(x, y)) < 128) return x;
  return std::nullopt;
}

// The left edges of the outer and the inner circle as the preview paints
// them on its middle row.
std::vector<int> CircleEdges(QWidget& preview) {
  // grab() renders the widget even when it was never shown, which lets a test pass a bare preview.
  const QImage picture = preview.grab().toImage();
  std::vector<int> edges;
  int x = 0;
  // Each pass moves at least three pixels on, so the loop ends. An outline wider than that would
  // be counted twice, which the callers' check for exactly two edges would catch.
  while (const std::optional<int> edge = DarkFrom(picture, x)) {
    edges.push_back(*edge);
    x = *edge + 3;  // past the outline's width
  }
  return edges;
}

// The helpers are public because the lambdas in the Closing table call them from outside the
// class.
class PrintPositionWindow : public ::testing::Test {
public:
  void SetUp() override {
    testing::EnsureApplication();
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips; the divisor 15.0 in the pixel checks
    // depends on it.
    SetDotsPerInchForTesting(96);
    // The four numbers are the inner diameter, the outer diameter and the centre's X and Y, in
    // twips.
    Settings().PrintPosCrop = "2400,6710,3260,3320";
    Settings().PrintCalibrationMode = kPrintLayoutFrame;
  }
  void TearDown() override { SetDotsPerInchForTesting(0); }

  template <typename Widget>
  Widget& Find(const char* name) {
    // The lookup matches both the object name and the widget type, so a control found under the
    // wrong type counts as absent.
    Widget* widget = Dialog().findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return *widget;
  }
  // Shown and active, so a Tab moves the focus and ends the typing.
  void Open() {
    Dialog().show();
    Dialog().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
  }
  TrimPreview& Preview() { return Find<TrimPreview>("pctContainer"); }
  QString Text(const char* box) { return Find<QLineEdit>(box).text(); }

  // Types over a box's text and leaves it with Tab, as a user does.
  void Type(const char* box, const char* text) {
    // The click gives the box the focus and Ctrl+A selects the old text, so the typed keys replace
    // it. Without the final Tab the checks would read the raw text, not the clamped value.
    QLineEdit& edit = Find<QLineEdit>(box);
    QTest::mouseClick(&edit, Qt::LeftButton);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Tab);
  }
  void Click(const char* button) {
    // QAbstractButton is the common base of push buttons, radio buttons and check boxes, so one
    // helper serves them all.
    QTest::mouseClick(&Find<QAbstractButton>(button), Qt::LeftButton);
  }
  // A click on the bar's top arrow.
  void ClickTopArrow(const char* bar) {
    QScrollBar& scrollBar = Find<QScrollBar>(bar);
    QTest::mouseClick(&scrollBar, Qt::LeftButton, {}, QPoint(scrollBar.width() / 2, 3));
  }
  void ExpectCircles(int inner, int outer) {
    EXPECT_EQ(Preview().Circles().inner.width, inner);
    EXPECT_EQ(Preview().Circles().outer.width, outer);
    const std::vector<int> edges = CircleEdges(Preview());
    ASSERT_EQ(edges.size(), 2u);
    // The outer circle comes first because the scan runs from the left. For 6710 its edge lies at
    // (6930 - 6710) / 2 = 110 twips, about pixel 7; for an inner 2400 it is 2265 twips, pixel 151.
    EXPECT_NEAR(edges[0], (6930 - outer) / 2 / 15.0, 1.0);
    EXPECT_NEAR(edges[1], (6930 - inner) / 2 / 15.0, 1.0);
  }
  QImage Example() { return Find<QLabel>("imgExample").pixmap().toImage(); }

  // Made on first use, so a test sets the settings it opens with first.
  frmPrintPosCrop& Dialog() {
    if (!dialog_) dialog_ = std::make_unique<frmPrintPosCrop>(nullptr);
    return *dialog_;
  }

private:
  // Destroyed with the fixture, so the window still exists while TearDown resets the resolution.
  std::unique_ptr<frmPrintPosCrop> dialog_;
};

TEST_F(PrintPositionWindow, TheCirclesSitCentredInThePreviewSquare) {
  // Left and top are half of what the diameter leaves of 6930: for 880 that is (6930 - 880) / 2 =
  // 3025.
  const struct {
    int inner, outer;
    TwipsRect innerRect, outerRect;
  } cases[] = {
      {2400, 6710, {2265, 2265, 2400, 2400}, {110, 110, 6710, 6710}},
      {880, 6810, {3025, 3025, 880, 880}, {60, 60, 6810, 6810}},
      {2600, 6000, {2165, 2165, 2600, 2600}, {465, 465, 6000, 6000}},
      // An odd diameter leaves half a twip, which goes.
      {2401, 6711, {2264, 2264, 2401, 2401}, {109, 109, 6711, 6711}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.inner << "/" << c.outer);
    const TrimCircles circles = TrimCirclesOf(c.inner, c.outer);
    for (const auto& [got, want] :
         {std::pair{circles.inner, c.innerRect}, std::pair{circles.outer, c.outerRect}}) {
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.top, want.top);
      EXPECT_EQ(got.width, want.width);
      EXPECT_EQ(got.height, want.height);
    }
  }
}

TEST_F(PrintPositionWindow, ThePreviewPaintsBothCirclesWhereTheyPrint) {
  TrimPreview preview;
  EXPECT_EQ(preview.size(), QSize(462, 462));  // 6930 twips at 15 twips a pixel
  const struct { int inner, outer; } cases[] = {{880, 6810}, {2600, 6000}, {2400, 6710}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.inner << "/" << c.outer);
    // One preview serves all cases, so a circle left over from the previous diameters would show
    // up as an extra edge.
    preview.SetDiameters(c.inner, c.outer);
    const std::vector<int> edges = CircleEdges(preview);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_NEAR(edges[0], (6930 - c.outer) / 2 / 15.0, 1.0);
    EXPECT_NEAR(edges[1], (6930 - c.inner) / 2 / 15.0, 1.0);
  }
}

TEST_F(PrintPositionWindow, TheExampleShowsTheFrameOrTheCropMarks) {
  // At 420 pixels the example shows 4196 twips: the half-size block and
  // 400 around, 10 twips a pixel.
  constexpr int kSide = 420;
  constexpr int kBlock = kLayoutBlockTwips / 2;
  // Turns twips measured from the block's top left corner into example pixels. With a block of
  // 3396 twips, 0 gives 400 * 420 / 4196 = 40 and the block's middle gives 210.
  const auto pixel = [](int twips) { return (twips + 400) * kSide / (kBlock + 800); };
  const int middle = pixel(kBlock / 2);
  const QPoint onLeftEdge(pixel(0), middle);       // the frame's left side
  // The mark is sampled 160 twips left of the block at the height of its top edge, pixel (24, 40),
  // where the frame does not reach.
  const QPoint onCropMark(pixel(-160), pixel(0));  // the top left mark
  const QPoint beyondRightEdge(pixel(kBlock + 160), middle);
  const struct {
    int mode;
    bool leftEdgeDrawn, cropMarkDrawn;
  } cases[] = {{kPrintLayoutFrame, true, false}, {kPrintCropMarks, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const QImage example = FrameExample(c.mode, kSide);
    ASSERT_EQ(example.size(), QSize(kSide, kSide));
    // Each mode must draw its own sign and leave out the other's; the point beyond the right edge
    // has to stay light in both.
    EXPECT_EQ(qGray(example.pixel(onLeftEdge)) < 128, c.leftEdgeDrawn);
    EXPECT_EQ(qGray(example.pixel(onCropMark)) < 128, c.cropMarkDrawn);
    EXPECT_GT(qGray(example.pixel(beyondRightEdge)), 200);
  }
}

// The steps build on one another: each expected pair of diameters includes what the earlier steps
// left, so they cannot be reordered freely.
TEST_F(PrintPositionWindow, ThePreviewAndTheExampleFollowTheUser) {
  Open();
  ExpectCircles(2400, 6710);
  EXPECT_EQ(Example(), FrameExample(kPrintLayoutFrame, 120));

  // 500 lies below the smallest inner diameter and is raised to 880, while the outer one stays as
  // it was.
  Type("txtIn", "500");
  EXPECT_EQ(Text("txtIn"), "880");
  ExpectCircles(880, 6710);

  Type("txtOut", "7000");
  EXPECT_EQ(Text("txtOut"), "6810");
  ExpectCircles(880, 6810);

  // The top arrow adds 5; the box and the circle go with the bar.
  Type("txtOut", "6500");
  ClickTopArrow("scbOut");
  EXPECT_EQ(Text("txtOut"), "6505");
  ExpectCircles(880, 6505);

  Click("btnMinPrintable");
  ExpectCircles(2600, 6000);
  Click("btnMaxPrintable");
  ExpectCircles(880, 6810);
  // These are also the values the window opened with; the closing cases, which open with 1000 and
  // 6100, show that the button sets fixed standards.
  Click("btnResetDisp");
  ExpectCircles(2400, 6710);

  Click("optCropMarks");
  EXPECT_EQ(Example(), FrameExample(kPrintCropMarks, 120));
  Click("optFrame");
  EXPECT_EQ(Example(), FrameExample(kPrintLayoutFrame, 120));
  // Nothing of this is stored before OK.
  EXPECT_EQ(Settings().PrintPosCrop, "2400,6710,3260,3320");
}

// The test print of the window's values (as typed and clamped), in the
// chosen colour, with its texts, while no setting changes.
TEST_F(PrintPositionWindow, TestRingsPrintTheTypedValuesInTheChosenColour) {
  // The sink folder turns the print into a PDF file. The variable is cleared right after the
  // click, so the print has to have used it by then.
  TempFolder folder;
  ::setenv(win::kPrinterSinkFolderVariable, folder.File("sink").c_str(), 1);
  Open();
  Type("txtIn", "500");
  Type("txtPrintDispY", "3261");
  QComboBox& colours = Find<QComboBox>("cmbColor");
  colours.setFocus();
  // One step down from the opening entry selects the colour; its name is checked before printing,
  // so a changed list order fails here and not in the pixel count.
  QTest::keyClick(&colours, Qt::Key_Down);
  EXPECT_EQ(colours.currentText(), "Rood");
  Click("chkAxes");
  Click("btnPrintTest");
  ::unsetenv(win::kPrinterSinkFolderVariable);

  const std::string pdf = folder.File("sink/discface-0001.pdf");
  ASSERT_TRUE(std::filesystem::exists(pdf));
  QProcess text;
  text.start("pdftotext", {QString::fromStdString(pdf), "-"});
  // This also fails when pdftotext cannot be started, so the test needs the tool installed, as it
  // does pdftoppm below.
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(printed.contains("Binnenste/buitenste bijsnijdmarkering: 880 / 6710"))
      << printed.toStdString();
  EXPECT_TRUE(printed.contains("Midden X,Y: 3260, 3261")) << printed.toStdString();

  QProcess raster;
  // With -singlefile the tool adds no page number, so the picture is called exactly page.png.
  raster.start("pdftoppm", {"-r", "30", "-png", "-singlefile", QString::fromStdString(pdf),
                            QString::fromStdString(folder.File("page"))});
  ASSERT_TRUE(raster.waitForFinished(60000));
  const QImage page(QString::fromStdString(folder.File("page.png")));
  ASSERT_FALSE(page.isNull());
  // Paper is in neither count. A pale edge pixel such as (255, 180, 180) counts as red, a black
  // one as other, so a single stroke in the wrong colour fails the test.
  int red = 0, other = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QColor c = page.pixelColor(x, y);
      if (c.red() > 200 && c.green() > 200 && c.blue() > 200) continue;  // paper
      // Ink shades from full red to the paper: green and blue stay together.
      (c.red() > 200 && std::abs(c.green() - c.blue()) < 40 ? red : other)++;
    }
  EXPECT_GT(red, 100);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(Settings().PrintPosCrop, "2400,6710,3260,3320");
}

// What the user does before closing the window, and what is stored then.
struct Closing {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  // Runs after the window is open and before the button is clicked.
  std::function<void(PrintPositionWindow&)> act;
  const char* button;
  const char* stored;
  int frameMode;
};

class PrintPositionClosing : public PrintPositionWindow,
                             public ::testing::WithParamInterface<Closing> {};

TEST_P(PrintPositionClosing, StoresOnlyOnOk) {
  // Set before Open() because the dialog is made there. 1000 and 6100 differ from every preset, so
  // a button that did nothing would be noticed.
  Settings().PrintPosCrop = "1000,6100,3260,3320";
  Open();
  GetParam().act(*this);
  Click(GetParam().button);
  EXPECT_EQ(Settings().PrintPosCrop, GetParam().stored);
  EXPECT_EQ(Settings().PrintCalibrationMode, GetParam().frameMode);
}

INSTANTIATE_TEST_SUITE_P(
    TheUsersChanges, PrintPositionClosing,
    ::testing::Values(Closing{"MaxKeepsTheCentre", [](auto& w) { w.Click("btnMaxPrintable"); },
                              "btnOK", "880,6810,3260,3320", kPrintLayoutFrame},
                      Closing{"MinKeepsTheCentre", [](auto& w) { w.Click("btnMinPrintable"); },
                              "btnOK", "2600,6000,3260,3320", kPrintLayoutFrame},
                      Closing{"StandardKeepsTheCentre",
                              [](auto& w) {
                                // A changed X shows that the standard button resets the diameters
                                // alone: 4000 survives it.
                                w.Type("txtPrintDispX", "4000");
                                w.Click("btnResetDisp");
                              },
                              "btnOK", "2400,6710,4000,3320", kPrintLayoutFrame},
                      Closing{"TypedDiametersAreClamped",
                              [](auto& w) {
                                w.Type("txtIn", "500");
                                w.Type("txtOut", "7000");
                              },
                              "btnOK", "880,6810,3260,3320", kPrintLayoutFrame},
                      Closing{"TypedHalvesRoundToEven",
                              [](auto& w) {
                                // Both halves go to the even neighbour, 882.5 down to 882 and
                                // 883.5 up to 884; plain rounding up would give 883 for the first.
                                w.Type("txtIn", "882.5");
                                w.Type("txtPrintDispX", "883.5");
                              },
                              "btnOK", "882,6100,884,3320", kPrintLayoutFrame},
                      // The bars' steps of 5 do not round a typed centre.
                      Closing{"TypedCentreIsKept", [](auto& w) { w.Type("txtPrintDispY", "3261"); },
                              "btnOK", "1000,6100,3260,3261", kPrintLayoutFrame},
                      Closing{"TopArrowsAndTheUpKeyCountUp",
                              [](auto& w) {
                                w.ClickTopArrow("scbIn");
                                w.ClickTopArrow("scbPrintDispX");
                                // The lambda's parameter type is deduced, so the compiler needs
                                // the word template before Find's type argument.
                                QScrollBar& outer = w.template Find<QScrollBar>("scbOut");
                                outer.setFocus();
                                QTest::keyClick(&outer, Qt::Key_Up);
                              },
                              "btnOK", "1005,6105,3265,3320", kPrintLayoutFrame},
                      Closing{"CropMarks", [](auto& w) { w.Click("optCropMarks"); }, "btnOK",
                              "1000,6100,3260,3320", kPrintCropMarks},
                      Closing{"CancelStoresNothing",
                              [](auto& w) {
                                // Changes both stored settings, so Cancel is tested against the
                                // string and the frame mode at once.
                                w.Click("btnMaxPrintable");
                                w.Click("optCropMarks");
                              },
                              "btnCancel", "1000,6100,3260,3320", kPrintLayoutFrame}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velto
