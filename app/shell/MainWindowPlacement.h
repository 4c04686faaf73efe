#pragma once
// Where the main window goes when the program starts: the place stored in
// the settings (twips), unless it does not fit the screen as it is now (a
// first start, or a smaller resolution than last time); the window then
// fills the desktop's work area less a margin of 3 pixels all round.

#include <QRect>
#include <QSize>

#include "AppSettings.h"

namespace velto {

// The place to use, in twips. screen and workArea are in pixels.
WindowPlace MainWindowPlacement(const WindowPlace& stored, QSize screen, const QRect& workArea);

// A place in twips as a rectangle in pixels, and back.
QRect PixelRectOf(const WindowPlace& place);
WindowPlace TwipsPlaceOf(const QRect& pixels);

}  // namespace velto
