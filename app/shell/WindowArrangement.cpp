/*
 * Computes rectangles for windows inside an area, as a staircase or as strips, without moving any
 * window. ArrangedPlaces picks the layout, and the result has one rectangle per window in the
 * order given. Minimum sizes win over the area, so a rectangle may reach past its edge.
 */
#include "WindowArrangement.h"

#include <algorithm>

namespace velto {
namespace {

std::vector<QRect> Cascade(const std::vector<ArrangedWindow>& windows, QSize area, int step) {
  std::vector<QRect> places;
  QPoint at(0, 0);
  for (const ArrangedWindow& window : windows) {
    // A window that would run past the area's bottom or right edge starts the
    // staircase again at the top left.
    const QSize room(area.width() - at.x(), area.height() - at.y());
    if (!places.empty() &&
        (room.width() < window.minimum.width() || room.height() < window.minimum.height()))
      at = QPoint(0, 0);
    // The minimum is applied last so that it wins. In an area 400 wide, a window of 500 placed at
    // x = 20 is cut to 380.
    const QSize size = window.size.boundedTo(area - QSize(at.x(), at.y()))
                           .expandedTo(window.minimum);
    places.emplace_back(at, size);
    at += QPoint(step, step);
  }
  return places;
}

std::vector<QRect> Tile(const std::vector<ArrangedWindow>& windows, QSize area, bool horizontal) {
  std::vector<QRect> places;
  const int count = static_cast<int>(windows.size());
  int offset = 0;
  for (int index = 0; index < count; ++index) {
    const ArrangedWindow& window = windows[static_cast<std::size_t>(index)];
    // Each window's share of the area, the last one taking what rounding left.
    const int total = horizontal ? area.height() : area.width();
    // For a total of 100 and three windows the shares are 33, 33 and 34. An empty list never gets
    // here, so count is not 0.
    const int share = index == count - 1 ? total - index * (total / count) : total / count;
    QRect place = horizontal ? QRect(0, offset, area.width(), share)
                             : QRect(offset, 0, share, area.height());
    place.setSize(place.size().expandedTo(window.minimum));
    places.push_back(place);
    // Advances by the real size, so a window grown to its minimum pushes the next ones on instead
    // of overlapping them.
    offset += horizontal ? place.height() : place.width();
  }
  return places;
}

}  // namespace

std::vector<QRect> ArrangedPlaces(Arrangement how, const std::vector<ArrangedWindow>& windows,
                                  QSize area, int step) {
  switch (how) {
    case Arrangement::Cascade:
      return Cascade(windows, area, step);
    case Arrangement::TileHorizontal:
      return Tile(windows, area, true);
    case Arrangement::TileVertical:
      return Tile(windows, area, false);
  }
  return {};
}

}  // namespace velto
