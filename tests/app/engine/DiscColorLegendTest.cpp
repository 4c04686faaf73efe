/*
 * Holds the legend window to the shared picture code: what it shows for an entry of LegendDiscs
 * must equal, pixel for pixel, what DrawDiscPicture paints from that entry's type code and used
 * sectors. Pictures and entries are matched by index alone, so picDisc and LegendDiscs must keep
 * the same order. A second test clicks the default button and expects the window to hide.
 */
#include "app/engine/DiscColorLegend.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <set>
#include <string>

#include "EngineTestSupport.h"
#include "app/engine/DiscPicture.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

TEST(DiscColorLegend, ShowsEachDiscTypeInItsFrameDrawnByTheSharedPicture) {
  frmHelpDiscColors legend;
  std::set<std::string> frames;
  for (const QGroupBox* frame : legend.findChildren<QGroupBox*>())
    frames.insert(frame->title().toStdString());
  EXPECT_EQ(frames, (std::set<std::string>{"CD", "DDCD (Double Density)", "DVD", "DVD-RAM"}));
  const QColor ground = legend.palette().color(QPalette::Button);
  std::set<QRgb> centres;
  for (std::size_t i = 0; i < LegendDiscs().size(); ++i) {
    const QImage shown = legend.picDisc[i]->pixmap().toImage();
    QPixmap expected(shown.size());
    expected.fill(ground);
    DrawDiscPicture(expected, LegendDiscs()[i].typeCode, 0, LegendDiscs()[i].usedSectors);
    // QImage equality also compares the pixel format, so the expected picture is first brought
    // into the format of the shown one.
    EXPECT_EQ(shown, expected.toImage().convertToFormat(shown.format())) << i;
    // Each type has its own colour near the disc's edge.
    centres.insert(shown.pixel(shown.width() / 2, shown.height() / 10 + 4));
  }
  EXPECT_GE(centres.size(), 6u);
  EXPECT_EQ(LegendDiscs()[3].typeCode, 90);
  EXPECT_EQ(LegendDiscs()[9].usedSectors, 2100000);
}

TEST(DiscColorLegend, SluitenClosesIt) {
  frmHelpDiscColors legend;
  legend.show();
  EXPECT_TRUE(legend.cmdClose->isDefault());
  QTest::mouseClick(legend.cmdClose, Qt::LeftButton);
  EXPECT_FALSE(legend.isVisible());
}

}  // namespace
}  // namespace velto
