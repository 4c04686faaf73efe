#pragma once
// Twips and pixels. The windows were designed in twips, 1440 to an inch; a
// pixel is 1440 / dots-per-inch twips at the screen's logical resolution (15
// at 96 dpi). Every conversion in the program goes through here, rounding to
// the nearest whole unit, so a place converted there and back stays put.

#include <QRect>

namespace velto {

constexpr int kTwipsPerInch = 1440;

struct TwipsRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The twips of one pixel on the primary screen (15 at 96 dpi, and when no
// screen can be asked).
double TwipsPerPixel();
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);
QRect PixelRect(const TwipsRect& rect);

// Fixes the resolution that the conversions use (0 goes back to the screen's).
void SetDotsPerInchForTesting(double dotsPerInch);

}  // namespace velto
