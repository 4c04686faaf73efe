#pragma once
// Where the Window menu puts the job windows: cascaded, one under the other,
// or side by side, inside the main window's document area. Each window keeps
// its own size where it fits, and no window is made smaller than the size
// that holds its controls; where the area is too small for that, the windows
// overlap and the area scrolls.

#include <QRect>
#include <QSize>

#include <vector>

namespace velto {

enum class Arrangement { Cascade, TileHorizontal, TileVertical };

struct ArrangedWindow {
  QSize size;     // the window's size now (outer, with its frame)
  QSize minimum;  // the least size that holds its controls (outer)
};

// The new places, in the order of the windows given. step: how far each
// cascaded window stands below and right of the one before (a title bar's
// height).
std::vector<QRect> ArrangedPlaces(Arrangement how, const std::vector<ArrangedWindow>& windows,
                                  QSize area, int step);

}  // namespace velto
