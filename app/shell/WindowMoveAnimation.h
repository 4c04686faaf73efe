#pragma once
// The animated rectangle that flies from one window to another, shown when
// the wizard window takes the main window's place and when it gives it back.

#include <QRect>

#include <vector>

class QWidget;

namespace velto {

// The rectangles of the flight from one frame to the other, first to last.
std::vector<QRect> WindowMoveFrames(const QRect& from, const QRect& to, int steps);

// Draws the flight from the first window's frame to the second's; returns
// when it has ended. Its length follows the time scale.
void AnimateWindowMove(QWidget* from, QWidget* to);

}  // namespace velto
