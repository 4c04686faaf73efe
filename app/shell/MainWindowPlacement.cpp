#include "MainWindowPlacement.h"

#include "MainLayout.h"

namespace velto {
namespace {

// The window's top and bottom edge must leave this much of the screen.
constexpr int kScreenMarginTwips = 360;
// The work-area place keeps 3 pixels clear on every side.
constexpr int kWorkAreaInsetTwips = 45;
constexpr int kWorkAreaShrinkPixels = 6;

bool FitsScreen(const WindowPlace& place, QSize screen) {
  const auto [left, top, width, height] = place;
  const int screenWidth = PixelsToTwips(screen.width());
  const int screenHeight = PixelsToTwips(screen.height());
  // A window of no size cannot be used either; it is placed anew.
  return left <= screenWidth && top <= screenHeight - kScreenMarginTwips && width > 0 &&
         width <= screenWidth && height > 0 && height <= screenHeight - kScreenMarginTwips;
}

}  // namespace

WindowPlace MainWindowPlacement(const WindowPlace& stored, QSize screen, const QRect& workArea) {
  if (FitsScreen(stored, screen)) return stored;
  return {PixelsToTwips(workArea.left()) + kWorkAreaInsetTwips,
          PixelsToTwips(workArea.top()) + kWorkAreaInsetTwips,
          PixelsToTwips(workArea.width() - kWorkAreaShrinkPixels),
          PixelsToTwips(workArea.height() - kWorkAreaShrinkPixels)};
}

QRect PixelRectOf(const WindowPlace& place) {
  return {TwipsToPixels(place[0]), TwipsToPixels(place[1]), TwipsToPixels(place[2]),
          TwipsToPixels(place[3])};
}

WindowPlace TwipsPlaceOf(const QRect& pixels) {
  return {PixelsToTwips(pixels.left()), PixelsToTwips(pixels.top()), PixelsToTwips(pixels.width()),
          PixelsToTwips(pixels.height())};
}

}  // namespace velto
