#include "app/shell/MainWindowPlacement.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

const QSize kScreen(1280, 1024);
// A task bar of 40 pixels at the bottom.
const QRect kWorkArea(0, 0, 1280, 984);
const WindowPlace kWorkAreaPlace = {45, 45, (1280 - 6) * 15, (984 - 6) * 15};

TEST(MainWindowPlacement, FirstStartTakesTheWorkAreaLessThreePixelsAllRound) {
  const WindowPlace place = MainWindowPlacement({UnsetWindowLeft, 0, 0, 0}, kScreen, kWorkArea);
  EXPECT_EQ(place, kWorkAreaPlace);
  const QRect pixels = PixelRectOf(place);
  EXPECT_EQ(pixels, QRect(3, 3, 1274, 978));
  EXPECT_EQ(kWorkArea.right() - pixels.right(), 3);
  EXPECT_EQ(kWorkArea.bottom() - pixels.bottom(), 3);
}

TEST(MainWindowPlacement, AWorkAreaAwayFromTheCornerIsFollowed) {
  // A task bar on the left of 60 pixels.
  const WindowPlace place =
      MainWindowPlacement({UnsetWindowLeft, 0, 0, 0}, kScreen, QRect(60, 0, 1220, 1024));
  EXPECT_EQ(PixelRectOf(place), QRect(63, 3, 1214, 1018));
}

TEST(MainWindowPlacement, AStoredPlaceThatFitsIsKept) {
  const WindowPlace stored = {1500, 900, 12000, 9000};
  EXPECT_EQ(MainWindowPlacement(stored, kScreen, kWorkArea), stored);
  // At the limits: left at the screen's width, height up to the screen less 360 twips.
  const WindowPlace edge = {1280 * 15, 1024 * 15 - 360, 1280 * 15, 1024 * 15 - 360};
  EXPECT_EQ(MainWindowPlacement(edge, kScreen, kWorkArea), edge);
}

TEST(MainWindowPlacement, APlaceThatNoLongerFitsFallsBackToTheWorkArea) {
  const WindowPlace cases[] = {
      {1280 * 15 + 1, 0, 6000, 6000},    // left beyond the screen
      {0, 1024 * 15 - 359, 6000, 6000},  // top too low
      {0, 0, 1280 * 15 + 15, 6000},      // wider than the screen (a smaller resolution now)
      {0, 0, 6000, 1024 * 15 - 345},     // higher than the screen less 360
      {0, 0, 0, 6000},                   // no size at all
      {0, 0, 6000, -15},
  };
  for (const WindowPlace& stored : cases)
    EXPECT_EQ(MainWindowPlacement(stored, kScreen, kWorkArea), kWorkAreaPlace)
        << stored[0] << "," << stored[1] << "," << stored[2] << "," << stored[3];
}

TEST(MainWindowPlacement, PixelsAndTwipsConvertBothWays) {
  const QRect pixels(10, 20, 300, 200);
  EXPECT_EQ(TwipsPlaceOf(pixels), (WindowPlace{150, 300, 4500, 3000}));
  EXPECT_EQ(PixelRectOf(TwipsPlaceOf(pixels)), pixels);
}

}  // namespace
}  // namespace velto
