/*
 * Converts with one ratio, 1440 divided by the dots per inch, worked out anew at each call: a
 * positive test value wins, then the primary screen's resolution, then 96.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace velto {
namespace {

constexpr double kDefaultDotsPerInch = 96;

double& DotsPerInchForTesting() {
  static double dotsPerInch = 0;
  return dotsPerInch;
}

double DotsPerInch() {
  if (DotsPerInchForTesting() > 0) return DotsPerInchForTesting();
  const QScreen* screen =
      QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  const double dotsPerInch = screen ? screen->logicalDotsPerInch() : 0;
  return dotsPerInch > 0 ? dotsPerInch : kDefaultDotsPerInch;
}

}  // namespace

double TwipsPerPixel() { return kTwipsPerInch / DotsPerInch(); }

// At 120 dpi a pixel is 12 twips, so 100 twips make 8.33 and become 8 pixels; lround takes halves
// away from zero.
int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel())); }

int PixelsToTwips(int pixels) { return static_cast<int>(std::lround(pixels * TwipsPerPixel())); }

QRect PixelRect(const TwipsRect& rect) {
  return {TwipsToPixels(rect.left), TwipsToPixels(rect.top), TwipsToPixels(rect.width),
          TwipsToPixels(rect.height)};
}

void SetDotsPerInchForTesting(double dotsPerInch) { DotsPerInchForTesting() = dotsPerInch; }

}  // namespace velto
