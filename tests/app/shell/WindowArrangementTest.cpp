/*
 * Checks the rectangles that ArrangedPlaces returns for a list of windows, an area and a cascade
 * step. Each window is given as its present size and the least size it may shrink to. Three tests
 * follow the cascade through fitting, shrinking and starting again, and a table covers both ways
 * of tiling. No widget is made, so only the arithmetic is tested.
 */
#include "app/shell/WindowArrangement.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

constexpr int kStep = 24;

TEST(WindowArrangement, CascadeKeepsEachWindowsOwnSizeWhereItFits) {
  const std::vector<ArrangedWindow> windows = {
      {{460, 300}, {400, 250}}, {{600, 420}, {400, 250}}, {{300, 200}, {280, 180}}};
  const std::vector<QRect> places =
      ArrangedPlaces(Arrangement::Cascade, windows, QSize(1000, 700), kStep);
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0], QRect(0, 0, 460, 300));
  EXPECT_EQ(places[1], QRect(kStep, kStep, 600, 420));
  EXPECT_EQ(places[2], QRect(2 * kStep, 2 * kStep, 300, 200));
}

TEST(WindowArrangement, ACascadedWindowShrinksToTheAreaButNeverBelowWhatHoldsItsControls) {
  // A large window in a small area: cut to the area, not to a sliver.
  const std::vector<ArrangedWindow> windows = {{{900, 800}, {400, 250}},
                                               {{900, 800}, {400, 250}}};
  const std::vector<QRect> places =
      ArrangedPlaces(Arrangement::Cascade, windows, QSize(500, 300), kStep);
  EXPECT_EQ(places[0], QRect(0, 0, 500, 300));
  // The second window starts 24 in from the left and top, so 500 - 24 = 476 by 300 - 24 = 276 is
  // left for it.
  EXPECT_EQ(places[1], QRect(kStep, kStep, 476, 276));
  // This area is smaller than the least size of 400x250, so the least size wins and the windows
  // stick out of the area.
  const std::vector<QRect> tiny = ArrangedPlaces(Arrangement::Cascade, windows, QSize(200, 100), kStep);
  for (const QRect& place : tiny) {
    EXPECT_GE(place.width(), 400);
    EXPECT_GE(place.height(), 250);
  }
}

TEST(WindowArrangement, TheStaircaseStartsAgainWhenAWindowWouldRunOutOfTheArea) {
  std::vector<ArrangedWindow> windows(6, ArrangedWindow{{300, 200}, {300, 200}});
  // The third window, at 80, ends at 380 and 280 and still fits 400x290. A fourth at 120 would end
  // at 420 and 320, so it goes back to the corner. Size and least size are equal here, so
  // shrinking is no way out.
  const std::vector<QRect> places =
      ArrangedPlaces(Arrangement::Cascade, windows, QSize(400, 290), 40);
  EXPECT_EQ(places[2].topLeft(), QPoint(80, 80));
  EXPECT_EQ(places[3].topLeft(), QPoint(0, 0));
  for (const QRect& place : places) EXPECT_EQ(place.size(), QSize(300, 200));
}

TEST(WindowArrangement, TilesShareTheAreaAndHoldTheirControls) {
  const struct {
    Arrangement how;
    QSize area;
    std::vector<QRect> expected;
  } cases[] = {
      {Arrangement::TileHorizontal, QSize(900, 901),
       {QRect(0, 0, 900, 300), QRect(0, 300, 900, 300), QRect(0, 600, 900, 301)}},
      {Arrangement::TileVertical, QSize(1500, 600),
       {QRect(0, 0, 500, 600), QRect(500, 0, 500, 600), QRect(1000, 0, 500, 600)}},
      // Too little room: each keeps its least size and the next stands after it.
      {Arrangement::TileVertical, QSize(600, 600),
       {QRect(0, 0, 250, 600), QRect(250, 0, 250, 600), QRect(500, 0, 250, 600)}},
      {Arrangement::TileHorizontal, QSize(900, 300),
       {QRect(0, 0, 900, 120), QRect(0, 120, 900, 120), QRect(0, 240, 900, 120)}},
  };
  // Three windows share 901 as 300, 300 and 301, the last one taking the remainder. A width of 600
  // would give 200 each, below the least 250, so the third tile ends at 750, outside the area.
  const std::vector<ArrangedWindow> windows(3, ArrangedWindow{{460, 300}, {250, 120}});
  for (const auto& c : cases)
    EXPECT_EQ(ArrangedPlaces(c.how, windows, c.area, kStep), c.expected)
        << static_cast<int>(c.how) << " " << c.area.width() << "x" << c.area.height();
}

}  // namespace
}  // namespace velto
