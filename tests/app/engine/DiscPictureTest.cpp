/*
 * Checks the disc picture from its parts up to the painted pixels. DiscPictureStyleOf turns a disc
 * type and speed into colours, caption and capacity; DiscPictureRadiiFor fits the circles into a
 * box; UsedRingRadius sets the used share against that capacity. The last tests let
 * DrawDiscPicture put these together on an image and sample single pixels. Lengths are in twips,
 * 15 to a pixel.
 */
#include "app/engine/DiscPicture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <cmath>

#include "EngineTestSupport.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterEngineTestApp();

// An empty colour means that the type has none of its own, an empty capacity that no used ring can
// be worked out.
struct StyleCase {
  int type;
  int speed;
  std::optional<QRgb> base;
  std::optional<QRgb> used;
  const char* caption;
  std::optional<std::int64_t> capacity;
};

TEST(DiscPictureStyle, ColoursCaptionAndCapacityByType) {
  // Speed is shown for some types only: type 5 ignores its 16, type 6 adds a line for 10 but none
  // for 0. Types -1 and 200 share the busy caption, yet only -1 is without a capacity.
  const StyleCase cases[] = {
      {0, 0, {}, {}, "", 360000},
      {4, 0, qRgb(255, 255, 255), qRgb(128, 128, 128),
       " Gestempelde CD\n (of afgesloten opneembaar)", 360000},
      {5, 16, qRgb(255, 255, 192), qRgb(255, 192, 128), " CD-R, Opneembaar", 360000},
      {6, 10, qRgb(128, 255, 255), qRgb(0, 192, 192), " CD-RW, Herschrijfbaar\n    (10x Max)",
       360000},
      {6, 0, qRgb(128, 255, 255), qRgb(0, 192, 192), " CD-RW, Herschrijfbaar", 360000},
      {10, 0, qRgb(255, 128, 64), qRgb(255, 64, 0), " DVD-RAM Disc", 2300000},
      {30, 0, qRgb(192, 192, 192), qRgb(128, 128, 128),
       " Gestempelde DVD\n (Tegenoverliggende track)", 4600000},
      {79, 0, qRgb(128, 128, 255), qRgb(64, 0, 255), " DVD+RW, ReWritable", 2300000},
      {89, 4, qRgb(255, 64, 255), qRgb(192, 0, 192), " DDCD-RW, Herschrijfbaar\n    (4x)", 720000},
      {94, 0, qRgb(255, 128, 128), qRgb(255, 96, 96), " BD-R, Recordable", 12220000},
      {-1, 0, {}, {}, " (Bezet)", std::nullopt},
      {200, 0, {}, {}, " (Bezet)", 12220000},
  };
  for (const StyleCase& test : cases) {
    const DiscPictureStyle style = DiscPictureStyleOf(test.type, test.speed);
    EXPECT_EQ(style.base ? std::optional<QRgb>(style.base->rgb()) : std::nullopt, test.base)
        << test.type;
    EXPECT_EQ(style.used ? std::optional<QRgb>(style.used->rgb()) : std::nullopt, test.used)
        << test.type;
    EXPECT_EQ(style.caption, test.caption) << test.type;
    EXPECT_EQ(style.capacity, test.capacity) << test.type;
    EXPECT_EQ(style.solid, test.type > 0) << test.type;
  }
}

// Area of the ring between two radii. The tests only compare such areas with each other, so the
// rounded 3.14 cancels out.
double Ring(double radius, double start) { return 3.14 * (radius * radius - start * start); }

TEST(DiscPictureRadii, FromTheSmallerSideOfTheBox) {
  const DiscPictureRadii radii = DiscPictureRadiiFor(3000, 1860);
  // The height of 1860 is the smaller side; less 30 at either edge it leaves 1800, a radius of
  // 900.
  EXPECT_DOUBLE_EQ(radii.outer, 900);
  EXPECT_DOUBLE_EQ(radii.clamp, 21.0 * 900 / 64);
  EXPECT_DOUBLE_EQ(radii.dataStart, 21.0 * 900 / 64 + 30);
  EXPECT_DOUBLE_EQ(radii.hole, 100);
}

TEST(UsedRingRadius, HalfACdCoversHalfTheDataAreaInStepsOf15) {
  const DiscPictureRadii radii = DiscPictureRadiiFor(1860, 1860);
  const double start = radii.dataStart;
  const double half = Ring(radii.outer, start) / 2;
  const auto radius = UsedRingRadius(radii, 180000, 360000);
  ASSERT_TRUE(radius);
  // The ring is the first step whose area reaches half, so one step less must fall short. From a
  // data start of 325.3125 that takes 24 steps of 15, to 685.3125; going by radius instead of area
  // would stop near 613.
  EXPECT_GE(Ring(*radius, start), half);
  EXPECT_LT(Ring(*radius - 15, start), half);
  const double steps = (*radius - start) / 15;
  EXPECT_DOUBLE_EQ(steps, std::round(steps));
}

TEST(UsedRingRadius, KeptBetweenTheDataStartAndTheEdge) {
  const DiscPictureRadii radii = DiscPictureRadiiFor(1860, 1860);
  // Even a single used sector gets three steps of 15, enough to be seen.
  EXPECT_DOUBLE_EQ(*UsedRingRadius(radii, 1, 360000), radii.dataStart + 45);
  // A full disc, or one beyond the capacity, stays one step inside the edge.
  EXPECT_DOUBLE_EQ(*UsedRingRadius(radii, 360000, 360000), radii.outer - 15);
  EXPECT_DOUBLE_EQ(*UsedRingRadius(radii, 5000000, 360000), radii.outer - 15);
  EXPECT_FALSE(UsedRingRadius(radii, 0, 360000));
  EXPECT_FALSE(UsedRingRadius(radii, 1000, std::nullopt));
}

class DrawnDisc : public ::testing::Test {
protected:
  // A 124-pixel box: 1860 twips, radius 900 twips (60 pixels).
  QImage Draw(int type, std::int64_t used) {
    QImage image(124, 124, QImage::Format_ARGB32);
    image.fill(Qt::black);
    DrawDiscPicture(image, type, 0, used);
    return image;
  }
  // The pixel at a distance (twips) right of the centre.
  static QRgb At(const QImage& image, double twips) {
    // The box is 124 pixels wide, so its centre is at 62, and a distance is cut to whole pixels:
    // 900 twips are 60.
    return image.pixel(62 + static_cast<int>(twips / 15), 62);
  }
  // Read when a test's fixture is made and not at program start, since the palette belongs to the
  // running application.
  const QColor face = QGuiApplication::palette().color(QPalette::Button);
  const DiscPictureRadii radii = DiscPictureRadiiFor(1860, 1860);
};

TEST_F(DrawnDisc, UsedRingBetweenTheDataStartAndTheRestOfTheDisc) {
  const QImage image = Draw(5, 180000);
  // With the ring at 685.3125, the used sample lies about 505 twips from the centre and the blank
  // one about 793, well away from the boundary.
  const double ring = *UsedRingRadius(radii, 180000, 360000);
  EXPECT_EQ(image.pixel(1, 123), face.rgb());                               // the cleared box
  EXPECT_EQ(At(image, 0), face.rgb());                                      // the hole
  EXPECT_EQ(At(image, radii.clamp - 20), face.rgb());                       // the clamping area
  EXPECT_EQ(At(image, radii.dataStart - 5), qRgb(255, 255, 192));           // no data yet
  EXPECT_EQ(At(image, (radii.dataStart + ring) / 2), qRgb(255, 192, 128));  // used
  EXPECT_EQ(At(image, (ring + radii.outer) / 2), qRgb(255, 255, 192));      // still blank
}

TEST_F(DrawnDisc, ABusyDriveHasNoRingAndABlankDiscNone) {
  // Used sectors are passed here too, but a type without a capacity gives no ring, and the box
  // keeps its ground colour.
  EXPECT_EQ(At(Draw(-1, 180000), (radii.dataStart + radii.outer) / 2), face.rgb());
  EXPECT_EQ(At(Draw(8, 0), radii.dataStart + 60), qRgb(255, 128, 128));
}

TEST_F(DrawnDisc, ABoxTooSmallForADiscGetsItsCaptionOnly) {
  // Three pixels are 45 twips, less than the two borders of 30 together. The black fill shows that
  // the box is still cleared.
  QImage image(3, 3, QImage::Format_ARGB32);
  image.fill(Qt::black);
  DrawDiscPicture(image, 5, 0, 10);
  EXPECT_EQ(image.pixel(1, 1), face.rgb());
}

}  // namespace
}  // namespace velto
